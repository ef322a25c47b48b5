#include "assets/objmodel.h"

#include <GL/gl.h>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char objMtlName[256];
int objHasMtl = 0;

namespace {

// Line buffers of the two passes and of the MTL reader (characters per line).
const int firstPassLine = 255;
const int secondPassLine = 127;
const int mtlLine = 255;

enum lineStatus { lineOk, lineEnd, lineTooLong };

// Reads one line (without its terminator) into `buf`, which holds `max`
// characters and the NUL. Lines split only at '\n', so every pass sees the
// same lines whatever its buffer size; a longer line is consumed whole and
// reported, never taken in pieces.
lineStatus readLine(FILE *file, char *buf, int max) {
  int c = std::getc(file);
  if (c == EOF)
    return lineEnd;
  int n = 0;
  bool tooLong = false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) {
    if (n < max)
      buf[n++] = static_cast<char>(c);
    else
      tooLong = true;
  }
  buf[n] = '\0';
  return tooLong ? lineTooLong : lineOk;
}

// The text from character `k` of the line on (empty for a shorter line).
const char *from(const char *line, size_t k) {
  size_t n = std::strlen(line);
  return line + (k < n ? k : n);
}

// Reads an integer the way "%d" does (leading blanks, sign, digits), kept in
// range: any value beyond int's range is clamped, and so fails the index
// checks below instead of overflowing.
bool readInt(const char *&p, long long *out) {
  char *end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  if (end == p)
    return false;
  *out = v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v);
  p = end;
  return true;
}

// The forms of a face element, tried in the order "%d/%d/%d", "%d//%d",
// "%d/%d", "%d".
enum elementForm { formNone, formVTN, formVN, formVT, formV };

struct element {
  long long v = 0, t = 0, n = 0; // 1-based as in the file; 0 when absent
};

// Reads the element at `p`; `*end` (when given) is set to the first
// character after what the matched form consumed.
elementForm readElement(const char *p, element *e, const char **end = nullptr) {
  *e = element();
  const char *unused;
  const char *&after = end ? *end : unused;
  if (!readInt(p, &e->v))
    return formNone;
  after = p;
  if (*p != '/')
    return formV;
  ++p;
  if (*p == '/') {
    ++p;
    if (!readInt(p, &e->n))
      return formV;
    after = p;
    return formVN;
  }
  if (!readInt(p, &e->t))
    return formV;
  after = p;
  if (*p == '/') {
    ++p;
    if (readInt(p, &e->n)) {
      after = p;
      return formVTN;
    }
  }
  return formVT;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A face line is its elements and blanks, nothing else. Text glued to an
// element, or a word between them that is no element, is what damage leaves
// (two lines run together, a corner overwritten), and the face's corners can
// no longer be trusted.
bool onlyElements(const char *line) {
  for (const char *p = line + 1; *p != '\0';) {
    if (isBlank(*p)) {
      ++p;
      continue;
    }
    element e;
    const char *end = p;
    if (p[-1] != ' ' || !std::isalnum(static_cast<unsigned char>(*p)) ||
        readElement(p, &e, &end) == formNone ||
        !(*end == '\0' || isBlank(*end)))
      return false;
    p = end;
  }
  return true;
}

// Reads up to `max` numbers as "%f" does, each after blanks, into `out`.
// Returns how many, or -1 when anything but blanks follows them: a number
// line run together with text or with the next line is damaged.
int readNumbers(const char *p, float *out, int max) {
  int got = 0;
  for (; got < max; ++got) {
    char *end = nullptr;
    float v = std::strtof(p, &end);
    if (end == p)
      break;
    out[got] = v;
    p = end;
  }
  while (isBlank(*p))
    ++p;
  return *p == '\0' ? got : -1;
}

// Where a face line's elements begin: each blank followed by a letter or a
// digit starts one. Returns how many there are, up to `max` positions kept.
int elementStarts(const char *line, const char **starts, int max) {
  int count = 0;
  for (const char *p = line; p[0] != '\0'; ++p) {
    if (p[0] == ' ' && std::isalnum(static_cast<unsigned char>(p[1]))) {
      if (count < max)
        starts[count] = p + 1;
      ++count;
    }
  }
  return count;
}

// An error line that names its file: the message, then ` in "<path>"`.
__attribute__((format(printf, 2, 3))) void fail(const char *path,
                                                const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, " in \"%s\"\n", path);
}

