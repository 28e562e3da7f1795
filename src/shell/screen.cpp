// The fitted picture's arithmetic: the options, the box and the pointer's way
// back from the window to the frame.
#include "shell/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { SCALE_LARGEST = 16 };

// "auto" gives 0; a whole number from 1 to SCALE_LARGEST gives itself; anything
// else -1.
static int readScale(const char* text)
{
    if (std::strcmp(text, "auto") == 0)
        return 0;
    if (*text < '1' || *text > '9')
        return -1;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 1 && value <= SCALE_LARGEST ? (int)value : -1;
}

int readScreenOptions(int* argc, char** argv, ScreenOptions* options, char* problem)
{
    options->fitted = 0;
    options->scale = 0;
    options->fullscreen = 0;
    int kept = 1;
    for (int k = 1; k < *argc; ++k) {
        const char* option = argv[k];
        const char* value = nullptr;
        if (std::strcmp(option, "--fullscreen") == 0) {
            options->fitted = 1;
            options->fullscreen = 1;
            continue;
        }
        if (std::strcmp(option, "--scale") == 0) {
            if (k + 1 >= *argc) {
                std::snprintf(problem, 120, "--scale needs a value: a whole number from 1 to %d, or auto",
                              SCALE_LARGEST);
                return 0;
            }
            value = argv[++k];
        } else if (std::strncmp(option, "--scale=", 8) == 0) {
            value = option + 8;
        } else {
            argv[kept++] = argv[k];
            continue;
        }
        int scale = readScale(value);
        if (scale < 0) {
            std::snprintf(problem, 120, "--scale takes a whole number from 1 to %d, or auto, not \"%.40s\"",
                          SCALE_LARGEST, value);
            return 0;
        }
        options->fitted = 1;
        options->scale = scale;
    }
    argv[kept] = nullptr;
    *argc = kept;
    return 1;
}

int wholeScaleFitting(int width, int height, int frameW, int frameH)
{
    int across = width / frameW, down = height / frameH;
    int scale = across < down ? across : down;
    return scale < 1 ? 1 : scale;
}

PictureBox fitPicture(int windowW, int windowH, int frameW, int frameH)
{
    PictureBox box;
    if (windowW >= frameW && windowH >= frameH) {
        int scale = wholeScaleFitting(windowW, windowH, frameW, frameH);
        box.width = frameW * scale;
        box.height = frameH * scale;
    } else if ((long long)windowW * frameH <= (long long)windowH * frameW) {
        // Narrower than the frame's shape: the width decides.
        box.width = windowW;
        box.height = (int)((long long)windowW * frameH / frameW);
    } else {
        box.height = windowH;
        box.width = (int)((long long)windowH * frameW / frameH);
    }
    if (box.width < 1)
        box.width = 1;
    if (box.height < 1)
        box.height = 1;
    box.left = (windowW - box.width) / 2;
    box.top = (windowH - box.height) / 2;
    return box;
}

// Rounds toward minus infinity, so that positions left of or above the box
// step down by whole frame pixels as they do to the right and below.
static int floorDivide(long long a, long long b)
{
    long long q = a / b;
    return (int)(a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q);
}

void windowToFrame(const PictureBox& box, int frameW, int frameH, int x, int y, int* frameX, int* frameY)
{
    // Window pixel x covers [x, x + 1); its centre x + 0.5 lies in frame pixel
    // floor((x + 0.5 - left) * frameW / width). At a whole multiple this is
    // (x - left) / scale; at one to one it is x itself.
    *frameX = floorDivide((2LL * (x - box.left) + 1) * frameW, 2LL * box.width);
    *frameY = floorDivide((2LL * (y - box.top) + 1) * frameH, 2LL * box.height);
}

int nextFrameDueMs(int lastFrameMs, int frameIntervalMs, int frameWanted, int minuteDueMs)
{
    int earliest = (int)((unsigned)lastFrameMs + (unsigned)frameIntervalMs);
    if (frameWanted)
        return earliest;
    // Across the reading's wrap: whichever comes later.
    return (int)((unsigned)minuteDueMs - (unsigned)earliest) > 0 ? minuteDueMs : earliest;
}
