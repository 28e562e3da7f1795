// Texture upload of the browser build. WebGL 1 takes neither BGRA rows nor a
// component count as the internal format: the rows are turned to RGBA in
// place and uploaded as RGBA.
#include "render/render.h"

#include <GL/gl.h>

void uploadTexturePixels(unsigned char* bgra, int width, int height)
{
    size_t bytes = (size_t)width * (size_t)height * 4u;
    for (size_t k = 0; k < bytes; k += 4) {
        unsigned char blue = bgra[k];
        bgra[k] = bgra[k + 2];
        bgra[k + 2] = blue;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bgra);
}
