// The GLUT calls both GLUT platforms share: the window, its callbacks, the
// cursor, the buffer swap and the clock.
#include "shell/glutWindow.h"
#include "shell/platform.h"

#include <GL/glut.h>

// Wraps GLUT calls and keeps the game's callbacks, null until registerCallbacks runs, for
// platforms that call them from their own steps.
void (*registeredFrame)() = nullptr;
WindowCallbacks registeredCallbacks = {};

int elapsedSinceStart()
{
    return glutGet(GLUT_ELAPSED_TIME);
}

void unregisterArrowKeys()
{
    // GLUT holds one special-key callback per window, so this also drops the fitted picture's
    // replacement.
    glutSpecialFunc(nullptr);
}

void openWindow(int width, int height, const char* title)
{
    // Size and mode apply to windows created later, so both precede glutCreateWindow.
    glutInitWindowSize(width, height);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow(title);
}

void registerCallbacks(const WindowCallbacks& callbacks)
{
    registeredFrame = callbacks.frame;
    registeredCallbacks = callbacks;
    glutDisplayFunc(callbacks.frame);
    // Runs whenever no event waits, so frames need no redisplay request.
    glutIdleFunc(callbacks.frame);
    glutKeyboardFunc(callbacks.key);
    glutSpecialFunc(callbacks.specialKey);
    glutPassiveMotionFunc(callbacks.passiveMotion);
    glutMotionFunc(callbacks.motion);
    glutMouseFunc(callbacks.mouse);
}

void hideCursor()
{
    glutSetCursor(GLUT_CURSOR_NONE);
}

void showFrame()
{
    glutSwapBuffers();
}
