// The images start-up loads before the tile images, in their order; the art
// tool paints them from the same list.
#include "shell/shell.h"

const char* const singleImagePaths[SINGLE_IMAGE_COUNT] = {
    "textures/text_balloon.png",
    "textures/timeback.png",
    "textures/char1.png",
};
