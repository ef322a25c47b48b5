#include "assets/md5mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "assets/animmodel.h"

md5Reader::md5Reader(const char *filePath)
    : file(std::fopen(filePath, "rb")), path(filePath) {}

md5Reader::~md5Reader() {
  if (file)
    std::fclose(file);
}

bool md5Reader::next() {
  if (!std::fgets(line, sizeof line, file))
    return false;
  if (!std::strchr(line, '\n')) {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
  }
  return true;
}

bool md5Reader::startsBlock(const char *word) const {
  return std::strncmp(line, word, std::strlen(word)) == 0;
}

int md5Reader::count(const char *keyword, int32_t *value) {
  char format[48];
  std::snprintf(format, sizeof format, " %s %%d", keyword);
  int n;
  if (std::sscanf(line, format, &n) != 1)
    return 0;
  if (n < 0) {
    fail("%s %d is negative", keyword, n);
    return -1;
  }
  *value = n;
  return 1;
}

bool md5Reader::fail(const char *format, ...) {
  std::fputs("Error: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, " in \"%s\"\n", path);
  return false;
}

namespace {

// Copies the text between the first two double quotes of `line`, cut to fit.
void copyQuoted(const char *line, char *out, size_t size) {
  const char *open = std::strchr(line, '"');
  const char *close = open ? std::strchr(open + 1, '"') : nullptr;
  if (!close)
    return;
  size_t n = std::min(size_t(close - open - 1), size - 1);
  std::memcpy(out, open + 1, n);
  out[n] = '\0';
}

// Reads one joint line; a line that stops matching keeps what it matched so
// far, and w is completed only when the whole line matched. A line without
// even a name and a parent (the block's closing brace, say) is no joint.
bool readJoint(const char *line, md5Joint *joint) {
  *joint = md5Joint{};
  int got = std::sscanf(line, "%63s %d ( %f %f %f ) ( %f %f %f )", joint->name,
                        &joint->parent, &joint->pos[0], &joint->pos[1],
                        &joint->pos[2], &joint->orient[0], &joint->orient[1],
                        &joint->orient[2]);
  if (got == 8)
    quatCompleteW(joint->orient);
  return got >= 2;
}

// Which rows of one table a mesh block has given: each index once, all of
// them by the end of the block.
struct rowsSeen {
  const char *kind; // "vert", "tri", "weight"
  const char *countName;
  std::vector<bool> seen;
  int32_t count = 0;

