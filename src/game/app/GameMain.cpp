// The main function and the event loop.
#include "game/app/GameMain.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/FileNames.h"
#include "core/Folders.h"
#include "core/Log.h"
#include "core/MainLoopWatch.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "game/app/AppEvents.h"
#include "game/app/FrameworkServices.h"
#include "game/app/GameHelper.h"
#include "game/app/Log.h"
#include "game/app/MyCursor.h"
#include "game/app/MySoundManager.h"
#include "game/app/Player.h"
#include "game/app/RunningLevel.h"
#include "game/app/ScreenSize.h"
#include "game/app/Singleton.h"
#include "game/app/StartupSettings.h"
#include "graphics/DrawContext.h"
#include "graphics/Texture.h"
#include "host/App.h"
#include "host/AppHost.h"
#include "platform/MessageBox.h"
#include "script/Binding.h"
#include "script/RunawayGuard.h"
#include "script/Script.h"
#include "script/LuaTable.h"
#include "script/ScriptCode.h"
#include "services/HostHttp.h"
#include "ui/Screen.h"
#include "ui/WindowManager.h"

namespace
{

constexpr const char* kMainLoopScript = "scripts/mainloop.lua";
constexpr const char* kScreenFailedScript = "scripts/core/screen_failed.lua";

// What StartGame hands the main function (a plain function pointer).
const TGameSetup* gSetup = nullptr;

// The framework's data folders before the game's log moved them: its own
// files (the play metrics, the system report) are written there at shutdown.
struct SFrameworkFolders
{
    TString user, common, desktop;
};
SFrameworkFolders gFrameworkFolders;

// Why the first screen's script did not run, in words for a person.
TString MainLoopFailure(TApp& app)
{
    TAppHost* host = app.GetHost();
    const TString assets = host != nullptr ? host->GetAssetsFolder() : TString("assets");
    if (!FileExists(kMainLoopScript))
        return TString::Format("the game's files are missing: %s was not found in %s",
                               kMainLoopScript, assets.CStr());
    TString error;
    if (!TScriptCode::Get(kMainLoopScript, GetScriptSearchPath(), &error) && !error.IsEmpty())
        return TString::Format("%s in %s cannot be read: %s", kMainLoopScript, assets.CStr(),
                               error.CStr());
    return TString::Format("%s in %s stopped with an error (see the log)", kMainLoopScript,
                           assets.CStr());
}

// The game cannot go on without its first screen: said in the log, on
// stderr and in a message box, and the game ends with kExitNoFirstScreen.
void EndWithoutFirstScreen(TApp& app, const char* what, const TString& why)
{
    // A first screen stopped because the program ends (a termination from
    // outside, a quit) is no start that failed: a box would only hold the
    // close, and the code is the ending's.
    if (IsProgramEnding() || IsTerminationPending())
    {
        LogPrintf("%s did not run to its end: the program is ending", what);
        NoteProgramEnding();
        return;
    }
    const TString game = GetSetting(kSettingGameName, "Orvelle");
    LogPrintf("ERROR: %s did not run: %s; the game ends", what, why.CStr());
    std::fprintf(stderr, "%s cannot start: %s\n", game.CStr(), why.CStr());
    platform::ShowMessageBox(game.CStr(), (game + " cannot start: " + why).CStr(),
                             platform::TMessageBoxKind::kError);
    // The quit notes the ending: what scripts the close still runs share
    // the closing budget.
    app.Quit(kExitNoFirstScreen);
}

// The screen a script names, as the player reads it: its file's name.
TString ScreenName(const TString& script)
{
    const char* text = script.CStr();
    const char* slash = std::strrchr(text, '/');
    return TString(slash != nullptr ? slash + 1 : text);
}

// The stops of the window script's code when its coroutine last waited: a
// coroutine that ended with more was stopped.
int gStopSerialWhileWaiting = 0;
// Stopped screens handled since the window script's coroutine last waited:
// a second (the coroutine that waits for the screens again ended before it
// waited) means no screen can be kept up, and the game ends as without its
// first screen; after that none is handled (each event would put up another
// notice).
int gStoppedScreensHandled = 0;

bool IsModalUp(const TString& id)
{
    TWindowManager* wm = GetWindowManager();
    for (int depth = 0; wm != nullptr && !id.IsEmpty() && depth < wm->GetModalCount(); ++depth)
        if (TWindow* modal = wm->GetModal(depth); modal != nullptr && modal->GetIdString() == id)
            return true;
    return false;
}

// The window script's coroutine ended while a screen was up and waiting (a
// command of it, or a function on "gCommandQueue", failed or was stopped):
// the top open screen is the one that failed. Marks it as such in
// "gScreenOpening" (not the first screen: it was up) and gives the reason
// for the log (the stop's place) and for the player, and whether it is the
// game's first screen; false when no screen was open.
bool NoteStoppedScreen(TScript& script, TString& reason, TString& shown, bool& firstScreen)
{
    if (gStoppedScreensHandled > 1) return false;
    // The screen the player sees: the newest open one whose modal is still up.
    std::unique_ptr<TLuaTable> open = script.GetGlobalTable("gOpenScreens");
    TString file;
    for (int i = open ? open->GetCount() : 0; i > 0 && file.IsEmpty(); --i)
    {
        std::unique_ptr<TLuaTable> entry = open->GetTableAt(i);
        if (entry && IsModalUp(entry->GetString("id")))
        {
            file = entry->GetString("script");
            firstScreen = entry->GetBool("first");
        }
    }
    open.reset();
    if (file.IsEmpty()) return false;
    const bool again = ++gStoppedScreensHandled > 1;
    lua_State* L = script.GetState();
    if (GetRunawayStopSerial(L) != gStopSerialWhileWaiting)
    {
        reason = GetLastRunawayStop(L).c_str();
        shown = "its script ran too long and was stopped";
    }
    else
    {
        reason = "an error ended its script";
        shown = "its script failed";
    }
    if (again) reason += " (again, as the game came back to the screen)";
    script.SetGlobalString("gStoppedScreenScript", file);
    script.SetGlobalString("gStoppedScreenReason", TString("its script stopped: ") + reason);
    return script.DoLuaString(again ? "gScreenOpening = { script = gStoppedScreenScript, first = true,\n"
                                      "  reason = gStoppedScreenReason }\n"
                                      "gStoppedScreenScript = nil gStoppedScreenReason = nil"
                                    : "gScreenOpening = { script = gStoppedScreenScript }\n"
                                      "gStoppedScreenScript = nil gStoppedScreenReason = nil") == 0;
}

// The window script's globals carry no handlers of the game's own: one a
// failed screen after the first left there (a read of a missing global that
// loops) would run again for every global read of the screens still up and
// of the notice, each stopped: it goes with the screen.
void TakeOffGlobalsHandlers(TScript& script, const TString& file)
{
    lua_State* L = script.GetState();
    if (lua_getmetatable(L, LUA_GLOBALSINDEX) == 0) return;
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    LogPrintf("the screen %s left handlers on the script globals: they are taken off", file.CStr());
}

}  // namespace

