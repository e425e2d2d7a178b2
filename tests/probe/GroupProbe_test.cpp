// Cases that do each thing a case can do in a group's process: pass, fail,
// skip, abort, crash on a bad pointer, end the process early. Not run with
// the other tests: probe_check.cmake runs them grouped in a ctest of their
// own and reads what ctest says of each.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace
{

TEST(GroupProbe, Passes) { EXPECT_EQ(2 + 2, 4); }

TEST(GroupProbe, Aborts) { std::abort(); }

TEST(GroupProbe, FailsAnExpectation)
{
    const int probeValue = 3;
    EXPECT_EQ(probeValue, 4) << "the probe's own failure";
}

TEST(GroupProbe, Skips) { GTEST_SKIP() << "the probe's own skip"; }

TEST(GroupProbe, WritesThroughABadPointer)
{
    volatile int* volatile probePointer = nullptr;
    *probePointer = 1;
}

// Ended with code 0 in the middle of the case: not a pass.
TEST(GroupProbe, EndsItsProcessWithZero) { _exit(0); }

TEST(GroupProbe, PassesToo) { EXPECT_TRUE(true); }

TEST(GroupProbe, PassesAsWell) { EXPECT_FALSE(false); }

// A suite whose every case skips.
TEST(GroupProbeSkipped, SkipsOne) { GTEST_SKIP() << "skipped on purpose"; }

TEST(GroupProbeSkipped, SkipsTwo) { GTEST_SKIP() << "skipped on purpose"; }

}  // namespace
