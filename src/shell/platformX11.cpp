// What the window tells the desktop about itself, through X11: freeglut has
// no call for it. The class hint (WM_CLASS) lets a taskbar match the window
// to its menu entry (the desktop files' StartupWMClass), and _NET_WM_ICON
// gives it the game's icon instead of a generic one; _NET_WM_PID names the
// process. Native builds only.
#include "render/imageDecoder.h"
#include "shell/embeddedFiles.h"
#include "shell/platform.h"
#include "shell/platformX11.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// The icons as _NET_WM_ICON wants them: for each size its width, its height
// and its pixels, rows from the top, each a 32-bit alpha-red-green-blue
// value. Xlib takes 32-bit property items as longs.
static std::vector<unsigned long> iconProperty()
{
    std::vector<unsigned long> items;
    for (int k = 0; k < windowIconFilesCount; ++k) {
        int width = 0, height = 0;
        unsigned char* pixels = decodeImageBytes(windowIconFiles[k].bytes, windowIconFiles[k].size, &width, &height);
        if (!pixels)
            continue;
        items.push_back((unsigned long)width);
        items.push_back((unsigned long)height);
        // Blue, green, red, alpha in memory: one little-endian ARGB word.
        for (long p = 0; p < (long)width * height; ++p) {
            const unsigned char* bgra = pixels + p * 4;
            items.push_back((unsigned long)bgra[3] << 24 | (unsigned long)bgra[2] << 16 |
                            (unsigned long)bgra[1] << 8 | bgra[0]);
        }
        std::free(pixels);
    }
    return items;
}

void describeWindow(const char* instance)
{
    // freeglut makes the new window's context current on the window itself.
    Display* display = glXGetCurrentDisplay();
    Window window = (Window)glXGetCurrentDrawable();
    if (!display || !window)
        return;
    char className[] = "Vale6";
    XClassHint hint;
    hint.res_name = const_cast<char*>(instance);
    hint.res_class = className;
    XSetClassHint(display, window, &hint);
    // The process behind the window, for task lists and for telling the
    // windows of two games on one display apart.
    unsigned long pid = (unsigned long)getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)&pid, 1);
    std::vector<unsigned long> icon = iconProperty();
    if (!icon.empty())
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, (const unsigned char*)icon.data(), (int)icon.size());
    XFlush(display);
}

int screenRefreshHz()
{
    // GLX_OML_sync_control knows the rate of the screen the window is on;
    // without it (a virtual server, some drivers) 60 is the common rate.
    // Mesa answers from the video mode extension, and complains on the
    // console where the server has none: ask only where it is there.
    typedef Bool (*MscRate)(Display*, GLXDrawable, int32_t*, int32_t*);
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    int opcode = 0, event = 0, error = 0;
    if (!display || !XQueryExtension(display, "XFree86-VidModeExtension", &opcode, &event, &error))
        return 60;
    MscRate rate = (MscRate)glXGetProcAddressARB((const GLubyte*)"glXGetMscRateOML");
    int32_t numerator = 0, denominator = 0;
    if (display && window && rate && rate(display, window, &numerator, &denominator) && denominator > 0) {
        int hz = (int)((numerator + denominator / 2) / denominator);
        if (hz >= 20 && hz <= 500)
            return hz;
    }
    return 60;
}

int windowManagerRuns()
{
    // A window manager that follows the desktop conventions names a window
    // of its own on the root window; without one nobody would act on a
    // request for the full screen.
    Display* display = glXGetCurrentDisplay();
    if (!display)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int runs = XGetWindowProperty(display, DefaultRootWindow(display),
                                  XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
                                  &type, &format, &count, &after, &data) == Success &&
               data && count == 1;
    if (data)
        XFree(data);
    return runs;
}

void coverScreen()
{
    Display* display = glXGetCurrentDisplay();
    Window window = (Window)glXGetCurrentDrawable();
    if (!display || !window)
        return;
    int screen = DefaultScreen(display);
    XMoveResizeWindow(display, window, 0, 0, (unsigned)DisplayWidth(display, screen),
                      (unsigned)DisplayHeight(display, screen));
    XFlush(display);
}