  rowsSeen(const char *k, const char *c) : kind(k), countName(c) {}
  // A row line that `got` of its `want` values matched, with index i.
  bool add(md5Reader &in, int meshIndex, int got, int want, int i,
           int32_t declared) {
    if (got < want)
      return in.fail("a %s line of mesh %d cannot be read", kind, meshIndex);
    if (i < 0 || i >= declared)
      return in.fail("%s %d is outside %s %d of mesh %d", kind, i, countName,
                     declared, meshIndex);
    if (seen.size() != size_t(declared))
      seen.assign(size_t(declared), false);
    if (seen[size_t(i)])
      return in.fail("%s %d of mesh %d is given twice", kind, i, meshIndex);
    seen[size_t(i)] = true;
    ++count;
    return true;
  }
  bool complete(md5Reader &in, int meshIndex, int32_t declared) {
    if (count != declared)
      return in.fail("mesh %d has %d of its %s %d %ss", meshIndex, count,
                     countName, declared, kind);
    return true;
  }
};

// Reads a "mesh {" block up to its closing brace. Rows are stored by the
// index they carry, which must lie inside the count declared before them;
// every row must be there once, whole.
bool readMeshBlock(md5Reader &in, animModel *model, int meshIndex,
                   md5Mesh *mesh) {
  rowsSeen verts("vert", "numverts"), tris("tri", "numtris"),
      weights("weight", "numweights");
  bool closed = false;
  while (in.next()) {
    if (in.startsBlock("}")) {
      closed = true;
      break;
    }
    int r, i = -1, got;
    md5Vert vert{};
    md5Tri tri{};
    md5Weight weight{};
    if (std::strstr(in.line, "shader ")) {
      copyQuoted(in.line, mesh->shader, sizeof mesh->shader);
    } else if ((r = in.sizeTable("numverts", &mesh->numVerts, mesh->verts))) {
      if (r < 0)
        return false;
      model->maxVerts = std::max(model->maxVerts, mesh->numVerts);
    } else if ((r = in.sizeTable("numtris", &mesh->numTris, mesh->tris))) {
      if (r < 0)
        return false;
      model->maxTris = std::max(model->maxTris, mesh->numTris);
    } else if ((r = in.sizeTable("numweights", &mesh->numWeights,
                                 mesh->weights))) {
      if (r < 0)
        return false;
    } else if ((got = std::sscanf(in.line, " vert %d ( %f %f ) %d %d", &i,
                                  &vert.s, &vert.t, &vert.startWeight,
                                  &vert.countWeight)) >= 1) {
      if (!verts.add(in, meshIndex, got, 5, i, mesh->numVerts))
        return false;
      mesh->verts[i] = vert;
    } else if ((got =
                    std::sscanf(in.line, " tri %d %d %d %d", &i, &tri.index[0],
                                &tri.index[1], &tri.index[2])) >= 1) {
      if (!tris.add(in, meshIndex, got, 4, i, mesh->numTris))
        return false;
      mesh->tris[i] = tri;
    } else if ((got = std::sscanf(in.line, " weight %d %d %f ( %f %f %f )", &i,
                                  &weight.joint, &weight.bias, &weight.pos[0],
                                  &weight.pos[1], &weight.pos[2])) >= 1) {
      if (!weights.add(in, meshIndex, got, 6, i, mesh->numWeights))
        return false;
      mesh->weights[i] = weight;
    }
  }
  if (!closed)
    return in.fail("mesh %d has no closing brace", meshIndex);
  return verts.complete(in, meshIndex, mesh->numVerts) &&
         tris.complete(in, meshIndex, mesh->numTris) &&
         weights.complete(in, meshIndex, mesh->numWeights);
}

bool readMeshFile(md5Reader &in, animModel *model) {
  int meshIndex = 0;
  bool haveJoints = false;
  while (in.next()) {
    int version, r;
    if (std::sscanf(in.line, " MD5Version %d", &version) == 1) {
      if (version != 10)
        return in.fail("bad model version");
    } else if ((r = in.sizeTable("numJoints", &model->numJoints,
                                 model->baseSkeleton))) {
      if (r < 0)
        return false;
    } else if ((r = in.sizeTable("numMeshes", &model->numMeshes,
                                 model->meshes))) {
      if (r < 0)
        return false;
    } else if (in.startsBlock("joints {")) {
      if (!in.readBlock("joints", model->numJoints, [&](int i, const char *l) {
            return readJoint(l, &model->baseSkeleton[i]);
          }))
        return false;
      haveJoints = true;
    } else if (in.startsBlock("mesh {")) {
      if (meshIndex >= model->numMeshes)
        return in.fail("more \"mesh {\" blocks than numMeshes %d",
                       model->numMeshes);
      if (!readMeshBlock(in, model, meshIndex, &model->meshes[meshIndex]))
        return false;
      ++meshIndex;
    }
  }
  // A model needs a skeleton and something to draw on it; what an empty or
  // cut-short file leaves is neither.
  if (model->numJoints == 0)
    return in.fail("no joints");
  if (!haveJoints)
    return in.fail("no joints block");
  if (model->numMeshes == 0)
    return in.fail("no meshes");
  if (meshIndex < model->numMeshes)
    return in.fail("%d of its numMeshes %d \"mesh {\" blocks", meshIndex,
                   model->numMeshes);
  return true;
}

// Rows may come before the counts they refer to, so references between the
// tables are checked once the whole file is read.
bool checkMeshReferences(md5Reader &in, const animModel *model) {
  for (int m = 0; m < model->numMeshes; ++m) {
    const md5Mesh &mesh = model->meshes[m];
    for (int i = 0; i < mesh.numVerts; ++i) {
      const md5Vert &v = mesh.verts[i];
      if (v.startWeight < 0 || v.countWeight < 0 ||
          int64_t(v.startWeight) + v.countWeight > mesh.numWeights)
        return in.fail("vert %d of mesh %d uses %d weights from %d, outside "
                       "numweights %d",
                       i, m, v.countWeight, v.startWeight, mesh.numWeights);
    }
    for (int i = 0; i < mesh.numTris; ++i)
      for (int32_t index : mesh.tris[i].index)
        if (index < 0 || index >= mesh.numVerts)
          return in.fail("tri %d of mesh %d uses vert %d, outside numverts %d",
                         i, m, index, mesh.numVerts);
    for (int i = 0; i < mesh.numWeights; ++i) {
      int32_t joint = mesh.weights[i].joint;
      if (joint < 0 || joint >= model->numJoints)
        return in.fail("weight %d of mesh %d uses joint %d, outside numJoints "
                       "%d",
                       i, m, joint, model->numJoints);
    }
  }
  return true;
}

void addTo(float *v, const float n[3]) {
  v[0] += n[0];
  v[1] += n[1];
  v[2] += n[2];
}

// Row-major 3 x 3 matrix of v -> q v q* / |q| (zero for a zero quaternion).
void quatToMatrix(const float q[4], float m[9]) {
  float x = q[0], y = q[1], z = q[2], w = q[3];
  float length = std::sqrt(x * x + y * y + z * z + w * w);
  float s = length > 0.0f ? 1.0f / length : 1.0f;
  m[0] = s * (w * w + x * x - y * y - z * z);
  m[1] = s * 2 * (x * y - w * z);
  m[2] = s * 2 * (x * z + w * y);
  m[3] = s * 2 * (x * y + w * z);
  m[4] = s * (w * w - x * x + y * y - z * z);
  m[5] = s * 2 * (y * z - w * x);
  m[6] = s * 2 * (x * z - w * y);
  m[7] = s * 2 * (y * z + w * x);
  m[8] = s * (w * w - x * x - y * y + z * z);
}

} // namespace

