// What a lost WebGL context needs beyond GL's own calls: Emscripten's GL
// library keeps every object in a table by the name it gave out (GL.textures,
// GL.shaders, GL.programs, GL.buffers), and the game holds those names. After
// a restore the layer puts a new object in each name's place, so that the
// names the game holds stay good; objects of the layer's own are forgotten
// and made again under new names.
#include "platform/web/webgl_backend.h"

#include <emscripten.h>

// At file scope: each is a JavaScript function the linker exports by name.
// Tables by the numbers webgl::gpu::table gives them.
EM_JS(void, atoll_gl_forget, (int table, GLuint name), {
  var t = [ GL.textures, GL.shaders, GL.programs, GL.buffers ][table];
  if (name && t[name])
    t[name] = null;
});

EM_JS(void, atoll_gl_renew, (int table, GLuint name, GLenum shaderKind), {
  var t = [ GL.textures, GL.shaders, GL.programs ][table];
  var old = t[name];
  var fresh = table == 0   ? GLctx.createTexture()
              : table == 1 ? GLctx.createShader(shaderKind)
                           : GLctx.createProgram();
  if (!fresh)
    return;
  if (table == 2) {
    fresh.maxUniformLength = fresh.maxAttributeLength =
        fresh.maxUniformBlockNameLength = 0;
    fresh.uniformIdCounter = old ? old.uniformIdCounter : 1;
    fresh.uniformSizeAndIdsByName = (old && old.uniformSizeAndIdsByName) || {};
    fresh.uniformLocsById = 0;
  }
  fresh.name = name;
  t[name] = fresh;
});

EM_JS(void, atoll_gl_link_keeping_uniform_ids, (GLuint name), {
  var p = GL.programs[name];
  if (!p)
    return;
  GLctx.linkProgram(p);
  var ids = p.uniformSizeAndIdsByName;
  if (!ids || Object.keys(ids).length == 0) {
    p.uniformLocsById = 0;
    p.uniformSizeAndIdsByName = {};
    return;
  }
  var locs = {}, names = {};
  for (var n in ids) {
    for (var j = 0; j < ids[n][0]; ++j) {
      locs[ids[n][1] + j] = j;
      names[ids[n][1] + j] = n;
    }
  }
  p.uniformLocsById = locs;
  p.uniformArrayNamesById = names;
});

EM_JS(void, atoll_gl_renew_extensions, (), {
  var c = GL.currentContext;
  if (!c)
    return;
  c.initExtensionsDone = false;
  GL.initExtensions(c);
});

EM_JS(void, atoll_gl_listen_for_restore, (), {
  var canvas = Module['canvas'];
  if (!canvas || !canvas.addEventListener)
    return;
  canvas.addEventListener(
      'webglcontextrestored',
      function() { Module['_atoll_webgl_restored'](); });
});

EM_JS(int, atoll_gl_context_lost, (),
      { return GLctx && GLctx.isContextLost() ? 1 : 0; });

namespace webgl::gpu {

void forget(table t, GLuint name) {
  atoll_gl_forget(static_cast<int>(t), name);
}

void renew(table t, GLuint name, GLenum shaderKind) {
  atoll_gl_renew(static_cast<int>(t), name, shaderKind);
}

void linkKeepingUniformIds(GLuint program) {
  atoll_gl_link_keeping_uniform_ids(program);
}

void renewExtensions() { atoll_gl_renew_extensions(); }

void listenForRestore() { atoll_gl_listen_for_restore(); }

bool contextLost() { return atoll_gl_context_lost() != 0; }

} // namespace webgl::gpu
