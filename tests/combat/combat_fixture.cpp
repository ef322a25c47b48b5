#include "combat_fixture.h"

#include <cstdlib>
#include <sstream>

#include "assets/animmodel.h"
#include "console.h"
#include "effects/beam.h"
#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "files.h"
#include "shell/globals.h"
#include "world/scenery.h"
#include "world_cleanup.h"

void CombatTest::SetUp() {
  enemyIdCounter = 0;
  crateIdCounter = 0;
  gWorld = new world();
  gWorld->width = 800;
  gWorld->height = 600;
  gWorld->start(0);
  const int slots[5] = {0, 1, 2, 3, 4};
  {
    ConsoleCapture quiet; // the constructor's "ability" lines
    hero = new playerstate(0, slots);
  }
  hero->health = 100;
  hero->energy = 200;
  gWorld->hero = hero;
  gWorld->gridUpdate(hero, 1);
}

void CombatTest::TearDown() {
  deleteWorldEffects(*gWorld);
  delete gWorld;
  gWorld = nullptr;
  for (playerstate *e : enemies)
    delete e;
  delete hero;
  delete heroModel;
  heroModel = nullptr;
  delete enemyModel;
  enemyModel = nullptr;
}

void CombatTest::putHero(vec2 p) {
  hero->position = p;
  hero->place();
}

void CombatTest::addCrate(vec2 p) {
  goCrate *crate = new goCrate(0);
  crate->position = p;
  crate->bounds = shape(p.x - 0.5, -p.y - 0.5, p.x + 0.5, -p.y + 0.5, 0);
  crate->health = 10;
  crate->id = 250;
  gWorld->addScenery(crate);
}

int CombatTest::cellsListing(const colliobj *obj) const {
  int n = 0;
  for (auto &column : gWorld->grid)
    for (gridcell *cell : column)
      for (colliobj *o : cell->objects)
        if (o == obj) {
          ++n;
          break;
        }
  return n;
}

md5Files writeMd5Fixture(const TempDir &dir, int frames) {
  std::ostringstream mesh;
  mesh << "MD5Version 10\ncommandline \"\"\n\nnumJoints 1\nnumMeshes 1\n\n"
          "joints {\n\t\"root\"\t-1 ( 0 0 0 ) ( 0 0 0 )\n}\n\n"
          "mesh {\n\tshader \"fig\"\n\n\tnumverts 3\n"
          "\tvert 0 ( 0 0 ) 0 1\n\tvert 1 ( 1 0 ) 1 1\n\tvert 2 ( 0 1 ) 2 1\n\n"
          "\tnumtris 1\n\ttri 0 0 1 2\n\n\tnumweights 3\n"
          "\tweight 0 0 1.0 ( 0 0 0 )\n\tweight 1 0 1.0 ( 1 0 0 )\n"
          "\tweight 2 0 1.0 ( 0 1 0 )\n}\n";
  std::ostringstream anim;
  anim << "MD5Version 10\ncommandline \"\"\n\nnumFrames " << frames
       << "\nnumJoints 1\nframeRate 24\nnumAnimatedComponents 1\n\n"
          "hierarchy {\n\t\"root\"\t-1 1 0\n}\n\nbounds {\n";
  for (int i = 0; i < frames; ++i)
    anim << "\t( 0 0 0 ) ( 1 1 1 )\n";
  anim << "}\n\nbaseframe {\n\t( 0 0 0 ) ( 0 0 0 )\n}\n\n";
  for (int i = 0; i < frames; ++i)
    anim << "frame " << i << " {\n\t" << i * 0.1 << "\n}\n\n";
  return md5Files{dir.write("fig.md5mesh", mesh.str()),
                  dir.write("fig.md5anim", anim.str())};
}
