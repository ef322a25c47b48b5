// Wavefront OBJ and MTL writing in the plain form strict readers accept: one
// element form for every face of a file, positive indices, one space between
// fields, short lines, usemtl before the faces it names.
#pragma once
#include <string>
#include <vector>

#include "vecmath.h"

enum class faceForm {
  plain,   // f v v v
  normals, // f v//n ...
  full     // f v/t/n ...
};

struct objModel {
  faceForm form = faceForm::plain;
  std::string mtllib; // empty for none
  std::vector<vec3f> v;
  std::vector<float> vt; // u, v pairs
  std::vector<vec3f> vn;
  struct face {
    std::string material;
    std::vector<int> v, t, n; // 0-based; t and n as the form needs
  };
  std::vector<face> faces;

  int addVertex(vec3f p);
  int addTexCoord(float u, float v);
  int addNormal(vec3f n);
  // A face whose corners each use their own vertex, texture and normal
  // index lists (shorter lists are ignored when the form does not use them).
  // The corners are reordered, if needed, to run counter-clockwise when
  // seen from the side away from `inside`.
  void addFace(const std::string &material, std::vector<int> v,
               std::vector<int> t, std::vector<int> n, vec3f inside);
};

struct mtlEntry {
  std::string name;
  vec3f ambient, diffuse;
  float shininess = 10;
};

// Throws when a line would break the rules above.
std::string objText(const objModel &m, const std::string &comment);
std::string mtlText(const std::vector<mtlEntry> &materials);

// The scenery models and the sea plane, written into `dir`.
void writeSceneryModels(const std::string &dir);
