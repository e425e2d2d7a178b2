// The whole-game run in a child process.
#include "game/run/support/ChildGame.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/Log.h"
#include "game/app/Player.h"
#include "game/level/GameLogic.h"
#include "host/HostServices.h"
#include "platform/TerminationWatch.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/LevelReads.h"
#include "game/run/support/ScreenReads.h"
#include "ui/WindowManager.h"

namespace gametest
{

namespace
{

// Waits for one byte on fd; 0 when none came within the limit.
char ChildGameReadByte(int fd, int limitMs)
{
    // A timeout gives 0 and an error a negative count; both answer 0, which every caller here
    // reads as "not told".
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, limitMs) <= 0) return 0;
    char c = 0;
    // A read that returns nothing (the other end closed, for instance because the child already
    // ended) also answers 0.
    return read(fd, &c, 1) == 1 ? c : 0;
}

// The child's part: the game from the kept opening to place, the parent
// told there (and, at kClosing, its answer waited for).
[[noreturn]] void ChildGamePlay(TGameRun& run, TChildPlace place, TChildStart start,
                              const std::function<void()>& there, int tell, int hear, int tellTaken)
{
    // Runs the optional there callback inside the game first, then writes the single 'r' that the
    // parent waits for in RunChildGame and compares to set toldReady.
    auto ready = [tell, there]
    {
        if (there) there();
        (void)!write(tell, "r", 1);
    };
    // Both starts leave the game on the closed main menu; kLastEnd also checks the profile that
    // the previous child's end left.
    if (start == TChildStart::kKeptOpening)
        StartFromKeptOpening(run);
    else
        run.Step("the menu the last end left", ClosedMenu,
                 []
                 {
                     // A failure here would not reach the parent's test: the
                     // child ends, never there, with the log saying why.
                     const std::string differs = TheKeptPlayerDiffers(false);
                     if (differs.empty()) return;
                     LogPrintf("The player the last end left differs:\n%s", differs.c_str());
                     // Exit code 3 ends the child before ready is ever called, so the parent sees
                     // toldReady false and Describe carries the log holding this message.
                     _exit(3);
                 });
    // The request the game ended for, told once its main function is done.
    auto tellTheTaken = [tellTaken]
    {
        // Called only after the game's main function has returned, because AfterMain runs then; if
        // this write never comes, the parent keeps takenSignal at -1.
        const int taken = platform::GetTakenTerminationSignal();
        (void)!write(tellTaken, &taken, sizeof taken);
    };
    switch (place)
    {
        case TChildPlace::kMenu:
            // kMenu tells at once; the game then stays on the menu until what the parent does ends
            // it.
            run.Do("told at the menu", ready);
            break;
        case TChildPlace::kLevel:
            // The 120000 ms limit on the following step gives level 1 time to load on a slow
            // machine.
            run.Do("level 1 chosen",
                   []
                   {
                       // Sets the level to play and has the top modal's script swap it for the
                       // game logic screen.
                       TPlayer::GetIfMade()->SetLevelToPlay(1);
                       TWindowManager* wm = GetWindowManager();
                       wm->RunScriptForWindow(wm->GetTopModal(),
                                              "SwapToModal(\"scripts/core/screen/game_logic.lua\")");
                   })
                .Step("level 1 under its card",
                      [] { return TGameRun::IsTop("intro") && Level() != nullptr && Level()->IsRunning(); },
                      [ready]
                      {
                          // The money is set once the level is running, so a save made by the
                          // parent's action carries kChildLevelMoney, which
                          // TheKeptPlayerDiffers(true) then checks as save_level_money.
                          Level()->GetEconomic().SetMoney(kChildLevelMoney);
                          ready();
                      },
                      120000);
            break;
        case TChildPlace::kClosing:
            // Pressing 'A' opens the menu that the next step waits for; Quit and Yes then make the
            // game end by itself, with no request from outside.
            run.Do("the menu opened", [] { TGameRun::PressKey('A'); })
                .Step("the open menu", MenuOpen, [] { EXPECT_TRUE(TGameRun::Click("quit")); })
                .Step("the quit question", [] { return TGameRun::IsTop("quit"); },
                      [] { EXPECT_TRUE(TGameRun::Click("yes")); });
            // The end lets the display go first, then the window.
            run.AfterMain(
                [ready, hear, tellTheTaken]
                {
                    // At kClosing the taken signal must be sent before the destroyDisplay wrapper
                    // below blocks.
                    tellTheTaken();
                    // The framework's destroyDisplay hook is wrapped: the wrapper lets the display
                    // go, tells the parent, then waits up to 300 s for the 'k' byte, so atReady
                    // runs while the window still exists.
                    std::function<void()>& destroy = GetFrameworkServices().destroyDisplay;
                    // letGo takes a copy of the old hook before the assignment replaces it; the
                    // wrapper calling destroy itself would call the wrapper again.
                    destroy = [letGo = destroy, ready, hear]
                    {
                        if (letGo) letGo();
                        ready();
                        ChildGameReadByte(hear, 300000);
                    };
                });
            break;
    }
    // AfterMain holds a single function; kClosing's already calls tellTheTaken, so installing it
    // here too would replace that one.
    if (place != TChildPlace::kClosing) run.AfterMain(tellTheTaken);
    // The game runs on at place until the parent ends it (or, at kClosing,
    // it ends by itself).
    _exit(run.Run());
}

}  // namespace

