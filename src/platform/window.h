// What the game's window tells the desktop about the program: its name and
// class (so the desktop ties the window to the menu entry) and its icon. The
// Linux side sets them on the X window (window_x11.cpp); on Windows the
// executable's resources already carry them and freeglut picks its icon up
// from there (window_windows.cpp); in the browser the page carries them
// (window_web.cpp).
#pragma once

// Marks the current GLUT window as Atoll's: call right after
// glutCreateWindow, with that window current. On X the window is withdrawn
// and mapped again, so that a window manager finds the marks as it takes the
// window on.
void identifyWindow();
