// Which sound each of the six attacks starts, heard on SDL's real mixer with
// the dummy driver. The attacks are built by loadAttacks from a data folder
// whose four ability sounds differ in length, so the chunk playing on a busy
// channel names the file it came from: an attack wired to another attack's
// sound, or a sound variable loaded from another attack's file, both show up
// as the wrong file.
#include "support/gl_context.h" // glew.h before any other GL header

#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "audio/audio.h"
#include "combat/abilities.h"
#include "combat/playerstate.h"
#include "shell/globals.h"
#include "support/audio_device.h"
#include "support/console.h"
#include "support/files.h"
#include "support/mini_data.h"
#include "support/world_cleanup.h"
#include "world/world.h"

namespace {

const char *const kAbilitySounds[] = {"smite.wav", "rapid.wav", "crate.wav",
                                      "fireball.wav"};

class AttackSounds : public ::testing::Test {
protected:
  AudioDevice device;
  TempDir data;
  std::map<Uint32, std::string> fileByLength; // chunk length -> file name

  void SetUp() override {
    SKIP_WITHOUT_WINDOW(); // the attack icons are textures
    ensureGlContext();
    MiniDataOptions options;
    double seconds = 2.0;
    for (const char *name : kAbilitySounds) {
      options.replace[std::string("music/") + name] = toneWav(seconds);
      seconds += 0.5;
    }
    writeMiniData(data.path(), options);
    for (const char *name : kAbilitySounds) {
      std::string path = data.path() + "/music/" + name;
      Mix_Chunk *chunk = Mix_LoadWAV(path.c_str());
      ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
      fileByLength[chunk->alen] = name;
      Mix_FreeChunk(chunk);
    }
    ASSERT_EQ(fileByLength.size(), 4u) << "the four sounds must differ";

    gWorld = new world();
    gWorld->width = 800;
    gWorld->height = 600;
    gWorld->start(0);
    gWorld->hero = new playerstate(0);
    gWorld->hero->place();
    ChangeDir cd(data.path());
    ConsoleCapture quiet; // the texture reader's lines
    loadAttacks();
  }

  void TearDown() override {
    Mix_HaltChannel(-1);
    for (Mix_Chunk **chunk :
         {&smiteSound, &rapidSound, &crateSound, &fireballSound}) {
      Mix_FreeChunk(*chunk);
      *chunk = nullptr;
    }
    if (gWorld != nullptr)
      for (attack &a : gWorld->attacks)
        glDeleteTextures(1, &a.texture);
    releaseGame();
  }

  // The files of the sounds now playing, in channel order; "" when silent.
  std::string playing() {
    std::string files;
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
      if (!Mix_Playing(channel))
        continue;
      Mix_Chunk *chunk = Mix_GetChunk(channel);
      auto known = fileByLength.find(chunk ? chunk->alen : 0);
      files += files.empty() ? "" : " ";
      files += known == fileByLength.end() ? "an unknown sound" : known->second;
    }
    return files;
  }
};

TEST_F(AttackSounds, EachAttackStartsItsOwnSoundAndRegenerationAndSpreadNone) {
  ASSERT_EQ(gWorld->attacks.size(), 6u);
  const struct {
    const char *attack;
    const char *sound; // "" for none
  } table[] = {
      {"fireball", "fireball.wav"}, {"rapid fire", "rapid.wav"},
      {"crate", "crate.wav"},       {"regeneration", ""},
      {"smite", "smite.wav"},       {"spread", ""},
  };
  playerstate *hero = gWorld->hero;
  for (size_t i = 0; i < 6; ++i) {
    // Every action succeeds here: a hurt hero, ample energy, and the mouse on
    // the window's middle row, whose ground point is the hero's own.
    hero->health = 50;
    hero->energy = 200;
    gWorld->attacks[i].use(400, 300);
    EXPECT_EQ(hero->energy + gWorld->attacks[i].cost, 200u)
        << table[i].attack << " did not happen";
    EXPECT_EQ(playing(), table[i].sound)
        << "attack " << i << " (" << table[i].attack << ")";
    Mix_HaltChannel(-1);
  }
}

} // namespace
