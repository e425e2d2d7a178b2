// TRunawayGuard: every entry from native code into script code runs under
// one, so that a script that never returns cannot hold the main thread for
// good. While one is active, the state's loop-counting hook reads the clock
// every kRunawayGuardSteps jumps and calls (and steps of work inside native
// code: pattern matching, repetition, copies, table loops, the compiler's
// reading, the collector's trace); a
// script that has run past its time budget (the setting "scripttimebudget",
// in seconds) without returning or yielding, or that runs while a
// termination from outside waits, is stopped at the point it had reached.
// The stop ends the whole run (lua_stop): no pcall, xpcall or coroutine of
// a script keeps it, and once made, every later look in the run stops it
// again, until the run is back in the native code that entered it, whose
// usual failure path reports it; a native call that took the stop as a
// status hands it on to the script that called it as it returns. Every stop
// is logged with the file and line it was made at, and once the run is back
// in the native code that entered it, a collection takes back what the
// stopped code made. "__gc" handlers run under the guard too (see
// WatchScriptState).
//
// One runaway costs one budget: what the stopped run had entered is
// remembered until ForgetRunawayStops (called where a screen changes and a
// load begins): the function the run began with (for a coroutine resumed
// from its wait, the one it called from there, such as a screen's command)
// and every function on its stack that no call in script code reached (a
// file's main chunk, a function native code called, a table's handler that
// an operation ran). A later run that reaches one of them, from script code
// or native code alike, is stopped at the hook's first look rather than after
// a whole budget, and a run of that whole file is refused
// (RefuseStoppedScript). Other code of the same file runs as usual.
#pragma once

#include <cstdint>
#include <string>

#include "core/MainLoopWatch.h"
#include "core/String.h"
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
    lua_State* outer_;  // the entry this one is nested in runs there
    bool installed_ = false;
};

// The memory ceiling when the setting is not set, in megabytes.
inline constexpr double kDefaultScriptMemoryCeilingMb = 256.0;

// Puts a script state's "__gc" handlers under the guard (each run is an
// entry into script code, stopped as any other, and a failing one is logged
// rather than raised where the collection happened), and has a stop made
// inside a native call end the script that made the call as it returns.
// Gives the state its memory ceiling (the setting "scriptmemoryceiling", in
// megabytes): a run that would take the state past it is stopped where it
// asked for the memory, before it is allocated, as a runaway is (no pcall
// keeps the stop), with the file and line in the log.
void WatchScriptState(lua_State* L);

// Closes a state (lua_close). Outside a run, its "__gc" handlers are its
// clean-up and share one short budget, as those of the program's close do:
// a handler that runs past it is stopped, and the handlers left are freed
// unrun. Inside a run, the run's budget holds.
void CloseScriptState(lua_State* L);

// True, with a log line (the first time), when the guard stopped a run of
// this chunk's main function (a loaded function's source: "@" and the name
// for a file) since the last ForgetRunawayStops: the caller then does not
// run it again. why gets what to report: the stop's place and reason.
bool RefuseStoppedScript(const char* chunkName, TString* why = nullptr);

// The program's ending (NoteProgramEnding, IsProgramEnding) is noted in
// core/MainLoopWatch.h, where the host posts its quit: from then on the
// scripts that still run (screens closing, "__gc" handlers at the close)
// share one short budget, after which a run is stopped at its next look and
// the "__gc" handlers left are not run at all (their objects are freed as
// the state closes), however many there are.

// Forgets what was stopped so far (a new screen or load: a mended file runs
// again), with a line for each that was refused more than once.
void ForgetRunawayStops();
// A mark of the stops remembered so far: ForgetRunawayStopsBefore(mark)
// forgets those and keeps the ones made since (a screen's windows made while
// the last screen's were kept aside: what ran away on the last screen goes,
// and a screen that failed as it opened is refused at once next time).
uint64_t GetRunawayStopsMark();
void ForgetRunawayStopsBefore(uint64_t mark);

// How many stops the guard has made for running too long (tests).
int GetRunawayStopCount();

// Counts the runs of L's state's code (any of its threads) that the guard
// stopped (a runaway, a refusal, a termination): a reader whose count moved
// while its scripts ran had them stopped. The last such stop's message names
// the file and line. Other states' stops do not count.
int GetRunawayStopSerial(lua_State* L);
std::string GetLastRunawayStop(lua_State* L);
// The file and line ("main_menu.lua:4") of the code that ran long in that
// stop: where it was stopped, or, for a run refused at once, where the run
// it repeats was stopped; "" when the stop was made where no script line was
// on the stack.
std::string GetLastRunawayPlace(lua_State* L);

// Back to how the program starts (no run, no stops remembered, no ending
// noted), for tests.
void ResetRunawayGuard();
