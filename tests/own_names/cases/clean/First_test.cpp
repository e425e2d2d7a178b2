// What the check must let pass: each file's own names, the same type alias
// in both, and in the other file members, locals, parameters, comments,
// strings and a test suite that share these names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

constexpr int kFirstWidth = 40, kFirstHeight = 30;

struct SFirstBox
{
    int w = kFirstWidth;
    int h = kFirstHeight;
};

int Frame(int n)
{
    return n + 1;
}

template <class T>
T FirstTwice(T v, int times = 2)
{
    return v * times;
}

class FirstTest : public ::testing::Test
{
protected:
    void Step() { ++steps; }
    int steps = 0;
};

TEST_F(FirstTest, Steps)
{
    Step();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Frame(1), 2);
    EXPECT_EQ(FirstTwice(3), 6);
    EXPECT_EQ(SFirstBox{}.w, 40);
    EXPECT_EQ(Lines{"a"}.size(), 1u);
}

}  // namespace
