// The level screen: loading, the level's tick and drawing, input, the
// dialogs and the result.
#include "game/level/GameLogicScreen.h"

#include "core/Event.h"
#include "core/Log.h"
#include "game/app/MySoundManager.h"
#include "game/app/Player.h"
#include "game/app/Res.h"
#include "game/app/ScreenSize.h"
#include "game/level/GameLogic.h"
#include "graphics/DrawContext.h"
#include "script/RunawayGuard.h"
#include "ui/ModalWindow.h"
#include "ui/WindowManager.h"

ORVELLE_WINDOW_RECORD(TGameLogicScreen)

namespace
{

// Each dialog constant is script text that RunDialog runs for this screen's window. Every DoModal
// here is run only after FullPause has stopped the level, so the level stays still under the
// dialog.
const char kInGameDialog[] = "DoModal(\"scripts/core/screen/in_game.lua\")";
const char kHelpDialog[] = "DoModal(\"scripts/core/screen/help.lua\")";
const char kIntroDialog[] = "DoModal(\"scripts/core/screen/intro.lua\")";
const char kGameOverDialog[] = "DoModal(\"scripts/core/screen/game_over.lua\")";
const char kAskToCloseTutorial[] = "AskToCloseTutorial()";
// LeaveLevelNotStarted posts this command rather than running it at once. The swap to the map's
// modal replaces this screen, and only then does the map's script tell the player.
const char kLevelNotStarted[] = "SwapToModal(\"scripts/core/screen/map.lua\") SayLevelNotStarted()";

// The screen whose handlers the level logic holds; null when none does.
TGameLogicScreen* gBoundScreen = nullptr;

}  // namespace

TGameLogicScreen::~TGameLogicScreen()
{
    // The handlers are emptied first, but only when this screen is the bound one. The level is
    // cleared after that, so no level callback is left pointing here.
    UnbindHandlers();
    if (TPlayer* player = TPlayer::GetIfMade()) player->RemoveScreen(this);
    if (TGameLogic* level = Level()) level->ClearLevel();
    // The groups unloaded are the ones the last WantedGroups listed. A failed listing left groups_
    // empty, so in that case nothing is unloaded.
    if (TRes* res = TRes::GetIfMade())
        for (const TString& group : groups_) res->UnloadGroup(group);
    groups_.clear();
}

TGameLogic* TGameLogicScreen::Level() const
{
    // This is null once the singleton is gone, which is why every caller checks the result.
    return TGameLogic::GetIfMade();
}

void TGameLogicScreen::PostInit(TWindowStyle& style)
{
    LogPrintf("\tinit GAME_LOGIC_SCREEN");
    TGameScreen::PostInit(style);
    LogPrintf("\tinit GAME_LOGIC_SCREEN done");
}

std::vector<TString> TGameLogicScreen::WantedGroups()
{
    // The returned list is what gets loaded before OnGroupsLoaded runs. RestartLevel asks for the
    // groups again through this same path.
    LogPrintf("\tres_init GAME_LOGIC_SCREEN");
    // A level's load begins: its scripts run again (a runaway costs one
    // budget in each load, however often the load reads the script).
    ForgetRunawayStops();
    // loading_ keeps Tick, Draw and all input away from the level until OnGroupsLoaded clears it.
    loading_ = true;
    // Resetting failed_ stops a failure from an earlier load being carried into this one.
    failed_ = false;
    groups_.clear();
    TString why;
    // Without the level logic the list stays empty and failed_ stays false. OnGroupsLoaded then
    // returns early, so the screen stays in its loading state.
    if (TGameLogic* level = Level();
        level != nullptr && !level->ListLevelResources(levelNumber_, groups_, &why))
    {
        // It cannot start: nothing of it is loaded, and the player goes back
        // at once rather than after the level's pictures and sounds.
        LogPrintf("level %d not started: %s", levelNumber_, why.CStr());
        failed_ = true;
        // The list is cleared again because the failed listing may already have added some groups.
        groups_.clear();
    }
    LogPrintf("\tres_init GAME_LOGIC_SCREEN done");
    return groups_;
}

void TGameLogicScreen::LeaveLevelNotStarted()
{
    // Until the swap nothing of the level is ticked or drawn.
    loading_ = true;
    // Unbinding here stops the level from opening any more dialogs over a screen that is leaving.
    UnbindHandlers();
    PostScriptCommand(kLevelNotStarted, "TGameLogicScreen");
}

