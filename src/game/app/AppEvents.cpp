// The game-wide pause rules around closing and activation.
#include "game/app/AppEvents.h"

#include <optional>

#include "core/Clock.h"
#include "core/Log.h"
#include "game/app/GameHelper.h"
#include "game/app/GameMain.h"
#include "game/app/MySoundManager.h"
#include "game/app/NativeDialogs.h"
#include "game/app/Player.h"
#include "game/app/Res.h"
#include "game/app/RunningLevel.h"
#include "game/app/screens/MainMenuScreen.h"
#include "game/app/screens/OptionsScreen.h"
#include "host/App.h"
#include "script/RunawayGuard.h"
#include "script/Script.h"
#include "ui/Button.h"
#include "ui/Window.h"
#include "ui/WindowAppLink.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"
#include "ui/WindowScriptLink.h"

namespace
{

constexpr const char* kQuitScript = "scripts/core/quitverify.lua";
constexpr const char* kSaveFailedScript = "scripts/core/save_failed.lua";
constexpr const char* kProfileDamagedScript = "scripts/core/profile_damaged.lua";
// However the pause closes (its button, or the focus coming back), the level
// screen, when one lies right under it, lets the level go on.
constexpr const char* kPauseText =
    "DoModal(\"scripts/core/screen/pause.lua\") if ResumeLevelAfterPause then ResumeLevelAfterPause() end";
// The profile's damage is told as a screen of its own opens: one whose
// script fails is handed back like any other, and the notice names it.
constexpr const char* kProfileDamagedText = "DoModal(\"scripts/core/profile_damaged.lua\")";
// The save notice is opened the same way: a level in play under it is held
// while it is up and goes on when it closes.
constexpr const char* kSaveFailedText =
    "DoModal(\"scripts/core/save_failed.lua\") if ResumeLevelAfterPause then ResumeLevelAfterPause() end";

// The saved level as it was before the open question stored over it.
std::optional<TPlayer::TKeptSavedLevel> gKeptSavedLevel;
// True while a close request stores the game: a save that fails then is told
// by the question itself (or the game ends), not by the notice.
bool gClosing = false;
// The pause failed as it opened since the focus was last lost.
bool gPauseFailed = false;
// The level was paused as the focus went, for the pause to let it go on.
bool gLevelHeldForFocus = false;
constexpr const char* kPauseScript = "scripts/core/screen/pause.lua";

// Dialogs under which a lost activation leaves the level to them: they hold
// the level themselves, or are the question or the pause itself.
constexpr const char* kHoldingDialogs[] = {"quit",    "pause",   "load", "game_over",     "intro",
                                           "options", "in_game", "help", "close_tutorial"};
// Dialogs that keep the level paused when the question closes over them.
constexpr const char* kPausingDialogs[] = {"intro", "in_game", "help", "game_over", "close_tutorial"};

template <size_t N>
bool IsOneOf(const TString& name, const char* const (&names)[N])
{
    for (const char* n : names)
        if (name == TString(n)) return true;
    return false;
}

bool IsLoading()
{
    TRes* res = TRes::GetIfMade();
    return res != nullptr && res->IsLoading();
}

// A running level that none of its own dialogs (nor the question or the
// pause) holds under that top modal.
bool IsLevelFreeUnder(const TString& top)
{
    return GetRunningLevel().IsRunning() && !IsOneOf(top, kHoldingDialogs);
}

TClock* HeldClock()
{
    TPlayer* player = TPlayer::GetIfMade();
    return player != nullptr && player->HoldsClock() ? player->GetHeldClock() : nullptr;
}

void ShowSystemCursor(bool show)
{
    if (TApp* app = GetApp()) app->ShowSystemCursor(show);
}

// The name of the modal under the top one; "" with none.
TString SecondModalName()
{
    TWindowManager* wm = GetWindowManager();
    TWindow* second = wm != nullptr ? wm->GetModal(1) : nullptr;
    return second != nullptr ? second->GetName() : TString();
}

// The steps before the question: what a close takes from the running game.
void HoldTheGame()
{
    IRunningLevel& level = GetRunningLevel();
    if (level.IsRunning())
    {
        if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseSounds();
        if (TPlayer* player = TPlayer::GetIfMade()) gKeptSavedLevel = player->KeepSavedLevel();
        level.SaveLevelState();
        level.Pause(true, false);
    }
    if (IsLoading()) ShowSystemCursor(true);
    if (TClock* clock = HeldClock()) clock->Stop();
}

}  // namespace

void ResetAppEvents()
{
    gKeptSavedLevel.reset();
    gPauseFailed = false;
    gLevelHeldForFocus = false;
}