bool SChildGameEnd::Exited() const
{
    return WIFEXITED(status);
}

int SChildGameEnd::ExitCode() const
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SChildGameEnd::Describe() const
{
    // For example, a child killed after hanging reads "signal 9, hung" followed by its log.
    std::string out = WIFEXITED(status)     ? "exit " + std::to_string(WEXITSTATUS(status))
                      : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                            : "status " + std::to_string(status);
    return out + (toldReady ? "" : ", never got there") + (hung ? ", hung" : "") + "\nlog:\n" + log;
}

SChildGameEnd RunChildGame(TGameRun& run, TChildPlace place, const std::function<void()>& inChild,
                           const std::function<void(pid_t)>& atReady, const std::function<void()>& there,
                           TChildStart start)
{
    // end starts with toldReady false and takenSignal -1; each early return below hands it back in
    // that state, so CheckTheChildEnded reports the game as never getting there.
    SChildGameEnd end;
    // toParent carries the 'r', toChild carries the 'k' that lets a kClosing child go on, and
    // taken carries the int signal.
    int toParent[2];
    int toChild[2];
    int taken[2];
    if (pipe(toParent) != 0) return end;
    if (pipe(toChild) != 0)
    {
        close(toParent[0]);
        close(toParent[1]);
        return end;
    }
    if (pipe(taken) != 0)
    {
        for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
        return end;
    }
    const pid_t child = fork();
    if (child < 0) return end;
    if (child == 0)
    {
        // The child is sent SIGKILL if the parent dies, so an aborted test leaves no game running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Each side closes the ends it does not use, so that a reader sees end of file as soon as
        // the other side is gone.
        close(toParent[0]);
        close(toChild[1]);
        close(taken[0]);
        // inChild runs before the game starts, so the display and signal settings it makes hold
        // for the whole run.
        if (inChild) inChild();
        ChildGamePlay(run, place, start, there, toParent[1], toChild[0], taken[1]);
    }
    close(toParent[1]);
    close(toChild[0]);
    close(taken[1]);
    // Waits up to 300 s for the child to reach its place; a timeout, end of file, or an early exit
    // such as code 3 leaves toldReady false.
    end.toldReady = ChildGameReadByte(toParent[0], 300000) == 'r';
    close(toParent[0]);
    // atReady runs only for a child that got there; afterReady is measured from the moment it
    // returns.
    if (end.toldReady && atReady) atReady(child);
    const auto ready = std::chrono::steady_clock::now();
    {
        // The child may have ended already: no SIGPIPE for the test.
        struct sigaction ignore{};
        struct sigaction before{};
        ignore.sa_handler = SIG_IGN;
        // SIGPIPE is ignored only around this write and then restored, since the child may already
        // have closed its reading end.
        sigaction(SIGPIPE, &ignore, &before);
        (void)!write(toChild[1], "k", 1);
        sigaction(SIGPIPE, &before, nullptr);
    }
    // Closing the pipe also hands end of file to a child still waiting in ChildGameReadByte, so
    // that wait ends at once.
    close(toChild[1]);
    // Generous for a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ended = false;
    // When toldReady is false the loop never runs, so ended stays false and the child is killed
    // below.
    while (!ended && end.toldReady && std::chrono::steady_clock::now() < until)
    {
        // WNOHANG polling every 20 ms until the 60 s limit is reached.
        ended = waitpid(child, &end.status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended)
        end.afterReady =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ready);
    if (!ended)
    {
        // A child counts as hung only if it had told ready; one that never got there is killed
        // without that mark.
        end.hung = end.toldReady;
        kill(child, SIGKILL);
        waitpid(child, &end.status, 0);
    }
    {
        // The child has ended by now, so the int is either already in the pipe or will never come;
        // a zero-timeout poll is enough, and a short read leaves -1.
        pollfd p{taken[0], POLLIN, 0};
        int signal = 0;
        if (poll(&p, 1, 0) > 0 && read(taken[0], &signal, sizeof signal) == sizeof signal)
            end.takenSignal = signal;
        close(taken[0]);
    }
    // The forked child wrote into the same run folders, so this is the child's log.
    end.log = run.Log();
    return end;
}

