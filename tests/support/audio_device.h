// The game's audio device, opened for one test or suite on SDL's dummy driver
// and closed again with everything the test left playing or cached, so that
// no later test finds the device open, a sound playing or the explosion
// sound already loaded.
#pragma once

class AudioDevice {
public:
  AudioDevice();  // initAudio() on the dummy driver (unless one is chosen)
  ~AudioDevice(); // halts, frees the cached explosion sound, closes
  AudioDevice(const AudioDevice &) = delete;
  AudioDevice &operator=(const AudioDevice &) = delete;
};