namespace
{

// A "quit" modal that can be answered: its two buttons are there.
bool IsAnswerable(TWindow* modal)
{
    if (modal == nullptr || modal->GetName() != TString("quit")) return false;
    for (const char* answer : {"yes", "no"})
    {
        TWindow* button = modal->FindChild(answer, -1);
        if (button == nullptr || !button->IsKindOf(TButton::ClassId())) return false;
    }
    return true;
}

bool IsQuestionUp()
{
    TWindowManager* wm = GetWindowManager();
    return wm != nullptr && IsAnswerable(wm->GetTopModal());
}

// The program's own question; when even that cannot be shown, the game ends
// as the question's "Yes" would end it.
void AskNatively()
{
    if (ShowNativeQuitQuestion()) return;
    LogPrintf("ERROR: no quit question can be shown; the game ends");
    gKeptSavedLevel.reset();
    GetWindowAppLink().Quit(0);
}

}  // namespace

bool IsQuitQuestionUp()
{
    TWindowManager* wm = GetWindowManager();
    for (int depth = 0; wm != nullptr && depth < wm->GetModalCount(); ++depth)
        if (IsAnswerable(wm->GetModal(depth))) return true;
    return false;
}

bool DropUnanswerableQuestion()
{
    TWindowManager* wm = GetWindowManager();
    bool dropped = false;
    while (wm != nullptr && wm->GetTopModal() != nullptr && GetTopModalName() == TString("quit") &&
           !IsAnswerable(wm->GetTopModal()))
    {
        LogPrintf("the \"quit\" window on top has no answers (its script did not finish it): it goes");
        wm->PopTopModal();
        dropped = true;
    }
    return dropped;
}

TString GetTopModalName()
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    return top != nullptr ? top->GetName() : TString();
}

namespace
{

TWindow* FindOfClass(TWindow* window, TWindowClassId id)
{
    if (window == nullptr) return nullptr;
    if (window->IsKindOf(id)) return window;
    for (TWindow* child : window->GetChildren())
        if (TWindow* found = FindOfClass(child, id)) return found;
    return nullptr;
}

}  // namespace

TWindow* FindOnModalStack(TWindowClassId id)
{
    TWindowManager* wm = GetWindowManager();
    for (int depth = 0; wm != nullptr && depth < wm->GetModalCount(); ++depth)
        if (TWindow* found = FindOfClass(wm->GetModal(depth), id)) return found;
    return nullptr;
}

void OnQuitRequest(bool fromOutside, bool programsQuestion)
{
    DropUnanswerableQuestion();
    const bool asking = GetTopModalName() == TString("quit");
    if (!asking)
    {
        gClosing = true;
        HoldTheGame();
        gClosing = false;
    }
    if (fromOutside)
    {
        // What the question's "Yes" would have kept stays: the saved level.
        gKeptSavedLevel.reset();
        LogPrintf("Close requested from outside: the game ends without asking");
        GetWindowAppLink().Quit(0);
        return;
    }
    if (asking) return;
    if (TPlayer* player = TPlayer::GetIfMade()) player->TakeSaveFailureNotice();
    if (programsQuestion)
    {
        AskNatively();
        return;
    }
    TScript* script = GetWindowManagerScript();
    // The scripted question's buttons run in the window script's coroutine:
    // when it ran and has ended (a screen's script failed and nothing took
    // its place), no answer of it would ever be heard. The program's own
    // question needs nothing of the script.
    const auto* windowScript = dynamic_cast<const TWindowScript*>(script);
    if (windowScript != nullptr && windowScript->GetWaitState() != kScriptStarted &&
        !script->IsYielded() && !script->IsRunning())
    {
        LogPrintf("ERROR: the window script no longer runs: the quit question is the program's own");
        AskNatively();
        return;
    }
    // The question says itself that the profile could not be saved.
    const bool ran = script != nullptr && script->RunScript(kQuitScript);
    if (ran && IsQuestionUp()) return;
    // A close that cannot be answered would leave the player unable to quit
    // (the script failed or was stopped, or what it put up has no answers):
    // what it left goes, and the program asks.
    LogPrintf("ERROR: %s did not put up its \"quit\" window with its answers: the quit question is the "
              "program's own",
              kQuitScript);
    // The script may have ended the window script's coroutine as it failed:
    // that is told first, and the question comes over the notice.
    HandleFailedScreen();
    DropUnanswerableQuestion();
    AskNatively();
}

void MyCloseNon()
{
    TPlayer* player = TPlayer::GetIfMade();
    if (gKeptSavedLevel && player != nullptr) player->PutBackSavedLevel(*gKeptSavedLevel);
    gKeptSavedLevel.reset();
    IRunningLevel& level = GetRunningLevel();
    // The question is still on top while its "No" runs: what lies under it
    // decides whether the level may go on.
    if (level.IsRunning() && !IsOneOf(SecondModalName(), kPausingDialogs))
    {
        if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->ResumeSounds();
        level.Pause(false, false);
    }
    if (IsLoading()) ShowSystemCursor(false);
    if (TClock* clock = HeldClock()) clock->Start();
}