void TGameLogicScreen::OnGroupsLoaded()
{
    TGameLogic* level = Level();
    // With no level logic, loading_ stays true, so nothing is ticked, drawn or handed input.
    if (level == nullptr) return;
    if (failed_)
    {
        LeaveLevelNotStarted();
        return;
    }
    // loading_ is cleared before StartLevel. If the start fails, LeaveLevelNotStarted sets it back
    // to true.
    loading_ = false;
    if (TWindowManager* wm = GetWindowManager()) wm->SetFocusWindow(this);
    BindHandlers();
    if (TWindow* parent = GetParent())
    {
        parent->SetPosition(0, 0);
        // The parent window is placed at the top left and sized to 800 by 600.
        parent->SetSize(800, 600);
    }
    // The pause and the openIntro flag are both set before StartLevel runs.
    level->Pause(true, false);
    level->openIntro = true;
    if (!level->StartLevel(levelNumber_))
    {
        LeaveLevelNotStarted();
        return;
    }
    // The static_cast is guarded by the IsKindOf check, so the focus child is set only when the
    // parent is a modal window.
    if (TWindow* parent = GetParent(); parent != nullptr && parent->IsKindOf(TModalWindow::ClassId()))
        static_cast<TModalWindow*>(parent)->SetFocusChild(this);
}

void TGameLogicScreen::Tick()
{
    // While loading, the level is not updated, whether it is the old level or one not started yet.
    if (loading_) return;
    if (TGameLogic* level = Level()) level->Update();
}

void TGameLogicScreen::Draw()
{
    TGameLogic* level = Level();
    if (loading_ || level == nullptr) return;
    TDrawContext* dc = TDrawContext::GetIfMade();
    if (dc == nullptr) return;
    TScoped2d block(false);
    if (!dc->Is2d()) block.began = dc->Begin2d();
    // Whatever the level draws (a level without a background draws nothing
    // behind its objects), nothing of the last frame shows through.
    dc->FillRect(TRect(0, 0, kScreenWidth, kScreenHeight), TFloatVector4(0, 0, 0, 1), TTextureRef());
    level->Draw();
}

bool TGameLogicScreen::OnMessage(TMessage*)
{
    return false;
}

bool TGameLogicScreen::TakesInput() const
{
    const TGameLogic* level = Level();
    // Example: during the win sequence IsRunning is true but IsWinSequenceRunning is also true, so
    // the answer is false and the handlers below swallow the input.
    return !loading_ && level != nullptr && level->IsRunning() && !level->IsWinSequenceRunning();
}

bool TGameLogicScreen::OnMouseDown(TPoint point)
{
    TGameLogic* level = Level();
    // This handler checks only loading_, the level and IsRunning, not TakesInput. So a press still
    // reaches the level during the win sequence.
    if (loading_ || level == nullptr || !level->IsRunning()) return true;
    return level->OnMouseDown(point.x, point.y);
}

bool TGameLogicScreen::OnMouseButton(TPoint point, int32_t button)
{
    // The release goes to the level's OnMouseUp together with its button number. The handler
    // answers true either way.
    if (TakesInput()) Level()->OnMouseUp(point.x, point.y, button);
    return true;
}

bool TGameLogicScreen::OnMouseUp(TPoint point)
{
    if (!TakesInput()) return true;
    // A plain mouse up goes to the level's HUD handler.
    return Level()->OnHudMouseUp(point.x, point.y);
}

bool TGameLogicScreen::OnMouseMove(TPoint point)
{
    if (!TakesInput()) return true;
    return Level()->OnMouseMove(point.x, point.y);
}

bool TGameLogicScreen::OnKeyDown(int8_t key, int32_t)
{
    if (!TakesInput()) return true;
    // While the level takes input, keys other than escape answer false. When it does not take
    // input, every key is answered true.
    if (key != kKeyEscape) return false;
    OpenInGameMenu();
    return true;
}

// --- The handlers bound into the level logic ---

void TGameLogicScreen::BindHandlers()
{
    TGameLogic* level = Level();
    if (level == nullptr) return;
    // Each handler looks the screen up by its handle: one that outlived the
    // screen does nothing.
    const TScriptHandle self = GetScriptHandle();
    const auto screen = [self]() -> TGameLogicScreen* {
        // The dynamic_cast also gives null if the handle names an object of another type.
        return dynamic_cast<TGameLogicScreen*>(TScriptObject::FromHandle(self));
    };
    level->onOpenMenu = [screen] {
        if (TGameLogicScreen* s = screen()) s->OpenInGameMenu();
    };
    level->onOpenHelp = [screen] {
        if (TGameLogicScreen* s = screen()) s->OpenHelp();
    };
    level->onResult = [screen](const SCompleteLevel& result) {
        if (TGameLogicScreen* s = screen()) s->OnLevelResult(result);
    };
    level->onIntro = [screen] {
        if (TGameLogicScreen* s = screen()) s->OpenIntro();
    };
    level->onStartLevel = [screen](int32_t n) {
        TGameLogicScreen* s = screen();
        // The answer is -1 when the screen is gone; otherwise it is the level number that
        // RestartLevel returns.
        return s != nullptr ? s->RestartLevel(n) : -1;
    };
    level->onAskCloseTutorial = [screen] {
        if (TGameLogicScreen* s = screen()) s->AskToCloseTutorial();
    };
    // gBoundScreen records which screen bound the handlers. A screen torn down after a newer one
    // has bound its own handlers then leaves the newer screen's handlers in place.
    gBoundScreen = this;
}

