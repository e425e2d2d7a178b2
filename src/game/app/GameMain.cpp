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
#include "game/app/NativeDialogs.h"
#include "game/app/Player.h"
#include "game/app/RunningLevel.h"
#include "game/app/ScreenSize.h"
#include "game/app/Singleton.h"
#include "game/app/StartupSettings.h"
#include "game/app/screens/GameScreen.h"
#include "graphics/DrawContext.h"
#include "graphics/Texture.h"
#include "host/App.h"
#include "host/AppHost.h"
#include "platform/MessageBox.h"
#include "platform/TerminationWatch.h"
#include "script/Binding.h"
#include "script/RunawayGuard.h"
#include "script/Script.h"
#include "script/LuaPush.h"
#include "script/LuaStackGuard.h"
#include "script/LuaTable.h"
#include "script/ScriptCode.h"
#include "services/HostHttp.h"
#include "ui/Screen.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

namespace
{

constexpr const char* kMainLoopScript = "scripts/mainloop.lua";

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

// "<game> <cannot>: <why>" on stderr and in a message box, and the game
// ends with code.
void EndSayingWhy(TApp& app, const char* cannot, const TString& why, int code)
{
    const TString game = GetSetting(kSettingGameName, "Orvelle");
    std::fprintf(stderr, "%s %s: %s\n", game.CStr(), cannot, why.CStr());
    platform::ShowMessageBox(game.CStr(), (game + " " + cannot + ": " + why).CStr(),
                             platform::TMessageBoxKind::kError);
    // The quit notes the ending: what scripts the close still runs share
    // the closing budget.
    app.Quit(code);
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
    LogPrintf("ERROR: %s did not run: %s; the game ends", what, why.CStr());
    EndSayingWhy(app, "cannot start", why, kExitNoFirstScreen);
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
// Stopped screens handled since the window script's coroutine last waited;
// kNoScreenToWaitFor once not even a main menu built again could wait (the
// game is ending): none is handled then.
int gStoppedScreensHandled = 0;
constexpr int kNoScreenToWaitFor = 2;

// The handlers on the window script's globals when its coroutine first
// waited, the game's first screen opened (held in the registry under this
// variable's address): what the first screen set itself, kept when it fails,
// where what a command set later goes with the stop.
bool gFirstWaitSeen = false;

void NoteFirstWait(lua_State* L)
{
    if (gFirstWaitSeen) return;
    gFirstWaitSeen = true;
    lua_pushlightuserdata(L, &gFirstWaitSeen);
    if (lua_getmetatable(L, LUA_GLOBALSINDEX) == 0) lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The globals' handlers are not those the first screen left as it opened
// (a stop before its first wait was in its opening: what it set is its own).
bool GlobalsHandlersSetLater(lua_State* L)
{
    if (!gFirstWaitSeen) return false;
    TLuaStackGuard stack(L);
    if (lua_getmetatable(L, LUA_GLOBALSINDEX) == 0) return false;
    lua_pushlightuserdata(L, &gFirstWaitSeen);
    lua_rawget(L, LUA_REGISTRYINDEX);
    return lua_rawequal(L, -1, -2) == 0;
}

bool IsModalUp(const TString& id)
{
    TWindowManager* wm = GetWindowManager();
    for (int depth = 0; wm != nullptr && !id.IsEmpty() && depth < wm->GetModalCount(); ++depth)
        if (TWindow* modal = wm->GetModal(depth); modal != nullptr && modal->GetIdString() == id)
            return true;
    return false;
}

// The window script's globals as they are, without running any handler a
// script left on them: what a failed screen did to the globals must not
// decide whether the player hears of it.
std::unique_ptr<TLuaTable> RawGlobalTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_type(L, -1) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        return nullptr;
    }
    return std::make_unique<TLuaTable>(L);
}

// Sets (raw) "gScreenOpening" to a table of the screen that failed: its
// script, whether it counts as the game's first screen, and the reason.
void SetScreenOpening(lua_State* L, const TString& file, bool first, const TString& reason)
{
    lua_pushstring(L, "gScreenOpening");
    lua_newtable(L);
    lua_pushstring(L, "script");
    PushLuaString(L, file);
    lua_rawset(L, -3);
    if (first)
    {
        lua_pushstring(L, "first");
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    if (!reason.IsEmpty())
    {
        lua_pushstring(L, "reason");
        PushLuaString(L, reason);
        lua_rawset(L, -3);
    }
    lua_rawset(L, LUA_GLOBALSINDEX);
}

void ClearScreenOpening(lua_State* L)
{
    lua_pushstring(L, "gScreenOpening");
    lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

// The player's words for a stop of the window script since its coroutine
// last waited: the file and line that ran long, as the guard logged it.
TString StopShown(lua_State* L)
{
    const std::string place = GetLastRunawayPlace(L);
    if (place.empty()) return "its script ran too long and was stopped";
    return TString("its script ran too long at ") + place.c_str() + " and was stopped";
}

// The window script's coroutine ended while a screen was up and waiting (a
// command of it, or a function on "gCommandQueue", failed or was stopped).
// The screen that failed is the open one whose script ran long when the
// runaway guard stopped it there (a command a screen queued can run while
// another screen is on top: the menu's, under the loading screen), else the
// top open screen; the log and the player are told of that one. Marks it as
// such in "gScreenOpening" (not the first screen: it was up) and gives the
// reason for the log (the stop's place) and for the player, and whether the
// top open screen is the game's first; false when no screen was open.
bool NoteStoppedScreen(TScript& script, const TString& error, TString& reason, TString& shown, bool& firstScreen)
{
    if (gStoppedScreensHandled >= kNoScreenToWaitFor) return false;
    lua_State* L = script.GetState();
    // The screen the player sees: the newest open one whose modal is still up.
    std::unique_ptr<TLuaTable> open = RawGlobalTable(L, "gOpenScreens");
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
    if (file.IsEmpty()) return false;
    // Naming the one on top would blame a screen that did nothing.
    const bool stoppedSinceWaiting = GetRunawayStopSerial(L) != gStopSerialWhileWaiting;
    const std::string place = stoppedSinceWaiting ? GetLastRunawayPlace(L) : "";
    const size_t colon = place.rfind(':');
    const TString placeFile = ScreenName(
        TString(place.substr(0, colon == std::string::npos ? place.size() : colon).c_str()));
    for (int i = open ? open->GetCount() : 0; i > 0 && !place.empty(); --i)
    {
        // Only a screen still up: an entry its closed screen left (the
        // coroutine ended before it was taken out) names no screen the
        // player has.
        std::unique_ptr<TLuaTable> entry = open->GetTableAt(i);
        if (entry && ScreenName(entry->GetString("script")) == placeFile && IsModalUp(entry->GetString("id")))
        {
            file = entry->GetString("script");
            break;
        }
    }
    open.reset();
    ++gStoppedScreensHandled;
    if (stoppedSinceWaiting)
    {
        reason = GetLastRunawayStop(L).c_str();
        shown = StopShown(L);
    }
    else if (!error.IsEmpty())
    {
        reason = error;
        shown = TString("its script failed: ") + error;
    }
    else
    {
        reason = "an error ended its script";
        shown = "its script failed";
    }
    SetScreenOpening(L, file, false, TString());
    return true;
}

// Pushes the metatable a new table gets: no handlers of a script's own (the
// engine gives every table one).
void PushPlainMetatable(lua_State* L)
{
    lua_newtable(L);
    if (lua_getmetatable(L, -1) == 0) lua_pushnil(L);
    lua_remove(L, -2);
}

// The globals' metatable is another than a new table's: a script set it.
bool GlobalsCarryHandlers(lua_State* L)
{
    TLuaStackGuard stack(L);
    if (lua_getmetatable(L, LUA_GLOBALSINDEX) == 0) return false;
    PushPlainMetatable(L);
    return lua_rawequal(L, -1, -2) == 0;
}

// The window script's globals carry no handlers of the game's own: one a
// failed screen after the first left there (a read of a missing global that
// loops) would run again for every global read of the screens still up and
// of the notice, each stopped: it goes with the screen.
void TakeOffGlobalsHandlers(TScript& script, const TString& file)
{
    lua_State* L = script.GetState();
    if (!GlobalsCarryHandlers(L)) return;
    TLuaStackGuard stack(L);
    PushPlainMetatable(L);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    LogPrintf("the screen %s left handlers on the script globals: they are taken off", file.CStr());
}

// Every modal over the root screen goes, the top one first.
void PopModalsDownToTheScreen(TWindowManager& wm)
{
    while (wm.GetModalCount() > 0 && wm.GetTopModal() != static_cast<TWindow*>(wm.GetScreen()))
        wm.PopTopModal();
}

// The screens still open cannot be waited for again (what a failed script
// did to the globals breaks the wait itself): the window library starts
// again, every screen goes, and the main menu is built anew as the game's
// first screen was. When not even that waits, no screen can be shown any
// more: the game ends saying so (its first screen was up: it did start).
void BuildMainMenuAgain(TScript& script)
{
    LogPrintf("ERROR: the screens still open cannot be waited for again: the main menu is built again");
    if (TWindowManager* wm = GetWindowManager()) PopModalsDownToTheScreen(*wm);
    if (auto* windowScript = dynamic_cast<TWindowScript*>(&script)) windowScript->RunLibrary();
    if (script.RunScript(kMainLoopScript) && script.IsYielded())
    {
        gStoppedScreensHandled = 0;
        gStopSerialWhileWaiting = GetRunawayStopSerial(script.GetState());
        return;
    }
    ClearScreenOpening(script.GetState());
    gStoppedScreensHandled = kNoScreenToWaitFor;
    if (IsProgramEnding() || IsTerminationPending()) return;
    const TString why = "no screen can be shown: the main menu could not be built again (see the log)";
    LogPrintf("ERROR: %s; the game ends", why.CStr());
    if (TApp* app = GetApp()) EndSayingWhy(*app, "cannot go on", why, kExitCannotRun);
}

}  // namespace

bool HandleFailedScreen()
{
    TScript* script = GetWindowManagerScript();
    if (script == nullptr || script->GetState() == nullptr) return false;
    // A screen stopped because the game ends is no failure to tell.
    if (IsProgramEnding() || IsTerminationPending()) return false;
    // Taken on every pass: an error left from before is none of a failure
    // handled later.
    const TString resumeError = script->TakeResumeError();
    if (script->IsYielded())
    {
        NoteFirstWait(script->GetState());
        gStoppedScreensHandled = 0;
        gStopSerialWhileWaiting = GetRunawayStopSerial(script->GetState());
    }
    if (script->IsYielded() || script->IsRunning()) return false;
    // Every read and write below leaves the stack as it found it: the
    // script's thread may be waiting again before the end.
    lua_State* L = script->GetState();
    std::unique_ptr<TLuaTable> failed = RawGlobalTable(L, "gScreenOpening");
    TString stopped, stoppedShown;
    bool firstScreen = false;
    if (!failed && NoteStoppedScreen(*script, resumeError, stopped, stoppedShown, firstScreen))
        failed = RawGlobalTable(L, "gScreenOpening");
    if (!failed) return false;
    const TString file = failed->GetString("script");
    const TString given = failed->GetString("reason");
    TString reason = given;
    const bool stoppedSinceWaiting = GetRunawayStopSerial(L) != gStopSerialWhileWaiting;
    // A stop ends the screen's script where no protected call of its own
    // can note why: the guard's last stop of the state names place and cause.
    if (reason.IsEmpty() && stoppedSinceWaiting)
        reason = TString("its script stopped: ") + GetLastRunawayStop(L).c_str();
    // An error names the file and line it was raised at (a library the
    // screen read, too).
    if (reason.IsEmpty()) reason = resumeError;
    if (reason.IsEmpty())
        reason = "its script stopped before the screen was up (an error, or it ran too long)";
    const bool first = failed->GetBool("first");
    failed.reset();
    // The game's first screen keeps what it set as it opened: its failure
    // ends the game, at once or as the game comes back to it. What a command
    // set later goes.
    if (!first && (!firstScreen || GlobalsHandlersSetLater(L)))
        TakeOffGlobalsHandlers(*script, file);
    if (!stopped.IsEmpty() && !first)
        LogPrintf("ERROR: the screen %s stopped: %s", file.CStr(), stopped.CStr());
    else
        LogPrintf("ERROR: the screen %s could not be opened: %s", file.CStr(), reason.CStr());
    if (first)
    {
        ClearScreenOpening(L);
        TApp* app = GetApp();
        if (app != nullptr)
            EndWithoutFirstScreen(
                *app, file.CStr(),
                TString::Format("%s could not be opened: %s", file.CStr(), reason.CStr()));
        return true;
    }
    // The screens still open get a coroutine that waits for them again, and
    // the screen the player was on is up as it was (a swap that failed put
    // back the windows it had kept aside); the notice comes over it.
    auto* windowScript = dynamic_cast<TWindowScript*>(script);
    if (windowScript == nullptr || !windowScript->WaitForOpenScreensAgain()) BuildMainMenuAgain(*script);
    // A screen that opened the failed one by itself (the map its due comic)
    // shows itself now, under the notice, and does not open it again.
    TGameScreen::TellScreensOneFailed(file);
    // The program's own openers (the pause on a lost focus) hear of it too.
    OnScreenScriptFailed(file);
    // A quit question that the failed run had begun and not finished would
    // hold every input under the notice.
    DropUnanswerableQuestion();
    // What the script that failed may have left (a shared function replaced,
    // the coroutine's new body stopped): the notice is the program's own and
    // runs none of it. Its words name the file and line that ran long.
    TString shown = !stopped.IsEmpty()                       ? stoppedShown
                    : given.IsEmpty() && stoppedSinceWaiting ? StopShown(L)
                                                             : reason;
    // A text window reads "<...>" as markup: the loader's "<eof>" would vanish.
    shown.Replace("<", "(", kReplaceAll);
    shown.Replace(">", ")", kReplaceAll);
    TString words;
    if (TStringTable* strings = GetApp() != nullptr ? GetApp()->GetStringTable() : nullptr)
        words = strings->GetString(stopped.IsEmpty() ? "screen_failed_text" : "screen_stopped_text",
                                   ScreenName(file), shown, "", "", "");
    if (!ShowNativeNotice("screen_failed", words, "screen_failed_ok"))
        LogPrintf("ERROR: the notice that %s failed could not be shown", file.CStr());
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
    if (TPlayer* player = TPlayer::GetInstance();
        player != nullptr && player->IsProfileReadStopped())
    {
        // Asked to end while the profile was read: the start ends there, as
        // a close from outside ends the game, the profile file as it was.
        LogPrintf("Close requested during the start: the game ends");
        app.Quit(0);
        EndGame();
        return;
    }
    TPlayer::SetSaveFailureReport(&OnSaveFailure);
    TMySoundManager::GetInstance();
    RegisterWindowTypes(gSetup != nullptr ? gSetup->windowTypes : GetAppWindowTypes());

    IRunningLevel& level = GetRunningLevel();
    level.ClearRunningFlags();
    GetGameHelper().SetClock(level.GetMainClock());

    gFirstWaitSeen = false;
    gStoppedScreensHandled = 0;
    gStopSerialWhileWaiting = 0;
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
    if (script->IsYielded()) NoteFirstWait(script->GetState());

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
    // An event fetched before a termination request that now waits: the
    // next fetch takes the request, and nothing of this event runs (a
    // script tick, a frame).
    if (ev.type != kEventClose && platform::PeekTerminationRequest() != 0) return;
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
        PopModalsDownToTheScreen(*wm);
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
            LogPrintf(
                "ERROR: the game ends with its profile not saved; the latest progress is lost");
            std::fprintf(
                stderr, "%s: the profile could not be saved in %s; the latest progress is lost\n",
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
