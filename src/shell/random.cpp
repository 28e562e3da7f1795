// The game's random generator: a 32-bit linear congruential generator of its
// own, so that a seed gives the same game on every platform (the C library's
// rand may have another range or formula).
#include "shell/shell.h"

static uint32_t randomState = 1;

void seedRandom(uint32_t seed)
{
    randomState = seed;
}

int drawRandom()
{
    randomState = randomState * 214013u + 2531011u;   // modulo 2^32 by overflow
    return (int)((randomState >> 16) & 0x7FFFu);
}

double unitRandom()
{
    return drawRandom() / 32768.0;
}
