// The desktop platform: freeglut's window system, main loop and clock; the
// window's class hint and icon through X11 (platformX11.cpp).
#include "shell/glutWindow.h"
#include "shell/platform.h"

#include <GL/freeglut.h>

#include <ctime>

// A saved file is on disk once saveMap returns.
static void fileIsKept(const char*)
{
}

Platform platform = {elapsedSinceStart, unregisterArrowKeys, fileIsKept};

void startWindowSystem(int* argc, char** argv)
{
    glutInit(argc, argv);
    // freeglut's default, made explicit: closing the window ends the program
    // through exit, which runs onExit.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
}

uint32_t startSeed()
{
    return (uint32_t)std::time(nullptr);
}

void runMainLoop()
{
    glutMainLoop();
}

static_assert(KEY_LEFT == GLUT_KEY_LEFT && KEY_UP == GLUT_KEY_UP && KEY_RIGHT == GLUT_KEY_RIGHT &&
                  KEY_DOWN == GLUT_KEY_DOWN && KEY_F1 == GLUT_KEY_F1 &&
                  KEY_FIRST_MODIFIER == GLUT_KEY_SHIFT_L && KEY_LAST_MODIFIER == GLUT_KEY_SUPER_R,
              "special-key codes must be GLUT's");
static_assert(MOUSE_LEFT == GLUT_LEFT_BUTTON && MOUSE_MIDDLE == GLUT_MIDDLE_BUTTON &&
                  MOUSE_RIGHT == GLUT_RIGHT_BUTTON && MOUSE_DOWN == GLUT_DOWN && MOUSE_UP == GLUT_UP,
              "mouse codes must be GLUT's");
