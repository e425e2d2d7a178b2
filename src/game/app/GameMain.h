// The game's start function, its main function and its event loop. The
// program entry (and the end-to-end tests, in-process) call StartGame with
// what the libraries above this one offer.
#pragma once

#include <vector>

#include "core/Event.h"
#include "core/String.h"
#include "game/app/WindowTypes.h"
#include "host/Start.h"

class IGameHelper;
class IRunningLevel;
class TApp;

struct TGameSetup
{
    // The window types of every library, registered in the game's order.
    std::vector<TWindowTypeRow> windowTypes;
    // Installed for the run; null: the do-nothing stand-ins.
    IRunningLevel* level = nullptr;
    IGameHelper* helper = nullptr;
    // Replaces the game's main function (the start-up benchmark's baseline);
    // null: GameMain.
    TGameMain mainFunction = nullptr;
    bool allowMultiple = false;
};

// Stores the start-up settings, registers the framework services and runs
// the framework around the main function. Returns the exit code (0 after a
// quit; see StartFramework). May run again in the same process.
int StartGame(const TString& commandLine, const TGameSetup& setup);

// The game's main function: render settings, title, the 800 x 600 window,
// the cursor, the log's folders, the profile, the window types, the level's
// flags and the helper's clock, "MyCloseNon", "scripts/mainloop.lua", the
// event loop; then the end of the game (EndGame). A missing or broken
// mainloop.lua is logged, said on stderr and in a message box, and ends the
// game with kExitNoFirstScreen.
void GameMain(TApp& app, const TString& commandLine);
// The exit code of a game whose first screen could not be opened.
inline constexpr int kExitNoFirstScreen = 2;
// The exit code of a game that ended while its profile could not be saved
// (what a quit would otherwise end with was 0).
inline constexpr int kExitProfileNotSaved = 3;

// A screen whose script ended the window script's coroutine as it opened
// (it could not be read, did not compile, failed or was stopped as it ran;
// the window library leaves it in "gScreenOpening"): logged, and when it was
// the first screen of all the game ends as without mainloop.lua; otherwise
// the player is back on the screen that was up (as it was: a swap keeps the
// windows it would replace until the new screen is up, and no script runs to
// bring them back) under the notice "screen_failed",
// which the program builds itself (ShowNativeNotice: nothing the failed
// script left in the window script runs for it) and whose words name the
// file and line that ran long when the runaway guard stopped it. A screen
// that was up when a command of it (or a function on "gCommandQueue") ended
// the coroutine, failing or stopped by the runaway guard, is handled the
// same way: the player is back on it under the notice, and the screens still
// open get a coroutine that waits for them again. When they cannot be
// waited for (the failed script broke the wait itself), the window library
// starts again and the main menu is built anew under the notice (when not
// even that waits, the game ends as one that cannot go on, kExitCannotRun);
// a game whose first screen was up never ends as one that cannot start.
// True when there was one.
bool HandleFailedScreen();

// Fetches and handles events until the quit event.
void RunEventLoop(TApp& app);

// One event through the game's handlers (close, display mode, activation),
// then the window manager, then a screen that failed as it opened
// (HandleFailedScreen), then the notice of a profile that cannot be saved
// (ShowDueNotices).
void HandleGameEvent(const TEvent& ev);

// The end of the main function: every modal above the root goes (screens'
// destructors still reach the profile and the resources), the player data
// is closed (a profile that could not be saved is said on stderr and makes
// the exit code kExitProfileNotSaved), then the game's singletons end,
// newest first, and the framework's data folders are back where they were before the game's log
// moved them (the framework writes its own files there at shutdown). Never
// fails.
void EndGame();
