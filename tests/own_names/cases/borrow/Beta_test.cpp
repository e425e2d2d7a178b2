/*
 * Checks AlphaArea at height 3 (40 × 3 = 120) and extends AlphaTest.
 */
#include <gtest/gtest.h>

namespace
{

// AlphaArea multiplies by kAlphaWidth 40, so height 3 gives 120.
TEST(Beta, Area) { EXPECT_EQ(AlphaArea(3), 120); }

class BetaTest : public AlphaTest
{
};

}  // namespace
