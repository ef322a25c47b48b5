#include "render/hud.h"

// GLEW before any other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>

#include "audio/audio.h"
#include "combat/playerstate.h"
#include "shell/globals.h"
#include "world/world.h"

namespace {

// The icon of attack i; 0 (an untextured square) for an index the attack list
// does not hold, so a bad slot can never read past the list.
unsigned int attackIcon(int i) {
  if (gWorld == nullptr || i < 0 ||
      static_cast<size_t>(i) >= gWorld->attacks.size())
    return 0;
  return gWorld->attacks[static_cast<size_t>(i)].texture;
}

// Runs `draw` with the origin moved to (x, y, z) in overlay pixels.
template <typename F> void at(double x, double y, double z, F draw) {
  glPushMatrix();
  glTranslated(x, y, z);
  draw();
  glPopMatrix();
}

// A white textured quad centred on the origin, half-sizes hx across and hy
// down. The texture's s axis runs down the screen and its t axis to the
// right, so icon images are stored turned by 90 degrees.
void texturedQuad(unsigned int texture, float hx, float hy) {
  glColor3f(1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-hx, -hy, 0);
  glTexCoord2f(1, 0);
  glVertex3f(-hx, hy, 0);
  glTexCoord2f(1, 1);
  glVertex3f(hx, hy, 0);
  glTexCoord2f(0, 1);
  glVertex3f(hx, -hy, 0);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

// The full-screen picture of both menu screens, 4 by 3 units at z = -3.
void menuQuad(unsigned int texture) {
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-2, 1.5f, -3);
  glTexCoord2f(0, 0);
  glVertex3f(-2, -1.5f, -3);
  glTexCoord2f(1, 0);
  glVertex3f(2, -1.5f, -3);
  glTexCoord2f(1, 1);
  glVertex3f(2, 1.5f, -3);
  glEnd();
}

void drawMainMenu() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  menuQuad(menuChoice != 0 ? menuQuitTexture : menuNewTexture);
  glPopMatrix();
}

void drawChoiceScreen() {
  // Cleared as well: after a swap the back buffer's contents are undefined,
  // and the picture does not cover the window's border.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  menuQuad(chooseScreenTexture);
  glPopMatrix();

  // The cursor square sits behind the slot being chosen; there is none once
  // all five slots are filled.
  if (chosenCount >= 0 && chosenCount < 5)
    drawChoiceIcon(slotIconX[chosenCount], 0, 0, 0, 1.2);

  for (int k = 0; k < 5; ++k) {
    if (chosenCount == k)
      drawChoiceIcon(slotIconX[k], 0, 0, attackIcon(attackCursor), 1);
    else if (chosenCount > k)
      drawChoiceIcon(slotIconX[k], 0, 0, attackIcon(chosenAttacks[k]), 1);
  }
}

} // namespace

bool drawMenuPicture() {
  if (menuScreen == 0)
    drawMainMenu();
  else if (menuScreen == 1)
    drawChoiceScreen();
  else
    return false;
  return true;
}

void drawMenuScreen() {
  if (!drawMenuPicture())
    return;
  // No redisplay request: the menus change only on a key, and the keys, a
  // reshape and an expose ask for the next frame. Asking here would redraw
  // the same picture without pause and keep a core busy while the player
  // reads.
  glutSwapBuffers();
}

void drawChoiceIcon(double x, double, double z, unsigned int texture,
                    double size) {
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTranslated(x, -1, z);
  glRotated(-90, 0, 0, 1);
  float h = static_cast<float>(0.25 * size);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-h, h, -3.1f);
  glTexCoord2f(0, 0);
  glVertex3f(-h, -h, -3.1f);
  glTexCoord2f(1, 0);
  glVertex3f(h, -h, -3.1f);
  glTexCoord2f(1, 1);
  glVertex3f(h, h, -3.1f);
  glEnd();
  glPopMatrix();
}

void drawText(float x, float y, void *font, const char *text) {
  glRasterPos3f(x, y, 0.1f);
  for (const char *c = text; *c != '\0'; ++c)
    glutBitmapCharacter(font, *c);
}

void beginOverlay() {
  double W = gWorld->width;
  double H = gWorld->height;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0, W, 0, H);
  glScaled(1, -1, 1);
  glTranslated(0, -H, 0);
  glMatrixMode(GL_MODELVIEW);
}

