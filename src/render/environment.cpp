#include "render/environment.h"

#include <GL/glew.h>

#include "assets/objmodel.h"
#include "shell/globals.h"

void buildSpriteImage() {
  delete[] spriteImage;
  spriteImage = new unsigned char[256];
  // One quadrant from the formula, then mirrored: rows 8..15 from rows 7..0,
  // then columns 8..15 from columns 7..0.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      int v = c + r - 5;
      spriteImage[r * 16 + c] = static_cast<unsigned char>(v > 0 ? v * 17 : 0);
    }
  for (int r = 8; r < 16; ++r)
    for (int c = 0; c < 8; ++c)
      spriteImage[r * 16 + c] = spriteImage[(15 - r) * 16 + c];
  for (int r = 0; r < 16; ++r)
    for (int c = 8; c < 16; ++c)
      spriteImage[r * 16 + c] = spriteImage[r * 16 + (15 - c)];
}

unsigned int makeSpriteTexture() {
  // Blending stays on with this function for the whole run: every effect and
  // the sprite itself rely on it.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  buildSpriteImage();

  GLuint name = 0;
  glEnable(GL_TEXTURE_2D);
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 16, 16, 0, GL_ALPHA,
               GL_UNSIGNED_BYTE, spriteImage);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glDisable(GL_TEXTURE_2D);
  return name;
}

// The planes z = 0, y = 0 and x = 0, in that order.
const float spriteSquares[3][4][3] = {
    {{0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0}, {0.1f, -0.1f, 0}, {-0.1f, -0.1f, 0}},
    {{0.1f, 0, 0.1f}, {-0.1f, 0, 0.1f}, {0.1f, 0, -0.1f}, {-0.1f, 0, -0.1f}},
    {{0, 0.1f, 0.1f}, {0, -0.1f, 0.1f}, {0, 0.1f, -0.1f}, {0, -0.1f, -0.1f}}};
const float spriteTexCoords[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};

namespace {

// One textured square of the sprite: texture corners (1, 1), (0, 1), (1, 0),
// (0, 0) at the four given corners, as a strip.
void spriteSquare(const float corners[4][3]) {
  glBindTexture(GL_TEXTURE_2D, spriteTexture);
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2fv(spriteTexCoords[i]);
    glVertex3fv(corners[i]);
  }
  glEnd();
}

// A scenery model drawn with one texture at a uniform scale; lighting is left
// on for the caller.
void texturedModelList(unsigned int list, unsigned int texture, double scale,
                       const objMesh *mesh) {
  glNewList(list, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor3f(1, 1, 1);
  glPushMatrix();
  glScaled(scale, scale, scale);
  drawObj(mesh);
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEndList();
}

} // namespace

void buildSpriteList() {
  glNewList(spriteList, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  for (const auto &square : spriteSquares)
    spriteSquare(square);
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEndList();
}

void buildSceneryLists() {
  glNewList(palmTreeList, GL_COMPILE);
  glPushMatrix();
  glScaled(1, 1, 1);
  drawObjLit(palmTreeMesh, palmMaterials);
  glPopMatrix();
  glEndList();

  texturedModelList(hutList, hutTexture, 0.04, hutMesh);
  texturedModelList(rockAList, rockTexture, 0.009, rockAMesh);
  texturedModelList(rockBList, rock2Texture, 0.009, rockBMesh);

  glNewList(vegList, GL_COMPILE);
  glPushMatrix();
  glTranslated(0, -0.07, 0);
  glScaled(0.5, 0.5, 0.5);
  drawObjLit(vegMesh, vegMaterials);
  glPopMatrix();
  glEndList();
}
