// The display lost under the running game: the game runs in a child process
// on a private X server (Xvfb; the cases skip, saying why, where it is not
// installed), which the test kills on the main menu and in a level. The
// game ends its own way: the reason in the log, exit code 255 (the display
// cannot be used: as when none answers at the start), no signal, and the
// profile kept as a quit keeps it (the player, and the level in progress
// stored for the map to offer). libX11 used to end the process with exit()
// from inside the frame's present, and the exit handlers, run against the
// dead display and the half-destroyed statics, crashed it.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/PrivateXServer.h"
#include "game/app/Player.h"
#include "game/level/GameLogic.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::Level;
using gametest::StartFromKeptOpening;
using gametest::StoredInt;
using gametest::TGameRun;

namespace
{

// The money the level holds when its display goes.
constexpr int32_t kLostDisplayMoney = 4321;

// Waits for one byte on fd; 0 when none came within the limit.
char LostDisplayReadByte(int fd, int limitMs)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, limitMs) <= 0) return 0;
    char c = 0;
    return read(fd, &c, 1) == 1 ? c : 0;
}

struct SLostDisplayEnd
{
    bool toldReady = false;
    bool hung = false;
    int status = 0;
    std::string log;
};

// Starts the game from the kept opening on the server, in a child process;
// once it is on the main menu (inLevel false) or in level 1 under its card
// with kLostDisplayMoney (inLevel true) the server is killed, and the
// child's end waited for.
SLostDisplayEnd LoseTheDisplay(TGameRun& run, testx::PrivateXServer& server, bool inLevel)
{
    SLostDisplayEnd end;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return end;
    const pid_t child = fork();
    if (child < 0) return end;
    if (child == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeFds[0]);
        const int tell = pipeFds[1];
        server.UseInThisProcess();
        StartFromKeptOpening(run).Step("the main menu", [] { return TGameRun::IsTop("main_menu"); },
                                       [tell, inLevel]
                                       {
                                           if (!inLevel)
                                           {
                                               (void)!write(tell, "r", 1);
                                               return;
                                           }
                                           TPlayer::GetIfMade()->SetLevelToPlay(1);
                                           TWindowManager* wm = GetWindowManager();
                                           wm->RunScriptForWindow(
                                               wm->GetTopModal(),
                                               "SwapToModal(\"scripts/core/screen/game_logic.lua\")");
                                       });
        if (inLevel)
            run.Step("level 1 under its card",
                     [] { return TGameRun::IsTop("intro") && Level() != nullptr && Level()->IsRunning(); },
                     [tell]
                     {
                         Level()->GetEconomic().SetMoney(kLostDisplayMoney);
                         (void)!write(tell, "r", 1);
                     },
                     120000);
        run.Step("the display lost here", [] { return false; }, {}, 600000);
        run.Run();
        _exit(3);
    }
    close(pipeFds[1]);
    end.toldReady = LostDisplayReadByte(pipeFds[0], 300000) == 'r';
    close(pipeFds[0]);
    if (end.toldReady) server.Kill();
    // The end is at once; generous for a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ended = false;
    while (!ended && end.toldReady && std::chrono::steady_clock::now() < until)
    {
        ended = waitpid(child, &end.status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended)
    {
        end.hung = end.toldReady;
        kill(child, SIGKILL);
        waitpid(child, &end.status, 0);
    }
    end.log = run.Log();
    return end;
}

void CheckTheGameEndedItsOwnWay(const SLostDisplayEnd& end)
{
    ASSERT_TRUE(end.toldReady) << "the game did not get there on the X server\n" << end.log;
    ASSERT_FALSE(end.hung) << "the game did not end within 60 s of its display\n" << end.log;
    EXPECT_FALSE(WIFSIGNALED(end.status)) << "signal " << WTERMSIG(end.status) << "\n" << end.log;
    ASSERT_TRUE(WIFEXITED(end.status)) << end.log;
    EXPECT_EQ(255, WEXITSTATUS(end.status)) << end.log;
    EXPECT_NE(end.log.find("was lost (its X server no longer answers): the game ends with exit code 255"),
              std::string::npos)
        << end.log;
    EXPECT_NE(end.log.find("The game ended: its display was lost"), std::string::npos) << end.log;
}

// The next start reads the player (and, from a level, the level to go on
// with) as the lost display left them.
void CheckTheProfileKept(TGameRun& run, bool inLevel)
{
    run.Step("the closed menu", ClosedMenu,
             [inLevel]
             {
                 TPlayer* player = TPlayer::GetIfMade();
                 EXPECT_EQ(1, player->GetNumUsers());
                 EXPECT_EQ("Ann", std::string(player->GetName().CStr()));
                 if (inLevel)
                 {
                     EXPECT_EQ(1, StoredInt("is_save_level"));
                     EXPECT_EQ(1, StoredInt("save_level_num"));
                     EXPECT_EQ(kLostDisplayMoney, StoredInt("save_level_money"));
                     EXPECT_TRUE(player->GetSavedLevel().valid);
                 }
                 else
                 {
                     EXPECT_NE(1, StoredInt("is_save_level"));
                 }
                 TGameRun::TerminateFromOutside();
             });
    EXPECT_EQ(0, run.Run());
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace

TEST(DisplayLostRun, OnTheMainMenuTheGameEndsItsOwnWayWithThePlayerKept)
{
    testx::PrivateXServer server;
    if (!server.Available()) GTEST_SKIP() << "no X server to lose: " << server.Why();
    TGameRun run;
    const SLostDisplayEnd end = LoseTheDisplay(run, server, false);
    CheckTheGameEndedItsOwnWay(end);
    CheckTheProfileKept(run, false);
}

TEST(DisplayLostRun, InALevelTheGameEndsItsOwnWayWithTheLevelKept)
{
    testx::PrivateXServer server;
    if (!server.Available()) GTEST_SKIP() << "no X server to lose: " << server.Why();
    TGameRun run;
    const SLostDisplayEnd end = LoseTheDisplay(run, server, true);
    CheckTheGameEndedItsOwnWay(end);
    CheckTheProfileKept(run, true);
}
