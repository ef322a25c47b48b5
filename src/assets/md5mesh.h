// MD5 mesh reader (.md5mesh, version 10), CPU skinning and the quaternion
// operations shared with the animation code. All floats are single precision;
// a quaternion is x, y, z, w.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct md5Joint {
  char name[64];   // as read, quotes included
  int32_t parent;  // -1 for a root
  float pos[3];    // model space
  float orient[4]; // model space, x y z w
};

struct md5Vert {
  float s, t;
  int32_t startWeight;
  int32_t countWeight;
};

struct md5Tri {
  int32_t index[3];
};

struct md5Weight {
  int32_t joint;
  float bias;
  float pos[3];
};

struct md5Mesh {
  md5Vert *verts;
  md5Tri *tris;
  md5Weight *weights;
  int32_t numVerts;
  int32_t numTris;
  int32_t numWeights;
  char shader[256];
};

class animModel;

// Reads an md5mesh file into the model's baseSkeleton, meshes, numJoints,
// numMeshes, maxVerts and maxTris. 1 on success, 0 on failure (messages on
// the error stream naming the file; nothing the failed load allocated is left
// behind). Every index a successful load hands to skinMesh has been checked
// against the table it names, and a loaded file held what it declared: at
// least one joint and one mesh, a joints block of numJoints joints, numMeshes
// mesh blocks each closed by its brace, and in each exactly one complete
// vert, tri and weight line per entry of numverts, numtris and numweights.
int loadMeshFile(const char *path, animModel *model);
// Fills the model's indexArray, vertexArray and normalArray (one unit normal
// per vertex) for one mesh posed by `skeleton` (model->numJoints joints),
// with model->jointMatrices as scratch. Allocates nothing.
void skinMesh(animModel *model, const md5Mesh *mesh, const md5Joint *skeleton);
// Unit normal of the triangle a, b, c; (0, 0, 0) for a triangle without area.
void faceNormal(const float a[3], const float b[3], const float c[3],
                float out[3]);
void releaseMeshes(animModel *model);

void quatCompleteW(float q[4]);
void quatNormalize(float q[4]);
void quatMultiply(const float a[4], const float b[4], float out[4]);
void quatMultiplyVector(const float q[4], const float v[3], float out[4]);
void rotateByQuat(const float q[4], const float v[3], float out[3]);

// Line reading shared by the mesh and animation readers. A file may only make
// the reader allocate a bounded amount of memory, so a few bytes declaring
// huge counts are refused instead of exhausting the machine.
struct md5Reader {
  static const size_t kMaxBytes = size_t(1) << 26; // 64 MB

  std::FILE *file;
  const char *path;
  size_t budget = kMaxBytes;
  char line[512];

  explicit md5Reader(const char *filePath);
  ~md5Reader();
  md5Reader(const md5Reader &) = delete;
  md5Reader &operator=(const md5Reader &) = delete;

  // Reads the next line, at most 511 characters; the rest of a longer line
  // is skipped. False at the end of the file.
  bool next();
  // True when the line begins with `word` at its first character; an
  // indented line does not.
  bool startsBlock(const char *word) const;
  // Matches " <keyword> %d". 0: no match; 1: a count of 0 or more in *value;
  // -1: a negative count, refused with a message.
  int count(const char *keyword, int32_t *value);
  // Prints "Error: <message> in "<path>"" on the error stream; returns false.
  bool fail(const char *format, ...) __attribute__((format(printf, 2, 3)));
  // Reads the rows of the block whose header line was just read: `n` lines,
  // each of which `row(i, line)` must accept, then the closing brace. False
  // after a message when a row is missing or unreadable or more follow.
  template <class F> bool readBlock(const char *name, int32_t n, F row) {
    for (int32_t i = 0; i < n; ++i)
      if (!next() || !row(i, line))
        return fail("the %s block has %d of its %d lines", name, i, n);
    if (!next() || !startsBlock("}"))
      return fail("the %s block does not end after its %d lines", name, n);
    return true;
  }
  // A count line that sizes `table`: 0 when the line is not " <keyword> %d",
  // 1 once the table is allocated, -1 after a message (a negative count, a
  // count given twice, or too much memory).
  template <class T>
  int sizeTable(const char *keyword, int32_t *countOut, T *&table) {
    int32_t n = 0;
    int r = count(keyword, &n);
    if (r <= 0)
      return r;
    if (table) {
      fail("%s given twice", keyword);
      return -1;
    }
    *countOut = n;
    return alloc(table, n) ? 1 : -1;
  }
  // Zero-filled room for `n` elements (nullptr for 0), charged to the budget.
  template <class T> bool alloc(T *&out, int32_t n) {
    out = nullptr;
    if (n <= 0)
      return true;
    size_t bytes = size_t(n) * sizeof(T);
    if (bytes > budget)
      return fail("the declared counts need more than %zu MB", kMaxBytes >> 20);
    budget -= bytes;
    out = static_cast<T *>(std::calloc(size_t(n), sizeof(T)));
    return out ? true : fail("out of memory");
  }
};
