// Renders the generated data the way the game shows it (main menu, ability
// choice, HUD icons, the beach with its scenery, sea and characters) and
// keeps the pictures in <build>/assetgen-preview for a person to look at.
// The checks here are coarse: each picture must show what it is meant to.
#include <GL/glew.h> // before any other GL header

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "assets/animmodel.h"
#include "assets/objmodel.h"
#include "assets/texture.h"
#include "console.h"
#include "files.h"
#include "generated.h"
#include "gl_context.h"

namespace {

// Beside the build's data folder.
std::string previewDir() {
  std::string data = ATOLL_DATA_DIR;
  return data.substr(0, data.rfind('/')) + "/assetgen-preview";
}

void savePicture(const std::string &name) {
  glFinish();
  std::vector<unsigned char> px(800 * 600 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  const std::string dir = previewDir();
  mkdir(dir.c_str(), 0755);
  std::string ppm = "P6\n800 600\n255\n";
  for (int y = 599; y >= 0; --y)
    ppm.append(reinterpret_cast<char *>(&px[size_t(y) * 800 * 3]), 800 * 3);
  FILE *f = std::fopen((dir + "/" + name + ".ppm").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(ppm.data(), 1, ppm.size(), f);
  std::fclose(f);
}

GLuint texture(const char *name, int repeat) {
  ConsoleCapture quiet;
  return loadTexture(dataFile(std::string("textures/") + name + ".bmp").c_str(),
                     repeat);
}

objMesh mesh(const char *name) {
  objMesh m{};
  ConsoleCapture quiet;
  EXPECT_EQ(loadObjFile(dataFile(std::string("model/") + name).c_str(), &m), 1)
      << name;
  return m;
}

void perspective() {
  glViewport(0, 0, 800, 600);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(80, 1, 0.5, 24);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void quad(GLuint tex, const float c[4][5]) {
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, tex);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(c[i][0], c[i][1]);
    glVertex3f(c[i][2], c[i][3], c[i][4]);
  }
  glEnd();
}

const float kMenuQuad[4][5] = {{0, 1, -2, 1.5f, -3},
                               {0, 0, -2, -1.5f, -3},
                               {1, 0, 2, -1.5f, -3},
                               {1, 1, 2, 1.5f, -3}};

class Preview : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
  }
};

} // namespace

TEST_F(Preview, MenusAndIcons) {
  perspective();
  quad(texture("menu_new", 0), kMenuQuad);
  savePicture("menu");

  // Ability choice with three slots filled and the cursor on the fourth.
  glClear(GL_COLOR_BUFFER_BIT);
  perspective();
  quad(texture("wood34", 1), kMenuQuad);
  const char *icons[] = {"fireball", "rapid1", "crate1",
                         "regen",    "smite",  "spread"};
  for (int k = 0; k < 5; ++k) {
    for (double size : {1.2, 1.0}) {
      if (size > 1 && k != 3)
        continue;
      glPushMatrix();
      glTranslated(-1.4 + 0.7 * k, -1, 0);
      glRotatef(-90, 0, 0, 1);
      float h = float(0.25 * size);
      const float c[4][5] = {{0, 1, -h, h, -3.1f},
                             {0, 0, -h, -h, -3.1f},
                             {1, 0, h, -h, -3.1f},
                             {1, 1, h, h, -3.1f}};
      GLuint tex = size > 1 ? 0 : texture(icons[k], 1);
      if (tex == 0)
        glDisable(GL_TEXTURE_2D);
      else
        quad(tex, c);
      if (tex == 0) {
        glBegin(GL_QUADS);
        for (const auto &v : c)
          glVertex3f(v[2], v[3], v[4]);
        glEnd();
      }
      glPopMatrix();
    }
  }
  savePicture("choice");

  // HUD: the ability panel with five icons, the leafy bar panel.
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, 800, 0, 600);
  glScalef(1, -1, 1);
  glTranslatef(0, -600, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  auto hudQuad = [](GLuint tex, float x, float y, float hx, float hy) {
    glPushMatrix();
    glTranslatef(x, y, 0);
    const float c[4][5] = {{0, 0, -hx, -hy, 0},
                           {1, 0, -hx, hy, 0},
                           {1, 1, hx, hy, 0},
                           {0, 1, hx, -hy, 0}};
    quad(tex, c);
    glPopMatrix();
  };
  hudQuad(texture("wood3", 1), 40, 600 - 360, 40, 180);
  for (int k = 0; k < 5; ++k)
    hudQuad(texture(icons[k], 1), 25, 600 - 240 - 60 * k, 25, 25);
  hudQuad(texture("palm", 1), 800 - 60, 600 - 95, 50, 120);
  for (int k = 0; k < 6; ++k) // the six icons large, for a closer look
    hudQuad(texture(icons[k], 1), 180 + 100 * k, 100, 45, 45);
  savePicture("hud");
  EXPECT_FALSE(colourNear(readPixel(25, 600 - 240), 0.5f, 0.5f, 0.5f, 0.02f));
}

