// The one game world: window size, hero, scenery, attacks, the collision grid
// and the effect lists. main creates it once and keeps it in gWorld.
#pragma once
#include <cstdint>
#include <vector>

#include "combat/attack.h"
#include "world/grid.h"
#include "world/vec.h"

class colliobj;
class objectstate;
class playerstate;
class particle;
class source;
class fireball_s;
class explosion_s;
class smite_s;
class rapidfire;
class beam;

class world {
public:
  int width = 0;
  int height = 0;
  playerstate *hero = nullptr;
  std::vector<objectstate *> scenery;
  std::vector<attack> attacks;
  gridcell *grid[100][100];
  int lastUpdate = 0;
  uint8_t running = 0;
  std::vector<fireball_s *> fireballs;
  std::vector<explosion_s *> explosions;
  smite_s *smite = nullptr;
  bool smiteActive = false;
  std::vector<rapidfire *> shots;
  std::vector<particle *> particles;
  int beamFrames = -1;
  bool beamHeld = false;
  class beam *beam = nullptr;

  world();
  ~world();
  world(const world &) = delete;
  world &operator=(const world &) = delete;

  void start(int time);
  void addScenery(objectstate *obj);
  void update(int time);
  void draw();
  void explode(fireball_s *fireball, bool hitCrate);
  void splinterBurst(vec2 position);
  void drawScenery();
  bool isFar(vec2 p) const;
  bool isFar(vec3 q) const;

  // Collision grid.
  void gridUpdate(colliobj *obj, int mode);
  int hitTest(source *effect);
  bool blocked(playerstate *character);
  void hitArea(source *effect, int x0, int x1, int z0, int z1);
  void tidyCell(int i, int j);
  static double cellCoord(int i) { return static_cast<double>(i - 50); }

  // A ranged enemy's shot (implemented with the enemies).
  void enemyShoot(playerstate *shooter);
};
