// Texture upload of the desktop build: OpenGL takes the decoder's BGRA rows
// as they are, with the component count 4 as the internal format.
#include "render/render.h"

#include <GL/gl.h>

void uploadTexturePixels(unsigned char* bgra, int width, int height)
{
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
}
