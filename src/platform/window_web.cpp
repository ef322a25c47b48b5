#include "platform/window.h"

// The page carries the game's name and icon (its title and favicon); the
// canvas has nothing to set.
void identifyWindow() {}
