// The start of the whole-process probes that play: the game's own start-up,
// as main runs it, then a new game from a fixed seed with the five abilities
// on the keys a fireball, s rapid shot, d smite, f crate, g regeneration.
// Run in the data folder, as the game. The probes step the game themselves
// and never enter the main loop, so the game's GLUT timers never fire.
#pragma once
#include <GL/freeglut.h>
#include <SDL/SDL.h>
#include <cstdlib>
#include <ctime>

#include "shell/globals.h"
#include "shell/newgame.h"
#include "shell/startup.h"

inline void startBenchGame(int &argc, char **argv, unsigned seed) {
  SDL_Init(SDL_INIT_NOPARACHUTE);
  startUp(argc, argv);
  reshape(800, 600); // what the main loop's first event would do
  srand(seed);
  const int slots[5] = {0, 1, 4, 2, 3};
  for (int k = 0; k < 5; ++k)
    chosenAttacks[k] = slots[k];
  newGame();
}

// CPU time of the calling thread in milliseconds.
inline double threadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
