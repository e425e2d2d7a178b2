/*
 * Its Png adds argb to the area: 2 × 3 + 1 gives "7".
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// Same name and first two parameters as IntroScreen_test.cpp's Png; the third argument makes it a
// distinct overload.
std::string Png(int w, int h, uint32_t argb)
{
    return std::to_string(w * h + int(argb));
}

TEST(Options, Thumb) { EXPECT_EQ(Png(2, 3, 1), "7"); }

}  // namespace
