// The application facade: construction, destruction and forwarding.
#include "host/App.h"

#include <cstdlib>

#include "core/AssetIndex.h"
#include "core/Clock.h"
#include "core/FileNames.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "host/AppHost.h"
#include "host/CommandLine.h"
#include "host/ExitStats.h"
#include "host/GetNextEvent.h"
#include "host/SystemCursor.h"

namespace
{

// Set as the constructor's first statement, before host_ is assigned, and cleared by the
// unpublish_ step; AppTime and HostSettingHook test both it and its host because of that gap.
TApp* gApp = nullptr;

// Installed as the clock's time source: until the facade holds a host it answers with HostTickMs,
// which is the tick source service when set and the platform tick otherwise.
uint32_t AppTime()
{
    // The facade is published before it holds its host.
    return gApp && gApp->GetHost() ? gApp->GetTime() : HostTickMs();
}

// The settings change hook reaches the host only once the facade holds it.
bool HostSettingHook(const TString& key, const TString& value)
{
    // False here is the same answer a vsync change gets while no display exists.
    if (!gApp || !gApp->GetHost()) return false;
    // The host acts on vsync, the memory maximum and the viewport scale; any other key passes
    // through without effect.
    gApp->GetHost()->OnSettingChanged(key, value);
    // "vsync" waits until there is a display to take it.
    return !(key == kSettingVsync && !gApp->GetHost()->GetDisplay());
}

// Unsigned arithmetic wraps modulo 2^32, so any rand values are accepted; for example r1 = 2, r2 =
// 3, r3 = 16 gives 2 * 8 * 3 + (16 >> 3) = 50.
uint32_t SeedWordFromRand()
{
    uint32_t r1 = static_cast<uint32_t>(std::rand());
    uint32_t r2 = static_cast<uint32_t>(std::rand());
    uint32_t r3 = static_cast<uint32_t>(std::rand());
    return r1 * 8u * r2 + (r3 >> 3);
}

}  // namespace

TApp* GetApp()
{
    return gApp;
}

