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

void CheckEndedAsAQuit(const SChildGameEnd& end)
{
    ASSERT_TRUE(end.toldReady) << end.Describe();
    ASSERT_FALSE(end.hung) << end.Describe();
    ASSERT_TRUE(end.Exited()) << end.Describe();
    EXPECT_EQ(0, end.ExitCode()) << end.Describe();
    EXPECT_NE(end.log.find("Close requested from outside"), std::string::npos) << end.Describe();
    EXPECT_EQ(end.log.find("not taken by the event loop"), std::string::npos) << end.Describe();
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
        CheckEndedAsAQuit(end);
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
        CheckEndedAsAQuit(end);
    }
}
