// The audio device, the four ability sounds, the explosion sound and the beach
// music. Effects play once on the first free of 32 channels, at full level,
// with no volume or panning. The desktop plays them through SDL_mixer
// (audio.cpp); the browser through Web Audio (audio_web.cpp and the page's
// sound.js), behind these same functions.
#pragma once
#include <SDL/SDL_mixer.h>

extern Mix_Chunk *smiteSound;
extern Mix_Chunk *rapidSound;
extern Mix_Chunk *crateSound;
extern Mix_Chunk *fireballSound;
// Kept after the first successful load; a failed load leaves it null so that
// the next explosion tries (and reports) again.
extern Mix_Chunk *explosionSound;

// Opens SDL audio (exit 7 on failure) and the mixer at 44100 Hz, S16, mono,
// 1024-frame chunks (exit 8 on failure), with 32 channels. Prints nothing.
// With ATOLL_SOUND_LOG set, every sound the mixer then starts is written to
// that file by name, a line each (the end-to-end tests compare the
// desktop's sounds with the browser's).
void initAudio();
// Loads a WAV chunk; on failure prints "Mix_LoadMUS(\"<name>\"): <SDL error>"
// on standard output and returns null.
Mix_Chunk *loadSoundChunk(const char *path, const char *name);
// Plays once on the first free channel; a null chunk plays nothing.
void playSound(Mix_Chunk *chunk);
// The explosion sound, loaded on first use and reused.
void playExplosionSound();
// Loads music/beach.mp3 and plays it looping (message if it fails).
void startBeachMusic();
// Halts the music; nothing happens when none plays.
void stopMusic();