void printCounts(int vertices, int texCoords, int normals, int faces) {
  std::printf("   * %i vertices\n", vertices);
  std::printf("   * %i texture coords.\n", texCoords);
  std::printf("   * %i normal vectors\n", normals);
  std::printf("   * %i faces\n", faces);
}

const char *yesNo(int flag) { return flag ? "yes" : "no"; }

void reportLongLine(const char *path, int lineNo, int max) {
  std::fprintf(stderr,
               "Error: line %d of \"%s\" is longer than %d characters!\n",
               lineNo, path, max);
}

// First pass: counts, index kinds and the mtllib name. 0 on failure.
int countElements(FILE *file, const char *path, objMesh *mesh) {
  char line[firstPassLine + 1];
  int lineNo = 0;
  for (lineStatus s; (s = readLine(file, line, firstPassLine)) != lineEnd;) {
    ++lineNo;
    if (s == lineTooLong) {
      reportLongLine(path, lineNo, firstPassLine);
      return 0;
    }
    if (line[0] == 'f') {
      element e;
      switch (readElement(from(line, 2), &e)) {
      case formNone:
        // A face that cannot be read would leave the model silently short
        // of it, so the whole model is refused.
        fail(path, "Error: found face with no vertex! (line %d)", lineNo);
        return 0;
      case formVTN:
        mesh->hasTexCoords = 1, mesh->hasNormals = 1;
        break;
      case formVN:
        mesh->hasTexCoords = 0, mesh->hasNormals = 1;
        break;
      case formVT:
        mesh->hasTexCoords = 1, mesh->hasNormals = 0;
        break;
      case formV:
        mesh->hasTexCoords = 0, mesh->hasNormals = 0;
        break;
      }
      ++mesh->numFaces;
    } else if (line[0] == 'm') {
      std::sscanf(line, "%*s %255s", objMtlName);
      objHasMtl = 1;
    } else if (line[0] == 'v') {
      if (line[1] == ' ')
        ++mesh->numVertices;
      else if (line[1] == 't')
        ++mesh->numTexCoords;
      else if (line[1] == 'n')
        ++mesh->numNormals;
      else
        std::printf("Warning: unknown token \"%s\"! (ignoring)\n", line);
    }
  }
  if ((mesh->hasTexCoords && mesh->numTexCoords == 0) ||
      (mesh->hasNormals && mesh->numNormals == 0)) {
    fail(path, "error: contradiction between collected info!");
    return 0;
  }
  if (mesh->numVertices == 0) {
    fail(path, "error: no vertex found!");
    return 0;
  }
  // Vertices without a single face draw nothing: what is left of a file cut
  // short before its faces, not a model.
  if (mesh->numFaces == 0) {
    fail(path, "error: no face found!");
    return 0;
  }
  return 1;
}

int allocateArrays(objMesh *mesh) {
  auto floats = [](int32_t count, int per) {
    return count > 0 ? static_cast<float *>(std::calloc(
                           static_cast<size_t>(count) * per, sizeof(float)))
                     : nullptr;
  };
  mesh->vertices = floats(mesh->numVertices, 4);
  mesh->texCoords = floats(mesh->numTexCoords, 3);
  mesh->normals = floats(mesh->numNormals, 3);
  if (mesh->numFaces > 0)
    mesh->faces = static_cast<objFace *>(
        std::calloc(static_cast<size_t>(mesh->numFaces), sizeof(objFace)));
  return (mesh->numVertices == 0 || mesh->vertices) &&
         (mesh->numTexCoords == 0 || mesh->texCoords) &&
         (mesh->numNormals == 0 || mesh->normals) &&
         (mesh->numFaces == 0 || mesh->faces);
}

