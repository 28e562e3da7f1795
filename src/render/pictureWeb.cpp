// The browser fits the canvas itself (site/): the frame is always drawn
// straight onto it.
#include "render/render.h"

int makePictureTarget()
{
    return 0;
}

void beginPicture()
{
}

void showPicture()
{
}
