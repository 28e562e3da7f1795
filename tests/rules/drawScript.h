// Scripting the random generator for the rules tests: seeds whose next draws
// fall where a test wants them, and a count of the draws an action took.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Raw draws lo..hi (0..32767), both included.
struct DrawRange {
    int lo;
    int hi;
};

DrawRange exactly(int draw);
DrawRange anyDraw();
// The draws n with a <= n / 32768 < b.
DrawRange unitBetween(double a, double b);

// Seeds the generator so that its next draws fall in the given ranges, in
// order, and returns the seed. Fails the running test if none is found.
uint32_t seedDraws(std::initializer_list<DrawRange> wants);

// The first count draws that a seed gives (computed aside: the generator
// itself is left alone).
std::vector<int> drawsOf(uint32_t seed, int count);

// How many draws have been taken since the generator was seeded with seed.
// Reads the generator's next draws to find out, so call it once, last.
int drawsTakenSince(uint32_t seed);
