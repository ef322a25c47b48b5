// glew.h has to come before any other GL header.
#include "gl_context.h"

#include "combat/abilities.h"

#include <cmath>
#include <cstdint>

#include "audio/audio.h"
#include "combat/attack.h"
#include "combat_fixture.h"
#include "console.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "shell/globals.h"
#include "world/scenery.h"

namespace {

class Abilities : public CombatTest {
protected:
  void SetUp() override {
    CombatTest::SetUp();
    putHero(vec2(3, -4));
    hero->setMotion(vec2(0.4, 0));
  }
  // One attack of the given cost and cooldown around `action`, fired once at
  // the mouse position.
  attack fire(attackAction action, uint32_t cost, uint32_t cooldown, int x,
              int y) {
    attack a(0, cost, cooldown);
    a.action = action;
    a.use(x, y);
    return a;
  }
  void fillShots(int n) {
    for (int i = 0; i < n; ++i)
      gWorld->shots.push_back(new rapidfire(0, 0, 0, 0, 0));
  }
};

TEST_F(Abilities, MiddleRowMapsToTheHeroWhateverTheColumn) {
  for (int column : {0, 123, 400, 799}) {
    vec2 p(99, 99);
    ASSERT_TRUE(mouseToGround(column, 300, p)) << column;
    EXPECT_NEAR(p.x, 3.0, 1e-12) << column;
    EXPECT_NEAR(p.y, -4.0, 1e-12) << column;
  }
}

TEST_F(Abilities, LowerRowsLandNearerAndColumnsSideways) {
  vec2 below, above, right, left;
  ASSERT_TRUE(mouseToGround(400, 450, below));
  ASSERT_TRUE(mouseToGround(400, 150, above));
  ASSERT_TRUE(mouseToGround(600, 450, right));
  ASSERT_TRUE(mouseToGround(200, 450, left));
  // Row 450 of 600, by hand: c = ln(900 / 600) / -0.159 = -2.5500950, so
  // y = -4 + c; column 600 gives a = 200 / 1.7, b = 150.5 and
  // x = 3 - c a / b = 4.9934298, column 200 the mirror image 1.0065702.
  EXPECT_NEAR(below.x, 3.0, 1e-12);
  EXPECT_NEAR(below.y, -6.5500950, 1e-7);
  EXPECT_GT(above.y, -4.0);
  EXPECT_NEAR(right.x, 4.9934298, 1e-7);
  EXPECT_NEAR(left.x, 1.0065702, 1e-7);
  EXPECT_NEAR(right.y, -6.5500950, 1e-7);
}

TEST_F(Abilities, RowsWithoutAGroundPointAreRefused) {
  struct Case {
    int height, px, py;
  } cases[] = {
      {600, 400, 0},   // the top edge: the logarithm is infinite
      {600, 10, -3},   // above the window: no logarithm at all
      {601, 400, 300}, // odd height: this row divides by zero
      {601, 123, 300},
  };
  for (const Case &c : cases) {
    gWorld->height = c.height;
    vec2 p(99, 99);
    EXPECT_FALSE(mouseToGround(c.px, c.py, p)) << c.height << " " << c.py;
    EXPECT_EQ(p.x, 99.0);
  }
}

TEST_F(Abilities, CrateLandsUnderTheMouseWithTheNextCrateId) {
  crateIdCounter = 5;
  fire(crateAction, 25, 0, 40, 300);
  fire(crateAction, 25, 0, 400, 300);
  ASSERT_EQ(gWorld->scenery.size(), 2u);
  EXPECT_EQ(crateIdCounter, 7);
  EXPECT_EQ(hero->energy, 150);
  for (int i = 0; i < 2; ++i) {
    objectstate *o = gWorld->scenery[i];
    ASSERT_NE(dynamic_cast<goCrate *>(o), nullptr);
    EXPECT_EQ(o->id, 205 + i);
    EXPECT_EQ(o->health, 10);
    EXPECT_NEAR(o->position.x, 3.0, 1e-12);
    EXPECT_NEAR(o->position.y, -4.0, 1e-12);
    EXPECT_EQ(o->bounds.type, 0);
    EXPECT_NEAR(o->bounds.a, 2.5, 1e-12);
    EXPECT_NEAR(o->bounds.b, 3.5, 1e-12);
    EXPECT_NEAR(o->bounds.c, 3.5, 1e-12);
    EXPECT_NEAR(o->bounds.d, 4.5, 1e-12);
  }
  EXPECT_GT(cellsListing(gWorld->scenery[0]), 0);
}

TEST_F(Abilities, CrateOrSmiteWithoutAGroundPointCostsOnlyTheCooldown) {
  fire(crateAction, 25, 0, 400, 0);
  EXPECT_TRUE(gWorld->scenery.empty());
  EXPECT_EQ(crateIdCounter, 0);
  attack smite = fire(smiteAction, 50, 25, 400, 0);
  EXPECT_EQ(smite.timer, 25u);
  EXPECT_FALSE(gWorld->smiteActive);
  EXPECT_TRUE(gWorld->particles.empty());
  EXPECT_EQ(hero->energy, 200);
}

TEST_F(Abilities, SmiteStrikesUnderTheMouseWithFourHundredMotes) {
  std::vector<int> d = replay(5, 1601);
  attack a = fire(smiteAction, 50, 25, 777, 300);
  EXPECT_TRUE(nextDrawIs(d[1600])) << "four draws for each of 400 motes";
  EXPECT_EQ(a.timer, 25u);
  EXPECT_EQ(hero->energy, 150);
  ASSERT_TRUE(gWorld->smiteActive);
  ASSERT_NE(gWorld->smite, nullptr);
  EXPECT_NEAR(gWorld->smite->position.x, 3.0, 1e-12);
  EXPECT_NEAR(gWorld->smite->position.z, 4.0, 1e-12);
  EXPECT_EQ(gWorld->smite->owner, hero->id);
  ASSERT_EQ(gWorld->particles.size(), 400u);
  for (particle *p : gWorld->particles)
    ASSERT_NE(dynamic_cast<smite_p *>(p), nullptr);
}

TEST_F(Abilities, FireballLeavesFromAheadOfTheHero) {
  hero->id = 0;
  // The velocity is 1.5 / 5 of the heading's direction, computed in that
  // order: for these headings multiplying by 0.3 instead differs in the last
  // bit, which a fireball's flight would accumulate.
  const double headings[] = {0.4, 0.09, 1.2};
  for (double h : headings) {
    hero->setMotion(vec2(h, 0));
    EXPECT_TRUE(fireballAction(0, 0));
    fireball_s *f = gWorld->fireballs.back();
    vec2 start = hero->pointAhead(0.6);
    EXPECT_NEAR(f->position.x, start.x, 1e-12) << h;
    EXPECT_NEAR(f->position.z, start.y, 1e-12) << h;
    EXPECT_EQ(f->velocity.x, -std::sin(h) * 1.5 / 5) << h;
    EXPECT_EQ(f->velocity.z, -std::cos(h) * 1.5 / 5) << h;
    EXPECT_EQ(f->owner, 0) << h;
  }
  EXPECT_EQ(gWorld->fireballs.size(), 3u);
}

TEST_F(Abilities, RapidFiresOneShotUntilOneHundredAreInFlight) {
  attack a = fire(rapidAction, 3, 3, 0, 0);
  ASSERT_EQ(gWorld->shots.size(), 1u);
  rapidfire *s = gWorld->shots[0];
  vec2 start = hero->pointAhead(0.6);
  EXPECT_NEAR(s->position.x, start.x, 1e-12);
  EXPECT_NEAR(s->position.z, start.y, 1e-12);
  EXPECT_NEAR(s->velocity.x, -0.6 * std::sin(0.4), 1e-12);
  EXPECT_NEAR(s->velocity.z, -0.6 * std::cos(0.4), 1e-12);
  EXPECT_EQ(s->owner, 0);
  EXPECT_EQ(hero->energy, 197);

  fillShots(99);
  a = fire(rapidAction, 3, 3, 0, 0);
  EXPECT_EQ(gWorld->shots.size(), 100u);
  EXPECT_EQ(a.timer, 3u); // refused, yet the cooldown runs
  EXPECT_EQ(hero->energy, 197);
}

TEST_F(Abilities, SpreadFansSevenShotsAndChecksTheLimitOnce) {
  EXPECT_TRUE(spreadAction(0, 0));
  ASSERT_EQ(gWorld->shots.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    double h = 0.4 + (i - 3) * 0.1;
    EXPECT_NEAR(gWorld->shots[i]->velocity.x, -0.6 * std::sin(h), 1e-12) << i;
    EXPECT_NEAR(gWorld->shots[i]->velocity.z, -0.6 * std::cos(h), 1e-12) << i;
  }
  fillShots(92); // 99 in flight
  EXPECT_TRUE(spreadAction(0, 0));
  EXPECT_EQ(gWorld->shots.size(), 106u);
  EXPECT_FALSE(spreadAction(0, 0));
  EXPECT_EQ(gWorld->shots.size(), 106u);
}

TEST_F(Abilities, RegenerationHealsUpToOneHundredOnly) {
  struct Case {
    uint8_t health;
    uint8_t after;
    size_t motes;
    uint8_t energy;
  } cases[] = {
      {99, 100, 1, 197},  {1, 2, 1, 197}, {100, 100, 0, 200},
      {150, 150, 0, 200}, {0, 0, 0, 200},
  };
  for (const Case &c : cases) {
    hero->health = c.health;
    hero->energy = 200;
    fire(regenAction, 3, 0, 0, 0);
    EXPECT_EQ(hero->health, c.after) << int(c.health);
    EXPECT_EQ(hero->energy, c.energy) << int(c.health);
    ASSERT_EQ(gWorld->particles.size(), c.motes) << int(c.health);
    if (c.motes) {
      regen *mote = dynamic_cast<regen *>(gWorld->particles[0]);
      ASSERT_NE(mote, nullptr);
      EXPECT_EQ(mote->target, hero);
      delete mote;
      gWorld->particles.clear();
    }
  }
}

// A 4 by 4 24-bit BMP.
std::string tinyBmp() {
  std::string b(54 + 48, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 4);
  put32(22, 4);
  b[26] = 1;
  b[28] = 24;
  put32(34, 48);
  return b;
}

class LoadAttacks : public CombatTest {
protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOW(); // the icons are textures
    ensureGlContext();
    CombatTest::SetUp();
  }
  void TearDown() override {
    if (IsSkipped())
      return;
    for (Mix_Chunk **c :
         {&smiteSound, &rapidSound, &crateSound, &fireballSound})
      if (*c) {
        Mix_FreeChunk(*c);
        *c = nullptr;
      }
    CombatTest::TearDown();
  }
};