bool HandleFailedScreen()
{
    TScript* script = GetWindowManagerScript();
    if (script == nullptr || script->GetState() == nullptr) return false;
    // A screen stopped because the game ends is no failure to tell.
    if (IsProgramEnding() || IsTerminationPending()) return false;
    if (script->IsYielded())
    {
        gStoppedScreensHandled = 0;
        gStopSerialWhileWaiting = GetRunawayStopSerial(script->GetState());
    }
    if (script->IsYielded() || script->IsRunning()) return false;
    std::unique_ptr<TLuaTable> failed = script->GetGlobalTable("gScreenOpening");
    TString stopped, stoppedShown;
    bool firstScreen = false;
    if (!failed && NoteStoppedScreen(*script, stopped, stoppedShown, firstScreen))
        failed = script->GetGlobalTable("gScreenOpening");
    if (!failed) return false;
    const TString file = failed->GetString("script");
    TString reason = failed->GetString("reason");
    // A stop ends the screen's script where no protected call of its own
    // can note why: the guard's last stop of the state names place and cause.
    if (reason.IsEmpty() && GetRunawayStopSerial(script->GetState()) != gStopSerialWhileWaiting)
        reason = TString("its script stopped: ") + GetLastRunawayStop(script->GetState()).c_str();
    if (reason.IsEmpty()) reason = "its script stopped before the screen was up (an error, or it ran too long)";
    const bool first = failed->GetBool("first");
    failed.reset();
    // The game's first screen keeps what it set: its failure ends the game,
    // at once or as the game comes back to it.
    if (!first && !firstScreen) TakeOffGlobalsHandlers(*script, file);
    if (!stopped.IsEmpty() && !first)
        LogPrintf("ERROR: the screen %s stopped: %s", file.CStr(), stopped.CStr());
    else
        LogPrintf("ERROR: the screen %s could not be opened: %s", file.CStr(), reason.CStr());
    if (first)
    {
        script->DoLuaString("gScreenOpening = nil");
        TApp* app = GetApp();
        if (app != nullptr)
            EndWithoutFirstScreen(*app, file.CStr(),
                                  TString::Format("%s could not be opened: %s", file.CStr(),
                                                  reason.CStr()));
        return true;
    }
    // The screens still open get a coroutine that waits for them again; the
    // notice comes over the screen the player is back on.
    script->DoLuaString("return ResumeAfterFailedScreen()");
    // A text window reads "<...>" as markup: the loader's "<eof>" would vanish.
    TString shown = stopped.IsEmpty() ? reason : stoppedShown;
    shown.Replace("<", "(", kReplaceAll);
    shown.Replace(">", ")", kReplaceAll);
    if (TStringTable* strings = GetApp() != nullptr ? GetApp()->GetStringTable() : nullptr)
        script->SetGlobalString(
            "gFailedScreenText",
            strings->GetString(stopped.IsEmpty() ? "screen_failed_text" : "screen_stopped_text",
                               ScreenName(file), shown, "", "", ""));
    if (!script->RunScript(kScreenFailedScript))
        LogPrintf("ERROR: %s did not run: the player is not told", kScreenFailedScript);
    return true;
}

