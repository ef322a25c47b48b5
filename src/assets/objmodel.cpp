#include "assets/objmodel.h"
char objMtlName[256];
int objHasMtl = 0;
void loadObjOrExit(const char *, objMesh *) {}
int loadObjFile(const char *, objMesh *) { return 0; }
int loadMtlFile(const char *, mtlLibrary *, int) { return 0; }
void drawObj(const objMesh *) {}
void drawObjLit(const objMesh *, const mtlLibrary *) {}
void objRelease(objMesh *) {}
