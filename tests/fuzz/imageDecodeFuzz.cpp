// Fuzz target: any bytes as an image file for the texture loader's decoding
// half. decodeImage must never crash, leak or touch memory outside its
// buffers, whatever the file holds; when it hands back pixels, the buffer is
// exactly width x height x 4 bytes with both sides within the loader's limit.
#include "fuzzGame.h"
#include "render/render.h"

#include <FreeImage.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static void shutDown()
{
    FreeImage_DeInitialise();
}

// The image library comes up once per process, as at start-up.
static const std::string& imagePath()
{
    static const std::string path = [] {
        FreeImage_Initialise(FALSE);
        std::atexit(shutDown);
        return fuzzInputPath(".png");
    }();
    return path;
}

static void check(bool ok, const char* what)
{
    fuzzCheck(ok, "imageDecodeFuzz", what);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!writeFuzzInput(imagePath(), data, size))
        return 0;

    int width = -1, height = -1;
    unsigned char* pixels = decodeImage(imagePath().c_str(), &width, &height);
    if (!pixels)
        return 0;
    check(width >= 1 && height >= 1 && width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE,
          "pixels came back with sizes out of range");
    // Reading every byte makes AddressSanitizer prove that the buffer is as
    // long as the sizes say.
    size_t bytes = (size_t)width * (size_t)height * 4;
    volatile unsigned sum = 0;
    for (size_t k = 0; k < bytes; ++k)
        sum = sum + pixels[k];
    std::free(pixels);
    return 0;
}