int StartGame(const TString& commandLine, const TGameSetup& setup)
{
    // A run of the game starts with nothing stopped and no end asked for
    // (a test process runs the game more than once).
    ResetRunawayGuard();
    ApplyStartupSettings();
    RegisterFrameworkServices();
    SetRunningLevel(setup.level);
    SetGameHelper(setup.helper);
    gSetup = &setup;
    const int exitCode =
        StartFramework(commandLine, setup.mainFunction != nullptr ? setup.mainFunction : &GameMain,
                       setup.allowMultiple);
    gSetup = nullptr;
    ShutdownHostHttp();
    SetRunningLevel(nullptr);
    SetGameHelper(nullptr);
    return exitCode;
}

void GameMain(TApp& app, const TString&)
{
    if (TDrawContext* dc = TDrawContext::GetIfMade())
    {
        dc->OnSettingChanged(kRenderSettingNewSubtractive, "1");
        dc->OnSettingChanged(kRenderSettingNewRenderBlend, "1");
        dc->OnSettingChanged(kRenderSettingTextureRectangle, "1");
    }
    if (TStringTable* strings = app.GetStringTable())
        app.SetWindowTitle(strings->GetString("game_name", "", "", "", "", ""));
    // Without a renderer nothing could ever be shown: the start ends here,
    // saying why.
    if (!app.StartDisplay(kScreenWidth, kScreenHeight, false)) return;
    app.SetCursor(TTexture::Get("images/kursor", 0), 7, 6, true);

    // The cursor trail first: the profile's cursor setting reaches it. The
    // folders move before the profile opens its store: read and written in
    // the same place. The profile applies its volumes to the sound manager
    // (made then, if not before).
    TMyCursor::GetInstance();
    gFrameworkFolders = {GetUserDataFolder(), GetCommonDataFolder(), GetDesktopFolder()};
    TLog::GetInstance();
    TPlayer::GetInstance();
    TPlayer::SetSaveFailureReport(&OnSaveFailure);
    TMySoundManager::GetInstance();
    RegisterWindowTypes(gSetup != nullptr ? gSetup->windowTypes : GetAppWindowTypes());

    IRunningLevel& level = GetRunningLevel();
    level.ClearRunningFlags();
    GetGameHelper().SetClock(level.GetMainClock());

    TScript* script = GetWindowManagerScript();
    if (script != nullptr && script->GetState() != nullptr)
    {
        LuaBindFunction(script->GetState(), "MyCloseNon", &MyCloseNon);
        LuaBindFunction(script->GetState(), "PlaySoundFromLUA", &PlaySoundFromLua);
    }
    if (script == nullptr || !script->RunScript(kMainLoopScript))
    {
        // Without its first screen the game would wait behind an empty
        // window for a close that nobody knows to give.
        EndWithoutFirstScreen(app, kMainLoopScript, MainLoopFailure(app));
        EndGame();
        return;
    }

    RunEventLoop(app);
    EndGame();
}

