#include <gtest/gtest.h>

#include <string>
#include <vector>

// A named namespace's names meet no one's.
namespace secondtest
{
int Frame();
constexpr int kFirstHeight = 3;
}  // namespace secondtest

namespace
{

using Lines = std::vector<std::string>;

struct SSecondView
{
    int Frame() const { return frames; }  // a member of the same name
    int frames = 0;
};

// Frame and FirstTwice are First_test.cpp's; "Frame(" in a string is text.
int SecondCount(const SSecondView& view, int kFirstWidth)
{
    const std::string text = "Frame(1) FirstTwice";
    return view.Frame() + kFirstWidth + int(text.size());
}

TEST(Frame, SecondCounts)
{
    SSecondView view;
    int steps = 2;
    EXPECT_EQ(SecondCount(view, steps), 22);
    EXPECT_EQ(Lines{}.size(), 0u);
}

}  // namespace
