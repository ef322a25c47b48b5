// exit() ends the program by throwing ExitStatus out of the game's code, and
// the main loop starts by throwing 'unwind'. GLUT calls the game straight
// from the browser's key and mouse events, where nothing catches either:
// every quit from a key would reach the page as an uncaught error. They are
// how the program stops, not faults.
['onKeydown', 'onKeyup', 'onMousemove', 'onMouseButtonDown', 'onMouseButtonUp',
 'onMouseWheel'].forEach(function(name) {
  var handler = GLUT[name];
  GLUT[name] = function(event) {
    try {
      return handler.call(this, event);
    } catch (e) {
      if (e === 'unwind' || e instanceof ExitStatus)
        return;
      throw e;
    }
  };
});
