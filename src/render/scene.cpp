// GLEW must come before any other GL header, the scene header included.
#include <GL/glew.h>

#include "render/scene.h"

#include <GL/freeglut.h>

#include "assets/glsl_helper.h"
#include "assets/objmodel.h"
#include "assets/shader.h"
#include "combat/playerstate.h"
#include "effects/batch.h"
#include "effects/beam.h"
#include "effects/projectiles.h"
#include "platform/process.h"
#include "render/hud.h"
#include "world/world.h"

namespace {

const double kGroundHalf = 50.0;

double clampToGround(double v) {
  if (v > kGroundHalf)
    return kGroundHalf;
  if (v < -kGroundHalf)
    return -kGroundHalf;
  return v;
}

// The water plane, scaled and pushed out beyond the far edge of the ground;
// the shader (when there is one) moves it with game time.
void drawWater() {
  glPushMatrix();
  if (shadersAvailable) {
    glUseProgram(shaderProgram);
    glUniform1f(uniformLocation(shaderProgram, "wTime"),
                static_cast<float>(gameTime * 0.03));
  }
  glScaled(8, 1, 8);
  glTranslated(0, 0, -7.2);
  glDisable(GL_LIGHTING);
  glColor3f(0, 0, 1);
  drawObj(&waterMesh);
  applyMaterial(whiteMaterial);
  if (shadersAvailable)
    glUseProgram(0);
  glDisable(GL_LIGHTING);
  glPopMatrix();
}

} // namespace

void keepFrameMemory() {
  // A heavy frame has the GL driver allocate and free tens of megabytes
  // (binned triangles, vertex arrays). By default the C library gives the
  // freed top of the heap back to the system at once and takes it again,
  // page fault by page fault, in the next frame: measured, that doubled the
  // main thread's time on an explosion. Freed memory up to this much stays
  // in the process; the peak is what it was.
  keepFreedMemory(64 << 20);
}

void updateFrameRate() { updateFrameRate(glutGet(GLUT_ELAPSED_TIME)); }

void updateFrameRate(int now) {
  fpsFrames += 1;
  if (now - fpsLastTime > 1000) {
    fps = static_cast<float>(fpsFrames * 1000.0 / (now - fpsLastTime));
    fpsLastTime = now;
    fpsFrames = 0;
  }
}

void drawGameScene() {
  world *w = gWorld;
  playerstate *hero = w->hero;

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();

  drawHud();

  // The camera is placed from the clamped position, so it never leaves the
  // ground square either.
  hero->position.x = clampToGround(hero->position.x);
  hero->position.y = clampToGround(hero->position.y);
  const vec2 &h = hero->position;
  gluLookAt(h.x + camEyeOffsetX, camEyeHeight, camEyeOffsetZ - h.y,
            h.x + camTargetOffsetX, camTargetHeight, camTargetOffsetZ - h.y, 0,
            0, -1);

  drawGround();
  drawWater();

  glPushMatrix();
  drawEnemies();
  glPopMatrix();

  applyMaterial(sceneryMaterial);

  glPushMatrix();
  w->draw();
  glPopMatrix();

  glPushMatrix();
  glTranslated(0, 0.01, 0);
  glDisable(GL_LIGHTING);
  if (w->beamFrames > -1 && w->beam != nullptr)
    w->beam->draw();
  glPopMatrix();

  // The world's draw has drawn the smite once already; the second pass makes
  // the pillar brighter.
  if (w->smiteActive && w->smite != nullptr)
    w->smite->draw();

  effectBatch shots;
  for (rapidfire *shot : w->shots)
    shot->drawInto(shots);
  shots.flush();

  glPopMatrix();
}

void display() {
  updateFrameRate();
  if (gWorld != nullptr && gWorld->running == 1) {
    // No redisplay request here: the game tick and the mouse ask for frames.
    drawGameScene();
    glutSwapBuffers();
    return;
  }
  drawMenuScreen();
}

void drawEnemies() {
  for (playerstate *enemy : enemyList) {
    if (isCulled(enemy->position))
      continue;
    applyMaterial(whiteMaterial);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    enemy->draw();
    glDisable(GL_LIGHTING);
    glPopMatrix();
  }
}

bool isCulled(vec2 p) {
  // 16 ahead, 8 behind and 14 to each side: a little narrower than the
  // scenery window, since characters are drawn last and cost the most.
  const vec2 &h = gWorld->hero->position;
  return p.x > h.x + 14 || p.x < h.x - 14 || p.y > h.y + 16 || p.y < h.y - 8;
}

void applyMaterial(const surfaceMaterial &m) {
  glMaterialfv(GL_FRONT, GL_AMBIENT, m.ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, m.diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, m.specular);
  glMaterialfv(GL_FRONT, GL_SHININESS, &m.shininess);
}

void drawGround() {
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glColor3f(1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, groundTexture);
  // Texture coordinates up to 50: the sand repeats once per ground unit.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-50, 0, 50);
  glTexCoord2f(50, 0);
  glVertex3f(-50, 0, -50);
  glTexCoord2f(50, 50);
  glVertex3f(50, 0, -50);
  glTexCoord2f(0, 50);
  glVertex3f(50, 0, 50);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}
