/*
 * Builds a Wavefront mesh in memory and writes it, and material libraries, out as text. The add
 * methods append to the position, texture and normal arrays and return 0-based indices, which
 * callers store in faces. objText adds one to every index when it writes them. addFace fixes each
 * face's winding against a point inside the solid before storing it. Every OBJ line goes through
 * addLine, which rejects long lines, and a usemtl line is written only when a face's material
 * differs from the previous face's.
 */
#include "obj.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "output.h"

int objModel::addVertex(vec3f p) {
  v.push_back(p);
  return int(v.size()) - 1;
}

int objModel::addTexCoord(float u, float w) {
  vt.push_back(u);
  vt.push_back(w);
  // vt holds flat u,v pairs, so the new index is half the size minus one: after the third pair the
  // size is 6 and the index is 2.
  return int(vt.size() / 2) - 1;
}

int objModel::addNormal(vec3f n) {
  vn.push_back(normalized(n));
  return int(vn.size()) - 1;
}

void objModel::addFace(const std::string &material, std::vector<int> vi,
                       std::vector<int> ti, std::vector<int> ni, vec3f inside) {
  // vi must hold at least three indices, and only its first three corners set the face's normal.
  vec3f a = v[size_t(vi[0])], b = v[size_t(vi[1])], c = v[size_t(vi[2])];
  vec3f centroid;
  for (int i : vi)
    centroid = centroid + v[size_t(i)] * (1.0f / vi.size());
  // A negative dot means the normal points toward `inside`. All three lists are reversed together
  // so each corner's texture and normal stay paired with its vertex.
  if (dot(cross(b - a, c - a), centroid - inside) < 0) {
    std::reverse(vi.begin(), vi.end());
    std::reverse(ti.begin(), ti.end());
    std::reverse(ni.begin(), ni.end());
  }
  faces.push_back({material, vi, ti, ni});
}

namespace {

std::string num(float x) {
  // Snapping tiny values stops %.4f from printing -0.0000, for example for -0.00003.
  if (std::fabs(x) < 5e-5f)
    x = 0;
  return fmt("%.4f", x);
}

void addLine(std::string &out, const std::string &line) {
  if (line.size() >= 126)
    throw std::runtime_error("OBJ/MTL line too long: " + line);
  out += line + "\n";
}

bool startsWithLetter(const std::string &s) {
  return !s.empty() &&
         ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

} // namespace

std::string objText(const objModel &m, const std::string &comment) {
  std::string s;
  addLine(s, "# " + comment);
  if (!m.mtllib.empty())
    addLine(s, "mtllib " + m.mtllib);
  for (const vec3f &p : m.v)
    addLine(s, "v " + num(p.x) + " " + num(p.y) + " " + num(p.z));
  for (size_t i = 0; i < m.vt.size(); i += 2)
    addLine(s, "vt " + num(m.vt[i]) + " " + num(m.vt[i + 1]));
  for (const vec3f &n : m.vn)
    addLine(s, "vn " + num(n.x) + " " + num(n.y) + " " + num(n.z));
  std::string current;
  for (const objModel::face &f : m.faces) {
    if (f.v.size() < 3)
      throw std::runtime_error("face with fewer than 3 corners");
    // current starts empty, so faces with an empty material that come before any named one get no
    // usemtl line and skip the letter check.
    if (f.material != current) {
      if (!startsWithLetter(f.material))
        throw std::runtime_error("material names must start with a letter");
      addLine(s, "usemtl " + f.material);
      current = f.material;
    }
    std::string line = "f";
    for (size_t i = 0; i < f.v.size(); ++i) {
      line += fmt(" %d", f.v[i] + 1);
      if (m.form == faceForm::normals)
        line += fmt("//%d", f.n[i] + 1);
      else if (m.form == faceForm::full)
        line += fmt("/%d/%d", f.t[i] + 1, f.n[i] + 1);
    }
    addLine(s, line);
  }
  return s;
}

std::string mtlText(const std::vector<mtlEntry> &materials) {
  if (materials.size() > 4)
    throw std::runtime_error("at most four materials per library");
  std::string s = "# atoll scenery materials\n";
  for (const mtlEntry &m : materials) {
    if (!startsWithLetter(m.name))
      throw std::runtime_error("material names must start with a letter");
    s += "\nnewmtl " + m.name + "\n";
    s += "Ns " + num(m.shininess) + "\n";
    s += "Ka " + num(m.ambient.x) + " " + num(m.ambient.y) + " " +
         num(m.ambient.z) + "\n";
    s += "Kd " + num(m.diffuse.x) + " " + num(m.diffuse.y) + " " +
         num(m.diffuse.z) + "\n";
    s += "Ks 0.0000 0.0000 0.0000\n";
    s += "Ni 1.0000\n"; // read as the colours' alpha
    s += "illum 2\n";
  }
  return s;
}