// Members are built in declaration order and each TTeardownStep stores its lambda; the lambdas run
// in reverse when the members are destroyed, so the window manager's step runs first and the
// host-and-settings step runs last.
TApp::TApp(TAppHost* host)
    : hostAndSettings_(this,
                       [](TApp& app)
                       {
                           // The string table and asset manager go before the host is deleted;
                           // ~TAppHost calls both destroy functions again, but by then they find
                           // null pointers.
                           app.host_->DestroyStringTable();
                           app.host_->DestroyAssetManager();
                           delete app.host_;
                           app.host_ = nullptr;
                           // The post-metrics setting is read before ClearSettings empties the
                           // settings, and after the host is gone.
                           if (GetSettingBool(kSettingPostMetrics)) SaveExitStats();
                           ClearSettings();
                       }),
      gameState_(this,
                 [](TApp& app)
                 {
                     // This runs after unpublish_, so anything the game state's destructor does
                     // sees GetApp() return null, while host_ is still valid.
                     delete app.host_->GetGameState();
                     app.host_->SetGameState(nullptr);
                 }),
      unpublish_(this,
                 [](TApp&)
                 {
                     // From here on nothing reaches the facade, and no
                     // setting the exit code stores reaches the host.
                     SetSettingChangeHook(nullptr);
                     gApp = nullptr;
                     SetClockTimeSource(nullptr);
                 }),
      display_(this,
               [](TApp& app)
               {
                   // With a display but no destroyDisplay service, the host's display pointer is
                   // still cleared.
                   if (!app.host_->GetDisplay()) return;
                   if (auto& destroy = GetFrameworkServices().destroyDisplay) destroy();
                   app.host_->SetDisplay(nullptr);
               }),
      sound_(this,
             [](TApp& app)
             {
                 delete app.host_->GetSoundManager();
                 app.host_->SetSoundManager(nullptr);
             }),
      hostTasks_(this, [](TApp& app) { app.host_->GetTaskList().DeleteAll(); }),
      windowManager_(this,
                     [](TApp& app)
                     {
                         // Deleted first, while the display, sound and tasks its windows may use
                         // still exist.
                         delete app.host_->GetWindowManager();
                         app.host_->SetWindowManager(nullptr);
                     })
{
    // The image codec needs no global initialisation.
    gApp = this;
    // The host's tick follows real time unless a tick source stands in for it.
    SetClockTimeSource(&AppTime, !GetFrameworkServices().tickSource);
    // Settings defaults and the command line's own settings.
    const TString& cmd = host->GetCommandLine();
    // These defaults are set before ApplySettingsFile runs further down this constructor.
    SetSetting(kSettingMemoryMax, "100000000");
    // 400 MiB, the texture budget the game has always run with: the game's
    // start-up used to overwrite a smaller framework default with it, so no
    // run ever saw another value once the game was up.
    SetSetting(kSettingTextureMemoryMax, "419430400");
    if (host->HasSwitch("-url=")) SetSetting(kSettingDownloadUrl, WordAfterSwitch(cmd, "-url="));
    if (host->HasSwitch("--stringtest")) SetSetting(kSettingStringTest, "1");
    // Keeps the UTF-8 mode value as it stands at start-up under a separate key.
    SetSetting(kSettingUtf8ModeInit, GetSetting(kSettingUtf8Mode, ""));
    // The host, then the generator re-seeded from rand.
    host_ = host;
    // When the host came from CreateAppHost, rand was seeded there from the tick count, so this
    // key replaces the host's fixed seed with one that differs from run to run.
    uint32_t key[4];
    for (uint32_t& word : key) word = SeedWordFromRand();
    host_->GetRandom().SeedByArray(key, 4);
    // Installed only after host_ is set, so from here on setting changes reach
    // TAppHost::OnSettingChanged.
    SetSettingChangeHook(&HostSettingHook);
    // The window script.
    if (THostWindowManager* wm = host_->GetWindowManager()) wm->CreateWindowScript();
    SetSetting(kSettingComputerId, GetComputerId());
    ApplySettingsFile();
    // The data folders are already where the logical names look.
    if (GetSettingBool(kSettingFirstPeek)) SetFirstPeekMode(true);
    // The callback is handed to BuildAssetIndex, which decides when the built-in cursor is
    // registered.
    BuildAssetIndex([this] { RegisterSystemCursor(); });
    // Labels are translated only when the string table's start-up files load.
    if (host_->GetStringTable()->LoadStartupFiles())
    {
        if (THostWindowManager* wm = host_->GetWindowManager()) wm->SetTranslateLabels(true);
    }
    SetSetting(kSettingBuildTag, host_->GetInternalName());
    LogPrintf("%s, version %s.", host_->GetProductName().CStr(), host_->GetVersion().CStr());
    SetSetting(kSettingGameName, host_->GetProductName());
    SetSetting(kSettingVersion, host_->GetVersion());
    auto& services = GetFrameworkServices();
    // Each framework service is optional and is called only when it is set.
    if (services.registerOggDataSourceBuilder) services.registerOggDataSourceBuilder();
    // A game state that the host already holds is kept; the service is used only when there is
    // none.
    if (!host_->GetGameState() && services.makeGameState)
        host_->SetGameState(services.makeGameState());
    if (THostGameState* gs = host_->GetGameState())
    {
        // First-peek mode takes precedence: with both settings on, only the first-peek handler is
        // added.
        if (GetSettingBool(kSettingFirstPeek))
            gs->AddFirstPeekHandler();
        else if (GetSettingBool(kSettingPostMetrics))
            gs->AddPostMetricsHandler();
    }
}

// The teardown runs in the members' destructors (see App.h).
TApp::~TApp() = default;

TString TApp::GetProductName() const
{
    return host_->GetProductName();
}
TString TApp::GetVersion() const
{
    return host_->GetVersion();
}
void TApp::SetWindowTitle(const TString& title)
{
    host_->SetWindowTitle(title);
}
bool TApp::CreateMainWindow()
{
    return host_->CreateMainWindow();
}
bool TApp::IsForeground() const
{
    return host_->IsForeground();
}
bool TApp::SetFullScreen(bool fullScreen)
{
    return host_->SetFullScreen(fullScreen);
}
bool TApp::IsFullScreen() const
{
    return host_->IsFullScreen();
}

void TApp::GetDisplaySize(int& width, int& height, bool& fullScreen) const
{
    host_->GetDisplaySize(width, height, fullScreen);
}

