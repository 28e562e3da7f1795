/*
 * Opens one 640 x 480 window per process and gives drawing tests the means to read its back
 * buffer, draw text to compare with and write PNG files. Pixels travel as packed integers,
 * 0xRRGGBB when read back and 0xAARRGGBB when written. The texture path runs from a plain colour
 * through an image in memory and a file on disk to the game's loader. openTestWindow has to come
 * before whatever draws, reads or makes textures, since it creates the GL context they use.
 */
#include "glTestWindow.h"

#include "render/render.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <GL/freeglut.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static int windowId = 0;

// freeglut insists on a display callback; the tests draw on their own. Its
// first call says that the window is mapped and exposed.
static bool exposed = false;
static void drawNothing()
{
    exposed = true;
}

void openTestWindow()
{
    // GLUT numbers its windows from 1, so 0 means none has been opened yet. Returning here also
    // keeps glutInit from running twice, which freeglut treats as a fatal error.
    if (windowId) {
        glutSetWindow(windowId);
        return;
    }
    int argc = 1;
    char name[] = "vale6gltest";
    char* argv[] = {name, nullptr};
    holdFrames = 1;
    glutInit(&argc, argv);
    FreeImage_Initialise(FALSE);
    glutInitWindowSize(640, 480);
    glutInitWindowPosition(0, 0);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    windowId = glutCreateWindow("Vale-6 drawing test");
    glutDisplayFunc(drawNothing);
    // This has to follow glutCreateWindow, which makes the new context current; GL state set
    // earlier would have no context to go to.
    setFixedDrawingState();
    // Wait until the window is mapped, so that its front buffer is on screen.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // glutMainLoopEvent handles what is pending and returns, so the loop polls, sleeping 2 ms
    // between rounds, for at most about ten seconds. A timeout is only reported, and the function
    // carries on.
    while (!exposed && std::chrono::steady_clock::now() < deadline) {
        glutMainLoopEvent();
        if (!exposed)
            usleep(2000);
    }
    if (!exposed)
        std::fprintf(stderr, "openTestWindow: the window was never exposed\n");
    glFinish();
}

void usePixelProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 480.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::vector<uint32_t> readRegion(int x, int y, int w, int h)
{
    std::vector<unsigned char> rgba((size_t)w * h * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    // With alignment 1 the rows follow each other without padding, so pixel k starts at byte k *
    // 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> pixels((size_t)w * h);
    // Alpha is dropped: the bytes 20 40 C0 FF become 0x2040C0.
    for (size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = (uint32_t)rgba[k * 4] << 16 | (uint32_t)rgba[k * 4 + 1] << 8 | rgba[k * 4 + 2];
    return pixels;
}

uint32_t readPixel(int x, int y)
{
    return readRegion(x, y, 1, 1)[0];
}

void drawReferenceText(int fieldX, int fieldY, int w, int h, int x, int y, void* font,
                       const char* text, float grey, uint32_t field)
{
    glColor3ub((GLubyte)(field >> 16), (GLubyte)(field >> 8), (GLubyte)field);
    glBegin(GL_QUADS);
    glVertex2i(fieldX, fieldY);
    glVertex2i(fieldX + w, fieldY);
    glVertex2i(fieldX + w, fieldY + h);
    glVertex2i(fieldX, fieldY + h);
    glEnd();
    glColor3f(grey, grey, grey);
    // The raster position takes on the colour current at this call, so the grey must be set before
    // it.
    glRasterPos2i(x, y);
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(font, (unsigned char)*c);
}

bool nearColour(uint32_t a, uint32_t b, int slack)
{
    return std::abs(redOf(a) - redOf(b)) <= slack && std::abs(greenOf(a) - greenOf(b)) <= slack &&
           std::abs(blueOf(a) - blueOf(b)) <= slack;
}

bool writeTestPng(const std::string& path, int w, int h, const std::vector<uint32_t>& argbTopDown,
                  int bitsPerPixel)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, bitsPerPixel);
    if (!dib)
        return false;
    int bytes = bitsPerPixel / 8;
    for (int row = 0; row < h; ++row) {
        // FreeImage keeps its rows bottom-up.
        BYTE* line = FreeImage_GetScanLine(dib, h - 1 - row);
        for (int x = 0; x < w; ++x) {
            uint32_t p = argbTopDown[(size_t)row * w + x];
            line[x * bytes + FI_RGBA_BLUE] = (BYTE)(p & 0xFF);
            line[x * bytes + FI_RGBA_GREEN] = (BYTE)(p >> 8 & 0xFF);
            line[x * bytes + FI_RGBA_RED] = (BYTE)(p >> 16 & 0xFF);
            if (bytes == 4)
                line[x * bytes + FI_RGBA_ALPHA] = (BYTE)(p >> 24);
        }
    }
    bool saved = FreeImage_Save(FIF_PNG, dib, path.c_str(), 0);
    FreeImage_Unload(dib);
    return saved;
}

std::vector<uint32_t> solidImage(int w, int h, uint32_t argb)
{
    return std::vector<uint32_t>((size_t)w * h, argb);
}

unsigned int solidTexture(const std::string& folder, const char* name, uint32_t rgb)
{
    std::string path = folder + "/" + name;
    // The alpha bits make the colour opaque in 0xAARRGGBB form, though at 24 bits per pixel
    // writeTestPng stores only the three colour bytes.
    if (!writeTestPng(path, CELL_PIXELS, CELL_PIXELS, solidImage(CELL_PIXELS, CELL_PIXELS, 0xFF000000 | rgb), 24)) {
        ADD_FAILURE() << "cannot write " << path;
        return 0;
    }
    return loadTexture(path.c_str());
}