// One 0-based index of a face element, checked against its array. `used` is
// the model's flag for the kind: an unused kind is stored as read.
bool storeIndex(long long value, bool present, bool used, int32_t count,
                int32_t *out) {
  if (!used) {
    *out = static_cast<int32_t>(value);
    return true;
  }
  if (!present || value < 1 || value > count)
    return false;
  *out = static_cast<int32_t>(value - 1);
  return true;
}

// Fills one face from a line whose first element the first pass accepted.
int readFace(const char *line, const char *path, int lineNo,
             const objMesh *mesh, objFace *face) {
  const int maxElems = secondPassLine / 2;
  const char *starts[maxElems];
  int count = elementStarts(line, starts, maxElems);
  if (count < 3) {
    fail(path, "Error: a face must have at least 3 vertices! (line %d)",
         lineNo);
    return 0;
  }
  face->type = count == 3 ? GL_TRIANGLES : (count == 4 ? GL_QUADS : GL_POLYGON);
  face->numElems = count;
  size_t bytes = sizeof(int32_t) * static_cast<size_t>(count);
  face->vertIndices = static_cast<int32_t *>(std::malloc(bytes));
  face->texIndices = static_cast<int32_t *>(std::malloc(bytes));
  face->normIndices = static_cast<int32_t *>(std::malloc(bytes));
  if (!face->vertIndices || !face->texIndices || !face->normIndices)
    return 0;
  for (int i = 0; i < count; ++i) {
    element e;
    elementForm form = readElement(starts[i], &e);
    if (form == formNone) {
      std::fprintf(
          stderr, "Error: line %d of \"%s\": face element %d cannot be read!\n",
          lineNo, path, i + 1);
      return 0;
    }
    const char *bad = nullptr;
    if (!storeIndex(e.v, true, true, mesh->numVertices, &face->vertIndices[i]))
      bad = "vertex";
    else if (!storeIndex(e.t, form == formVTN || form == formVT,
                         mesh->hasTexCoords, mesh->numTexCoords,
                         &face->texIndices[i]))
      bad = "texture coordinate";
    else if (!storeIndex(e.n, form == formVTN || form == formVN,
                         mesh->hasNormals, mesh->numNormals,
                         &face->normIndices[i]))
      bad = "normal";
    if (bad) {
      std::fprintf(stderr,
                   "Error: line %d of \"%s\": face element %d has no valid %s "
                   "index!\n",
                   lineNo, path, i + 1, bad);
      return 0;
    }
  }
  if (!onlyElements(line)) {
    std::fprintf(stderr,
                 "Error: line %d of \"%s\": a face line holds more than its "
                 "elements!\n",
                 lineNo, path);
    return 0;
  }
  return 1;
}

// Second pass: fills the arrays. 0 on failure (the caller releases).
int readElements(FILE *file, const char *path, objMesh *mesh) {
  char line[secondPassLine + 1];
  int lineNo = 0;
  int32_t v = 0, t = 0, n = 0, f = 0; // write positions
  for (lineStatus s; (s = readLine(file, line, secondPassLine)) != lineEnd;) {
    ++lineNo;
    if (s == lineTooLong) {
      reportLongLine(path, lineNo, secondPassLine);
      return 0;
    }
    const char *rest = from(line, 2);
    bool isVertex = line[0] == 'v' && line[1] == ' ';
    bool isTexCoord = line[0] == 'v' && line[1] == 't';
    bool isNormal = line[0] == 'v' && line[1] == 'n';
    element first;
    bool isFace = line[0] == 'f' && readElement(rest, &first) != formNone;
    // The first pass counted exactly these lines; more means the file
    // changed under us, and the arrays have no room for them.
    if ((isVertex && v >= mesh->numVertices) ||
        (isTexCoord && t >= mesh->numTexCoords) ||
        (isNormal && n >= mesh->numNormals) ||
        (isFace && f >= mesh->numFaces)) {
      std::fprintf(stderr,
                   "Error: line %d of \"%s\": the file changed while it was "
                   "read!\n",
                   lineNo, path);
      return 0;
    }
    if (isVertex) {
      // x y z, then w, or a colour (x y z r g b, x y z w r g b): six numbers
      // are a position and a colour, so their w is 1 like three numbers'.
      float *p = mesh->vertices + 4 * v;
      float numbers[7] = {};
      int got = readNumbers(rest, numbers, 7);
      std::memcpy(p, numbers, 4 * sizeof(float));
      if (got < 3) {
        fail(path, "Error reading vertex data! (line %d)", lineNo);
        return 0;
      }
      if (got == 3 || got == 6)
        p[3] = 1.0f;
      ++v;
    } else if (isTexCoord) {
      float *p = mesh->texCoords + 3 * t;
      int got = readNumbers(rest, p, 3);
      if (got < 1) {
        fail(path, "Error reading texture coordinates! (line %d)", lineNo);
        return 0;
      }
      for (int k = got; k < 3; ++k)
        p[k] = 0.0f;
      ++t;
    } else if (isNormal) {
      float *p = mesh->normals + 3 * n;
      if (readNumbers(rest, p, 3) != 3) {
        fail(path, "Error reading normal vectors! (line %d)", lineNo);
        return 0;
      }
      ++n;
    } else if (line[0] == 'u') {
      // Names the next face; after the last face it names nothing.
      if (f < mesh->numFaces)
        std::sscanf(line, "%*s %103s", mesh->faces[f].material);
    } else if (isFace) {
      if (!readFace(line, path, lineNo, mesh, &mesh->faces[f]))
        return 0;
      ++f;
    }
    // A face line the first pass rejected has been reported there already.
  }
  std::printf("second pass results: read\n");
  printCounts(v, t, n, f);
  return 1;
}

