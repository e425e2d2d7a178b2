// The display lost under the running game: the game runs in a child process
// on a private X server (Xvfb; the cases skip, saying why, where it is not
// installed), which the test kills on the main menu, in a level and as the
// game closes after Quit and "Yes". The game ends its own way: the reason in
// the log, exit code 255 (the display cannot be used: as when none answers
// at the start), no signal, and the profile kept as a quit keeps it (the
// player, and the level in progress stored for the map to offer). libX11
// used to end the process with exit() from inside the frame's present, and
// the exit handlers, run against the dead display and the half-destroyed
// statics, crashed it.
#include <gtest/gtest.h>

#include <string>

#include "common/PrivateXServer.h"
#include "game/run/support/ChildGame.h"
#include "game/run/support/GameRun.h"

using gametest::CheckTheProfileKept;
using gametest::RunChildGame;
using gametest::SChildGameEnd;
using gametest::TChildPlace;
using gametest::TGameRun;

namespace
{

SChildGameEnd LoseTheDisplay(TGameRun& run, testx::PrivateXServer& server, TChildPlace place)
{
    return RunChildGame(run, place, [&server] { server.UseInThisProcess(); },
                        [&server](pid_t) { server.Kill(); });
}

void CheckTheGameEndedItsOwnWay(const SChildGameEnd& end)
{
    gametest::CheckTheChildEnded(
        end, 255, {"was lost (its X server no longer answers)", "ends with exit code 255"});
}

}  // namespace

TEST(DisplayLostRun, OnTheMainMenuTheGameEndsItsOwnWayWithThePlayerKept)
{
    testx::PrivateXServer server;
    if (!server.Available()) GTEST_SKIP() << "no X server to lose: " << server.Why();
    TGameRun run;
    const SChildGameEnd end = LoseTheDisplay(run, server, TChildPlace::kMenu);
    CheckTheGameEndedItsOwnWay(end);
    EXPECT_NE(end.log.find("The game ended: its display was lost"), std::string::npos) << end.log;
    CheckTheProfileKept(run, false);
}

TEST(DisplayLostRun, InALevelTheGameEndsItsOwnWayWithTheLevelKept)
{
    testx::PrivateXServer server;
    if (!server.Available()) GTEST_SKIP() << "no X server to lose: " << server.Why();
    TGameRun run;
    const SChildGameEnd end = LoseTheDisplay(run, server, TChildPlace::kLevel);
    CheckTheGameEndedItsOwnWay(end);
    EXPECT_NE(end.log.find("The game ended: its display was lost"), std::string::npos) << end.log;
    CheckTheProfileKept(run, true);
}

// Lost after Quit and "Yes", as the game lets its display and its window go:
// the log says why as stderr does (the window's end is the first call to find
// the display gone, after the host has taken its handler away; the log used
// to say nothing), and the player kept by the quit stays.
TEST(DisplayLostRun, AfterQuitAndYesTheLogSaysWhyTheGameEnds)
{
    testx::PrivateXServer server;
    if (!server.Available()) GTEST_SKIP() << "no X server to lose: " << server.Why();
    TGameRun run;
    const SChildGameEnd end = LoseTheDisplay(run, server, TChildPlace::kClosing);
    CheckTheGameEndedItsOwnWay(end);
    CheckTheProfileKept(run, false);
}