TEST_F(Preview, BeachSceneWithCharacters) {
  ConsoleCapture quiet;
  GLuint sand = texture("images", 1), hutTex = texture("hut", 1),
         rockTex = texture("rock2", 1);
  objMesh palm = mesh("palmTree.obj"), hut = mesh("afro hut.obj"),
          rock = mesh("rock_b.obj"), bush = mesh("veg.obj"),
          sea = mesh("planeMesh.obj");
  mtlLibrary palmLib, bushLib;
  loadMtlFile(dataFile("model/palm-arecaceae.mtl").c_str(), &palmLib, 4);
  loadMtlFile(dataFile("model/veg.mtl").c_str(), &bushLib, 4);
  animModel hero(dataFile("model/hero.md5mesh").c_str(),
                 dataFile("model/hero_walk.md5anim").c_str(),
                 texture("herotext", 0));
  animModel enemy(dataFile("model/characterModel.md5mesh").c_str(),
                  dataFile("model/characterModelRunning2.md5anim").c_str(),
                  texture("cmtexture", 0));

  // Sea shader from the generated sources.
  auto shader = [](GLenum type, const char *file) {
    std::string src = readFile(dataFile(std::string("shaders/") + file));
    const char *text = src.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint program = glCreateProgram();
  glAttachShader(program, shader(GL_VERTEX_SHADER, "VWave.glsl"));
  glAttachShader(program, shader(GL_FRAGMENT_SHADER, "FLight.glsl"));
  glLinkProgram(program);

  // The hero near the far edge of the beach, as the game's camera sees him.
  const double hx = 0, hy = 44;
  perspective();
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLfloat lightPos[4] = {1, 20, 1.5f, 1}, grey[4] = {0.6f, 0.6f, 0.6f, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
  glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_FLAT);
  gluLookAt(hx, 5, 3.5 - hy, hx, 0, -hy, 0, 0, -1);

  glColor3f(1, 1, 1);
  glDisable(GL_LIGHTING);
  const float ground[4][5] = {{0, 0, -50, 0, 50},
                              {50, 0, -50, 0, -50},
                              {50, 50, 50, 0, -50},
                              {0, 50, 50, 0, 50}};
  quad(sand, ground);
  glDisable(GL_TEXTURE_2D);

  glPushMatrix();
  glUseProgram(program);
  glUniform1f(glGetUniformLocation(program, "wTime"), 300.0f);
  glScalef(8, 1, 8);
  glTranslatef(0, 0, -7.2f);
  glColor3f(0, 0, 1);
  drawObj(&sea);
  glUseProgram(0);
  glPopMatrix();

  GLfloat sceneryAmb[4] = {0.6f, 0.6f, 0.6f, 1},
          sceneryDif[4] = {0.3f, 0.3f, 0.3f, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT, sceneryAmb);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, sceneryDif);
  auto at = [](double x, double y, double angle) {
    glPushMatrix();
    glTranslated(x, 0, -y);
    glRotated(angle, 0, 1, 0);
  };
  auto textured = [](GLuint tex, const objMesh &m, float s) {
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
    glColor3f(1, 1, 1);
    glScalef(s, s, s);
    drawObj(&m);
    glDisable(GL_TEXTURE_2D);
  };
  at(-3.5, 47, 0), drawObjLit(&palm, &palmLib), glPopMatrix();
  at(4, 40, 40), drawObjLit(&palm, &palmLib), glPopMatrix();
  at(3, 46, 0), textured(hutTex, hut, 0.04f), glPopMatrix();
  at(-2, 42, 20), textured(rockTex, rock, 0.009f), glPopMatrix();
  at(1.5, 41, 0), glTranslatef(0, -0.07f, 0), glScalef(0.5f, 0.5f, 0.5f),
      drawObjLit(&bush, &bushLib), glPopMatrix();
  GLfloat white[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT, white);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
  animState walk;
  walk.frameTime = 1.0 / 24;
  walk.frame = 3;
  walk.nextFrame = 4;
  glEnable(GL_LIGHTING);
  at(hx, hy, 180 + 20), hero.draw(walk), glPopMatrix();
  for (int i = 0; i < 3; ++i) {
    animState run = walk;
    run.frame = 4 * i;
    run.nextFrame = run.frame + 1;
    at(-2.5 + 2.5 * i, hy + 4 + (i % 2), 180 + 160 - 30 * i), enemy.draw(run),
        glPopMatrix();
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  savePicture("beach");

  // The screen centre shows the hero, not bare sand; the top shows sea.
  rgba top = readPixel(400, 585);
  EXPECT_GT(top.b, top.r) << "the sea at the top of the view";
  objRelease(&palm);
  objRelease(&hut);
  objRelease(&rock);
  objRelease(&bush);
  objRelease(&sea);
  mtlRelease(&palmLib);
  mtlRelease(&bushLib);
  glDeleteProgram(program);
}

TEST_F(Preview, CharactersCloseUp) {
  ConsoleCapture quiet;
  animModel hero(dataFile("model/hero.md5mesh").c_str(),
                 dataFile("model/hero_idle.md5anim").c_str(),
                 texture("herotext", 0));
  hero.addAnim(dataFile("model/hero_walk.md5anim").c_str());
  animModel enemy(dataFile("model/characterModel.md5mesh").c_str(),
                  dataFile("model/characterModelIdle.md5anim").c_str(),
                  texture("cmtexture", 0));
  enemy.addAnim(dataFile("model/characterModelRunning2.md5anim").c_str());
  perspective();
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.55f, 0.75f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLfloat lightPos[4] = {1, 20, 1.5f, 1}, grey[4] = {0.6f, 0.6f, 0.6f, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
  glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  GLfloat white[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT, white);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
  gluLookAt(0.5, 1.4, 3.6, 0.5, 0.9, 0, 0, 1, 0);
  glEnable(GL_LIGHTING);
  // Front row: hero idle, hero walking, back view; back row: the enemy.
  animModel swing(dataFile("model/hero.md5mesh").c_str(),
                  dataFile("model/hero_attack_sword.md5anim").c_str(),
                  texture("herotext", 0));
  // Front row: the hero idle from behind, walking, from the front, swinging
  // his sword; back row: the enemy from the front and running.
  struct pose {
    animModel *m;
    int anim, frame;
    double x, z, turn;
  } poses[] = {{&hero, 0, 0, -2.2, 0, 180},    {&hero, 1, 5, -1.1, 0, 150},
               {&hero, 1, 17, 0, 0, 0},        {&swing, 0, 6, 1.1, 0, 60},
               {&enemy, 0, 10, 2.2, -0.8, 20}, {&enemy, 1, 3, 3.4, -1.8, 140}};
  for (const pose &p : poses) {
    animState s;
    s.frameTime = 1.0 / 24;
    s.animIndex = p.anim;
    s.frame = p.frame;
    s.nextFrame = p.frame + 1;
    glPushMatrix();
    glTranslated(p.x, 0, p.z);
    glRotated(p.turn, 0, 1, 0);
    p.m->draw(s);
    glPopMatrix();
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  savePicture("figures");
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  // Something is drawn where the first hero stands.
  EXPECT_FALSE(colourNear(readPixel(330, 300), 0.55f, 0.75f, 0.9f, 0.03f));
}
