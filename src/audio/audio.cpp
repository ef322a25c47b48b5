#include "audio/audio.h"

#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The sounds the mixer starts, by name, while ATOLL_SOUND_LOG names a file:
// what the browser's page records from its Web Audio graph, on the desktop.
FILE *soundLog = nullptr;
std::vector<std::pair<const Mix_Chunk *, std::string>> chunkNames;

void logStarted(const char *name) {
  fprintf(soundLog, "%s\n", name);
  fflush(soundLog);
}

void logStarted(const Mix_Chunk *chunk) {
  for (auto it = chunkNames.rbegin(); it != chunkNames.rend(); ++it)
    if (it->first == chunk) {
      logStarted(it->second.c_str());
      return;
    }
  logStarted("an unnamed sound");
}

} // namespace

void initAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == -1)
    exit(7);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) == -1)
    exit(8);
  Mix_AllocateChannels(32);
  if (soundLog != nullptr)
    fclose(soundLog);
  const char *log = getenv("ATOLL_SOUND_LOG");
  soundLog = log != nullptr && *log != '\0' ? fopen(log, "w") : nullptr;
  chunkNames.clear();
}

Mix_Chunk *loadSoundChunk(const char *path, const char *name) {
  Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
  if (chunk == nullptr) {
    // Every sound message names Mix_LoadMUS, the chunks' too.
    printf("Mix_LoadMUS(\"%s\"): %s\n", name, SDL_GetError());
    fflush(stdout);
  } else if (soundLog != nullptr) {
    chunkNames.emplace_back(chunk, name);
  }
  return chunk;
}

void playSound(Mix_Chunk *chunk) {
  if (chunk != nullptr && Mix_PlayChannelTimed(-1, chunk, 0, -1) != -1 &&
      soundLog != nullptr)
    logStarted(chunk);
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
  if (Mix_PlayMusic(music, -1) == 0 && soundLog != nullptr)
    logStarted("beach.mp3");
}

void stopMusic() { Mix_HaltMusic(); }
