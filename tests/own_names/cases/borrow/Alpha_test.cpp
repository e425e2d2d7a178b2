// Beta_test.cpp calls Alpha_test.cpp's helper and derives from its
// fixture: it compiles only after this file in its batch.
#include <gtest/gtest.h>

namespace
{

constexpr int kAlphaWidth = 40;

int AlphaArea(int h)
{
    return kAlphaWidth * h;
}

class AlphaTest : public ::testing::Test
{
};

TEST_F(AlphaTest, Area) { EXPECT_EQ(AlphaArea(2), 80); }

}  // namespace
