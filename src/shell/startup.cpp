#include "shell/startup.h"

// GLEW must come before any other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <cstdlib>
#include <ctime>

#include "assets/objmodel.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "audio/audio.h"
#include "combat/abilities.h"
#include "platform/window.h"
#include "render/environment.h"
#include "render/scene.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "world/world.h"

void loadStartupTextures() {
  crateTexture = loadTexture("textures/crate.bmp", 0);
  spriteTexture = makeSpriteTexture();
  groundTexture = loadTexture("textures/images.bmp", 1);
  waterTexture = loadTexture("textures/water.bmp", 1);
  abilityPanelTexture = loadTexture("textures/wood3.bmp", 1);
  palmTexture = loadTexture("textures/palm.bmp", 1);
  hutTexture = loadTexture("textures/hut.bmp", 1);
  rockTexture = loadTexture("textures/rock.bmp", 1);
  rock2Texture = loadTexture("textures/rock2.bmp", 1);
  menuNewTexture = loadTexture("textures/menu_new.bmp", 0);
  menuQuitTexture = loadTexture("textures/menu_quit.bmp", 0);
  chooseScreenTexture = loadTexture("textures/wood34.bmp", 1);
}

void loadStartupModels() {
  loadObjOrExit("model/palmTree.obj", palmTreeMesh);
  loadObjOrExit("model/afro hut.obj", hutMesh);
  loadObjOrExit("model/rock_a.obj", rockAMesh);
  loadObjOrExit("model/planeMesh.obj", &waterMesh);
  loadObjOrExit("model/rock_b.obj", rockBMesh);
  loadObjOrExit("model/veg.obj", vegMesh);
  loadMtlFile("model/palm-arecaceae.mtl", palmMaterials, 4);
  loadMtlFile("model/veg.mtl", vegMaterials, 4);
}

void loadStartupData() {
  loadStartupTextures();
  loadStartupModels();
  buildSceneryLists();
  buildSpriteList();
  initGlewAndShaders();
}

void startUp(int &argc, char **argv) {
  keepFrameMemory();
  srand(static_cast<unsigned int>(time(nullptr)));
  gWorld = new world();
  initAudio();
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  gWorld->width = 800;
  gWorld->height = 600;
  glutInitWindowSize(800, 600);
  glutInitWindowPosition(0, 0);
  glutCreateWindow("Atoll");
  identifyWindow();
  glClearColor(1, 1, 1, 1);

  aimAngle = 0.0f;
  camEyeOffsetX = 0.0f;
  camEyeHeight = 5.0f;
  camEyeOffsetZ = 3.5f;
  camTargetOffsetX = 0.0f;
  camTargetHeight = 0.0f;
  camTargetOffsetZ = 0.0f;

  loadAttacks();
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(menuKeyboard);
  glutSpecialFunc(specialKeys);

  loadStartupData();
}

int atollMain(int argc, char **argv) {
  startUp(argc, argv);
  glutMainLoop();
  return 0;
}

void reshape(int width, int height) {
  gWorld->width = width;
  gWorld->height = height;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (height != 0) {
    // The game's projection uses the whole-number quotient (1 for 800x600),
    // so the picture is stretched sideways; the mouse-to-ground mapping and
    // the aim table are stated for it. A window taller than wide would give
    // 0 and no usable projection, so it gets its true ratio instead (and a
    // zero-width window a square one).
    double aspect = static_cast<double>(width / height);
    if (aspect <= 0.0)
      aspect = width > 0 ? static_cast<double>(width) / height : 1.0;
    gluPerspective(80.0, aspect, 0.5, 24.0);
  }
  glMatrixMode(GL_MODELVIEW);
  glViewport(0, 0, width, height);
  glutPostRedisplay();
}
