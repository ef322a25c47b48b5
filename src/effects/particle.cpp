#include "effects/particle.h"
particle::~particle() {}
