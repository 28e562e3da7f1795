#include "drawScript.h"

#include "shell/shell.h"

#include <cmath>
#include <gtest/gtest.h>

static const uint32_t multiplier = 214013u;
static const uint32_t increment = 2531011u;

static int nextDraw(uint32_t* state)
{
    *state = *state * multiplier + increment;
    return (int)((*state >> 16) & 0x7FFFu);
}

// The multiplier is odd, so it has an inverse modulo 2^32; Newton's iteration
// doubles the number of correct low bits at every step.
static uint32_t inverseMultiplier()
{
    uint32_t inverse = multiplier;
    for (int k = 0; k < 5; ++k)
        inverse *= 2u - multiplier * inverse;
    return inverse;
}

DrawRange exactly(int draw)
{
    return {draw, draw};
}

DrawRange anyDraw()
{
    return {0, 32767};
}

DrawRange unitBetween(double a, double b)
{
    return {(int)std::ceil(a * 32768), (int)std::ceil(b * 32768) - 1};
}

static bool fits(int draw, const DrawRange& want)
{
    return draw >= want.lo && draw <= want.hi;
}

uint32_t seedDraws(std::initializer_list<DrawRange> wants)
{
    std::vector<DrawRange> w(wants);
    const uint32_t inverse = inverseMultiplier();
    // The search runs over the states right after the narrowest wanted draw:
    // such a state holds its draw in bits 16..30, and bit 31 and the low 16
    // bits are free. The draws before it follow by stepping back, the draws
    // after it by stepping on.
    size_t pivot = 0;
    for (size_t k = 1; k < w.size(); ++k)
        if (w[k].hi - w[k].lo < w[pivot].hi - w[pivot].lo)
            pivot = k;
    long tries = 0;   // a test that asks for the impossible fails, not hangs
    for (int draw = w[pivot].lo; draw <= w[pivot].hi; ++draw) {
        for (uint32_t free = 0; free < (1u << 17); ++free) {
            if (++tries > (1L << 28))
                goto none;
            uint32_t at = ((free >> 16) << 31) | ((uint32_t)draw << 16) | (free & 0xFFFFu);
            uint32_t state = at;
            bool ok = true;
            for (size_t k = pivot + 1; k < w.size() && ok; ++k)
                ok = fits(nextDraw(&state), w[k]);
            state = at;
            for (size_t k = pivot; k > 0 && ok; --k) {
                state = (state - increment) * inverse;
                ok = fits((int)((state >> 16) & 0x7FFFu), w[k - 1]);
            }
            if (!ok)
                continue;
            uint32_t seed = (state - increment) * inverse;
            seedRandom(seed);
            return seed;
        }
    }
none:
    ADD_FAILURE() << "no seed gives the wanted draws";
    return 0;
}

std::vector<int> drawsOf(uint32_t seed, int count)
{
    std::vector<int> draws;
    uint32_t state = seed;
    for (int k = 0; k < count; ++k)
        draws.push_back(nextDraw(&state));
    return draws;
}

int drawsTakenSince(uint32_t seed)
{
    // Three draws in a row identify the position in the sequence.
    int next[3] = {drawRandom(), drawRandom(), drawRandom()};
    std::vector<int> seq = drawsOf(seed, 200);
    for (int k = 0; k + 2 < (int)seq.size(); ++k)
        if (seq[k] == next[0] && seq[k + 1] == next[1] && seq[k + 2] == next[2])
            return k;
    ADD_FAILURE() << "the generator is more than 197 draws past the seed";
    return -1;
}