TEST_F(LoadAttacks, BuildsTheSixAttacksAndReportsMissingSounds) {
  TempDir dir;
  const char *icons[] = {"fireball", "rapid1", "crate1",
                         "regen",    "smite",  "spread"};
  for (const char *icon : icons)
    dir.write(std::string("textures/") + icon + ".bmp", tinyBmp());
  ChangeDir cd(dir.path());
  ConsoleCapture cap;
  loadAttacks();
  cap.stop();

  struct Row {
    uint32_t cost, cooldown;
    attackAction action;
  } table[] = {
      {10, 10, fireballAction}, {3, 3, rapidAction},   {25, 0, crateAction},
      {3, 0, regenAction},      {50, 25, smiteAction}, {21, 5, spreadAction},
  };
  ASSERT_EQ(gWorld->attacks.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const attack &a = gWorld->attacks[i];
    EXPECT_EQ(a.cost, table[i].cost) << i;
    EXPECT_EQ(a.cooldown, table[i].cooldown) << i;
    EXPECT_EQ(a.action, table[i].action) << i;
    EXPECT_EQ(a.timer, 0u) << i;
    EXPECT_NE(a.texture, 0u) << i;
  }
  // Icons are read in table order (the texture reader reports each file).
  size_t at = 0;
  for (const char *icon : icons) {
    std::string line =
        std::string("Loading texture 'textures/") + icon + ".bmp'...\n";
    size_t found = cap.err().find(line, at);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos)
      at = found;
  }
  // No sound files here: one line each, in loading order, on standard
  // output, all with the same reason from SDL.
  const std::string reason = SDL_GetError();
  EXPECT_NE(reason, "");
  std::string expected;
  for (const char *sound : {"smite", "rapid", "crate", "fireball"})
    expected +=
        std::string("Mix_LoadMUS(\"") + sound + ".wav\"): " + reason + "\n";
  EXPECT_EQ(cap.out(), expected);
  EXPECT_EQ(smiteSound, nullptr);
  EXPECT_EQ(fireballSound, nullptr);
}

} // namespace