int loadMeshFile(const char *path, animModel *model) {
  md5Reader in(path);
  if (!in.file) {
    std::fprintf(stderr, "Error: couldn't open \"%s\"!\n", path);
    return 0;
  }
  if (readMeshFile(in, model) && checkMeshReferences(in, model))
    return 1;
  releaseMeshes(model);
  model->maxVerts = 0;
  model->maxTris = 0;
  return 0;
}

void skinMesh(animModel *model, const md5Mesh *mesh, const md5Joint *skeleton) {
  if (mesh->numTris > 0) // an empty mesh has no triangle table
    std::memcpy(model->indexArray, mesh->tris,
                size_t(mesh->numTris) * sizeof(md5Tri));

  // Each joint's turn as a matrix, built once per mesh instead of once per
  // weight: the same map as rotateByQuat, v -> q v q* / |q|, which for
  // unit quaternions is the plain rotation.
  float *matrices = model->jointMatrices;
  for (int j = 0; j < model->numJoints; ++j)
    quatToMatrix(skeleton[j].orient, matrices + 9 * j);

  float *positions = model->vertexArray;
  for (int i = 0; i < mesh->numVerts; ++i) {
    const md5Vert &vert = mesh->verts[i];
    float p[3] = {0, 0, 0};
    for (int w = 0; w < vert.countWeight; ++w) {
      const md5Weight &weight = mesh->weights[vert.startWeight + w];
      const md5Joint &joint = skeleton[weight.joint];
      const float *m = matrices + 9 * weight.joint;
      const float *o = weight.pos;
      for (int k = 0; k < 3; ++k)
        p[k] += (joint.pos[k] + m[3 * k] * o[0] + m[3 * k + 1] * o[1] +
                 m[3 * k + 2] * o[2]) *
                weight.bias;
    }
    std::memcpy(positions + 3 * i, p, sizeof p);
  }

  // One normal per vertex, the normalised sum of the normals of the faces
  // around it, because GL reads the normal array by vertex index.
  float *normals = model->normalArray;
  std::memset(normals, 0, size_t(mesh->numVerts) * 3 * sizeof(float));
  for (int i = 0; i < mesh->numTris; ++i) {
    const int32_t *t = mesh->tris[i].index;
    float n[3];
    faceNormal(positions + 3 * t[0], positions + 3 * t[1], positions + 3 * t[2],
               n);
    for (int k = 0; k < 3; ++k)
      addTo(normals + 3 * t[k], n);
  }
  for (int i = 0; i < mesh->numVerts; ++i) {
    float *n = normals + 3 * i;
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 1e-12f) {
      for (int k = 0; k < 3; ++k)
        n[k] /= length;
    } else { // no face with an area: face the model's up axis
      n[0] = 0;
      n[1] = 0;
      n[2] = 1;
    }
  }
}

