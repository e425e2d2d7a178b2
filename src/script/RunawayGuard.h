// TRunawayGuard: every entry from native code into script code runs under
// one, so that a script that never returns cannot hold the main thread for
// good. While one is active, the state's loop-counting hook reads the clock
// every kRunawayGuardSteps jumps and calls (and steps of work inside the
// native library functions: pattern matching, repetition, table loops); a
// script that has run past its time budget (the setting "scripttimebudget",
// in seconds) without returning or yielding, or that runs while a
// termination from outside waits, is stopped with an error at the point it
// had reached, which its caller's usual failure path reports. Every stop is
// logged with the file and line it was made at, wherever the error goes
// afterwards (a coroutine's error goes back to the script that resumed it).
//
// One runaway costs one budget: the file a script was stopped in is
// remembered until ForgetRunawayStops (called where a load begins), and
// code of that file that runs long again is stopped at the hook's next look
// rather than after a whole budget, as is a run of the whole file
// (RefuseStoppedScript).
#pragma once

#include "script/lang/lua.h"

// Jumps and script-function entries between two looks at the clock.
inline constexpr int kRunawayGuardSteps = 1000;
// The budget when the setting is not set.
inline constexpr double kDefaultScriptTimeBudget = 10.0;

class TRunawayGuard
{
public:
    // Starts a budget when no other guard is active; installs the hook on L
    // unless L already has a hook (someone else's, which is left alone).
    explicit TRunawayGuard(lua_State* L);
    // Removes the hook it installed.
    ~TRunawayGuard();
    TRunawayGuard(const TRunawayGuard&) = delete;
    TRunawayGuard& operator=(const TRunawayGuard&) = delete;

private:
    lua_State* L_;
    bool installed_ = false;
};

// True, with a log line (the first time), when the guard stopped a script
// of this chunk (a loaded function's source: "@" and the name for a file)
// since the last ForgetRunawayStops: the caller then does not run it again.
bool RefuseStoppedScript(const char* chunkName);

// Forgets the files stopped so far (a new load begins: a mended file runs
// again), with a line for each that was refused more than once.
void ForgetRunawayStops();

// How many stops the guard has made for running too long (tests).
int GetRunawayStopCount();

// Back to no stops remembered, for tests.
void ResetRunawayGuard();
