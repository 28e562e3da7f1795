/*
 * Pins the random generator to exact numbers, its 32-bit wrap and the step from a whole draw to a
 * fraction, and checks that a seed fixes the sequence. Tests that script their draws rely on this.
 */
#include "testGame.h"

#include <gtest/gtest.h>

TEST(Random, KnownSeedGivesTheGeneratorsOwnSequence)
{
    seedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int n : expected)
        EXPECT_EQ(drawRandom(), n);
}

TEST(Random, StateWrapsModuloTwoToThe32)
{
    // 0xFFFFFFFF * 214013 + 2531011 = 0x00235AC6 modulo 2^32, whose bits
    // 16..30 are 0x23.
    seedRandom(0xFFFFFFFFu);
    EXPECT_EQ(drawRandom(), 0x23);
}

// Seeding again replays the same draws. Dividing by 32768, a power of two, is exact in a double,
// so plain equality holds.
TEST(Random, UnitRandomIsTheDrawOver32768)
{
    seedRandom(12345);
    int draws[1000];
    for (int& n : draws)
        n = drawRandom();
    seedRandom(12345);
    for (int n : draws) {
        double r = unitRandom();
        EXPECT_EQ(r, n / 32768.0);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

TEST(Random, SameSeedSameSequenceOtherSeedOther)
{
    seedRandom(1766380000u);
    double a[8];
    for (double& r : a)
        r = unitRandom();
    seedRandom(1766380000u);
    for (double r : a)
        EXPECT_EQ(unitRandom(), r);
    seedRandom(1766380001u);
    int same = 0;
    for (double r : a)
        same += unitRandom() == r;
    EXPECT_LT(same, 8);
}