void drawFace(const objMesh *mesh, const objFace &face) {
  glBegin(face.type);
  for (int i = 0; i < face.numElems; ++i) {
    if (mesh->hasTexCoords)
      glTexCoord3fv(mesh->texCoords + 3 * face.texIndices[i]);
    if (mesh->hasNormals)
      glNormal3fv(mesh->normals + 3 * face.normIndices[i]);
    glVertex4fv(mesh->vertices + 4 * face.vertIndices[i]);
  }
  glEnd();
}

void applyMaterial(const mtlMaterial &m) {
  const GLfloat ambient[4] = {m.Ka[0], m.Ka[1], m.Ka[2], m.Ni};
  const GLfloat diffuse[4] = {m.Kd[0], m.Kd[1], m.Kd[2], m.Ni};
  const GLfloat specular[4] = {m.Ks[0], m.Ks[1], m.Ks[2], m.Ni};
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT, GL_SHININESS, &m.shininess);
}

// GL's own defaults for a material nobody has described yet.
mtlMaterial defaultMaterial() {
  mtlMaterial m{};
  for (int i = 0; i < 3; ++i) {
    m.Ka[i] = 0.2f;
    m.Kd[i] = 0.8f;
    m.Ks[i] = 0.0f;
  }
  m.Ni = 1.0f;
  return m;
}

} // namespace

