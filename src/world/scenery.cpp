#include "world/scenery.h"
goCrate::goCrate(unsigned int t) : texture(t) {}
void goCrate::draw() {}
Hut::Hut(unsigned int t, objMesh *m) : texture(t), mesh(m) {}
void Hut::draw() {}
palmTree::palmTree(unsigned int t, objMesh *m) : texture(t), mesh(m) {}
void palmTree::draw() {}
rock2::rock2(unsigned int t, int a, objMesh *m) : texture(t), angle(a), mesh(m) {}
void rock2::draw() {}
veg::veg(unsigned int t, int a, objMesh *m) : texture(t), angle(a), mesh(m) {}
void veg::draw() {}
