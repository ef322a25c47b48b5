// The game's sound in the browser, through Web Audio: the page's sound.js
// (window.AtollSound) holds one AudioContext, each sound decoded once into
// an AudioBuffer, and starts one buffer source per play into its master
// gain. The files are read here from the preloaded data, as the desktop's
// mixer reads them, so a missing file gives the desktop's message. Without
// the page's module (the test suites under Node.js) a readable sound counts
// as loaded and nothing plays.
#include "audio/audio.h"

#include <emscripten.h>

#include <SDL/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// clang-format off
EM_JS(void, pageSoundOpen, (), {
  var sound = globalThis.AtollSound;
  if (sound) sound.open();
});

// The sound's key is its chunk's address; 0 when the page cannot read
// the file as a sound.
EM_JS(int, pageSoundLoad, (const void *key, const char *name,
                            const unsigned char *bytes, size_t length), {
  var sound = globalThis.AtollSound;
  return !sound || sound.load(key, UTF8ToString(name), HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
});

EM_JS(void, pageSoundPlay, (const void *key), {
  var sound = globalThis.AtollSound;
  if (sound) sound.play(key);
});

EM_JS(void, pageMusicPrepare, (const char *name, const unsigned char *bytes,
                               size_t length), {
  var sound = globalThis.AtollSound;
  if (sound) sound.prepareMusic(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, pageMusicStart, (const char *name, const unsigned char *bytes,
                             size_t length), {
  var sound = globalThis.AtollSound;
  if (sound) sound.startMusic(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, pageMusicStop, (), {
  var sound = globalThis.AtollSound;
  if (sound) sound.stopMusic();
});

EM_JS(void, pageSoundClose, (), {
  var sound = globalThis.AtollSound;
  if (sound) sound.close();
});
// clang-format on

const char *const kMusicPath = "music/beach.mp3";
const char *const kMusicName = "beach.mp3";

// The whole file, as SDL's file reader would give it; false when it cannot
// be read.
bool readWhole(const char *path, std::vector<unsigned char> &bytes) {
  FILE *f = fopen(path, "rb");
  if (f == nullptr)
    return false;
  unsigned char block[16384];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0)
    bytes.insert(bytes.end(), block, block + n);
  bool ok = ferror(f) == 0;
  fclose(f);
  return ok;
}

void closeSound() { pageSoundClose(); }

void reportLoadFailure(const char *name) {
  // Every sound message names Mix_LoadMUS, the chunks' too, with SDL's
  // error text as the browser's SDL gives it.
  printf("Mix_LoadMUS(\"%s\"): %s\n", name, SDL_GetError());
  fflush(stdout);
}

} // namespace

// A browser without Web Audio plays silently: the page's module then does
// nothing, and the game goes on as with every sound missing but quietly.
// The browser takes a while to decode the track, so it has it from now on:
// the music then starts with the game, as the desktop's does. A missing
// track is reported when the game starts, as on the desktop.
void initAudio() {
  pageSoundOpen();
  // The desktop's sound ends with its process; the page lives on after the
  // game has ended, and its sound would too.
  atexit(closeSound);
  std::vector<unsigned char> bytes;
  if (readWhole(kMusicPath, bytes))
    pageMusicPrepare(kMusicName, bytes.data(), bytes.size());
}

Mix_Chunk *loadSoundChunk(const char *path, const char *name) {
  std::vector<unsigned char> bytes;
  Mix_Chunk *chunk = nullptr;
  if (readWhole(path, bytes)) {
    // The samples live in the page's AudioBuffer; the chunk is its handle.
    chunk = new Mix_Chunk{1, nullptr, 0, MIX_MAX_VOLUME};
    if (!pageSoundLoad(chunk, name, bytes.data(), bytes.size())) {
      delete chunk;
      chunk = nullptr;
    }
  }
  if (chunk == nullptr)
    reportLoadFailure(name);
  return chunk;
}

void playSound(Mix_Chunk *chunk) {
  if (chunk != nullptr)
    pageSoundPlay(chunk);
}

void startBeachMusic() {
  std::vector<unsigned char> bytes;
  if (!readWhole(kMusicPath, bytes)) {
    reportLoadFailure(kMusicName);
    return;
  }
  pageMusicStart(kMusicName, bytes.data(), bytes.size());
}

void stopMusic() { pageMusicStop(); }
