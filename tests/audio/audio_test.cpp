// The audio device, the sound effects and the beach music, on SDL's real
// mixer with the dummy driver.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "audio/audio.h"
#include "combat/abilities.h"
#include "shell/globals.h"
#include "support/audio_device.h"
#include "support/console.h"
#include "support/files.h"
#include "support/gl_context.h"
#include "support/mini_data.h"
#include "world/world.h"

namespace {

// Each test opens the device and closes it again, with the explosion sound
// forgotten, so none depends on what ran before it.
class AudioTest : public ::testing::Test {
protected:
  AudioDevice device;
};

TEST_F(AudioTest, DeviceOpensMonoSixteenBitAt44100WithThirtyTwoChannels) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
  EXPECT_EQ(frequency, 44100);
  EXPECT_EQ(format, AUDIO_S16SYS);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(Mix_AllocateChannels(-1), 32);
}

TEST_F(AudioTest,
       MissingWavPrintsItsMessageAndGivesANullChunkThatPlaysNothing) {
  TempDir dir;
  ChangeDir cd(dir.path());
  for (const char *name :
       {"smite.wav", "rapid.wav", "crate.wav", "fireball.wav"}) {
    SCOPED_TRACE(name);
    std::string path = std::string("music/") + name;
    ConsoleCapture console;
    Mix_Chunk *chunk = loadSoundChunk(path.c_str(), name);
    std::string error = SDL_GetError();
    playSound(chunk);
    console.stop();
    EXPECT_EQ(chunk, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(console.out(),
              "Mix_LoadMUS(\"" + std::string(name) + "\"): " + error + "\n");
    EXPECT_EQ(console.err(), "");
    EXPECT_EQ(Mix_Playing(-1), 0);
  }
}

TEST_F(AudioTest, FireballTwiceInARowPlaysOnTwoChannels) {
  TempDir dir;
  std::string path = dir.write("music/fireball.wav", toneWav(3));
  ConsoleCapture console;
  Mix_Chunk *chunk = loadSoundChunk(path.c_str(), "fireball.wav");
  console.stop();
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(console.out(), "");

  playSound(chunk);
  playSound(chunk);
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_EQ(Mix_Playing(0), 1);
  EXPECT_EQ(Mix_Playing(1), 1);
  Mix_HaltChannel(-1);
  Mix_FreeChunk(chunk);
}

TEST_F(AudioTest, AThirtyThirdSoundIsDroppedWithoutHarm) {
  TempDir dir;
  std::string path = dir.write("music/rapid.wav", toneWav(3));
  Mix_Chunk *chunk = loadSoundChunk(path.c_str(), "rapid.wav");
  ASSERT_NE(chunk, nullptr);
  for (int i = 0; i < 32; ++i)
    playSound(chunk);
  EXPECT_EQ(Mix_Playing(-1), 32);
  playSound(chunk);
  EXPECT_EQ(Mix_Playing(-1), 32);
  Mix_HaltChannel(-1);
  Mix_FreeChunk(chunk);
}

// The explosion sound is read once and reused; while it cannot be read, each
// explosion tries again and says so.
TEST_F(AudioTest, ExplosionSoundReportsEachFailedLoadThenLoadsOnceAndIsReused) {
  TempDir empty;
  {
    ChangeDir cd(empty.path());
    ConsoleCapture console;
    playExplosionSound();
    playExplosionSound();
    console.stop();
    std::string line =
        "Mix_LoadMUS(\"explosion.wav\"): " + std::string(SDL_GetError()) + "\n";
    EXPECT_EQ(console.out(), line + line);
    EXPECT_EQ(Mix_Playing(-1), 0);
  }
  TempDir data;
  data.write("music/explosion.wav", toneWav(3));
  {
    ChangeDir cd(data.path());
    ConsoleCapture console;
    playExplosionSound();
    console.stop();
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(Mix_Playing(-1), 1);
  }
  {
    // The file is gone now; the chunk read before still plays.
    ChangeDir cd(empty.path());
    ConsoleCapture console;
    playExplosionSound();
    console.stop();
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(Mix_Playing(-1), 2);
  }
}

TEST_F(AudioTest, MissingBeachMusicPrintsItsMessageAndTheGameGoesOnSilently) {
  TempDir dir;
  ChangeDir cd(dir.path());
  ConsoleCapture console;
  startBeachMusic();
  std::string error = SDL_GetError();
  console.stop();
  EXPECT_EQ(console.out(), "Mix_LoadMUS(\"beach.mp3\"): " + error + "\n");
  EXPECT_EQ(console.err(), "");
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(AudioTest, BeachMusicStartsLooping) {
  std::string music = std::string(ATOLL_DATA_DIR) + "/music/beach.mp3";
  if (!std::filesystem::exists(music))
    GTEST_SKIP() << "no generated game data at " << ATOLL_DATA_DIR;
  ChangeDir cd(ATOLL_DATA_DIR);
  ConsoleCapture console;
  startBeachMusic();
  console.stop();
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

// The ability sounds are loaded at start-up, after the icons, in the order
// smite, rapid, crate, fireball; each missing one prints its own line.
TEST_F(AudioTest, AbilitySoundsLoadInOrderAndEachMissingOneIsReported) {
  ensureGlContext(); // the icons are textures
  TempDir dir;
  MiniDataOptions data;
  for (const char *name :
       {"smite.wav", "rapid.wav", "crate.wav", "fireball.wav"})
    data.omit.insert(std::string("music/") + name);
  writeMiniData(dir.path(), data);
  ChangeDir cd(dir.path());
  world *saved = gWorld;
  gWorld = new world();
  ConsoleCapture console;
  loadAttacks();
  console.stop();
  EXPECT_EQ(gWorld->attacks.size(), 6u);
  delete gWorld;
  gWorld = saved;

  std::string expected;
  for (const char *name :
       {"smite.wav", "rapid.wav", "crate.wav", "fireball.wav"})
    expected += "Mix_LoadMUS(\"" + std::string(name) + "\"): ";
  // Each message ends with SDL's error text; compare the parts before it.
  std::string got;
  const std::string &out = console.out();
  for (size_t at = out.find("Mix_LoadMUS("); at != std::string::npos;
       at = out.find("Mix_LoadMUS(", at + 1))
    got += out.substr(at, out.find("): ", at) + 3 - at);
  EXPECT_EQ(got, expected);
  for (Mix_Chunk *chunk : {smiteSound, rapidSound, crateSound, fireballSound})
    EXPECT_EQ(chunk, nullptr);
}

} // namespace