void loadObjOrExit(const char *path, objMesh *mesh) {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glShadeModel(GL_SMOOTH);
  const GLfloat light[4] = {5.0f, 10.0f, 0.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  if (!loadObjFile(path, mesh))
    std::exit(1);
}

int loadObjFile(const char *path, objMesh *mesh) {
  FILE *file = std::fopen(path, "r");
  if (!file) {
    std::fprintf(stderr, "Error: couldn't open \"%s\"!\n", path);
    return 0;
  }
  std::memset(mesh, 0, sizeof *mesh);
  int ok = countElements(file, path, mesh);
  if (ok) {
    std::printf("first pass results: found\n");
    printCounts(mesh->numVertices, mesh->numTexCoords, mesh->numNormals,
                mesh->numFaces);
    std::printf("   * has texture coords.: %s\n", yesNo(mesh->hasTexCoords));
    std::printf("   * has normals: %s\n", yesNo(mesh->hasNormals));
    if (objHasMtl)
      std::printf("   * has mtl file named: %s\n", objMtlName);
    std::rewind(file);
    ok = allocateArrays(mesh) && readElements(file, path, mesh);
  }
  std::fclose(file);
  if (!ok) {
    objRelease(mesh);
    std::memset(mesh, 0, sizeof *mesh);
  }
  return ok;
}

int loadMtlFile(const char *path, mtlLibrary *library, int capacity) {
  mtlRelease(library);
  if (capacity < 0)
    capacity = 0;
  library->materials = new mtlMaterial[capacity];
  library->capacity = capacity;
  for (int i = 0; i < capacity; ++i)
    library->materials[i] = defaultMaterial();
  FILE *file = std::fopen(path, "r");
  if (!file) {
    std::fprintf(stderr, "Error: couldn't open \"%s\"!\n", path);
    return 0;
  }
  char line[mtlLine + 1];
  int current = -1; // before the first entry: keys go nowhere
  int lineNo = 0;
  for (lineStatus s; (s = readLine(file, line, mtlLine)) != lineEnd;) {
    ++lineNo;
    if (s == lineTooLong) {
      std::fprintf(stderr,
                   "Warning: line %d of \"%s\" is longer than %d characters! "
                   "(ignoring)\n",
                   lineNo, path, mtlLine);
      continue;
    }
    if (line[0] == 'n' && line[1] == 'e') {
      if (current + 1 < capacity)
        ++current;
      if (current >= 0)
        std::sscanf(line, "%*s %255s", library->materials[current].name);
      continue;
    }
    if (current < 0)
      continue;
    mtlMaterial &m = library->materials[current];
    // Colours are read from the third character on; the single values
    // after the key word (Ns, Ni, illum and the shininess key).
    const char *rest = from(line, 2);
    switch (line[0]) {
    case 'K':
      if (line[1] == 'a')
        std::sscanf(rest, "%f %f %f", &m.Ka[0], &m.Ka[1], &m.Ka[2]);
      else if (line[1] == 'd')
        std::sscanf(rest, "%f %f %f", &m.Kd[0], &m.Kd[1], &m.Kd[2]);
      else if (line[1] == 's')
        std::sscanf(rest, "%f %f %f", &m.Ks[0], &m.Ks[1], &m.Ks[2]);
      break;
    case 'N':
      if (line[1] == 's')
        std::sscanf(line, "%*s %f", &m.Ns);
      else if (line[1] == 'i')
        std::sscanf(line, "%*s %f", &m.Ni);
      break;
    case 'd':
      if (line[1] == 'l')
        std::sscanf(line, "%*s %f", &m.shininess);
      break;
    case 'i':
      if (line[1] == 'l')
        std::sscanf(line, "%*s %d", &m.illum);
      break;
    }
  }
  std::fclose(file);
  return 1;
}

void mtlRelease(mtlLibrary *library) {
  if (!library)
    return;
  delete[] library->materials;
  library->materials = nullptr;
  library->capacity = 0;
}

void drawObj(const objMesh *mesh) {
  if (!mesh || !mesh->faces)
    return;
  for (int i = 0; i < mesh->numFaces; ++i)
    drawFace(mesh, mesh->faces[i]);
}

void drawObjLit(const objMesh *mesh, const mtlLibrary *library) {
  glEnable(GL_LIGHTING);
  for (int i = 0; mesh && mesh->faces && i < mesh->numFaces; ++i) {
    const objFace &face = mesh->faces[i];
    if (library && std::isalpha(static_cast<unsigned char>(face.material[0]))) {
      for (int k = 0; k < library->capacity; ++k) {
        if (std::strcmp(face.material, library->materials[k].name) == 0)
          applyMaterial(library->materials[k]);
      }
    }
    drawFace(mesh, face);
  }
  glDisable(GL_LIGHTING);
}

void objRelease(objMesh *mesh) {
  if (!mesh)
    return;
  for (int i = 0; mesh->faces && i < mesh->numFaces; ++i) {
    std::free(mesh->faces[i].vertIndices);
    std::free(mesh->faces[i].texIndices);
    std::free(mesh->faces[i].normIndices);
  }
  std::free(mesh->faces);
  std::free(mesh->vertices);
  std::free(mesh->texCoords);
  std::free(mesh->normals);
  mesh->faces = nullptr;
  mesh->vertices = nullptr;
  mesh->texCoords = nullptr;
  mesh->normals = nullptr;
}
