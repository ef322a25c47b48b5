#include "assets/md5anim.h"
int loadAnimFile(const char *, md5Anim *) { return 0; }
int animFitsModel(const animModel *, const md5Anim *) { return 0; }
void releaseAnim(md5Anim *) {}
void blendSkeletons(const md5Joint *, const md5Joint *, int, float, md5Joint *) {}
float quatDot(const float *, const float *) { return 0; }
void quatSlerp(const float *, const float *, float, float *) {}
void advanceAnim(const md5Anim &, animState &, double) {}
