// The fitted picture on the desktop: the frame is drawn at its own 640 x 480
// into an offscreen target and copied to the window by whole pixels (or
// shrunk below one to one), centred on black. A plain copy keeps the bitmap
// text as sharp as the cells, which drawing into a larger viewport would not.
#include "render/render.h"
#include "shell/screen.h"
#include "shell/shell.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

static GLuint pictureTarget = 0;   // the frame buffer the frame is drawn into
static GLuint pictureColour = 0;

// The copy needs OpenGL 3.0 or the frame buffer extension.
static int canCopyFrames()
{
    const char* version = (const char*)glGetString(GL_VERSION);
    const char* extensions = (const char*)glGetString(GL_EXTENSIONS);
    return (version && version[0] >= '3' && version[0] <= '9' && version[1] == '.') ||
           (extensions && std::strstr(extensions, "GL_ARB_framebuffer_object"));
}

int makePictureTarget()
{
    if (pictureTarget)
        return 1;
    if (!canCopyFrames())
        return 0;
    glGenRenderbuffers(1, &pictureColour);
    glBindRenderbuffer(GL_RENDERBUFFER, pictureColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, game.windowWidth, game.windowHeight);
    glGenFramebuffers(1, &pictureTarget);
    glBindFramebuffer(GL_FRAMEBUFFER, pictureTarget);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pictureColour);
    int complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &pictureTarget);
        glDeleteRenderbuffers(1, &pictureColour);
        pictureTarget = pictureColour = 0;
    }
    return complete;
}

void beginPicture()
{
    if (!game.fittedPicture || !pictureTarget)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, pictureTarget);
    glViewport(0, 0, game.windowWidth, game.windowHeight);
}

void showPicture()
{
    if (!game.fittedPicture || !pictureTarget)
        return;
    const int W = game.windowWidth, H = game.windowHeight;
    PictureBox box = fitPicture(game.shownWidth, game.shownHeight, W, H);
    // GL counts rows from the bottom.
    int bottom = game.shownHeight - box.top - box.height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureTarget);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    glViewport(0, 0, game.shownWidth, game.shownHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, W, H, box.left, bottom, box.left + box.width, bottom + box.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
