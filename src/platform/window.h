// What the game's window tells the desktop about the program: its name and
// class (so the desktop ties the window to the menu entry) and its icon. The
// Linux side sets them on the X window (window_posix.cpp); on Windows the
// executable's resources already carry them and freeglut picks its icon up
// from there (window_windows.cpp).
#pragma once

// Marks the current GLUT window as Atoll's: call right after
// glutCreateWindow, with that window current.
void identifyWindow();
