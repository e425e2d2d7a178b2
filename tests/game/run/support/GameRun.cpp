// The in-process game run.
#include "game/run/support/GameRun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/Event.h"
#include "core/Task.h"
#include "game/app/AppEvents.h"
#include "game/app/Res.h"
#include "game/wiring/GameWiring.h"
#include "graphics/DisplayHandler.h"
#include "graphics/support/ImageFixtures.h"
#include "host/App.h"
#include "host/AppHost.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/gfx/Device.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowScript.h"

namespace gametest
{

namespace
{

// Set only while Run is inside StartGame, so TStepTask and MainFunction, which the framework calls
// without a TGameRun, can reach the run being played.
TGameRun* gRun = nullptr;

// What Settled saw last (the modal stack and what loads), and since when
// (the game's time) it stands; empty when a new step began, so that no
// wait counts time that passed before it.
struct SSettleWatch
{
    // For example, "2 quit", or "1 menu loading 3/10" while resources load.
    std::string seen;
    uint32_t since = 0;
} gSettle;

// Set by the constructor and restored by the destructor along with the XDG folders.
const char* const kEnvironment[][2] = {
    {"ORVELLE_WINDOWED", "1"},        {"ORVELLE_NO_MESSAGEBOX", "1"},
    {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_RENDER_DRIVER", "opengl"},
    {"SDL_AUDIODRIVER", "dummy"},
};

// Answers null before the app exists or after it is gone, and then Push and Signal do nothing.
TAppHost* Host()
{
    TApp* app = GetApp();
    return app != nullptr ? app->GetHost() : nullptr;
}

void Push(int32_t type, int32_t x, int32_t y, int32_t data, int32_t modifiers = 0)
{
    if (TAppHost* host = Host())
    {
        TEvent ev;
        ev.Set(type, x, y, data, modifiers);
        // Events only join the host's pending queue; the game handles them on a later pass of its
        // loop, not during this call.
        host->pendingEvents.push_back(ev);
    }
}

void Signal(platform::WindowSignal signal)
{
    if (TAppHost* host = Host()) host->OnWindowSignal(signal);
}

// The current test's failed checks so far.
int FailedChecks()
{
    // Answers 0 when no test is running.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return 0;
    const ::testing::TestResult* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed();
    return failed;
}

}  // namespace

// Plays the steps, one condition test per idle pass.
class TGameRun::TStepTask : public TTask
{
public:
    // Only the idle phase is taken, so each pass tests at most one step's condition.
    bool IsReady(int phase) override { return phase == TaskPhaseIdle; }
    bool Run() override
    {
        TGameRun* run = gRun;
        TApp* app = GetApp();
        // With no run, no app, or no step left, it answers false, just as it does after the last
        // step.
        if (run == nullptr || app == nullptr || run->next_ >= run->steps_.size()) return false;
        SStep& step = run->steps_[run->next_];
        const uint32_t now = app->GetTime();
        // The step's clock starts on the first pass that sees it, not when it was queued, and
        // Settled's watch starts over.
        if (!run->stepStarted_)
        {
            run->stepStarted_ = true;
            run->stepStart_ = now;
            gSettle.seen.clear();
        }
        // A check that failed (in an act, or in a condition) is the run's
        // verdict: it ends now rather than at the next step's limit.
        auto checksFailed = [&](const std::string& where)
        {
            // Compared with the count at Run's start, so failures from earlier in the same test do
            // not end this run.
            if (FailedChecks() <= run->failedChecksAtStart_) return false;
            run->failures_.push_back("a check failed " + where);
            run->next_ = run->steps_.size();
            app->Quit(1);
            return true;
        };
        // A step with no condition is due on its first pass.
        if (!step.ready || step.ready())
        {
            // Where a run's time goes, for a person looking into a slow one.
            if (std::getenv("ORVELLE_RUN_STEP_TIMES") != nullptr)
                std::fprintf(stderr, "[ step ] %6u ms (game %8u) %s\n", now - run->stepStart_, now,
                             step.what.c_str());
            ++run->next_;
            run->stepStarted_ = false;
            // step refers into steps_; the name is copied before act runs, since an act that adds
            // steps may reallocate the vector.
            const std::string what = step.what;
            if (step.act) step.act();
            if (checksFailed("at: " + what)) return false;
            // Answers true while steps remain.
            return run->next_ < run->steps_.size();
        }
        if (checksFailed("waiting: " + step.what)) return false;
        // Only Await steps do this: a game that stands still on some modal fails now instead of
        // after the step's whole limit.
        if (step.endsWhenSettled && Settled())
        {
            run->failures_.push_back("the game settled on " + std::string(TopModalName().CStr()) +
                                     " (" + std::to_string(GetWindowManager()->GetModalCount()) +
                                     " modals) waiting: " + step.what);
            run->next_ = run->steps_.size();
            app->Quit(1);
            return false;
        }
        // Unsigned game time: with a 5000 ms limit on a step begun at 1000, the first pass after
        // 6000 fails it.
        if (now - run->stepStart_ > step.timeoutMs)
        {
            run->failures_.push_back("timed out waiting: " + step.what);
            run->next_ = run->steps_.size();
            app->Quit(1);
            return false;
        }
        return true;
    }
};

TGameRun::TGameRun()
{
    // An empty TMPDIR is treated the same as an unset one.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/orvelle-run-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) root_ = buf.data();
    std::filesystem::create_directories(root_ / "data");
    auto set = [this](const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // The "\x01" marker records that the variable was unset, so the destructor removes it
        // instead of setting it to a value.
        savedEnv_.emplace_back(name, old != nullptr ? old : "\x01");
        setenv(name, value.c_str(), 1);
    };
    set("XDG_DATA_HOME", (root_ / "data").string());
    set("XDG_RUNTIME_DIR", root_.string());
    for (const auto& e : kEnvironment) set(e[0], e[1]);
    // A person's look at a run: a real display (an X server) instead of the
    // offscreen one.
    if (const char* driver = std::getenv("ORVELLE_RUN_VIDEODRIVER"); driver != nullptr && *driver)
        set("SDL_VIDEODRIVER", driver);
    // Restored after each Run and again in the destructor, since the game may change the current
    // folder.
    savedFolder_ = std::filesystem::current_path();
}

TGameRun::~TGameRun()
{
    std::error_code ec;
    std::filesystem::current_path(savedFolder_, ec);
    // Undone in reverse order, so a variable set twice, such as SDL_VIDEODRIVER from the list and
    // then from ORVELLE_RUN_VIDEODRIVER, ends with its value from before the first set.
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it)
    {
        if (it->second == "\x01")
            unsetenv(it->first.c_str());
        else
            setenv(it->first.c_str(), it->second.c_str(), 1);
    }
    // The error_code overloads keep a failure from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

TGameRun& TGameRun::Step(std::string what, std::function<bool()> ready, std::function<void()> act,
                         uint32_t timeoutMs)
{
    steps_.push_back({std::move(what), std::move(ready), std::move(act), timeoutMs});
    return *this;
}

TGameRun& TGameRun::Await(std::string what, std::function<bool()> ready, std::function<void()> act,
                          uint32_t timeoutMs)
{
    Step(std::move(what), std::move(ready), std::move(act), timeoutMs);
    // An Await is a Step whose wait also ends, as a failure, when the game settles.
    steps_.back().endsWhenSettled = true;
    return *this;
}

TGameRun& TGameRun::Do(std::string what, std::function<void()> act)
{
    // With no condition, the act runs on the first idle pass, under the default limit.
    return Step(std::move(what), {}, std::move(act));
}

TGameRun& TGameRun::Idle(int passes)
{
    // The counter is shared because the std::function holds its own copy of the lambda; Idle(5)
    // answers false five times and true on the sixth pass.
    auto left = std::make_shared<int>(passes);
    return Step("idle passes", [left] { return (*left)-- <= 0; });
}

TGameRun& TGameRun::MakeFirstPlayer(std::function<void()> before)
{
    // before runs inside the act just before the name is typed; the five idle passes let the typed
    // characters be handled before Return is pressed.
    return Step("the first player's name", [] { return IsTop("profile_name"); },
                [before] {
                    if (before) before();
                    TypeText("Ann");
                })
        .Idle(5)
        .Do("the name entered", [] { PressKey(platform::kVkReturn); })
        .Step("chosen", [] { return IsTop("profile"); }, [] { PressKey(platform::kVkReturn); });
}

TGameRun& TGameRun::GameTimePasses(uint32_t ms)
{
    // since stays empty until the first test, so the wait counts from when the step is reached.
    auto since = std::make_shared<std::optional<uint32_t>>();
    return Step("the game's time moves on " + std::to_string(ms) + " ms",
                [since, ms]
                {
                    const uint32_t now = GetApp()->GetTime();
                    if (!*since) *since = now;
                    return now - **since >= ms;
                });
}

void TGameRun::MainFunction(TApp& app, const TString& commandLine)
{
    // The step task is added before GameMain so the steps play inside the game's own loop; the
    // after-main act then runs once GameMain returns.
    app.AddTask(new TStepTask());
    GameMain(app, commandLine);
    if (gRun != nullptr && gRun->afterMain_) gRun->afterMain_();
}

TGameRun& TGameRun::AfterMain(std::function<void()> act)
{
    // Only one act is kept; a later call replaces the earlier one.
    afterMain_ = std::move(act);
    return *this;
}

int TGameRun::Run(TGameSetup setup, const TString& commandLine)
{
    // The game as the program wires it; what the test brings replaces that.
    TGameSetup wired;
    WireGame(wired);
    // Each field comes from WireGame only where the test left it empty.
    if (setup.windowTypes.empty()) setup.windowTypes = std::move(wired.windowTypes);
    if (setup.level == nullptr) setup.level = wired.level;
    if (setup.helper == nullptr) setup.helper = wired.helper;
    // MainFunction is always installed, whatever the test brought, so that the steps play.
    setup.mainFunction = &TGameRun::MainFunction;
    // Several test programs may run games at once, each in its own folders.
    setup.allowMultiple = true;
    gRun = this;
    failedChecksAtStart_ = FailedChecks();
    const int code = StartGame(commandLine, setup);
    gRun = nullptr;
    // A leftover step is recorded as a failure; the state is then reset so the same object can
    // queue and run again.
    if (next_ < steps_.size()) failures_.push_back("the game ended before: " + steps_[next_].what);
    steps_.clear();
    afterMain_ = nullptr;
    next_ = 0;
    stepStarted_ = false;
    std::error_code ec;
    std::filesystem::current_path(savedFolder_, ec);
    return code;
}

std::filesystem::path TGameRun::UserData() const
{
    return root_ / "data" / "Hollvane-Plomet" / "Orvelle";
}

std::string TGameRun::Log() const
{
    // A missing log file gives an empty string.
    std::ifstream in(UserData() / "logfile.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TString TGameRun::TopModalName()
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    return top != nullptr ? top->GetName() : TString();
}

bool TGameRun::Settled(uint32_t ms)
{
    TApp* app = GetApp();
    TAppHost* host = Host();
    TWindowManager* wm = GetWindowManager();
    if (app == nullptr || host == nullptr || wm == nullptr) return false;
    const uint32_t now = app->GetTime();
    std::string stack = std::to_string(wm->GetModalCount()) + " " + TopModalName().CStr();
    // A load that moves on is the game at work; one that stands is stuck.
    if (TRes* res = TRes::GetIfMade(); res != nullptr && res->IsLoading())
        stack += " loading " + std::to_string(res->GetLoadedFiles()) + "/" + std::to_string(res->GetTotalFiles());
    // A new run's clock starts again.
    if (stack != gSettle.seen || now < gSettle.since)
    {
        gSettle.seen = stack;
        gSettle.since = now;
        return false;
    }
    // A window script that ended waits for nothing: the game stands as it is.
    TScript* script = GetWindowManagerScript();
    // Pending input, or a window script still running, restarts the wait.
    if (!host->pendingEvents.empty() || script == nullptr || script->IsRunning())
    {
        gSettle.since = now;
        return false;
    }
    // With the stack first seen at game time 1000 and ms of 2000, this answers true from 3000
    // onward if nothing changes.
    return now - gSettle.since >= ms;
}

TWindow* TGameRun::FindWindowOfClass(TWindowClassId id)
{
    return FindOnModalStack(id);
}

TWindow* TGameRun::FindBelowTop(const char* name)
{
    TWindowManager* wm = GetWindowManager();
    TWindow* top = wm != nullptr ? wm->GetTopModal() : nullptr;
    return top != nullptr ? top->FindChild(name, -1) : nullptr;
}

void TGameRun::CloseWindow()
{
    Signal(platform::WindowSignal::CloseRequest);
}

void TGameRun::TerminateFromOutside()
{
    Signal(platform::WindowSignal::TerminateRequest);
}

void TGameRun::SetFocus(bool gained)
{
    Signal(gained ? platform::WindowSignal::AppActivated : platform::WindowSignal::AppDeactivated);
}

void TGameRun::PressKey(int32_t virtualKey, int32_t modifiers)
{
    Push(kEventKeyDown, 0, 0, virtualKey, modifiers);
    // A character event is sent only when the key has a control character, placed between the down
    // and up events.
    if (const int32_t c = platform::ControlCharacterFor(virtualKey, false, false))
        Push(kEventCharUtf8, 0, 0, c, modifiers);
    Push(kEventKeyUp, 0, 0, virtualKey, modifiers);
}

std::string TGameRun::FailureText() const
{
    std::string out;
    for (const std::string& line : failures_) out += line + "\n";
    return out;
}

void TGameRun::TypeText(const char* text)
{
    // Each byte becomes its own event, so multi-byte UTF-8 text is sent byte by byte.
    for (const char* c = text; *c != '\0'; ++c)
        Push(kEventCharUtf8, 0, 0, static_cast<unsigned char>(*c));
}

bool TGameRun::Click(const char* name)
{
    TWindow* w = FindBelowTop(name);
    if (w == nullptr) return false;
    const TRect r = w->GetScreenRect();
    // Aims at the centre of the window's screen rectangle; the move comes first so that the press
    // lands there.
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    Push(kEventMouseMove, x, y, 0);
    Push(kEventLeftDown, x, y, 0);
    Push(kEventLeftUp, x, y, 0);
    return true;
}

void TGameRun::ClickAt(int32_t x, int32_t y)
{
    Push(kEventMouseMove, x, y, 0);
    Push(kEventLeftDown, x, y, 0);
    Push(kEventLeftUp, x, y, 0);
}

void TGameRun::MoveTo(int32_t x, int32_t y)
{
    Push(kEventMouseMove, x, y, 0);
}

void TGameRun::RightClickAt(int32_t x, int32_t y)
{
    Push(kEventMouseMove, x, y, 0);
    // The right button goes through kEventButton with its data value, not through the left-button
    // event types.
    Push(kEventButton, x, y, kButtonRightDown);
    Push(kEventButton, x, y, kButtonRightUp);
}

bool TGameRun::SaveFrame(const std::filesystem::path& file)
{
    TDisplayHandler* display = GetDisplayHandler();
    IGfxDevice* device = display != nullptr ? display->GetDevice() : nullptr;
    constexpr int kW = 800, kH = 600;
    std::vector<uint32_t> pixels(size_t(kW) * size_t(kH), 0u);
    if (device == nullptr || device->ReadBack({0, 0, kW, kH}, pixels.data()) != GFX_OK) return false;
    // The top byte, which is alpha in ARGB, is set to all ones so the PNG is opaque whatever the
    // read-back left there.
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    std::ofstream out(file, std::ios::binary);
    const std::string png = imagefx::PngFromArgb(kW, kH, pixels, false);
    out.write(png.data(), std::streamsize(png.size()));
    // True only when the whole PNG was written.
    return bool(out);
}

uint32_t TGameRun::FramePixel(int x, int y)
{
    TDisplayHandler* display = GetDisplayHandler();
    IGfxDevice* device = display != nullptr ? display->GetDevice() : nullptr;
    uint32_t p = 0;
    if (device == nullptr || device->ReadBack({x, y, x + 1, y + 1}, &p) != GFX_OK)
        return 0xFFFFFFFFu;
    return p & 0x00FFFFFFu;
}

std::vector<uint32_t> TGameRun::FramePixels(int x, int y, int w, int h)
{
    TDisplayHandler* display = GetDisplayHandler();
    IGfxDevice* device = display != nullptr ? display->GetDevice() : nullptr;
    // No device, or a zero or negative size, gives an empty vector.
    if (device == nullptr || w <= 0 || h <= 0) return {};
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0u);
    if (device->ReadBack({x, y, x + w, y + h}, pixels.data()) != GFX_OK) return {};
    // The top byte is cleared so that callers compare colour alone.
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
}

}  // namespace gametest
