#include "md5.h"

#include <cfloat>
#include <cmath>

#include "output.h"

namespace {

// The format keeps x, y, z of a unit quaternion and readers rebuild w as the
// negative root, so store the representative whose w is not positive.
quatf storable(quatf q) {
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  q = {q.x / n, q.y / n, q.z / n, q.w / n};
  if (q.w > 0)
    q = {-q.x, -q.y, -q.z, -q.w};
  return q;
}

std::string num(float v) {
  if (std::fabs(v) < 5e-7f)
    v = 0; // no "-0.000000"
  return fmt("%.6f", v);
}

std::string triple(vec3f v) {
  return "( " + num(v.x) + " " + num(v.y) + " " + num(v.z) + " )";
}

std::string quatTriple(quatf q) {
  q = storable(q);
  return triple({q.x, q.y, q.z});
}

std::string header(int joints) {
  return "MD5Version 10\ncommandline \"atoll_assetgen\"\n\n" +
         fmt("numJoints %d\n", joints);
}

// Model-space joint positions and orientations of a pose.
void solve(const skinnedFigure &fig, const figurePose &pose,
           std::vector<vec3f> &pos, std::vector<quatf> &rot) {
  size_t n = fig.joints.size();
  pos.resize(n);
  rot.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const md5BindJoint &j = fig.joints[i];
    if (j.parent < 0) {
      pos[i] = j.pos + pose.rootShift;
      rot[i] = pose.local[i];
    } else {
      size_t p = size_t(j.parent);
      vec3f offset = j.pos - fig.joints[p].pos;
      pos[i] = pos[p] + rotate(rot[p], offset);
      rot[i] = rot[p] * pose.local[i];
    }
  }
}

} // namespace

std::string md5MeshText(const skinnedFigure &fig) {
  std::string s = header(int(fig.joints.size())) + "numMeshes 1\n\njoints {\n";
  for (const md5BindJoint &j : fig.joints) {
    std::string parentName =
        j.parent < 0 ? "" : fig.joints[size_t(j.parent)].name;
    s += fmt("\t\"%s\"\t%d ", j.name.c_str(), j.parent) + triple(j.pos) + " " +
         quatTriple({0, 0, 0, 1}) + "\t\t// " + parentName + "\n";
  }
  s += "}\n\nmesh {\n\tshader \"" + fig.shader + "\"\n\n";
  s += fmt("\tnumverts %d\n", int(fig.verts.size()));
  int weightIndex = 0;
  for (size_t i = 0; i < fig.verts.size(); ++i) {
    const skinVert &v = fig.verts[i];
    s += fmt("\tvert %d ( ", int(i)) + num(v.s) + " " + num(v.t) +
         fmt(" ) %d %d\n", weightIndex, int(v.weights.size()));
    weightIndex += int(v.weights.size());
  }
  s += fmt("\n\tnumtris %d\n", int(fig.tris.size() / 3));
  for (size_t i = 0; i < fig.tris.size() / 3; ++i)
    s += fmt("\ttri %d %d %d %d\n", int(i), fig.tris[3 * i],
             fig.tris[3 * i + 1], fig.tris[3 * i + 2]);
  s += fmt("\n\tnumweights %d\n", weightIndex);
  weightIndex = 0;
  for (const skinVert &v : fig.verts)
    for (const jointWeight &w : v.weights) {
      vec3f offset = v.pos - fig.joints[size_t(w.joint)].pos;
      s += fmt("\tweight %d %d ", weightIndex++, w.joint) + num(w.bias) + " " +
           triple(offset) + "\n";
    }
  s += "}\n";
  return s;
}

std::string md5AnimText(const skinnedFigure &fig,
                        const std::vector<figurePose> &frames, int frameRate) {
  int nj = int(fig.joints.size());
  std::string s = "MD5Version 10\ncommandline \"atoll_assetgen\"\n\n";
  s += fmt(
      "numFrames %d\nnumJoints %d\nframeRate %d\nnumAnimatedComponents %d\n\n",
      int(frames.size()), nj, frameRate, nj * 6);
  s += "hierarchy {\n";
  for (int i = 0; i < nj; ++i) {
    const md5BindJoint &j = fig.joints[size_t(i)];
    std::string parentName =
        j.parent < 0 ? "" : fig.joints[size_t(j.parent)].name;
    s += fmt("\t\"%s\"\t%d 63 %d\t// %s\n", j.name.c_str(), j.parent, i * 6,
             parentName.c_str());
  }
  s += "}\n\nbounds {\n";
  std::vector<vec3f> pos;
  std::vector<quatf> rot;
  for (const figurePose &f : frames) {
    solve(fig, f, pos, rot);
    vec3f lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const skinVert &v : fig.verts) {
      vec3f p;
      for (const jointWeight &w : v.weights) {
        size_t j = size_t(w.joint);
        p = p + (pos[j] + rotate(rot[j], v.pos - fig.joints[j].pos)) * w.bias;
      }
      lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
      hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    s += "\t" + triple(lo) + " " + triple(hi) + "\n";
  }
  // The base frame is the bind pose in parent space; every frame then gives
  // all six components of every joint.
  s += "}\n\nbaseframe {\n";
  for (int i = 0; i < nj; ++i) {
    const md5BindJoint &j = fig.joints[size_t(i)];
    vec3f local =
        j.parent < 0 ? j.pos : j.pos - fig.joints[size_t(j.parent)].pos;
    s += "\t" + triple(local) + " " + quatTriple({0, 0, 0, 1}) + "\n";
  }
  s += "}\n";
  for (size_t f = 0; f < frames.size(); ++f) {
    s += fmt("\nframe %d {\n", int(f));
    for (int i = 0; i < nj; ++i) {
      const md5BindJoint &j = fig.joints[size_t(i)];
      vec3f local = j.parent < 0 ? j.pos + frames[f].rootShift
                                 : j.pos - fig.joints[size_t(j.parent)].pos;
      quatf q = storable(frames[f].local[size_t(i)]);
      s += "\t" + num(local.x) + " " + num(local.y) + " " + num(local.z) + " " +
           num(q.x) + " " + num(q.y) + " " + num(q.z) + "\n";
    }
    s += "}\n";
  }
  return s;
}
