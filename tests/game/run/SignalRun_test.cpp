// Signals sent to the running game, in a child process: a signal the game
// takes ends it as a quit does (exit 0, the level in progress kept for the
// map to offer), whatever the window system did about signals and whatever
// the parent that started it had blocked; one it was started with ignored
// (SIGINT for a shell's background job) stays ignored, and never reaches the
// termination watch (which would end the game with 130 and the level lost).
//
// The rows of a case share one run's folders: each child after the first
// starts from what the one before it left, and its start checks that (the
// player kept, nothing saved after an end on the menu) in place of a start of
// its own; the case's last start checks the level the last child kept.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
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
using gametest::TChildStart;
using gametest::TGameRun;

namespace
{

// The game ended as a quit does, for the request of signal taken.
void SignalRunEndedAsAQuit(const SChildGameEnd& end, int taken)
{
    gametest::CheckTheChildEnded(end, 0, {"Close requested from outside"},
                                 {"not taken by the event loop"});
    EXPECT_EQ(taken, end.takenSignal) << end.Describe();
}

// A row of a case: a child at place, started as inChild leaves it, sent
// signals in turn; the game ends for the request of the last.
struct SSignalRunRow
{
    const char* what;
    TChildPlace place;
    std::vector<int> signals;
};

// Plays the rows in turn in one run's folders (see the top), then checks the
// level the last row kept when it ended in a level.
void SignalRunRows(const std::vector<SSignalRunRow>& rows, const std::function<void()>& inChild)
{
    TGameRun run;
    TChildStart start = TChildStart::kKeptOpening;
    for (const SSignalRunRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        const SChildGameEnd end = RunChildGame(
            run, row.place, inChild,
            [&row](pid_t child)
            {
                for (const int signal : row.signals) kill(child, signal);
            },
            {}, start);
        SignalRunEndedAsAQuit(end, row.signals.back());
        if (::testing::Test::HasFatalFailure()) return;
        start = TChildStart::kLastEnd;
    }
    if (!rows.empty() && rows.back().place == TChildPlace::kLevel) CheckTheProfileKept(run, true);
}

}  // namespace

// SIGINT and SIGHUP at their defaults: each ends the game as a quit does.
// In a level, the level is kept.
TEST(SignalRun, ATakenSignalEndsTheGameAsAQuit)
{
    SignalRunRows(
        {
            {"SIGHUP on the menu", TChildPlace::kMenu, {SIGHUP}},
            {"SIGINT in a level", TChildPlace::kLevel, {SIGINT}},
        },
        []
        {
            signal(SIGINT, SIG_DFL);
            signal(SIGHUP, SIG_DFL);
        });
}

// Started with SIGINT ignored (as `./orvelle &` from a script) and SIGTERM
// and SIGHUP blocked (a parent's signal mask, inherited across a new
// program): SIGINT, on the menu or in a level, does not reach the game (the
// request SIGTERM sent after it is the one taken: a SIGINT that reached the
// game would be taken first, or would have armed the watch); SIGTERM ends
// the game as a quit does, the level kept. Blocked, it was never taken: the
// game ran on until killed, and the level was lost.
TEST(SignalRun, ASignalIgnoredAtTheStartStaysIgnoredAndOneBlockedIsTaken)
{
    SignalRunRows(
        {
            {"on the menu", TChildPlace::kMenu, {SIGINT, SIGTERM}},
            {"in a level", TChildPlace::kLevel, {SIGINT, SIGTERM}},
        },
        []
        {
            signal(SIGINT, SIG_IGN);
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGINT);
            sigaddset(&blocked, SIGTERM);
            sigaddset(&blocked, SIGHUP);
            pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        });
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
    SignalRunEndedAsAQuit(end, SIGTERM);
    EXPECT_EQ(0, present.CountLaterPresents()) << "frames shown after the signal\n" << end.Describe();
    // What the game promises: the present is waited for up to
    // kTerminationFrameTakeMs after the signal, and from its end the game
    // is gone within kTerminationTakeMs. How much of that the present and
    // the end take is the machine's load (10.1 s on a loaded machine).
    EXPECT_LT(end.afterReady,
              std::chrono::milliseconds(platform::kTerminationFrameTakeMs + platform::kTerminationTakeMs))
        << end.Describe();
    CheckTheProfileKept(run, true);
}
