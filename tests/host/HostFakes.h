// Recording stand-ins for the services the host uses, a fake clock, and a
// fixture that gives each test fresh settings, folders and services.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AssetIndex.h"
#include "core/Folders.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "host/App.h"
#include "host/AppHost.h"
#include "host/GetNextEvent.h"
#include "host/HostServices.h"
#include "platform/null/NullWindow.h"

namespace hostfakes
{

// Everything the fakes see, in order, as "who:what" lines.
inline std::vector<std::string>& Journal()
{
    // Shared by every fake and every test in the process; HostTest::SetUp clears it so a test sees
    // only its own entries.
    static std::vector<std::string> j;
    return j;
}
inline void Note(const std::string& line)
{
    // Entries keep call order, so a test can check both what the host asked for and in which
    // sequence.
    Journal().push_back(line);
}

// Fake time: sleeping advances it.
inline uint32_t& Now()
{
    // Nothing moves this clock but Services' sleep hook, which adds the requested milliseconds;
    // SetUp starts each test at 1000.
    static uint32_t now = 0;
    return now;
}

// Construction and destruction are journaled so tests can check when the host makes and drops its
// window manager; invalidations are only counted, to keep the journal short.
struct FakeWindowManager : THostWindowManager
{
    FakeWindowManager() { Note("wm:new"); }
    ~FakeWindowManager() override { Note("wm:delete"); }
    void Invalidate() override { ++invalidations; }
    // Stays false until CreateRootScreen runs, so a test can tell whether the host has built its
    // root screen.
    bool HasRootWindow() const override { return root; }
    void CreateRootScreen(int w, int h) override
    {
        root = true;
        Note("wm:root " + std::to_string(w) + "x" + std::to_string(h));
    }
    void CreateWindowScript() override { Note("wm:script"); }
    // Returns the previous setting, letting the caller restore it afterwards.
    bool SetTranslateLabels(bool t) override
    {
        bool was = translate;
        translate = t;
        return was;
    }
    void StopMovieIfPlaying() override { Note("wm:stopmovie"); }
    bool IsMoviePlaying() const override { return moviePlaying; }
    bool IsMovieInput() const override { return movieInput; }

    int invalidations = 0;
    bool root = false;
    bool translate = false;
    bool moviePlaying = false;
    bool movieInput = false;
};

struct FakeSound : THostSoundManager
{
    FakeSound() { Note("sound:new"); }
    ~FakeSound() override { Note("sound:delete"); }
    bool Init() override
    {
        Note("sound:init");
        return true;
    }
    // Counted rather than journaled, since the host may call it on every loop pass.
    void Update() override { ++updates; }
    void Enable(bool on) override { Note(on ? "sound:on" : "sound:off"); }
    int updates = 0;
};

// A display handler that notes what the host asks of it; its state is set
// by the test.
struct FakeDisplay : THostDisplay
{
    bool SetDisplayMode(int w, int h, bool f) override
    {
        Note("display:mode " + std::to_string(w) + "x" + std::to_string(h) +
             (f ? " full" : " windowed"));
        width = w;
        height = h;
        fullScreen = f;
        return true;
    }
    void AfterModeSet(bool first) override
    {
        Note(first ? "display:after first" : "display:after");
    }
    bool IsFullScreen() const override { return fullScreen; }
    bool SetWindowed(bool windowed) override
    {
        Note(windowed ? "display:windowed" : "display:fullscreen");
        fullScreen = !windowed;
        return true;
    }
    void GetDisplaySize(int& w, int& h, bool& f) const override
    {
        w = width;
        h = height;
        f = fullScreen;
    }
    bool IsDeviceValid() const override { return deviceValid; }
    TString GetDeviceFailure() const override { return failure; }
    // A test makes the device look lost by clearing deviceValid; Restore brings it back unless
    // restoreFails is set, in which case IsDeviceValid keeps answering false and GetDeviceFailure
    // returns the failure text.
    void Restore() override
    {
        Note("display:restore");
        if (!restoreFails) deviceValid = true;
    }
    // Flips and asset restores always report success, so only device loss can make a display
    // restore fail.
    bool IsFlipDone() const override { return true; }
    bool RestoreAssets() override { return true; }
    void ReportOutOfVideoMemory() override { ++outOfMemoryReports; }
    void SetVsync(bool on) override { Note(on ? "display:vsync on" : "display:vsync off"); }
    void SetCursorVisible(bool v) override
    {
        Note(v ? "display:cursor shown" : "display:cursor hidden");
    }
    void SetCursor(const std::shared_ptr<TTexture>&, int, int, bool overlay) override
    {
        Note(overlay ? "display:overlay cursor" : "display:cursor");
    }
    // Always returns no texture, so the host's handling of a cursor image that failed to load is
    // what runs.
    std::shared_ptr<TTexture> LoadCursorImage(const TString& name) override
    {
        Note(std::string("display:load ") + name.CStr());
        return nullptr;
    }
    void GetMouseImagePos(int& x, int& y) const override
    {
        x = mouseX;
        y = mouseY;
    }
    void OnMouseMove(int, int) override {}
    void RedrawMouseRect() override { Note("display:redraw mouse"); }
    void ClearRedrawFlag() override { Note("display:clear redraw"); }
    void ToggleDebugOverlay() override { Note("display:overlay"); }
    // An identity mapping, scale 1 and offset 0, so mouse positions pass through unchanged.
    void GetViewport(float& sx, float& sy, int& ox, int& oy) const override
    {
        sx = sy = 1;
        ox = oy = 0;
    }

