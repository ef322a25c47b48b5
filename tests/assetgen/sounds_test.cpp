// Generated sounds: mono 16-bit 44.1 kHz effects and a long MP3 tune that
// SDL_mixer loads.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "files.h"
#include "generated.h"

namespace {

uint32_t le32(const std::string &b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string &b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

const char *kEffects[] = {"smite", "rapid", "crate", "fireball", "explosion"};

class Mixer : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

} // namespace

TEST(GeneratedWav, EffectsAreShortAudibleAndDistinct) {
  std::set<std::string> seen;
  for (const char *name : kEffects) {
    SCOPED_TRACE(name);
    std::string b = readFile(dataFile(std::string("music/") + name + ".wav"));
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(b, 20), 1);      // PCM
    EXPECT_EQ(le16(b, 22), 1);      // mono
    EXPECT_EQ(le32(b, 24), 44100u); // rate
    EXPECT_EQ(le16(b, 34), 16);     // bits
    EXPECT_EQ(b.substr(36, 4), "data");
    uint32_t bytes = le32(b, 40);
    ASSERT_EQ(b.size(), 44u + bytes);
    double seconds = bytes / 2 / 44100.0;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 2.0);
    int peak = 0;
    double energy = 0;
    for (size_t i = 44; i + 1 < b.size(); i += 2) {
      int v = int16_t(le16(b, i));
      peak = std::max(peak, std::abs(v));
      energy += double(v) * v;
    }
    EXPECT_GT(peak, 20000) << "loud enough";
    EXPECT_GT(std::sqrt(energy / (bytes / 2)), 1500) << "not just a click";
    EXPECT_TRUE(seen.insert(b.substr(44)).second)
        << "same samples as another effect";
  }
}

TEST(GeneratedMp3, TuneRunsForAtLeastThirtySeconds) {
  std::string b = readFile(dataFile("music/beach.mp3"));
  // Walk the MPEG-1 layer III frames: 1152 samples each.
  size_t pos = 0, frames = 0;
  static const int kBitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
  while (pos + 4 <= b.size()) {
    uint8_t h1 = uint8_t(b[pos + 1]), h2 = uint8_t(b[pos + 2]);
    ASSERT_EQ(uint8_t(b[pos]), 0xFF) << "frame " << frames;
    ASSERT_EQ(h1 & 0xFE, 0xFA) << "MPEG-1 layer III";
    int bitrate = kBitrates[h2 >> 4];
    ASSERT_GT(bitrate, 0);
    ASSERT_EQ((h2 >> 2) & 3, 0) << "44.1 kHz";
    pos += size_t(144 * bitrate * 1000 / 44100 + ((h2 >> 1) & 1));
    ++frames;
  }
  EXPECT_EQ(pos, b.size());
  EXPECT_GE(frames * 1152 / 44100.0, 30.0);
}

TEST_F(Mixer, LoadsEveryEffectAndTheMusic) {
  for (const char *name : kEffects) {
    std::string path = dataFile(std::string("music/") + name + ".wav");
    Mix_Chunk *c = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    ASSERT_NE(c, nullptr) << name << ": " << Mix_GetError();
    EXPECT_GT(c->alen, 4000u);
    EXPECT_GE(Mix_PlayChannelTimed(-1, c, 0, -1), 0) << Mix_GetError();
    Mix_HaltChannel(-1);
    Mix_FreeChunk(c);
  }
  Mix_Music *m = Mix_LoadMUS(dataFile("music/beach.mp3").c_str());
  ASSERT_NE(m, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_PlayMusic(m, -1), 0) << Mix_GetError();
  Mix_HaltMusic();
  Mix_FreeMusic(m);
}
