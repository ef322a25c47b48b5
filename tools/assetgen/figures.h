// The hero and the enemy: skeletons, skinned bodies, skins and animations.
#pragma once
#include <string>
#include <vector>

#include "image.h"
#include "md5.h"

// Parts of the 256x256 skin picture (pixels, rows from the top). Each body
// part maps its surface into one of them: u around the part (0.75 faces the
// front), v from the part's top end to its bottom end.
enum skinRegion {
  regionHead,
  regionTorso,
  regionUpperArm,
  regionForearm,
  regionHand,
  regionFoot,
  regionNeck,
  regionThigh,
  regionCalf,
  regionWeapon,
  regionGrip,
  regionCrest,
  regionSkirt,
  regionCount
};
struct pixelRect {
  int x0, y0, x1, y1;
};
pixelRect skinRect(skinRegion r);

enum class figureKind { hero, enemy };

// Both figures share one skeleton layout (their proportions differ); parents
// come before their children.
enum jointId {
  jPelvis,
  jSpine,
  jChest,
  jNeck,
  jHead,
  jLUpperArm,
  jLForearm,
  jLHand,
  jRUpperArm,
  jRForearm,
  jRHand,
  jLThigh,
  jLCalf,
  jLFoot,
  jRThigh,
  jRCalf,
  jRFoot,
  jWeapon,
  jointCount
};

skinnedFigure buildFigure(figureKind kind);
image paintSkin(figureKind kind);

std::vector<figurePose> idleCycle(const skinnedFigure &fig, figureKind kind);
std::vector<figurePose> walkCycle(const skinnedFigure &fig);
std::vector<figurePose> runCycle(const skinnedFigure &fig);
std::vector<figurePose> swordSwing(const skinnedFigure &fig);

// Writes the two models, their animations and skins.
void writeFigures(const std::string &modelDir, const std::string &textureDir);
