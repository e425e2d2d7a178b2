// Two files of one folder, each with its own Png: an overload the compiler
// takes without a word when they share a batch.
#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Png(int w, int h)
{
    return std::to_string(w * h);
}

TEST(Intro, Card) { EXPECT_EQ(Png(2, 3), "6"); }

}  // namespace