void CheckTheChildEnded(const SChildGameEnd& end, int exitCode,
                        std::initializer_list<const char*> logged,
                        std::initializer_list<const char*> notLogged)
{
    ASSERT_TRUE(end.toldReady) << "the game did not get there\n" << end.Describe();
    ASSERT_FALSE(end.hung) << "the game did not end within 60 s of what was done to it\n"
                           << end.Describe();
    ASSERT_TRUE(end.Exited()) << end.Describe();
    EXPECT_EQ(exitCode, end.ExitCode()) << end.Describe();
    // Each text must appear somewhere as a substring of the whole log.
    for (const char* text : logged)
        EXPECT_NE(end.log.find(text), std::string::npos) << text << "\n" << end.Describe();
    for (const char* text : notLogged)
        EXPECT_EQ(end.log.find(text), std::string::npos) << text << "\n" << end.Describe();
}

std::string TheKeptPlayerDiffers(bool inLevel)
{
    TPlayer* player = TPlayer::GetIfMade();
    if (player == nullptr) return "no player";
    std::string out;
    // Each failed expectation adds one line, so an empty result means every expectation held.
    auto expect = [&out](bool holds, const std::string& what)
    {
        if (!holds) out += what + "\n";
    };
    expect(player->GetNumUsers() == 1, "players: " + std::to_string(player->GetNumUsers()));
    expect(std::string(player->GetName().CStr()) == "Ann", std::string("name: ") + player->GetName().CStr());
    if (inLevel)
    {
        // After a level end with 4321 money, the three stored values must read 1, 1 and 4321.
        expect(StoredInt("is_save_level") == 1, "is_save_level: " + std::to_string(StoredInt("is_save_level")));
        expect(StoredInt("save_level_num") == 1, "save_level_num: " + std::to_string(StoredInt("save_level_num")));
        expect(StoredInt("save_level_money") == kChildLevelMoney,
               "save_level_money: " + std::to_string(StoredInt("save_level_money")));
        expect(player->GetSavedLevel().valid, "the saved level is not offered");
    }
    else
    {
        // After a menu end, any stored value except 1 passes.
        expect(StoredInt("is_save_level") != 1, "a saved level after an end on the menu");
    }
    return out;
}

void CheckTheProfileKept(TGameRun& run, bool inLevel)
{
    // Checks the profile on the closed menu, then ends the run from outside; Run must still return
    // 0.
    run.Step("the closed menu", ClosedMenu,
             [inLevel]
             {
                 EXPECT_EQ("", TheKeptPlayerDiffers(inLevel));
                 TGameRun::TerminateFromOutside();
             });
    EXPECT_EQ(0, run.Run());
    EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
}

}  // namespace gametest
