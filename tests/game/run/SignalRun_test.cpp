// Signals sent to the running game, in a child process: a signal the game
// takes ends it as a quit does (exit 0, the level in progress kept for the
// map to offer), whatever the window system did about signals; one it was
// started with ignored (SIGINT for a shell's background job) stays ignored,
// and never reaches the termination watch (which would end the game with
// 130 and the level lost).
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "game/run/support/ChildGame.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/SlowPresent.h"
#include "platform/TerminationWatch.h"
#include "script/Script.h"
#include "ui/WindowManager.h"

using gametest::CheckTheProfileKept;
using gametest::RunChildGame;
using gametest::SChildGameEnd;
using gametest::TChildPlace;
using gametest::TGameRun;

namespace
{

// Longer than the termination watch takes to end a game whose loop never
// took the request, with room for a loaded machine to schedule the watch.
constexpr auto kSignalRunWatchSpan = std::chrono::milliseconds(platform::kTerminationTakeMs + 2500);

// Whether the child is still running (it has not ended; nothing is reaped).
bool SignalRunAlive(pid_t child)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

void SignalRunEndedAsAQuit(const SChildGameEnd& end)
{
    gametest::CheckTheChildEnded(end, 0, {"Close requested from outside"},
                                 {"not taken by the event loop"});
}

}  // namespace

// SIGINT and SIGHUP at their defaults: each ends the game as a quit does.
// In a level, the level is kept.
TEST(SignalRun, ATakenSignalEndsTheGameAsAQuit)
{
    struct Case
    {
        const char* what;
        int signal;
        TChildPlace place;
    } const cases[] = {
        {"SIGHUP on the menu", SIGHUP, TChildPlace::kMenu},
        {"SIGINT in a level", SIGINT, TChildPlace::kLevel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TGameRun run;
        const SChildGameEnd end = RunChildGame(
            run, c.place,
            []
            {
                signal(SIGINT, SIG_DFL);
                signal(SIGHUP, SIG_DFL);
            },
            [&c](pid_t child) { kill(child, c.signal); });
        SignalRunEndedAsAQuit(end);
        if (c.place == TChildPlace::kLevel) CheckTheProfileKept(run, true);
    }
}

// Started with SIGINT ignored (as `./orvelle &` from a script): SIGINT, on
// the menu or in a level, leaves the game running well past the watch's
// time; SIGTERM then ends it as a quit does.
TEST(SignalRun, ASignalIgnoredAtTheStartStaysIgnored)
{
    for (const TChildPlace place : {TChildPlace::kMenu, TChildPlace::kLevel})
    {
        SCOPED_TRACE(place == TChildPlace::kMenu ? "on the menu" : "in a level");
        TGameRun run;
        bool aliveAfterSigint = false;
        const SChildGameEnd end = RunChildGame(
            run, place, [] { signal(SIGINT, SIG_IGN); },
            [&aliveAfterSigint](pid_t child)
            {
                kill(child, SIGINT);
                std::this_thread::sleep_for(kSignalRunWatchSpan);
                aliveAfterSigint = SignalRunAlive(child);
                kill(child, SIGTERM);
            });
        EXPECT_TRUE(aliveAfterSigint) << end.Describe();
        SignalRunEndedAsAQuit(end);
    }
}

namespace
{

// The first two processors the test may run on; empty when it has fewer.
cpu_set_t SignalRunTwoCores(bool& found)
{
    cpu_set_t all;
    cpu_set_t two;
    CPU_ZERO(&two);
    found = false;
    if (sched_getaffinity(0, sizeof all, &all) != 0) return two;
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all))
        {
            CPU_SET(cpu, &two);
            ++taken;
        }
    found = taken == 2;
    return two;
}

// Processes that keep the given processors busy until they are killed (or the
// test ends).
std::vector<pid_t> SignalRunLoad(const cpu_set_t& cores, int count)
{
    std::vector<pid_t> burners;
    for (int i = 0; i < count; ++i)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            sched_setaffinity(0, sizeof cores, &cores);
            volatile uint64_t n = 0;
            for (;;) n = n + 1;
        }
        if (pid > 0) burners.push_back(pid);
    }
    return burners;
}

}  // namespace

// SIGTERM to a game on two processors kept busy by other processes, just as
// a frame's present begins that works for 4 s (the display driver's present
// ran over 3 s there), in a level whose window script has "__index" and
// "__newindex" handlers on its globals that never return: the watch waits for
// the present, which works on (it is no hang); the loop then takes the
// request before anything else and shows no frame (nor runs a script tick),
// so the game ends as a quit does, with 0 and the level kept, not with the
// watch's 143, and what it does after the present stays inside the watch's
// time.
TEST(SignalRun, SigtermDuringALongPresentOnALoadedMachineEndsAsAQuit)
{
    constexpr auto kPresentWork = std::chrono::milliseconds(4000);
    bool twoCores = false;
    const cpu_set_t cores = SignalRunTwoCores(twoCores);
    if (!twoCores) GTEST_SKIP() << "fewer than two processors";
    TGameRun run;
    gametest::TSlowPresent present;
    std::vector<pid_t> burners;
    bool presentBegun = false;
    const SChildGameEnd end = RunChildGame(
        run, TChildPlace::kLevel, [&cores] { sched_setaffinity(0, sizeof cores, &cores); },
        [&](pid_t child)
        {
            burners = SignalRunLoad(cores, 2);
            presentBegun = present.WaitBegun(std::chrono::seconds(60));
            kill(child, SIGTERM);
        },
        [&present, kPresentWork]
        {
            TScript* script = GetWindowManagerScript();
            ASSERT_NE(script, nullptr);
            // The text runs in the window script's waiting coroutine, whose
            // next write of a global (the text's result) already meets the
            // looping handler and is stopped, so the call reports that
            // stop; the handlers are in place all the same.
            (void)script->DoLuaString(
                "setmetatable(_G, {\n"
                "  __index = function(t, k) local n = 0 while true do n = n + 1 end end,\n"
                "  __newindex = function(t, k, v) local n = 0 while true do n = n + 1 end end})");
            lua_State* L = script->GetState();
            ASSERT_EQ(1, lua_getmetatable(L, LUA_GLOBALSINDEX));
            lua_pop(L, 1);
            present.Arm(kPresentWork);
        });
    for (const pid_t burner : burners) kill(burner, SIGKILL);
    for (const pid_t burner : burners) waitpid(burner, nullptr, 0);
    EXPECT_TRUE(presentBegun) << end.Describe();
    SignalRunEndedAsAQuit(end);
    EXPECT_EQ(0, present.CountLaterPresents()) << "frames shown after the signal\n" << end.Describe();
    EXPECT_LT(end.afterReady, kPresentWork + std::chrono::milliseconds(platform::kTerminationTakeMs))
        << end.Describe();
    CheckTheProfileKept(run, true);
}
