// The main loop's termination check and pass counter.
#include "core/MainLoopWatch.h"

#include <thread>

#include "core/MonotonicMs.h"

namespace
{

// The thread that first asked to hear of slow work: the main thread, where
// scripts run.
TSlowWorkListener gSlowWorkListener = nullptr;
// Set with the listener; NoteSlowWork passes on only the notes made on this thread.
std::thread::id gSlowWorkThread;

TTerminationCheck gTerminationCheck = nullptr;
uint32_t gEventPasses = 0;
bool gEnding = false;
uint32_t gEndingMs = 0;

}  // namespace

void SetTerminationCheck(TTerminationCheck check)
{
    gTerminationCheck = check;
}

bool IsTerminationPending()
{
    return gTerminationCheck != nullptr && gTerminationCheck();
}

void NoteProgramEnding()
{
    // Only the first call sets the time, so the close's budget runs from when the ending was first
    // noted.
    if (gEnding) return;
    gEnding = true;
    gEndingMs = MonotonicMs();
}

bool IsProgramEnding()
{
    return gEnding;
}

uint32_t GetProgramEndingMs()
{
    return gEnding ? gEndingMs : 0;
}

void ForgetProgramEnding()
{
    gEnding = false;
    gEndingMs = 0;
}

void SetSlowWorkListener(TSlowWorkListener listener)
{
    gSlowWorkListener = listener;
    gSlowWorkThread = std::this_thread::get_id();
}

void NoteSlowWork()
{
    if (gSlowWorkListener != nullptr && std::this_thread::get_id() == gSlowWorkThread)
        gSlowWorkListener();
}

void MarkEventPass()
{
    // Unsigned: it wraps to 0 after 2^32 passes, and the difference of two counts still gives the
    // passes between them.
    ++gEventPasses;
}

uint32_t GetEventPassCount()
{
    return gEventPasses;
}

void ResetMainLoopWatch()
{
    // The slow-work listener and its thread are left as they are.
    gTerminationCheck = nullptr;
    gEventPasses = 0;
    ForgetProgramEnding();
}
