// A whole-game run in a child process, for what ends a process from outside
// (a signal, a display that goes away): the child starts from the kept
// opening and plays to the main menu or into level 1; once there, the
// parent does to it what the case does, and waits for its end. The next
// start (CheckTheProfileKept) reads what the end left on disk.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "game/run/support/GameRun.h"

namespace gametest
{

// The money level 1 holds when the parent is told it is there.
inline constexpr int32_t kChildLevelMoney = 4321;

// Where the child waits for what the parent does.
enum class TChildPlace
{
    kMenu,     // the main menu the kept opening left
    kLevel,    // level 1 under its card, with kChildLevelMoney
    kClosing,  // Quit and "Yes" given on the menu; the game has ended and its
               // shutdown has let the display go, but not yet the window
};

// Where the child starts from.
enum class TChildStart
{
    kKeptOpening,  // the kept opening's menu (KeptOpening.h)
    kLastEnd,      // the run's folders as the last child's end left them:
                   // its first step checks what CheckTheProfileKept checks
                   // after a menu (Ann, nothing saved), in place of a start
                   // of its own for that check
};

struct SChildGameEnd
{
    bool toldReady = false;
    bool hung = false;
    int status = 0;  // as waitpid gives it
    // From atReady's return to the child's end (0 when it did not end).
    std::chrono::milliseconds afterReady{0};
    // The signal of the termination request the game took as it ended (0
    // when it took none; -1 when its main function did not return).
    int takenSignal = -1;
    std::string log;

    bool Exited() const;
    int ExitCode() const;  // -1 when it did not exit
    // The end in words, with the log, for a failure's message.
    std::string Describe() const;
};

// Forks; the child runs inChild (the display to use, signal dispositions)
// and then the game from the kept opening to place, runs there (when given)
// in the game once it is there, and tells the parent, which runs atReady with
// the child's id and then waits for the child's end (for a generous limit: a
// loaded machine runs the sanitized build slowly; then it is killed and
// counted as hung). At kClosing the child goes on only once atReady has
// returned.
SChildGameEnd RunChildGame(TGameRun& run, TChildPlace place, const std::function<void()>& inChild,
                           const std::function<void(pid_t)>& atReady,
                           const std::function<void()>& there = {},
                           TChildStart start = TChildStart::kKeptOpening);

// The child got to its place and then ended by itself (it did not hang and
// no signal ended it) with exitCode, its log holding each of logged and none
// of notLogged. Where it did not get there, hung or did not exit, the rest is
// not checked.
void CheckTheChildEnded(const SChildGameEnd& end, int exitCode,
                        std::initializer_list<const char*> logged,
                        std::initializer_list<const char*> notLogged = {});

// The next start reads the player Ann (and, after a level, level 1 to go on
// with, with kChildLevelMoney) as the child's end left them; the run ends
// with a termination from outside.
void CheckTheProfileKept(TGameRun& run, bool inLevel);

// On the main thread of a started game: how the player differs from what
// CheckTheProfileKept expects, a line each; empty when it does not.
std::string TheKeptPlayerDiffers(bool inLevel);

}  // namespace gametest
