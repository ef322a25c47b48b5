// Wavefront OBJ models and MTL material tables: a strict two-pass, line based
// reader, and immediate-mode drawing (mostly captured in display lists).
#pragma once
#include <cstdint>

struct objFace {
  // GL_TRIANGLES, GL_QUADS or GL_POLYGON. GLenum is unsigned int; spelled
  // out so that this header (and globals.h) pulls in no GL header, whose
  // order against glew.h would then matter to every includer.
  unsigned int type;
  int32_t numElems;
  char material[104];   // from the usemtl line just before the face
  int32_t *vertIndices; // 0-based
  int32_t *texIndices;
  int32_t *normIndices;
};

struct objMesh {
  int32_t numVertices;
  int32_t numTexCoords;
  int32_t numNormals;
  int32_t numFaces;
  int32_t hasTexCoords;
  int32_t hasNormals;
  float *vertices;  // 4 per vertex: x y z w
  float *texCoords; // 3 per entry: u v w
  float *normals;   // 3 per entry
  objFace *faces;
};

struct mtlMaterial {
  char name[256];
  float Ns;
  float Ka[3];
  float Kd[3];
  float Ks[3];
  float Ni; // alpha of all three colours
  float shininess;
  int32_t illum;
};

struct mtlLibrary {
  mtlMaterial *materials = nullptr;
  int32_t capacity = 0;
};

// The mtllib name last seen in any OBJ file, for the console summary only.
extern char objMtlName[256];
extern int objHasMtl;

// Start-up entry: sets the clear colour, smooth shading and light 0, then
// loads; ends the process with status 1 when the load fails.
void loadObjOrExit(const char *path, objMesh *mesh);
// 1 on success, 0 on failure (nothing stays allocated, the record is all
// zero; every error line names the file). Every face index of a loaded mesh
// lies inside its array; a face that points outside or cannot be read, a
// model without faces, or a line longer than the reader's buffer fails the
// load. A vertex line of six numbers is x y z and a colour (w 1), of seven
// x y z w and a colour; the colour is not kept.
int loadObjFile(const char *path, objMesh *mesh);
// Non-zero after reading the whole file, 0 when it cannot be opened. Entries
// start with GL's own material defaults (opaque) and an empty name; keys
// before the first newmtl line are ignored, over-long lines skipped.
int loadMtlFile(const char *path, mtlLibrary *library, int capacity);
// Frees the material array and sets the capacity to 0. A null library is
// ignored.
void mtlRelease(mtlLibrary *library);
void drawObj(const objMesh *mesh);
void drawObjLit(const objMesh *mesh, const mtlLibrary *library);
void objRelease(objMesh *mesh);
