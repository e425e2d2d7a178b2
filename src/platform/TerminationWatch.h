// The program's own handling of the signals that ask it to end (SIGTERM,
// SIGINT, SIGHUP): the handler notes the request, which the event loop takes
// as a close that nobody can answer (the game ends as a quit does), and the
// last line of defence against a main thread that never comes back to its
// event loop: a request the loop has not taken within the watch's time ends
// the process there and then. The profile on disk stays whole (every save
// replaces the file in one step); what was not saved is lost.
#pragma once

namespace platform
{

// How long the event loop has to take a termination request: the process
// is gone within 3 s of the signal, its log line and exit included.
inline constexpr int kTerminationTakeMs = 2500;

// The same for a request that comes while the program starts, before its
// event loop's first pass: the start's native work (the renderer, the
// first screen's pictures and sounds) runs without a look at the request
// and takes many seconds on a loaded machine, where a start that would
// have ended cleanly must not be cut short; it is bounded all the same. A
// start whose main thread stands still (no CPU time for kTerminationTakeMs:
// held in a call that does not come back) ends after kTerminationTakeMs.
inline constexpr int kTerminationStartTakeMs = 30000;

// How long after the signal a frame the display driver is presenting may
// still hold the request: the driver's work on one frame returns by itself
// (a software renderer on a loaded machine takes seconds over it), and the
// loop, which starts no frame once a request waits, takes the request next;
// from the frame's end it has kTerminationTakeMs. A present in which the
// main thread does no work for kTerminationTakeMs (a driver that waits for
// good) ends the game as any call that does not come back, one that works
// on past this time ends it here.
inline constexpr int kTerminationFrameTakeMs = 10000;

// The exit code of a process the watch ended: 128 + the signal's number,
// as a shell reports a process the signal ended (143 after SIGTERM, 130
// after SIGINT).
inline constexpr int TerminationExitCode(int signal) { return 128 + signal; }

// Installs the handler of SIGTERM, SIGINT and SIGHUP and starts the watch
// (once a process; later calls only unblock, see below). The one place the
// handler is installed: call it as early as the program starts, on the main
// thread, before the window system, whose own handlers are not used. A
// signal the program was started with ignored (a shell's background job
// ignores SIGINT, nohup SIGHUP) stays ignored: it neither reaches the game
// nor arms the watch. One the program was started with blocked (the parent's
// signal mask) is unblocked in the calling thread, and in the threads it
// starts from then on.
void StartTerminationWatch();

// Whether signal was ignored when StartTerminationWatch ran, and so is left
// ignored (false for a signal it does not watch, and before it ran).
bool IsSignalIgnoredAtStart(int signal);

// The signal of a termination request the event loop has not taken yet; 0
// when none waits. Safe from any thread.
int PeekTerminationRequest();

// The event loop takes the termination request: returns its signal (0 when
// none waited), and the watch stands down until the next signal.
int TakeTerminationRequest();

// The signal of the last request the event loop took (0 when none was taken
// since the start, or since ForgetTakenTermination): the program is ending
// because of it.
int GetTakenTerminationSignal();
void ForgetTakenTermination();

// Whether a termination request waits or was taken: the program ends for
// it, and nothing is drawn or shown any more (a frame would only hold the
// end up). Safe from any thread.
bool IsTerminationRequested();

// Whether the display driver is presenting a frame (main thread; the device
// marks its present). See kTerminationFrameTakeMs.
void MarkPresentingFrame(bool presenting);

// Marks the display driver's present for as long as it lives.
class TPresentingFrame
{
public:
    TPresentingFrame() { MarkPresentingFrame(true); }
    ~TPresentingFrame() { MarkPresentingFrame(false); }
    TPresentingFrame(const TPresentingFrame&) = delete;
    TPresentingFrame& operator=(const TPresentingFrame&) = delete;
};

// Whether the event loop runs (it has asked for an event). A request that
// comes before has kTerminationStartTakeMs to be taken, one that comes
// after kTerminationTakeMs.
void MarkEventLoopRunning(bool running);

}  // namespace platform
