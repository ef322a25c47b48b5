// Atoll: a third-person action game on a tropical beach.
#include <SDL/SDL.h>

#include "platform/process.h"
#include "shell/datadir.h"
#include "shell/startup.h"

int main(int argc, char **argv) {
  // Console lines reach a pipe or log as they are written, not at exit.
  prepareConsole();
  enterGameDataDir(executablePath());
  // What SDL's own main wrapper does on Windows before it calls this main
  // (there this second call changes nothing): start SDL with no parachute,
  // so that our exit statuses reach the shell unchanged.
  SDL_Init(SDL_INIT_NOPARACHUTE);
  return atollMain(argc, argv);
}
