#include "audio/audio.h"
Mix_Chunk *smiteSound = nullptr;
Mix_Chunk *rapidSound = nullptr;
Mix_Chunk *crateSound = nullptr;
Mix_Chunk *fireballSound = nullptr;
void initAudio() {}
Mix_Chunk *loadSoundChunk(const char *, const char *) { return nullptr; }
void playSound(Mix_Chunk *) {}
void playExplosionSound() {}
void startBeachMusic() {}
