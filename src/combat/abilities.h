// The six attacks: table, sounds and actions.
#pragma once
#include <cstddef>

#include "world/vec.h"

// Shots in flight (the hero's and the enemies') beyond which no new shot is
// made, and the speed of every shot, per tick.
const size_t kMaxShots = 100;
const double kShotSpeed = 0.6;

// Appends the six attacks to gWorld->attacks (icons loaded, actions set) and
// loads the four ability sounds. Needs the GL context.
void loadAttacks();

bool fireballAction(int mouseX, int mouseY);
bool rapidAction(int mouseX, int mouseY);
bool crateAction(int mouseX, int mouseY);
bool regenAction(int mouseX, int mouseY);
bool smiteAction(int mouseX, int mouseY);
bool spreadAction(int mouseX, int mouseY);

// The ground point under the mouse for the game's projection. False when the
// point is not finite (rows at or above the top edge, or the row where the
// formula divides by zero): callers then create nothing.
bool mouseToGround(int px, int py, vec2 &out);
