#include "audio_device.h"

#include <SDL/SDL.h>
#include <cstdlib>

#include "audio/audio.h"

AudioDevice::AudioDevice() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  initAudio();
}

AudioDevice::~AudioDevice() {
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_FreeChunk(explosionSound); // null when it was never loaded
  explosionSound = nullptr;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
