// The size rule of decoded images, shared by both decoders.
#include "render/imageDecoder.h"

size_t imageBufferBytes(long long width, long long height)
{
    if (width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE)
        return 0;
    // Both sides are at most 2^13, so the size needs at most 28 bits: no
    // overflow, and every count fits the graphics library's int arguments.
    return (size_t)width * (size_t)height * 4u;
}
