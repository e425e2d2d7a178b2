// The slow present: the game's calls to the renderer's present pass here
// (a definition in the test program goes before the library's), and an armed
// one works before the library's present runs.
#include "game/run/support/SlowPresent.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

struct SDL_Renderer;

namespace
{

// Milliseconds the next present should spend working; zero means nothing is armed, and the
// present's exchange resets it to zero so one Arm slows exactly one present.
std::atomic<int64_t> gSlowPresentWorkMs{0};
// Write end of the pipe, or -1 before any Arm; while it is -1 no present writes anything.
std::atomic<int> gSlowPresentTellFd{-1};

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    // Looked up once, on the first call; RTLD_NEXT skips this definition and finds the next one in
    // load order, so the call below reaches the library's present and not this function again.
    static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    const int64_t workMs = gSlowPresentWorkMs.exchange(0);
    const int tell = gSlowPresentTellFd.load();
    // Once a pipe is set, every present that is not the armed one writes 'f'; CountLaterPresents
    // counts these.
    if (workMs <= 0 && tell >= 0) (void)!write(tell, "f", 1);
    if (workMs > 0)
    {
        if (tell >= 0) (void)!write(tell, "p", 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(workMs);
        // The counter is volatile so the busy loop cannot be optimised away and the thread really
        // spends the time working rather than sleeping.
        volatile uint64_t n = 0;
        while (std::chrono::steady_clock::now() < until)
            for (int i = 0; i < 10000; ++i) n = n + 1;
    }
    // If the lookup found nothing, the present is skipped and only the signalling above happens.
    if (real != nullptr) real(renderer);
}

namespace gametest
{

TSlowPresent::TSlowPresent()
{
    // On failure both ends become -1, which every other method checks before touching the pipe.
    if (pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
}

TSlowPresent::~TSlowPresent()
{
    // After a fork each process holds its own copies of both ends, and each closes its copies
    // here.
    for (const int fd : pipe_)
        if (fd >= 0) close(fd);
}

void TSlowPresent::Arm(std::chrono::milliseconds work)
{
    gSlowPresentWorkMs.store(work.count());
    gSlowPresentTellFd.store(pipe_[1]);
}

bool TSlowPresent::WaitBegun(std::chrono::milliseconds limit)
{
    pollfd p{pipe_[0], POLLIN, 0};
    // poll returns 0 on timeout and a negative value on error, and both count as not begun.
    if (pipe_[0] < 0 || poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char c = 0;
    // Only a 'p' as the first byte counts; an 'f' read first gives false.
    return read(pipe_[0], &c, 1) == 1 && c == 'p';
}

int TSlowPresent::CountLaterPresents()
{
    int count = 0;
    pollfd p{pipe_[0], POLLIN, 0};
    char c = 0;
    // A zero timeout drains what is already in the pipe without waiting; 'p' bytes are read but
    // not counted.
    while (pipe_[0] >= 0 && poll(&p, 1, 0) > 0 && read(pipe_[0], &c, 1) == 1)
        if (c == 'f') ++count;
    return count;
}

}  // namespace gametest
