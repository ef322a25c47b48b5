#include "assets/animmodel.h"
animModel::animModel(const char *, const char *, unsigned int t) : texture(t) {}
animModel::~animModel() {}
int animModel::addAnim(const char *) { return -1; }
void animModel::draw(animState) {}
