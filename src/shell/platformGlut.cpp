// The real platform services: GLUT's elapsed time and its special-key callback.
#include "shell/platform.h"

#include <GL/freeglut.h>

static int glutElapsedMs()
{
    return glutGet(GLUT_ELAPSED_TIME);
}

static void glutWithdrawArrowKeys()
{
    glutSpecialFunc(nullptr);
}

Platform platform = {glutElapsedMs, glutWithdrawArrowKeys};

static_assert(KEY_LEFT == GLUT_KEY_LEFT && KEY_UP == GLUT_KEY_UP && KEY_RIGHT == GLUT_KEY_RIGHT &&
                  KEY_DOWN == GLUT_KEY_DOWN && KEY_F1 == GLUT_KEY_F1 &&
                  KEY_FIRST_MODIFIER == GLUT_KEY_SHIFT_L && KEY_LAST_MODIFIER == GLUT_KEY_SUPER_R,
              "special-key codes must be GLUT's");
static_assert(MOUSE_LEFT == GLUT_LEFT_BUTTON && MOUSE_MIDDLE == GLUT_MIDDLE_BUTTON &&
                  MOUSE_RIGHT == GLUT_RIGHT_BUTTON && MOUSE_DOWN == GLUT_DOWN && MOUSE_UP == GLUT_UP,
              "mouse codes must be GLUT's");