void faceNormal(const float a[3], const float b[3], const float c[3],
                float out[3]) {
  float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  out[0] = u[1] * v[2] - v[1] * u[2];
  out[1] = u[2] * v[0] - v[2] * u[0];
  out[2] = u[0] * v[1] - v[0] * u[1];
  float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  // A triangle without area has no direction; it gives nothing rather than
  // the NaNs a blind division would spread into the vertex normals.
  float scale = length > 0 && std::isfinite(length) ? 1.0f / length : 0.0f;
  for (int k = 0; k < 3; ++k)
    out[k] *= scale;
}

void releaseMeshes(animModel *model) {
  std::free(model->baseSkeleton);
  model->baseSkeleton = nullptr;
  for (int i = 0; model->meshes && i < model->numMeshes; ++i) {
    md5Mesh &mesh = model->meshes[i];
    std::free(mesh.verts);
    std::free(mesh.tris);
    std::free(mesh.weights);
    mesh.verts = nullptr;
    mesh.tris = nullptr;
    mesh.weights = nullptr;
  }
  std::free(model->meshes);
  model->meshes = nullptr;
  model->numJoints = 0;
  model->numMeshes = 0;
}

void quatCompleteW(float q[4]) {
  float t = 1.0f - q[0] * q[0] - q[1] * q[1] - q[2] * q[2];
  q[3] = t < 0.0f ? 0.0f : -std::sqrt(t);
}

void quatNormalize(float q[4]) {
  float m = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (m > 0.0f) {
    float inv = 1.0f / m;
    for (int k = 0; k < 4; ++k)
      q[k] *= inv;
  }
}

void quatMultiply(const float a[4], const float b[4], float out[4]) {
  float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
  float x = a[0] * b[3] + a[3] * b[0] + a[1] * b[2] - a[2] * b[1];
  float y = a[1] * b[3] + a[3] * b[1] + a[2] * b[0] - a[0] * b[2];
  float z = a[2] * b[3] + a[3] * b[2] + a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

void quatMultiplyVector(const float q[4], const float v[3], float out[4]) {
  float w = -q[0] * v[0] - q[1] * v[1] - q[2] * v[2];
  float x = q[3] * v[0] + q[1] * v[2] - q[2] * v[1];
  float y = q[3] * v[1] + q[2] * v[0] - q[0] * v[2];
  float z = q[3] * v[2] + q[0] * v[1] - q[1] * v[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

void rotateByQuat(const float q[4], const float v[3], float out[3]) {
  float inv[4] = {-q[0], -q[1], -q[2], q[3]};
  quatNormalize(inv);
  float tmp[4], r[4];
  quatMultiplyVector(q, v, tmp);
  quatMultiply(tmp, inv, r);
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}
