// What a long run of script code needs to know about the main loop it holds
// up: whether the program was asked to end from outside (a signal, the window
// closed), whether it has decided to end (what runs from then on is its
// close), and whether the event loop has taken a turn since (a modal loop
// run from inside a script).
#pragma once

#include <cstdint>

// Asks the window system whether a termination request waits. Main thread.
using TTerminationCheck = bool (*)();

// Installs the check (null: none; the platform host sets it with its window).
void SetTerminationCheck(TTerminationCheck check);
// The installed check's answer; false without one.
bool IsTerminationPending();

// The program has decided to end, however it came to (a quit posted: the
// player's Quit, a window close, a termination from outside, a start that
// failed): whatever script code still runs belongs to the close, and the
// runaway guard holds it all to one short budget from the first call's time.
void NoteProgramEnding();
// True once NoteProgramEnding was called (until ForgetProgramEnding).
bool IsProgramEnding();
// When the ending was first noted (MonotonicMs); 0 before.
uint32_t GetProgramEndingMs();
// A new run of the program in the same process (tests) ends nothing yet.
void ForgetProgramEnding();

// Work that takes long whatever a script handed it (a file written and
// synced): the code that watches scripts is told, and looks at its clock as
// soon as the native call that did the work returns to the script. Any
// thread may note it; only the main thread's notes are passed on.
using TSlowWorkListener = void (*)();
void SetSlowWorkListener(TSlowWorkListener listener);
void NoteSlowWork();

// Counts the event loop's passes.
void MarkEventPass();
uint32_t GetEventPassCount();

// Back to no check, no passes and no ending, for tests.
void ResetMainLoopWatch();
