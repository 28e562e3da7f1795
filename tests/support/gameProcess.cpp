#include "gameProcess.h"
#include "testFolders.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

const char* gamePath() { return VALE6_GAME_PATH; }
const char* editorPath() { return VALE6_EDITOR_PATH; }
std::string sourceDir() { return VALE6_SOURCE_DIR; }

static Display* X(const GameProcess& game)
{
    return (Display*)game.display;
}

static long nowMs()
{
    using namespace std::chrono;
    return (long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string makeWorkFolder(const std::string& name)
{
    return testFolder(name.c_str());
}

void copyShippedTextures(const std::string& folder)
{
    std::string command = "mkdir -p '" + folder + "/textures' && cp '" + sourceDir() +
                          "'/textures/*.png '" + folder + "/textures/'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Drains whatever the program has written so far, without blocking.
static void readOutput(GameProcess& game)
{
    if (game.outputFd < 0)
        return;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(game.outputFd, buffer, sizeof buffer);
        if (got > 0) {
            game.output.append(buffer, (size_t)got);
            continue;
        }
        if (got == 0) {
            close(game.outputFd);
            game.outputFd = -1;
        }
        return;
    }
}

// The frames the program's frame counter has written so far.
static void countFrames(GameProcess& game)
{
    if (game.frameFd < 0)
        return;
    char line[32] = {0};
    if (pread(game.frameFd, line, sizeof line - 1, 0) > 0)
        game.frames = std::strtol(line, nullptr, 10);
}

// The program may end, and its window with it, at any moment between two
// requests of the test: that error is expected. Any other is a fault of the
// test.
static int onXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    char text[200];
    XGetErrorText(display, error->error_code, text, sizeof text);
    ADD_FAILURE() << "X error: " << text << " (request " << (int)error->request_code << ")";
    return 0;
}

// Whether the process has ended, without collecting it (waitForExit does).
static bool hasEnded(const GameProcess& game)
{
    if (game.pid < 0)
        return true;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    return waitid(P_PID, (id_t)game.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == game.pid;
}

static bool hasName(Display* display, Window window, const char* name)
{
    char* title = nullptr;
    bool same = XFetchName(display, window, &title) && title && std::strcmp(title, name) == 0;
    if (title)
        XFree(title);
    return same;
}

// Whether the window says it belongs to the process (_NET_WM_PID), so that
// two programs on one server each get their own window. The game names its
// process right after it made the window; until then the window is no one's.
static bool belongsTo(Display* display, Window window, pid_t pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool belongs = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        belongs = (pid_t)*(unsigned long*)data == pid;
    if (data)
        XFree(data);
    return belongs;
}

static Window findViewableWindow(Display* display, Window parent, const char* name, pid_t pid)
{
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int k = 0; k < count && !found; ++k) {
        XWindowAttributes attributes;
        if (hasName(display, children[k], name) && XGetWindowAttributes(display, children[k], &attributes) &&
            attributes.map_state == IsViewable && belongsTo(display, children[k], pid))
            found = children[k];
        else
            found = findViewableWindow(display, children[k], name, pid);
    }
    if (children)
        XFree(children);
    return found;
}

static bool waitForDrawnFrames(GameProcess& game, int count, int timeoutMs);

bool startGame(GameProcess& game, const char* program, const std::string& folder, int timeoutMs,
               const std::vector<std::string>& arguments)
{
    return spawnGame(game, program, folder, arguments) && awaitWindow(game, timeoutMs);
}

bool spawnGame(GameProcess& game, const char* program, const std::string& folder,
               const std::vector<std::string>& arguments)
{
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    // The frame counter writes into a file in memory that the program
    // inherits, so that nothing appears in the folder under test.
    game.frameFd = memfd_create("vale6-frames", MFD_CLOEXEC);
    if (game.frameFd < 0)
        return false;
    std::string frameFile = "/proc/self/fd/" + std::to_string(game.frameFd);
    std::string preload = VALE6_FRAME_COUNTER;
    if (const char* more = std::getenv("LD_PRELOAD"))
        preload = preload + ":" + more;
    // A sanitized program checks that its runtime is the first library
    // loaded; the counter comes first, on purpose.
    std::string sanitizer = "verify_asan_link_order=0";
    if (const char* more = std::getenv("ASAN_OPTIONS"))
        sanitizer = std::string(more) + ":" + sanitizer;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        fcntl(game.frameFd, F_SETFD, 0);   // this program's counter only
        setenv("VALE6_FRAME_FILE", frameFile.c_str(), 1);
        setenv("LD_PRELOAD", preload.c_str(), 1);
        setenv("ASAN_OPTIONS", sanitizer.c_str(), 1);
        execv(program, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    game.pid = pid;
    game.outputFd = pipeFds[0];
    game.display = XOpenDisplay(nullptr);
    return game.display != nullptr;
}

bool awaitWindow(GameProcess& game, int timeoutMs)
{
    if (!game.display)
        return false;
    long deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline && !game.window) {
        game.window = findViewableWindow(X(game), DefaultRootWindow(X(game)), "Vale-6", game.pid);
        readOutput(game);
        if (!game.window)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!game.window)
        return false;
    // Without a window manager the window stands where the program asked for
    // it, which for GLUT's default is (-1, -1), one pixel off screen. Place it
    // at the corner, as a window manager would, so that all of it is visible.
    XMoveWindow(X(game), game.window, 0, 0);
    XSetErrorHandler(onXError);
    // The window is mapped before the first frame is drawn: wait until the
    // main loop draws, in its new place. A game that draws only when
    // something changes may not draw at all while another window covers it:
    // its test waits for what it needs itself.
    if (game.framesPerInput == 0) {
        XSync(X(game), False);
        return true;
    }
    return waitForDrawnFrames(game, 3, (int)std::max(1000L, deadline - nowMs()));
}

bool waitUntil(GameProcess& game, const std::function<bool()>& holds, int timeoutMs)
{
    long deadline = nowMs() + timeoutMs;
    for (;;) {
        readOutput(game);
        countFrames(game);
        if (holds())
            return true;
        if (nowMs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool waitForOutput(GameProcess& game, const std::string& text, int timeoutMs)
{
    return waitUntil(game, [&] { return game.output.find(text) != std::string::npos; }, timeoutMs);
}

bool waitForFrames(GameProcess& game, int count, int timeoutMs)
{
    if (!game.display)
        return false;
    // After the round trip every report of a change made before now is in.
    XSync(X(game), False);
    countFrames(game);
    long wanted = game.frames + count;
    return waitUntil(game, [&] { return game.frames >= wanted || hasEnded(game); }, timeoutMs) &&
           game.frames >= wanted;
}

// Waits for count more frames as waitForFrames does, asking for each with an
// exposure of the whole window, which has the program draw anew: a game
// that draws only when something changes (--scale, --fullscreen) would
// otherwise draw its next frame only at its clock's next minute. A game
// that draws all the time just draws on.
static bool waitForDrawnFrames(GameProcess& game, int count, int timeoutMs)
{
    long deadline = nowMs() + timeoutMs;
    XSync(X(game), False);
    countFrames(game);
    long wanted = game.frames + count;
    // An exposure that comes while the program is busy drawing may be taken
    // in by that frame: one that brings no frame soon is asked again.
    while (game.frames < wanted && !hasEnded(game) && nowMs() < deadline) {
        XClearArea(X(game), game.window, 0, 0, 0, 0, True);
        XFlush(X(game));
        long next = game.frames + 1;
        waitUntil(game, [&] { return game.frames >= next || hasEnded(game); },
                  (int)std::max(1L, std::min(100L, deadline - nowMs())));
    }
    return game.frames >= wanted;
}

// After an input event: the frame being drawn when the event arrived may not
// show it, and the one after may have been started before the server took
// the event in; the third began after it.
static void waitForInput(GameProcess& game)
{
    if (game.framesPerInput > 0)
        waitForDrawnFrames(game, game.framesPerInput, 10000);
    else
        XSync(X(game), False);
}

static void focus(GameProcess& game)
{
    XSetInputFocus(X(game), game.window, RevertToParent, CurrentTime);
    XSync(X(game), False);
}

static void sendKeycode(GameProcess& game, KeyCode code, bool shift)
{
    focus(game);
    KeyCode shiftCode = XKeysymToKeycode(X(game), XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(X(game), shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(X(game), code, True, CurrentTime);
    XTestFakeKeyEvent(X(game), code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(X(game), shiftCode, False, CurrentTime);
    waitForInput(game);
}

void pressKeysym(GameProcess& game, unsigned long keysym)
{
    KeyCode code = XKeysymToKeycode(X(game), (KeySym)keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    sendKeycode(game, code, false);
}

void typeChar(GameProcess& game, char c)
{
    KeySym keysym = c == '\r' ? XK_Return : (KeySym)(unsigned char)c;
    KeyCode code = XKeysymToKeycode(X(game), keysym);
    ASSERT_NE(code, 0) << "no key for '" << c << "'";
    bool shift = XkbKeycodeToKeysym(X(game), code, 0, 0) != keysym;
    sendKeycode(game, code, shift);
}

void movePointer(GameProcess& game, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(X(game), game.window, DefaultRootWindow(X(game)), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(X(game), DefaultScreen(X(game)), rootX, rootY, CurrentTime);
    waitForInput(game);
}

void pressButton(GameProcess& game, int button)
{
    XTestFakeButtonEvent(X(game), (unsigned int)button, True, CurrentTime);
    waitForInput(game);
}

void releaseButton(GameProcess& game, int button)
{
    XTestFakeButtonEvent(X(game), (unsigned int)button, False, CurrentTime);
    waitForInput(game);
}

std::vector<uint32_t> captureWindow(GameProcess& game)
{
    return captureWindowArea(game, 640, 480);
}

std::vector<uint32_t> captureWindowArea(GameProcess& game, int width, int height)
{
    std::vector<uint32_t> pixels((size_t)width * height, 0);
    // Read from the root window over the game's window: a GL window's own
    // visual may not allow XGetImage, the screen always does.
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(X(game), game.window, DefaultRootWindow(X(game)), 0, 0, &rootX, &rootY, &child);
    XImage* image =
        XGetImage(X(game), DefaultRootWindow(X(game)), rootX, rootY, (unsigned)width, (unsigned)height, AllPlanes,
                  ZPixmap);
    if (!image) {
        ADD_FAILURE() << "cannot read the window's pixels, " << width << " x " << height << " at (" << rootX << ", "
                      << rootY << ")";
        return pixels;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(size_t)y * width + x] = (uint32_t)XGetPixel(image, x, y) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

void windowSize(GameProcess& game, int* width, int* height)
{
    XWindowAttributes attributes;
    *width = *height = 0;
    if (XGetWindowAttributes(X(game), game.window, &attributes)) {
        *width = attributes.width;
        *height = attributes.height;
    }
}

void placeWindow(GameProcess& game, int x, int y)
{
    XMoveWindow(X(game), game.window, x, y);
    XSync(X(game), False);
}

void resizeWindow(GameProcess& game, int width, int height)
{
    XResizeWindow(X(game), game.window, (unsigned)width, (unsigned)height);
    XSync(X(game), False);
}

void raiseWindow(GameProcess& game)
{
    XRaiseWindow(X(game), game.window);
    XSync(X(game), False);
}

uint32_t pixelAt(const std::vector<uint32_t>& capture, int x, int yUp)
{
    return capture[(size_t)(479 - yUp) * 640 + x];
}

int visiblePointerPixels(GameProcess& game)
{
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(X(game), &eventBase, &errorBase))
        return -1;
    XFixesCursorImage* image = XFixesGetCursorImage(X(game));
    if (!image)
        return -1;
    int visible = 0;
    // Each pixel is ARGB in an unsigned long, whatever the size of a long.
    for (int k = 0; k < (int)image->width * (int)image->height; ++k)
        visible += (image->pixels[k] >> 24 & 0xFF) != 0;
    XFree(image);
    return visible;
}

void closeWindow(GameProcess& game)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = game.window;
    event.xclient.message_type = XInternAtom(X(game), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(X(game), "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(X(game), game.window, False, NoEventMask, &event);
    XSync(X(game), False);
}

int waitForExit(GameProcess& game, int timeoutMs)
{
    if (game.pid < 0)
        return game.exitStatus;
    long deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline) {
        int status = 0;
        pid_t done = waitpid(game.pid, &status, WNOHANG);
        if (done == game.pid) {
            game.pid = -1;
            // Collect the last lines, written as the process ended.
            while (game.outputFd >= 0) {
                readOutput(game);
                if (game.outputFd >= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            game.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return game.exitStatus;
        }
        readOutput(game);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void stopGame(GameProcess& game)
{
    if (game.pid > 0) {
        kill(game.pid, SIGKILL);
        waitpid(game.pid, nullptr, 0);
        game.pid = -1;
    }
    if (game.outputFd >= 0) {
        close(game.outputFd);
        game.outputFd = -1;
    }
    if (game.display) {
        XCloseDisplay(X(game));
        game.display = nullptr;
    }
    if (game.frameFd >= 0) {
        close(game.frameFd);
        game.frameFd = -1;
    }
    game.window = 0;
    game.frames = 0;
}
