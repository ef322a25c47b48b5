// Atoll: a third-person action game on a tropical beach.
#include <SDL/SDL.h>

#include "shell/startup.h"

int main(int argc, char **argv) {
  // What SDL's own main wrapper does on other platforms: start SDL with no
  // parachute, so that our exit statuses reach the shell unchanged.
  SDL_Init(SDL_INIT_NOPARACHUTE);
  return atollMain(argc, argv);
}
