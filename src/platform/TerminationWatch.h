// The last line of defence against a main thread that never comes back to
// its event loop: a termination request from outside (SIGTERM, SIGINT) that
// the loop has not taken within the watch's time ends the process there and
// then. The profile on disk stays whole (every save replaces the file in one
// step); what was not saved is lost.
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

// The exit code of a process the watch ended: 128 + the signal's number,
// as a shell reports a process the signal ended (143 after SIGTERM, 130
// after SIGINT).
inline constexpr int TerminationExitCode(int signal) { return 128 + signal; }

// Starts watching SIGTERM and SIGINT (once a process; later calls do
// nothing). The handler in place before (the window system's, which queues
// the close request the event loop reads) still runs for each signal. Call
// it after the window system has set its own handlers.
void StartTerminationWatch();

// The event loop has taken the termination request: the watch stands down
// until the next signal.
void TakeTerminationRequest();

// Whether the event loop runs (it has asked for an event). A request that
// comes before has kTerminationStartTakeMs to be taken, one that comes
// after kTerminationTakeMs.
void MarkEventLoopRunning(bool running);

}  // namespace platform
