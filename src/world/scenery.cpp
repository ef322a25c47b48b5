#include "world/scenery.h"

#include <GL/glew.h> // the GL header every module includes first

#include "render/environment.h"

namespace {
// Moves to the object's ground position; the caller has pushed the matrix.
void translateTo(const vec2 &position) {
  glTranslatef(static_cast<float>(position.x), 0.0f,
               static_cast<float>(-position.y));
}

// Draws a mesh's display list at the position, turned by `angle` degrees
// about the vertical axis (0 for the kinds that never turn).
void drawList(unsigned int list, const vec2 &position, int angle) {
  glPushMatrix();
  translateTo(position);
  glRotatef(static_cast<float>(angle), 0.0f, 1.0f, 0.0f);
  glCallList(list);
  glPopMatrix();
}

// The crate's five faces (no bottom), four corners each, in drawing order.
const float crateFaces[5][4][3] = {
    {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 1, 0.5f}, {-0.5f, 1, 0.5f}},
    {{0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 1, -0.5f}},
    {{-0.5f, 1, -0.5f}, {0.5f, 1, -0.5f}, {0.5f, 1, 0.5f}, {-0.5f, 1, 0.5f}},
    {{-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {-0.5f, 1, -0.5f}, {-0.5f, 1, 0.5f}},
    {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 1, -0.5f}, {-0.5f, 1, -0.5f}},
};
const float crateTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
} // namespace

goCrate::goCrate(unsigned int t) : texture(t) {}

void goCrate::draw() {
  static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glPushMatrix();
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1.0f);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPushMatrix();
  translateTo(position);
  glBegin(GL_QUADS);
  for (const auto &face : crateFaces)
    for (int k = 0; k < 4; ++k) {
      glTexCoord2fv(crateTexCoords[k]);
      glVertex3fv(face[k]);
    }
  glEnd();
  glPopMatrix();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

Hut::Hut(unsigned int t, objMesh *m) : texture(t), mesh(m) {}

void Hut::draw() { drawList(hutList, position, 0); }

palmTree::palmTree(unsigned int t, objMesh *m) : texture(t), mesh(m) {}

void palmTree::draw() {
  glColor3f(1.0f, 1.0f, 1.0f);
  drawList(palmTreeList, position, 0);
}

rock2::rock2(unsigned int t, int a, objMesh *m)
    : texture(t), angle(a), mesh(m) {}

void rock2::draw() { drawList(rockBList, position, angle); }

veg::veg(unsigned int t, int a, objMesh *m) : texture(t), angle(a), mesh(m) {}

void veg::draw() { drawList(vegList, position, angle); }
