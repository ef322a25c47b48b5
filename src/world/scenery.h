// The five kinds of scenery on the beach. Creators set position, bounds,
// health and id, then hand the object to world::addScenery.
#pragma once
#include "assets/objmodel.h"
#include "world/colliobj.h"

class goCrate : public objectstate {
public:
  unsigned int texture;
  explicit goCrate(unsigned int texture);
  int kind() override { return 1; }
  void draw() override;
};

class Hut : public objectstate {
public:
  unsigned int texture;
  objMesh *mesh;
  Hut(unsigned int texture, objMesh *mesh);
  int kind() override { return 3; }
  void draw() override;
};

class palmTree : public objectstate {
public:
  unsigned int texture;
  objMesh *mesh;
  palmTree(unsigned int texture, objMesh *mesh);
  int kind() override { return 4; }
  void draw() override;
};

class rock2 : public objectstate {
public:
  unsigned int texture;
  int angle; // degrees about the vertical axis
  objMesh *mesh;
  rock2(unsigned int texture, int angle, objMesh *mesh);
  int kind() override { return 5; }
  void draw() override;
};

class veg : public objectstate {
public:
  unsigned int texture;
  int angle;
  objMesh *mesh;
  veg(unsigned int texture, int angle, objMesh *mesh);
  int kind() override { return 6; }
  void draw() override;
};
