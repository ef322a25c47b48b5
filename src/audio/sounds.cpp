// The game's sounds and what it does with them, the same on every platform;
// the device, loading and playing are the platform's (audio.cpp with
// SDL_mixer, or the browser's Web Audio module).
#include "audio/audio.h"

Mix_Chunk *smiteSound = nullptr;
Mix_Chunk *rapidSound = nullptr;
Mix_Chunk *crateSound = nullptr;
Mix_Chunk *fireballSound = nullptr;
Mix_Chunk *explosionSound = nullptr;

void playExplosionSound() {
  if (explosionSound == nullptr)
    explosionSound = loadSoundChunk("music/explosion.wav", "explosion.wav");
  playSound(explosionSound);
}
