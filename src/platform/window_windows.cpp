#include "platform/window.h"

// freeglut registers its window class with the icon resource "GLUT_ICON" of
// the executable (packaging/windows/atoll.rc), and Windows takes the taskbar
// and title-bar pictures from there: nothing is left to set at run time.
void identifyWindow() {}