void RunEventLoop(TApp& app)
{
    TEvent ev;
    for (;;)
    {
        app.GetNextEvent(ev);
        if (ev.type == kEventQuit) break;
        HandleGameEvent(ev);
    }
}

void HandleGameEvent(const TEvent& ev)
{
    switch (ev.type)
    {
        case kEventClose:
            OnQuitRequest(ev.data == kCloseFromOutside);
            break;
        case kEventFullScreenToggle:
            OnDisplayModeChange();
            break;
        case kEventActivate:
            OnAppActivate(ev.data != 0);
            break;
        default:
            break;
    }
    // Every event, those above included, steps the music fade and reaches
    // the window manager.
    if (TMySoundManager* sounds = TMySoundManager::GetIfMade()) sounds->UpdateFade();
    if (TWindowManager* wm = GetWindowManager()) wm->HandleEvent(ev);
    HandleFailedScreen();
    ShowDueNotices();
}

void EndGame()
{
    if (TWindowManager* wm = GetWindowManager())
    {
        while (wm->GetModalCount() > 0 &&
               wm->GetTopModal() != static_cast<TWindow*>(wm->GetScreen()))
            wm->PopTopModal();
        // Popped windows are deleted at the start of the next event.
        TEvent redraw;
        redraw.Set(kEventRedraw, 0, 0, 0, 0);
        wm->HandleEvent(redraw);
    }
    if (TPlayer* player = TPlayer::GetIfMade())
    {
        // The player was told; the end of the game must not read as a run
        // whose progress was kept either.
        if (player->IsSaveFailing())
        {
            LogPrintf("ERROR: the game ends with its profile not saved; the latest progress is lost");
            std::fprintf(stderr, "%s: the profile could not be saved in %s; the latest progress is lost\n",
                         GetSetting(kSettingGameName, "Orvelle").CStr(), GetUserDataFolder().CStr());
            TApp* app = GetApp();
            if (app != nullptr && app->GetHost() != nullptr && app->GetHost()->quitCode == 0)
                app->Quit(kExitProfileNotSaved);
        }
        player->ClosePlayerData();
    }
    TPlayer::SetSaveFailureReport(nullptr);
    DestroySingletons();
    SetUserDataFolder(gFrameworkFolders.user);
    SetCommonDataFolder(gFrameworkFolders.common);
    SetDesktopFolder(gFrameworkFolders.desktop);
}
