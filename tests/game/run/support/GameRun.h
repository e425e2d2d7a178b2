// Headless runs of the whole game in the test process, for end-to-end tests
// of the screens. A run starts the game as the program does (StartGame,
// with the repository's assets beside the test program), in private XDG
// folders, windowed, on the offscreen display; it plays scripted steps from
// the game's idle pass, each waiting for its condition within a time limit
// before it acts, and injects input where the platform hands it to the
// framework (the window's close button, a termination from outside, focus
// lost and gained, keys, clicks).
//
// A step that runs out of time is recorded and ends the run (the game is
// asked to quit); so does a run that ends with steps left, and so does a
// check of the test that failed while the run played (in a step's act or a
// condition): the failure is reported as soon as it shows, not after the
// next step's limit. The limits are
// generous (a loaded machine running the sanitized build is slow); a step
// waits for its condition, never for a number of passes or a span of time to
// stand for one. With ORVELLE_RUN_STEP_TIMES set, each step that ends says
// on stderr how long it waited and at what time of the game: where a slow
// run's time goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/String.h"
#include "game/app/GameMain.h"
#include "ui/WindowClass.h"

class TWindow;

namespace gametest
{

class TGameRun
{
public:
    // Private folders under a new temporary folder; the environment the run
    // needs (XDG folders, ORVELLE_WINDOWED, the offscreen driver). The same
    // folders serve every Run of this object, so a second run reads what the
    // first wrote.
    TGameRun();
    // Removes the folders and puts the environment back.
    ~TGameRun();
    TGameRun(const TGameRun&) = delete;
    TGameRun& operator=(const TGameRun&) = delete;

    // Appends a step: once ready() holds (checked on every idle pass), act()
    // runs. timeoutMs counts from the moment the step became current.
    TGameRun& Step(std::string what, std::function<bool()> ready, std::function<void()> act = {},
                   uint32_t timeoutMs = kStepLimitMs);
    // A step for a change the game makes by itself (a screen, a notice, a
    // menu's buttons shown): once the game has settled elsewhere (Settled)
    // the change has not come, and the run fails then, naming the step and
    // where the game stands, rather than at the time limit. Not for a wait
    // on the game's clocks (a level's customers, a timer): a game that waits
    // for the player stands still while they run.
    TGameRun& Await(std::string what, std::function<bool()> ready, std::function<void()> act = {},
                    uint32_t timeoutMs = kStepLimitMs);
    // A step with no condition.
    TGameRun& Do(std::string what, std::function<void()> act);
    // Waits a number of idle passes (lets queued input be handled and frames
    // be drawn); not a wait for anything that takes time.
    TGameRun& Idle(int passes);
    // Waits until ms of the game's own time (the time every clock of the game
    // reads) have gone by since the step became current: a clock that stands
    // still is then seen to stand while that time passes.
    TGameRun& GameTimePasses(uint32_t ms);
    // The first start's profile steps: the name "Ann" typed into the first
    // player's name box (after before() runs, when given), entered, and the
    // profile list answered with Enter.
    TGameRun& MakeFirstPlayer(std::function<void()> before = {});

    // Runs act once the game's main function has returned (the game's own
    // end is done), before the framework's shutdown lets the window and the
    // display go; for the next Run only.
    TGameRun& AfterMain(std::function<void()> act);

    // The longest a step waits for its condition by default.
    static constexpr uint32_t kStepLimitMs = 90000;

    // Starts the game with the steps queued since the last run and returns
    // its exit code. The game is wired as the program wires it (WireGame);
    // setup's own window types, level or helper, where given, replace the
    // wired ones.
    int Run(TGameSetup setup = {}, const TString& commandLine = TString());

    // Steps that failed (ran out of time, or never came), one line each.
    const std::vector<std::string>& Failures() const { return failures_; }
    // The same, as one text.
    std::string FailureText() const;
    // The per-user data folder of the game ($XDG_DATA_HOME/<publisher>/<game>).
    std::filesystem::path UserData() const;
    // The game's log as the run left it.
    std::string Log() const;

    // --- conditions (main thread, while the game runs) ---
    static TString TopModalName();
    static bool IsTop(const char* name) { return TopModalName() == TString(name); }
    // The game is waiting for the player and will not change by itself:
    // no input waits to be handled, the window script is not running, and
    // the modal stack (its depth and the top's name) and what loads (the
    // files of a request loaded so far) have stood for ms of the game's
    // time, counted at the earliest from when the current step began (a
    // load that stands still is stuck: nothing is left to drive it). A step
    // that waits for a change the game makes by itself (a notice, a screen)
    // and finds it settled elsewhere has seen the change not come. The
    // game's own animations (the menu's buttons sliding in, a screen
    // fading) take less than the limits given here.
    static bool Settled(uint32_t ms = kSettleMs);
    static constexpr uint32_t kSettleMs = 3000;

    // The first window of that class anywhere on the modal stack; null when none.
    static TWindow* FindWindowOfClass(TWindowClassId id);
    // A window of that name below the top modal; null when none.
    static TWindow* FindBelowTop(const char* name);

    // --- input, as the platform hands it over ---
    static void CloseWindow();
    static void TerminateFromOutside();
    static void SetFocus(bool gained);
    // Key down, its character (Enter, Escape and the like type one), key up,
    // each with the modifier bits (TEventModifier).
    static void PressKey(int32_t virtualKey, int32_t modifiers = 0);
    // Each character as the text input the platform hands over.
    static void TypeText(const char* text);
    // Moves onto the centre of the named window below the top modal, presses
    // and releases there. False when there is no such window.
    static bool Click(const char* name);
    // Moves onto (x, y), presses and releases there (the level's map and its
    // HUD buttons are no windows).
    static void ClickAt(int32_t x, int32_t y);
    // Moves onto (x, y) with no button pressed.
    static void MoveTo(int32_t x, int32_t y);
    // Moves onto (x, y), presses and releases the right button there.
    static void RightClickAt(int32_t x, int32_t y);

    // --- the frame ---
    // The last drawn frame's pixel as 0xRRGGBB; 0xFFFFFFFF without a display.
    static uint32_t FramePixel(int x, int y);
    // The last drawn frame's w x h pixels from (x, y), rows top down, each
    // 0xRRGGBB; empty without a display or when they cannot be read.
    static std::vector<uint32_t> FramePixels(int x, int y, int w, int h);
    // The last drawn frame (800 x 600) as a PNG file; false without a display
    // or when it cannot be read or written.
    static bool SaveFrame(const std::filesystem::path& file);

private:
    struct SStep
    {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
        uint32_t timeoutMs;
        bool endsWhenSettled = false;
    };
    class TStepTask;
    friend class TStepTask;
    static void MainFunction(TApp& app, const TString& commandLine);

    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::string>> savedEnv_;
    std::filesystem::path savedFolder_;
    std::vector<SStep> steps_;
    std::function<void()> afterMain_;
    size_t next_ = 0;
    uint32_t stepStart_ = 0;
    bool stepStarted_ = false;
    std::vector<std::string> failures_;
    // The test's failed checks when this run started.
    int failedChecksAtStart_ = 0;
};

}  // namespace gametest