void OnAppActivate(bool active)
{
    TWindowManager* wm = GetWindowManager();
    if (active)
    {
        const bool pauseFailed = gPauseFailed;
        const bool levelHeld = gLevelHeldForFocus;
        gPauseFailed = false;
        gLevelHeldForFocus = false;
        if (wm != nullptr && GetTopModalName() == TString("pause"))
            wm->PopModal(wm->GetTopModal()->GetIdString());
        // The pause whose close lets the level go on failed as it opened:
        // nothing else would, and the level held for the lost focus would
        // stand for good under no dialog.
        IRunningLevel& level = GetRunningLevel();
        if (pauseFailed && levelHeld && IsLevelFreeUnder(GetTopModalName()))
        {
            LogPrintf("the focus is back and the pause had failed: the level goes on");
            if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->ResumeSounds();
            level.Pause(false, false);
        }
        if (TRes* res = TRes::GetIfMade(); res != nullptr && res->IsLoading())
            res->SetLoadingPaused(false);
        if (TClock* clock = HeldClock()) clock->Start();
        return;
    }
    const TString top = GetTopModalName();
    IRunningLevel& level = GetRunningLevel();
    if (IsLevelFreeUnder(top))
    {
        level.Pause(true, false);
        level.RequestPause();
        gLevelHeldForFocus = true;
    }
    if (TRes* res = TRes::GetIfMade(); res != nullptr && res->IsLoading())
        res->SetLoadingPaused(true);
    if (TClock* clock = HeldClock()) clock->Stop();
    if (gPauseFailed)
    {
        LogPrintf("the pause failed as it opened: not opened again until the focus comes back");
        return;
    }
    if (wm != nullptr && !(top == TString("pause")) && wm->GetTopModal() != nullptr)
        wm->RunScriptForWindow(wm->GetTopModal(), kPauseText);
}

void OnScreenScriptFailed(const TString& script)
{
    if (script == TString(kPauseScript)) gPauseFailed = true;
}

void OnDisplayModeChange()
{
    TApp* app = GetApp();
    TPlayer* player = TPlayer::GetIfMade();
    if (app != nullptr && player != nullptr) player->SetFullScreen(app->IsFullScreen());
    if (GetTopModalName() == "options")
        if (TWindow* w = FindOnModalStack(TOptionsScreen::ClassId()))
            static_cast<TOptionsScreen*>(w)->RefreshFullScreen();
    if (GetRunningLevel().IsRunning()) GetGameHelper().RebuildBubble();
}

void KeepForLostDisplay()
{
    // No notice can be shown any more.
    TPlayer::SetSaveFailureReport(nullptr);
    IRunningLevel& level = GetRunningLevel();
    if (level.IsRunning()) level.SaveLevelState();
    TPlayer* player = TPlayer::GetIfMade();
    if (player == nullptr) return;
    if (player->IsSaveFailing())
        LogPrintf("ERROR: the game ends with its profile not saved; the latest progress is lost");
    player->ClosePlayerData();
}

void OnSaveFailure()
{
    // In the middle of a script run (a save made by a script, or by native
    // code a script called) the notice waits for the main loop's next safe
    // point: opening a modal there would run a script inside that one.
    if (gClosing) return;
    TScript* script = GetWindowManagerScript();
    if (script != nullptr && script->IsRunning()) return;
    ShowDueNotices();
}

void ShowDueNotices()
{
    TPlayer* player = TPlayer::GetIfMade();
    if (player == nullptr || !(player->IsSaveFailing() || player->IsProfileDamageDue())) return;
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    // Before the first screen there is nothing to show it over.
    if (top == nullptr) return;
    // The first start: the menu opens the list and the list its name box,
    // one over the other; a notice opened before the name box would end up
    // under it.
    if (player->GetNumUsers() == 0 && top->GetName() != TString("profile_name"))
        return;
    // Over the menu's picture, not the black before its first frame.
    const auto* menu =
        static_cast<const TMainMenuScreen*>(FindOnModalStack(TMainMenuScreen::ClassId()));
    if (menu != nullptr && menu->IsFirstFrame()) return;
    // A damaged profile is told first, once: its notice goes over the save
    // notice when both are due, so that the player reads it first.
    const bool damageDue = player->TakeProfileDamageNotice();
    if (player->TakeSaveFailureNotice())
    {
        LogPrintf("The player is told that the profile cannot be saved (over \"%s\")", top->GetName().CStr());
        // A level in play under the notice is held while the notice is up.
        if (IsLevelFreeUnder(top->GetName())) GetRunningLevel().Pause(true, false);
        if (!wm->RunScriptForWindow(top, kSaveFailedText))
            LogPrintf("ERROR: %s did not run to its end", kSaveFailedScript);
    }
    if (damageDue)
    {
        LogPrintf("The player is told that the profile file was damaged");
        if (!wm->RunScriptForWindow(wm->GetTopModal(), kProfileDamagedText))
            LogPrintf("ERROR: %s did not run to its end", kProfileDamagedScript);
    }
}
