// The opening most whole-game runs share, kept: a new player named "Ann" on
// the first start (the profile name box and the list, as MakeFirstPlayer
// plays them) and the main menu reached. A run that starts from it skips the
// first start's profile screens, which cost a game start more than the menu
// alone; what it then plays (level 1, its tutorial, the rest) is its own.
//
// The kept state is the user folder as the opening leaves it on disk (the
// profile file), made by a real first start of this test program: the first
// case that needs it plays the opening once, under a lock beside the test
// program, and the cases after it (in this process or in others, at the same
// time or later) copy it into their own folders. It is made again when the
// test program or the assets beside it change.
#pragma once

#include <functional>

#include "game/run/support/GameRun.h"

namespace gametest
{

// In place of run.MakeFirstPlayer(before) followed by a wait for the main
// menu: puts the kept opening into the run's folders (making it first when
// there is none yet, which is a failure of the case when the opening does
// not play) and queues the step that waits for the menu that opening left,
// checks that the game read the player the opening made (Ann, the only one,
// nothing played or seen yet) and then runs before(), when given. Call it
// before any other step of the run, on a run that has not run yet.
TGameRun& StartFromKeptOpening(TGameRun& run, std::function<void()> before = {});

}  // namespace gametest
