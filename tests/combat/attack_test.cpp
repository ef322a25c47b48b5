#include "combat/attack.h"
#include "combat_fixture.h"

namespace {

// A stand-in action that records its calls and answers as told.
int actionCalls;
bool actionResult;
int lastX, lastY;
bool recordingAction(int x, int y) {
  ++actionCalls;
  lastX = x;
  lastY = y;
  return actionResult;
}

class AttackUse : public CombatTest {
protected:
  void SetUp() override {
    CombatTest::SetUp();
    actionCalls = 0;
    actionResult = true;
  }
  attack make(uint32_t cost, uint32_t cooldown) {
    attack a(7, cost, cooldown);
    a.action = recordingAction;
    return a;
  }
};

TEST_F(AttackUse, ChecksEnergyAndCooldownBeforeActing) {
  struct Case {
    const char *what;
    uint8_t energy;
    uint32_t timer;
    bool result;
    int calls;
    uint8_t energyAfter;
    uint32_t timerAfter;
  } cases[] = {
      {"one short of the cost", 9, 0, true, 0, 9, 0},
      {"exactly the cost", 10, 0, true, 1, 0, 4},
      {"plenty", 200, 0, true, 1, 190, 4},
      {"action refused", 200, 0, false, 1, 200, 4},
      {"still cooling down", 200, 1, true, 0, 200, 1},
  };
  for (const Case &c : cases) {
    attack a = make(10, 4);
    a.timer = c.timer;
    hero->energy = c.energy;
    actionCalls = 0;
    actionResult = c.result;
    a.use(123, 456);
    EXPECT_EQ(actionCalls, c.calls) << c.what;
    EXPECT_EQ(hero->energy, c.energyAfter) << c.what;
    EXPECT_EQ(a.timer, c.timerAfter) << c.what;
  }
  EXPECT_EQ(lastX, 123);
  EXPECT_EQ(lastY, 456);
}

TEST_F(AttackUse, NoCooldownFiresOnEveryCall) {
  attack a = make(3, 0);
  for (int i = 0; i < 5; ++i)
    a.use(0, 0);
  EXPECT_EQ(actionCalls, 5);
  EXPECT_EQ(hero->energy, 200 - 15);
}

TEST(AttackTick, CountsDownToZeroAndStays) {
  attack a(1, 2, 3);
  EXPECT_EQ(a.timer, 0u);
  EXPECT_EQ(a.action, nullptr);
  a.timer = 2;
  a.tick();
  EXPECT_EQ(a.timer, 1u);
  a.tick();
  EXPECT_EQ(a.timer, 0u);
  a.tick();
  EXPECT_EQ(a.timer, 0u);
}

// The world's update ticks the attack of every slot, so an attack chosen for
// two slots cools down twice as fast.
TEST_F(AttackUse, AnAttackInTwoSlotsTicksTwicePerUpdate) {
  for (int i = 0; i < 3; ++i)
    gWorld->attacks.push_back(attack(0, 0, 10));
  const uint8_t slots[5] = {1, 1, 0, 2, 0};
  for (int i = 0; i < 5; ++i)
    hero->abilities[i] = slots[i];
  for (attack &a : gWorld->attacks)
    a.timer = 10;
  gWorld->update(30);
  EXPECT_EQ(gWorld->attacks[0].timer, 8u);
  EXPECT_EQ(gWorld->attacks[1].timer, 8u);
  EXPECT_EQ(gWorld->attacks[2].timer, 9u);
}

} // namespace
