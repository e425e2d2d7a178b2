// A frame whose present works for a set time before the display driver's
// own present: what a software renderer's present of one frame does on
// loaded processors (it ran over 3 s there). The main thread works all that
// time (it is no hang), and the parent of a child game hears when it began
// and of every present after it.
#pragma once

#include <chrono>

namespace gametest
{

// Made before the fork: the child arms it, the parent waits for it.
class TSlowPresent
{
public:
    TSlowPresent();
    ~TSlowPresent();
    TSlowPresent(const TSlowPresent&) = delete;
    TSlowPresent& operator=(const TSlowPresent&) = delete;

    // In the child, on the game's main thread: the next present works for
    // work, telling the parent as it begins.
    void Arm(std::chrono::milliseconds work);
    // In the parent: whether the armed present began within limit.
    bool WaitBegun(std::chrono::milliseconds limit);
    // In the parent, once the child has ended: how many presents the game
    // made after the armed one.
    int CountLaterPresents();

private:
    int pipe_[2] = {-1, -1};
};

}  // namespace gametest