    bool deviceValid = true;
    bool restoreFails = false;  // the device cannot be made again
    TString failure;            // what GetDeviceFailure says
    bool fullScreen = false;
    int width = 0;
    int height = 0;
    int mouseX = 0;
    int mouseY = 0;
    int outOfMemoryReports = 0;
};

struct FakeGameState : THostGameState
{
    FakeGameState() { Note("gs:new"); }
    ~FakeGameState() override { Note("gs:delete"); }
    void SetState(const TString& key, const TString& value) override
    {
        Note(std::string("gs:") + key.CStr() + "=" + value.CStr());
    }
    // Adds the fake clock's reading, so a test can see where a value was set relative to the
    // host's sleeps.
    void SetStateInt(const TString& key, int value) override
    {
        Note(std::string("gs:") + key.CStr() + "=" + std::to_string(value) + " @" +
             std::to_string(Now()));
    }
    // Answers true for as many calls as heldCalls says, then false; with heldCalls = 2 the calls
    // return true, true, false.
    bool IsHeld() override
    {
        if (heldCalls > 0)
        {
            --heldCalls;
            return true;
        }
        return false;
    }
    // Only the text after the last '/' is journaled; with no slash, rfind gives npos, npos + 1
    // wraps to 0, and the whole path is kept.
    bool LoadModule(const TString& path) override
    {
        std::string p = path.CStr();
        Note("gs:module " + p.substr(p.rfind('/') + 1));
        return true;
    }
    void AddFirstPeekHandler() override { Note("gs:firstpeek"); }
    void AddPostMetricsHandler() override { Note("gs:postmetrics"); }
    void EnableMsnMode() override { Note("gs:msn"); }
    void EnableZylomMode() override { Note("gs:zylom"); }
    void EnablePortalHandler() override { Note("gs:portal"); }
    bool IsZylomMode() const override { return false; }
    uint32_t GetHostPausedTime() const override { return pausedTime; }

    int heldCalls = 0;
    uint32_t pausedTime = 0;
};

// The host's stand-ins, registered in the framework services, with the
// window kept reachable for the test.
struct Services
{
    // Filled in by the factories below when the host calls them and null before that; this struct
    // never deletes what they point to.
    platform::NullWindow* window = nullptr;
    FakeGameState* gameState = nullptr;
    FakeWindowManager* windowManager = nullptr;
    // Read when a window is made, so it must be set before the host asks for its window.
    bool windowFails = false;

    void Install()
    {
        auto& s = GetFrameworkServices();
        // Resets every hook to its default first, so nothing installed by an earlier test
        // survives.
        s = TFrameworkServices();
        // The lambdas capture this, so the Services object must outlive them; the fixture holds it
        // as a member, and TearDown replaces the hooks.
        s.makeWindow = [this]() -> std::unique_ptr<platform::Window>
        {
            auto w = std::make_unique<platform::NullWindow>();
            w->createFails = windowFails;
            window = w.get();
            Note("window:new");
            return w;
        };
        s.makeWindowManager = [this]() -> THostWindowManager*
        {
            windowManager = new FakeWindowManager();
            return windowManager;
        };
        s.makeSoundManager = []() -> THostSoundManager* { return new FakeSound(); };
        s.makeGameState = [this]() -> THostGameState*
        {
            gameState = new FakeGameState();
            return gameState;
        };
        s.tickSource = [] { return Now(); };
        s.sleep = [](uint32_t ms) { Now() += ms; };
        // The process id keeps the name distinct across test processes running at once.
        s.instanceName = TString(("h6test_" + std::to_string(getpid())).c_str());
    }
};

// Fresh global state for each test: settings, asset index, folders in a
// temporary XDG data folder, services, journal and clock.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in tmpl itself, and dir_ keeps a copy of the resulting path.
        char tmpl[] = "/tmp/h6hostXXXXXX";
        dir_ = mkdtemp(tmpl);
        // The XDG variables send the data and runtime folders into the temporary folder, which
        // TearDown removes.
        setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        // Saved so TearDown can put back a working directory a test may have changed.
        cwd_ = std::filesystem::current_path();
        ClearSettings();
        ClearAssetIndex();
        Journal().clear();
        Now() = 1000;
        services.Install();
    }
    void TearDown() override
    {
        // Clears the log folder first, so no folder set during the test stays in use after the
        // test.
        SetLogFolder(nullptr);
        GetFrameworkServices() = TFrameworkServices();
        ClearSettings();
        ClearAssetIndex();
        // The working directory is restored before remove_all, since a test may have moved it into
        // the folder about to be removed.
        std::filesystem::current_path(cwd_);
        std::filesystem::remove_all(dir_);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_RUNTIME_DIR");
    }

    const std::string& Dir() const { return dir_; }

    Services services;

private:
    std::string dir_;
    std::filesystem::path cwd_;
};

// Deletes the managers a facade would delete before its host goes.
inline void DeleteHostManagers(TAppHost& host)
{
    // Each manager is deleted and its pointer cleared in the host, so the host holds no dangling
    // pointer; the journal records game state, then sound, then window manager.
    delete host.GetGameState();
    host.SetGameState(nullptr);
    delete host.GetSoundManager();
    host.SetSoundManager(nullptr);
    delete host.GetWindowManager();
    host.SetWindowManager(nullptr);
}

// A host without a facade, taken apart after each test.
class BareHostTest : public HostTest
{
protected:
    void TearDown() override
    {
        // A test that never built a host leaves this null.
        if (host)
        {
            DeleteHostManagers(*host);
            host.reset();
        }
        // Runs last, after the host is gone, because it clears the services and settings the host
        // was built from.
        HostTest::TearDown();
    }
    // Makes one GetNextEvent call and returns whatever event it filled in; that call's return
    // value is not checked.
    TEvent Fetch()
    {
        TEvent ev;
        GetNextEvent(*host, ev);
        return ev;
    }

    std::unique_ptr<TAppHost> host;
};

}  // namespace hostfakes
