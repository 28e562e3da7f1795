//------------------------------------------------------------------------------
// The fitted picture: what a player asks of the window with --scale and
// --fullscreen, and where the 640 x 480 frame then stands in it.
//
// Without these options the window is the game's own 640 x 480 and a resized
// window stretches the frame. With them the frame is drawn at 640 x 480 and
// shown at the largest whole multiple that fits the window (shrunk below one
// to one), centred on black; the pointer is mapped back through the same box.
// Plain arithmetic: no window system in here.
//------------------------------------------------------------------------------
#pragma once

// What the command line asked for. scale 0 with fitted on is "auto": the
// largest whole multiple of the frame that fits the screen.
struct ScreenOptions {
    int fitted;        // 1 once --scale or --fullscreen was given
    int scale;         // the window's size in frames; 0 for auto
    int fullscreen;    // 1: the window covers the screen
};

// Takes --scale N, --scale auto, --scale=N and --fullscreen out of the
// command line, leaving the rest, in order, for the window system. Returns
// 1, or 0 with a line for the player in `problem` (room for 120 characters)
// when a scale is missing or not a whole number from 1 to 16 or "auto".
int readScreenOptions(int* argc, char** argv, ScreenOptions* options, char* problem);

// The largest whole multiple of a frame of frameW x frameH that fits in
// width x height; 1 when not even one fits.
int wholeScaleFitting(int width, int height, int frameW, int frameH);

// Where the frame stands in a window, in window pixels counted from the
// window's upper left corner, as the window system counts them.
struct PictureBox {
    int left, top, width, height;
};

// The frame at the largest whole multiple that fits the window, or shrunk to
// the largest size of its own shape below one to one; centred, the odd pixel
// of a margin on the right and at the bottom.
PictureBox fitPicture(int windowW, int windowH, int frameW, int frameH);

// The frame pixel shown at window pixel (x, y), both counted from the upper
// left: the pixel whose centre the picture's pixel takes its colour from.
// Outside the box the same rule runs on, so a drag that leaves the picture
// gives positions beyond the frame as it does beyond a one-to-one window.
void windowToFrame(const PictureBox& box, int frameW, int frameH, int x, int y, int* frameX,
                   int* frameY);

// When the resting game draws its next frame, on the elapsed-time reading:
// as soon as the screen's refresh allows after the last frame if a frame is
// wanted (an input, a resize), otherwise when the clock's next minute is due
// (minuteDueMs, from nextMinuteDueMs), but never sooner than one refresh
// after the last frame.
int nextFrameDueMs(int lastFrameMs, int frameIntervalMs, int frameWanted, int minuteDueMs);