void TApp::GetNextEvent(TEvent& ev)
{
    ::GetNextEvent(*host_, ev);
}
uint32_t TApp::GetTime() const
{
    return host_->GetTime();
}
void TApp::Sleep(uint32_t ms) const
{
    host_->Sleep(ms);
}
void TApp::OpenURL(const TString& url)
{
    host_->OpenURL(url);
}

bool TApp::StartSound()
{
    // The sound manager is made once; Init runs on every call, including calls after the first.
    if (!host_->GetSoundManager())
    {
        auto& make = GetFrameworkServices().makeSoundManager;
        // Without a makeSoundManager service, false is returned and no manager is made.
        if (!make) return false;
        host_->SetSoundManager(make());
    }
    THostSoundManager* sound = host_->GetSoundManager();
    return sound && sound->Init();
}

THostSoundManager* TApp::GetSoundManager() const
{
    return host_->GetSoundManager();
}
void TApp::Quit(int exitCode)
{
    host_->PostQuit(exitCode);
}

void TApp::ReportOutOfVideoMemory()
{
    if (THostDisplay* display = host_->GetDisplay()) display->ReportOutOfVideoMemory();
}

THostWindowManager* TApp::GetWindowManager() const
{
    return host_->GetWindowManager();
}
TStringTable* TApp::GetStringTable() const
{
    return host_->GetStringTable();
}
TAssetManager* TApp::GetAssetManager() const
{
    return host_->GetAssetManager();
}
void TApp::AddTask(TTask* task)
{
    host_->GetTaskList().Add(task);
}
bool TApp::RemoveTask(TTask* task)
{
    return host_->GetTaskList().Remove(task);
}
TTaskList& TApp::GetTaskList()
{
    return host_->GetTaskList();
}
void TApp::AddAppTask(TTask* task)
{
    appTasks_.Add(task);
}
void TApp::RunAppTasks()
{
    appTasks_.RunTasks(TaskPhaseIdle);
}
int TApp::GetMouseMode() const
{
    return host_->mouseMode;
}
void TApp::SetMousePosition(int x, int y)
{
    host_->SetMousePosition(x, y);
}
void TApp::GetMousePosition(int& x, int& y) const
{
    // Zeroed first so the outputs are defined when there is no display.
    x = 0;
    y = 0;
    if (THostDisplay* display = host_->GetDisplay()) display->GetMouseImagePos(x, y);
}

void TApp::ShowSystemCursor(bool visible)
{
    host_->ShowSystemCursor(visible);
}

bool TApp::IsFlipDone() const
{
    THostDisplay* display = host_->GetDisplay();
    // With nothing drawn there is no frame in flight.
    return !display || display->IsFlipDone();
}

TString TApp::GetClipboardText() const
{
    return host_->GetClipboardText();
}

void TApp::SetDisplayMode(int width, int height, bool fullScreen)
{
    THostWindowManager* wm = host_->GetWindowManager();
    // The window manager gets a root screen of the requested size before the host applies the
    // mode, and only if it has none yet.
    if (wm && !wm->HasRootWindow()) wm->CreateRootScreen(width, height);
    host_->SetDisplayMode(width, height, fullScreen);
}

bool TApp::StartDisplay(int width, int height, bool fullScreen)
{
    THostWindowManager* wm = host_->GetWindowManager();
    // The same root-screen step as SetDisplayMode; the host's StartDisplay then sets the mode and
    // checks the device.
    if (wm && !wm->HasRootWindow()) wm->CreateRootScreen(width, height);
    return host_->StartDisplay(width, height, fullScreen);
}

void TApp::SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY, bool overlay)
{
    host_->SetCursor(image, hotX, hotY, overlay);
}

void TApp::RegisterSystemCursor()
{
    // An existing file of this name takes precedence over the built-in picture.
    if (!FileExists(kSystemCursorName))
        RegisterMemoryFileByName(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
}

uint32_t TApp::Random()
{
    return host_->GetRandom().Next();
}

bool StringToClipboard(const TString& text)
{
    TApp* app = GetApp();
    // Safe to call before the facade exists or after it is unpublished: the answer is then false.
    return app && app->GetHost() && app->GetHost()->SetClipboardText(text);
}
