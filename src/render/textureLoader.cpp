// The texture loader: one PNG file becomes one texture of the window's
// graphics context. It runs only at start-up, 25 times.
//
// decodeImage (the platform's image decoder) does the file's half, file to
// top-down BGRA pixels; loadTexture the graphics half, pixels to a texture
// object, handing the pixels over in the form the platform's graphics
// library takes (uploadTexturePixels). A file that
// cannot be turned into pixels, for whatever reason, is a missing image: one
// console line and texture 0, and start-up goes on.
#include "render/render.h"
#include "shell/shell.h"
#include "world/world.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

static unsigned int missingImage(const char* path)
{
    std::printf("Texture %s is missing.\n", path);
    // Seen at once even when the console is a pipe.
    std::fflush(stdout);
    return 0;
}

unsigned int loadTexture(const char* path)
{
    int width = 0, height = 0;
    unsigned char* pixels = decodeImage(path, &width, &height);
    if (!pixels)
        return missingImage(path);

    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    // Modulate is what lets the daylight colour tint every map cell.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    uploadTexturePixels(pixels, width, height);
    std::free(pixels);
    // An image the graphics library would not take (too large for it, out of
    // memory) would otherwise be a texture without pixels under a valid name.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return missingImage(path);
    }
    return texture;
}

void registerTileTexture(const char* path)
{
    // The table has 30 slots; start-up registers 22.
    if (game.tileTypeCount >= TILE_TEXTURE_SLOTS)
        return;
    game.tileTextures[game.tileTypeCount] = loadTexture(path);
    game.tileTypeCount += 1;
}
