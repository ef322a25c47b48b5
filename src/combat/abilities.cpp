#include "combat/abilities.h"
void loadAttacks() {}
bool fireballAction(int, int) { return false; }
bool rapidAction(int, int) { return false; }
bool crateAction(int, int) { return false; }
bool regenAction(int, int) { return false; }
bool smiteAction(int, int) { return false; }
bool spreadAction(int, int) { return false; }
bool mouseToGround(int, int, vec2 &) { return false; }
