// The committed icons in dist/icons are what the art tool draws, pixel for
// pixel (the PNG bytes may differ between library versions), and the folder
// holds nothing else, since every file in it is installed as an icon size.
#include "art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

TEST(Icon, TheCommittedIconsAreTheArtToolsAtEverySize)
{
    std::string folder = std::string(VALE6_SOURCE_DIR) + "/dist/icons";
    std::set<std::string> expected, present;
    for (int size : artIconSizes) {
        std::string name = "vale6-" + std::to_string(size) + ".png";
        expected.insert(name);
        Picture drawn = artIcon(size), committed;
        ASSERT_EQ(drawn.width, size);
        ASSERT_EQ(drawn.height, size);
        ASSERT_TRUE(readImageFile(folder + "/" + name, committed)) << name;
        ASSERT_EQ(committed.width, size) << name;
        ASSERT_EQ(committed.height, size) << name;
        int differing = 0;
        for (size_t k = 0; k < drawn.pixels.size(); ++k) {
            const Rgba &a = drawn.pixels[k], &b = committed.pixels[k];
            differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
        }
        EXPECT_EQ(differing, 0) << name << ": remake with vale6-art --icons dist/icons";
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        present.insert(entry.path().filename());
    EXPECT_EQ(present, expected);
}
