#include "audio/audio.h"

#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>

Mix_Chunk *smiteSound = nullptr;
Mix_Chunk *rapidSound = nullptr;
Mix_Chunk *crateSound = nullptr;
Mix_Chunk *fireballSound = nullptr;
Mix_Chunk *explosionSound = nullptr;

void initAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == -1)
    exit(7);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) == -1)
    exit(8);
  Mix_AllocateChannels(32);
}

Mix_Chunk *loadSoundChunk(const char *path, const char *name) {
  Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
  if (chunk == nullptr) {
    // Every sound message names Mix_LoadMUS, the chunks' too.
    printf("Mix_LoadMUS(\"%s\"): %s\n", name, SDL_GetError());
    fflush(stdout);
  }
  return chunk;
}

void playSound(Mix_Chunk *chunk) {
  if (chunk != nullptr)
    Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

void playExplosionSound() {
  if (explosionSound == nullptr)
    explosionSound = loadSoundChunk("music/explosion.wav", "explosion.wav");
  playSound(explosionSound);
}

void startBeachMusic() {
  Mix_Music *music = Mix_LoadMUS("music/beach.mp3");
  if (music == nullptr) {
    printf("Mix_LoadMUS(\"beach.mp3\"): %s\n", SDL_GetError());
    fflush(stdout);
    // Without the track the game simply runs silently.
    return;
  }
  // Never freed: the music plays until the hero dies, and a run has only one
  // game.
  Mix_PlayMusic(music, -1);
}