void TGameLogicScreen::UnbindHandlers()
{
    // Only the screen that bound the handlers may empty them.
    if (gBoundScreen != this) return;
    gBoundScreen = nullptr;
    TGameLogic* level = Level();
    if (level == nullptr) return;
    level->onOpenMenu = nullptr;
    level->onOpenHelp = nullptr;
    level->onResult = nullptr;
    level->onIntro = nullptr;
    level->onStartLevel = nullptr;
    level->onAskCloseTutorial = nullptr;
}

void TGameLogicScreen::FullPause()
{
    if (TGameLogic* level = Level()) level->Pause(true, false);
}

void TGameLogicScreen::RunDialog(const char* script)
{
    // Without a window manager no dialog opens, and the pause set by the caller stays in place.
    if (TWindowManager* wm = GetWindowManager()) wm->RunScriptForWindow(this, script);
}

void TGameLogicScreen::OpenInGameMenu()
{
    // The order is: level paused, sounds paused, then the dialog. ResumeLevelAfterPause undoes the
    // first two once this screen's modal is on top again.
    FullPause();
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseSounds();
    RunDialog(kInGameDialog);
}

void TGameLogicScreen::OpenHelp()
{
    FullPause();
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseSounds();
    // The help pause flag stays set until OnOpenedScreenFailed clears it here.
    if (TPlayer* player = TPlayer::GetIfMade()) player->SetHelpPause(true);
    RunDialog(kHelpDialog);
}

void TGameLogicScreen::OnLevelResult(const SCompleteLevel& result)
{
    // Stopping the main clock keeps the level time from running on under the result dialog.
    if (TGameLogic* level = Level()) level->GetMainClock().Stop();
    // Won or lost: the result also forgets a saved level of it, in one save.
    if (TPlayer* player = TPlayer::GetIfMade()) player->SetLevelResult(levelNumber_ - 1, result);
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->PauseSounds();
    RunDialog(kGameOverDialog);
}

void TGameLogicScreen::OnOpenedScreenFailed(const TString& script)
{
    static const char* const kPausingScripts[] = {"scripts/core/screen/in_game.lua", "scripts/core/screen/help.lua",
                                                  "scripts/core/screen/intro.lua", "scripts/core/save_failed.lua"};
    bool ours = false;
    // ours becomes true on the first script name that matches and then stays true.
    for (const char* name : kPausingScripts) ours = ours || script == TString(name);
    TGameLogic* level = Level();
    TWindowManager* wm = GetWindowManager();
    // Nothing is resumed while loading, without the level logic or window manager, or when the
    // level is no longer running.
    if (!ours || loading_ || level == nullptr || wm == nullptr || !level->IsRunning()) return;
    // Another dialog over the level keeps it paused until it closes.
    if (wm->GetTopModal() == nullptr || wm->GetTopModal() != GetParent()) return;
    if (TPlayer* player = TPlayer::GetIfMade()) player->SetHelpPause(false);
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->ResumeSounds();
    level->Pause(false, false);
    // The log line names the script, so it shows which dialog failed to open.
    LogPrintf("the level's dialog %s failed as it opened: the level goes on", script.CStr());
}

void TGameLogicScreen::OpenIntro()
{
    FullPause();
    // The intro pauses the level but leaves the sounds playing, unlike the menu and help.
    RunDialog(kIntroDialog);
}

int32_t TGameLogicScreen::RestartLevel(int32_t n)
{
    levelNumber_ = n;
    // loading_ is set at once, so Tick and Draw leave the old level alone until the new groups are
    // loaded.
    loading_ = true;
    RequestGroupsAgain();
    // The number goes back to the level logic through onStartLevel.
    return n;
}

void TGameLogicScreen::AskToCloseTutorial()
{
    FullPause();
    // The player's answer comes back through AnswerToCloseTutorial, and either answer resumes the
    // level.
    RunDialog(kAskToCloseTutorial);
}
