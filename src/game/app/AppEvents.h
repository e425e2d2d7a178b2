// The game loop's handlers of the window's own events: the close request
// (with the quit question's "No" answer, script global "MyCloseNon"), the
// display-mode change and activation changes, with the game-wide pause
// rules. They reach the level through GetRunningLevel, the helper through
// GetGameHelper, and the profile and the resource groups when they exist.
#pragma once

#include "core/String.h"
#include "ui/WindowClass.h"

class TScript;
class TWindow;

// A close request. A "quit" window on top without its answers goes first
// (DropUnanswerableQuestion). Unless the question ("quit") is on top already: a
// running level is stored in the profile and paused, the system cursor
// shows during loading, the profile's held clock stops. From the window
// (fromOutside false) "scripts/core/quitverify.lua" then asks; when it does
// not put up its "quit" window with its answers (or the window script's
// coroutine has ended, so no answer of it would be heard), the program asks
// itself (ShowNativeQuitQuestion), logged; with programsQuestion (the
// script's question failed already) it asks itself at once. From outside
// (a signal, the session's end) nobody can answer: the game ends.
void OnQuitRequest(bool fromOutside, bool programsQuestion = false);

// The quit question answered "No": the saved level goes back to what it was
// before the question, a level resumes unless a dialog that holds it lies
// under the question, the cursor hides again during loading, the held clock
// runs again.
void MyCloseNon();

// Activation gained: the "pause" window closes, loading resumes, the held
// clock runs; a level the lost focus held goes on when the pause, which
// would have let it go on as it closed, failed as it opened. Lost: a running
// level pauses (and its pause handler runs) unless one of the level's own
// dialogs is on top, loading pauses, the held clock stops, and
// "scripts/core/screen/pause.lua" opens unless it is on top already.
void OnAppActivate(bool active);
// A screen script failed as it opened (its name under assets/): a pause that
// failed is not opened again until the focus has come back (a lost focus
// comes as more than one event, and each would open it over the notice).
void OnScreenScriptFailed(const TString& script);

// The display's full-screen state after a switch: kept in the profile; the
// helper's bubble is laid out again during a level.
void OnDisplayModeChange();

// A profile save failed (the player's save reports it: TPlayer::
// SetSaveFailureReport): the notice opens at once (ShowDueNotices), or,
// when the save was made in the middle of a script run, at the main loop's
// next safe point.
void OnSaveFailure();

// The notices that are due, over whatever modal is on top: a profile save
// that failed (Player: IsSaveFailing) and has not been told opens
// "scripts/core/save_failed.lua" once for the spell (the quit question tells
// it itself); a running level that nothing else holds is held while it is
// up. A profile file that was damaged is told once, before it
// ("scripts/core/profile_damaged.lua", opened over it). Nothing opens before
// the first screen is drawn; without a player, the notice goes over the
// first start's name box. The main loop's safe point, after every event.
void ShowDueNotices();

// The display is gone and the game ends at once (the platform host's
// keepOnDisplayLost): what a quit keeps is kept, a running level stored in
// the profile and the profile written and closed. Nothing is drawn and no
// notice opens (a save that fails is logged).
void KeepForLostDisplay();

// A quit question that can be answered (a "quit" modal with its "yes" and
// "no" buttons) lies somewhere on the modal stack.
bool IsQuitQuestionUp();

// "quit" modals on top that cannot be answered (their script failed or was
// stopped as it built them) go, logged: each would hold every input. True
// when one went.
bool DropUnanswerableQuestion();

// The name of the window manager's top modal; "" with none.
TString GetTopModalName();

// The first window of that class on the modal stack, top modal first (each
// modal with its subtree); null when none.
TWindow* FindOnModalStack(TWindowClassId id);

// Forgets a question's kept saved level (tests).
void ResetAppEvents();
