// Looping animations. Every curve is a sum of sines of whole multiples of the
// cycle, so the last frame leads smoothly back into the first.
#include <cmath>

#include "figures.h"

namespace {

const float kTwoPi = 6.2831853f;

figurePose restPose(const skinnedFigure &fig) {
  return {std::vector<quatf>(fig.joints.size(), quatf{}), {}};
}

// Pitch swings a part forward (negative) or back (positive) about the x axis;
// for the trunk and head a positive pitch leans forward.
void set(figurePose &p, int joint, float pitch, float roll = 0, float yaw = 0) {
  p.local[size_t(joint)] = euler(pitch, roll, yaw);
}

float ease(float t) { return 0.5f - 0.5f * std::cos(3.14159265f * t); }

} // namespace

std::vector<figurePose> idleCycle(const skinnedFigure &fig, figureKind kind) {
  const int n = 48;
  std::vector<figurePose> frames;
  bool enemy = kind == figureKind::enemy;
  for (int f = 0; f < n; ++f) {
    float p = kTwoPi * f / n;
    float breath = std::sin(2 * p);
    figurePose pose = restPose(fig);
    pose.rootShift = {0, 0, 0.04f * breath - (enemy ? 0.25f : 0)};
    float sway = 1.6f * std::sin(p);
    set(pose, jPelvis, 0, sway);
    set(pose, jSpine, enemy ? 10.0f : 1.0f, -0.6f * sway);
    set(pose, jChest, -2.2f * breath + (enemy ? 6.0f : 0), -0.5f * sway);
    set(pose, jHead, enemy ? -12.0f : 2.0f * breath, 0, 9.0f * std::sin(p));
    float arm = 4.0f + 2.5f * breath;
    set(pose, jLUpperArm, enemy ? -10.0f : 3.0f, -arm);
    set(pose, jRUpperArm, enemy ? -18.0f + 5 * breath : -8.0f, arm);
    set(pose, jLForearm, enemy ? -25.0f : -10.0f);
    set(pose, jRForearm, enemy ? -35.0f : -22.0f);
    set(pose, jLThigh, enemy ? -18.0f : 0, -sway + (enemy ? -4.0f : -2.0f));
    set(pose, jRThigh, enemy ? -18.0f : 0, -sway + (enemy ? 4.0f : 2.0f));
    if (enemy) {
      // A crouch: knees bent, feet flat.
      set(pose, jLCalf, 34);
      set(pose, jRCalf, 34);
      set(pose, jLFoot, -16);
      set(pose, jRFoot, -16);
    }
    frames.push_back(pose);
  }
  return frames;
}

std::vector<figurePose> walkCycle(const skinnedFigure &fig) {
  const int n = 24;
  std::vector<figurePose> frames;
  for (int f = 0; f < n; ++f) {
    float p = kTwoPi * f / n;
    float s = std::sin(p), c = std::cos(p);
    figurePose pose = restPose(fig);
    pose.rootShift = {0, 0, 0.12f * std::cos(2 * p) - 0.12f};
    set(pose, jPelvis, 0, 0, -5 * s);
    set(pose, jSpine, 4, 0, 4 * s);
    set(pose, jChest, 0, 0, 5 * s);
    set(pose, jHead, 2, 0, -4 * s);
    float kneeL = 6 + 38 * std::pow(std::fmax(0.0f, c), 1.5f);
    float kneeR = 6 + 38 * std::pow(std::fmax(0.0f, -c), 1.5f);
    set(pose, jLThigh, -28 * s);
    set(pose, jRThigh, 28 * s);
    set(pose, jLCalf, kneeL);
    set(pose, jRCalf, kneeR);
    set(pose, jLFoot, -0.5f * (-28 * s + kneeL) + 6);
    set(pose, jRFoot, -0.5f * (28 * s + kneeR) + 6);
    set(pose, jLUpperArm, 24 * s, -4);
    set(pose, jRUpperArm, -20 * s - 6, 4);
    set(pose, jLForearm, -14 - 12 * std::fmax(0.0f, -s));
    set(pose, jRForearm, -24 - 10 * std::fmax(0.0f, s));
    frames.push_back(pose);
  }
  return frames;
}

std::vector<figurePose> runCycle(const skinnedFigure &fig) {
  const int n = 16;
  std::vector<figurePose> frames;
  for (int f = 0; f < n; ++f) {
    float p = kTwoPi * f / n;
    float s = std::sin(p), c = std::cos(p);
    figurePose pose = restPose(fig);
    pose.rootShift = {0, 0, 0.3f * std::cos(2 * p) - 0.35f};
    set(pose, jPelvis, 0, 0, -8 * s);
    set(pose, jSpine, 16, 0, 6 * s);
    set(pose, jChest, 6, 0, 8 * s);
    set(pose, jHead, -14, 0, -6 * s);
    float kneeL = 12 + 75 * std::pow(std::fmax(0.0f, c), 1.2f);
    float kneeR = 12 + 75 * std::pow(std::fmax(0.0f, -c), 1.2f);
    set(pose, jLThigh, -45 * s - 10);
    set(pose, jRThigh, 45 * s - 10);
    set(pose, jLCalf, kneeL);
    set(pose, jRCalf, kneeR);
    set(pose, jLFoot, -0.4f * kneeL + 10 * s);
    set(pose, jRFoot, -0.4f * kneeR - 10 * s);
    set(pose, jLUpperArm, 42 * s, -8);
    set(pose, jRUpperArm, -42 * s - 10, 8);
    set(pose, jLForearm, -70);
    set(pose, jRForearm, -60);
    frames.push_back(pose);
  }
  return frames;
}

std::vector<figurePose> swordSwing(const skinnedFigure &fig) {
  const int n = 16;
  std::vector<figurePose> frames;
  for (int f = 0; f < n; ++f) {
    float t = float(f) / n;
    // Raise (0 .. 0.4), strike (0.4 .. 0.6), recover (0.6 .. 1).
    float raise = t < 0.4f ? ease(t / 0.4f)
                           : (t < 0.6f ? 1 - ease((t - 0.4f) / 0.2f) : 0);
    float strike = t < 0.4f ? 0
                            : (t < 0.6f ? ease((t - 0.4f) / 0.2f)
                                        : 1 - ease((t - 0.6f) / 0.4f));
    figurePose pose = restPose(fig);
    set(pose, jSpine, -6 * raise + 14 * strike, 0, -12 * raise + 18 * strike);
    set(pose, jChest, -4 * raise + 8 * strike, 0, -8 * raise + 10 * strike);
    set(pose, jRUpperArm, -165 * raise - 70 * strike, 12 * raise);
    set(pose, jRForearm, -35 * raise - 10 * strike);
    set(pose, jRHand, 20 * raise - 20 * strike);
    set(pose, jLUpperArm, -25 * strike, -10 * raise);
    set(pose, jLThigh, -18 * strike);
    set(pose, jLCalf, 14 * strike);
    set(pose, jRThigh, 10 * strike);
    frames.push_back(pose);
  }
  return frames;
}