void endOverlay() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void drawAbilityIcon(unsigned int texture) { texturedQuad(texture, 25, 25); }

void drawAbilityPanel(unsigned int texture) { texturedQuad(texture, 40, 180); }

void drawBarPanel(unsigned int texture) { texturedQuad(texture, 50, 120); }

void drawClickIcon() { texturedQuad(attackIcon(3), 40, 40); }

void drawBar() {
  glBegin(GL_QUADS);
  glVertex3f(-15, -100, 0);
  glVertex3f(-15, 100, 0);
  glVertex3f(15, 100, 0);
  glVertex3f(15, -100, 0);
  glEnd();
}

void drawDisc() {
  // The rim lies a little behind the centre, so the click icon drawn over the
  // disc at z = 0 wins the depth test everywhere but at the very centre.
  glBegin(GL_TRIANGLE_FAN);
  glVertex3f(0, 0, 0);
  for (int i = 0; i <= 30; ++i) {
    double a = i * 6.28318 / 30;
    glVertex3d(70 * std::cos(a), 70 * std::sin(a), -0.001);
  }
  glEnd();
}

void drawHud() {
  const playerstate *hero = gWorld->hero;
  const double W = gWorld->width;
  const double H = gWorld->height;
  char line[64];

  beginOverlay();
  glPushMatrix();
  glDisable(GL_LIGHTING);
  // Texturing too: whatever drew last may have left it on (the choice
  // screen's icons do), and it would tint the key hints and the disc with
  // the texture still bound.
  glDisable(GL_TEXTURE_2D);

  if (hero->health == 0) {
    glColor3f(1, 0, 0);
    drawText(static_cast<float>(W / 2 - 15), static_cast<float>(H / 2),
             GLUT_BITMAP_TIMES_ROMAN_24, "YOU DIED");
    // Requested on every frame while the hero is dead; later ones do nothing.
    stopMusic();
  }

  static const char *const keys[5] = {"(a)", "(s)", "(d)", "(f)", "(g)"};
  glColor3f(1, 1, 1);
  for (int k = 0; k < 5; ++k)
    drawText(50, static_cast<float>(H - 240 - 60 * k), GLUT_BITMAP_HELVETICA_12,
             keys[k]);
  glColor3f(0, 0, 0);
  drawText(10, static_cast<float>(H - 110), GLUT_BITMAP_HELVETICA_12,
           "(Left Click)");

  glColor3f(0.7f, 0.7f, 0.7f);
  at(40, H - 40, 0, [] {
    drawDisc();
    drawClickIcon();
  });
  glColor3f(0.7f, 0.7f, 0.7f);
  at(40, H - 360, -0.01, [] { drawAbilityPanel(abilityPanelTexture); });
  at(W - 60, H - 95, -0.01, [] { drawBarPanel(palmTexture); });

  // A full bar covers the bottom 200 pixels; lower values slide it down and
  // out of the window. The black bars drawn afterwards at the same depth
  // fail the depth test over the coloured ones and so fill the emptied part.
  glColor3f(0.5f, 0, 0);
  at(W - 80, H + 100 - hero->health / 100.0 * 200, 0, drawBar);
  glColor3f(0, 0, 0.5f);
  at(W - 40, H + 100 - hero->energy / 200.0 * 200, 0, drawBar);
  glColor3f(0, 0, 0);
  at(W - 40, H - 100, 0, drawBar);
  at(W - 80, H - 100, 0, drawBar);

  for (int k = 0; k < 5; ++k)
    at(25, H - 240 - 60 * k, 0,
       [&] { drawAbilityIcon(attackIcon(hero->abilities[k])); });

  glColor3f(0, 0, 0);
  snprintf(line, sizeof line, "Health: %d", hero->health);
  drawText(static_cast<float>(2 * W / 10), static_cast<float>(H / 11),
           GLUT_BITMAP_TIMES_ROMAN_24, line);
  snprintf(line, sizeof line, "Kills: %d", hero->kills);
  drawText(static_cast<float>(5 * W / 10), static_cast<float>(H / 11),
           GLUT_BITMAP_TIMES_ROMAN_24, line);
  snprintf(line, sizeof line, "FPS: %f", fps);
  drawText(static_cast<float>(7 * W / 10), static_cast<float>(H / 11),
           GLUT_BITMAP_TIMES_ROMAN_24, line);

  glPopMatrix();
  endOverlay();
  glEnable(GL_LIGHTING);
}
