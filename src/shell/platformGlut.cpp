// The desktop platform: freeglut's window system, main loop and clock; the
// window's class hint and icon through X11 (platformX11.cpp); the fitted
// picture with its resting main loop and the gamepad.
#include "shell/glutWindow.h"
#include "shell/platform.h"
#include "shell/platformX11.h"
#include "shell/screen.h"
#include "shell/shell.h"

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

//------------------------------------------------------------------------------
// The fitted picture and the resting game (--scale, --fullscreen). The frame
// is shown at the largest fit of the window, the pointer is mapped back, and
// frames are drawn only when something on screen changes: an input, a
// resize, the clock's next minute (one a frame while the clock catches up),
// never more often than the screen refreshes. Between them the main loop
// sleeps, waking a few times a second to look for an end signal.
//------------------------------------------------------------------------------

enum { SIGNAL_LOOK_MS = 200, PAD_POLL_MS = 20 };

static RestingGame resting = {nullptr, nullptr};
static int frameIntervalMs = 16;
static int lastFrameMs = 0;
static int frameWanted = 1;
static int timerArmed = 0;
static int timerDueMs = 0;
// Set when the full screen was asked for where no window manager would act
// on it; done at the first frame, once the window system has set the
// window up.
static int coverScreenFirst = 0;

// a comes before b on the elapsed-time reading, across its wrap.
static int before(int a, int b)
{
    return (int)((unsigned)a - (unsigned)b) < 0;
}

static void planNextFrame();

static void onFrameTimer(int dueMs)
{
    if (timerArmed && dueMs == timerDueMs)
        timerArmed = 0;
    endOnRequest();
    planNextFrame();
}

// Asks for the frame now if it is due, else sets a timer for it (or for the
// next look for an end signal, if that comes first). freeglut cannot take a
// timer back: a timer that finds nothing due only plans again.
static void planNextFrame()
{
    int now = glutGet(GLUT_ELAPSED_TIME);
    int due = nextFrameDueMs(lastFrameMs, frameIntervalMs, frameWanted, resting.nextMinuteDueMs());
    if (!before(now, due)) {
        glutPostRedisplay();
        return;
    }
    int wake = before(due, now + SIGNAL_LOOK_MS) ? due : now + SIGNAL_LOOK_MS;
    if (timerArmed && !before(wake, timerDueMs))
        return;
    timerArmed = 1;
    timerDueMs = wake;
    glutTimerFunc((unsigned)(wake - now), onFrameTimer, wake);
}

static void wantFrame()
{
    frameWanted = 1;
    planNextFrame();
}

static void fittedFrame()
{
    if (coverScreenFirst) {
        coverScreenFirst = 0;
        coverScreen();
    }
    lastFrameMs = glutGet(GLUT_ELAPSED_TIME);
    frameWanted = 0;
    registeredCallbacks.frame();
    planNextFrame();
}

static void fittedReshape(int width, int height)
{
    game.shownWidth = width;
    game.shownHeight = height;
    wantFrame();
}

// The window system counts the pointer in window pixels; the game in the
// frame's. Without a fitted picture the two are the same numbers.
static void toFrame(int* x, int* y)
{
    if (!game.fittedPicture)
        return;
    PictureBox box = fitPicture(game.shownWidth, game.shownHeight, game.windowWidth, game.windowHeight);
    windowToFrame(box, game.windowWidth, game.windowHeight, *x, *y, x, y);
}

static void fittedKey(unsigned char key, int x, int y)
{
    toFrame(&x, &y);
    registeredCallbacks.key(key, x, y);
    wantFrame();
}

static void fittedSpecialKey(int key, int x, int y)
{
    toFrame(&x, &y);
    registeredCallbacks.specialKey(key, x, y);
    wantFrame();
}

// The pointer is drawn only in the editor: in the game a moving mouse
// changes nothing on screen.
static void fittedPassiveMotion(int x, int y)
{
    toFrame(&x, &y);
    registeredCallbacks.passiveMotion(x, y);
    if (game.editMode)
        wantFrame();
}

static void fittedMotion(int x, int y)
{
    toFrame(&x, &y);
    registeredCallbacks.motion(x, y);
    if (game.editMode)
        wantFrame();
}

static void fittedMouse(int button, int state, int x, int y)
{
    toFrame(&x, &y);
    registeredCallbacks.mouse(button, state, x, y);
    if (game.editMode)
        wantFrame();
}

// freeglut polls the pad every PAD_POLL_MS with its buttons and its first
// three axes.
static void padPolled(unsigned int buttons, int x, int y, int z)
{
    (void)z;
    if (resting.readGamepad(buttons, x, y))
        wantFrame();
}

void fittedWindowSize(const ScreenOptions& options, int* width, int* height)
{
    int scale = options.scale;
    if (scale == 0)
        scale = wholeScaleFitting(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT), game.windowWidth,
                                  game.windowHeight);
    *width = game.windowWidth * scale;
    *height = game.windowHeight * scale;
    game.shownWidth = *width;
    game.shownHeight = *height;
}

// Only the browser's page rests outside the fitted picture.
void startRestingPage(const RestingGame&)
{
}

void startFittedPicture(const ScreenOptions& options, const RestingGame& restingGame)
{
    resting = restingGame;
    int hz = screenRefreshHz();
    frameIntervalMs = (1000 + hz - 1) / hz;
    // Every callback is the game's own behind a step that asks for the
    // frame; the arrow keys can still be withdrawn, as they are replaced here.
    glutDisplayFunc(fittedFrame);
    glutIdleFunc(nullptr);
    glutKeyboardFunc(fittedKey);
    glutSpecialFunc(fittedSpecialKey);
    glutPassiveMotionFunc(fittedPassiveMotion);
    glutMotionFunc(fittedMotion);
    glutMouseFunc(fittedMouse);
    glutReshapeFunc(fittedReshape);
    glutJoystickFunc(padPolled, PAD_POLL_MS);
    if (options.fullscreen) {
        if (windowManagerRuns())
            glutFullScreen();
        else
            coverScreenFirst = 1;   // nobody to ask: the window covers the screen itself
    }
    wantFrame();
}

static_assert(KEY_LEFT == GLUT_KEY_LEFT && KEY_UP == GLUT_KEY_UP && KEY_RIGHT == GLUT_KEY_RIGHT &&
                  KEY_DOWN == GLUT_KEY_DOWN && KEY_F1 == GLUT_KEY_F1 &&
                  KEY_FIRST_MODIFIER == GLUT_KEY_SHIFT_L && KEY_LAST_MODIFIER == GLUT_KEY_SUPER_R,
              "special-key codes must be GLUT's");
static_assert(MOUSE_LEFT == GLUT_LEFT_BUTTON && MOUSE_MIDDLE == GLUT_MIDDLE_BUTTON &&
                  MOUSE_RIGHT == GLUT_RIGHT_BUTTON && MOUSE_DOWN == GLUT_DOWN && MOUSE_UP == GLUT_UP,
              "mouse codes must be GLUT's");
