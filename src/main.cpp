// Atoll: a third-person action game on a tropical beach.
#include <SDL/SDL.h>
#include <cstdio>

#include "shell/datadir.h"
#include "shell/startup.h"

int main(int argc, char **argv) {
  // Console lines reach a pipe or log as they are written, not at exit.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  enterGameDataDir(executablePath());
  // What SDL's own main wrapper does on other platforms: start SDL with no
  // parachute, so that our exit statuses reach the shell unchanged.
  SDL_Init(SDL_INIT_NOPARACHUTE);
  return atollMain(argc, argv);
}
