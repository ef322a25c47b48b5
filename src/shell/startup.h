// Start-up: the one-time set-up of main, and the reshape callback.
#pragma once

// Everything main does; never returns while the game runs.
int atollMain(int argc, char **argv);
// The one-time start-up of atollMain, everything before the main loop: seed,
// world, audio, window, callbacks, textures, models, lists, GLEW and shaders.
void startUp(int &argc, char **argv);
void reshape(int width, int height);
// The texture loads of start-up (crate, sprite, ground ... choose screen).
void loadStartupTextures();
// The OBJ and MTL loads of start-up.
void loadStartupModels();
// What start-up reads and builds once a GL context exists: the textures, the
// models, the display lists, GLEW and the water shaders.
void loadStartupData();
