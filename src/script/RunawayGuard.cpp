// The runaway guard: the budget of the outermost script run and its hook.
#include "script/RunawayGuard.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/MainLoopWatch.h"
#include "core/MonotonicMs.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/String.h"
#include "script/Binding.h"
#include "script/lang/object.h"

namespace
{

// How often, at most, the hook asks the window system about a termination:
// often enough to end within a second, rarely enough to cost nothing.
constexpr uint32_t kTerminationCheckMs = 50;
// What the scripts that run after the program noted its ending (screens
// closing, "__gc" handlers at the close) may take together: a run that
// reaches the hook after it is spent is stopped there, and "__gc" handlers
// are not run once it is spent, so the close takes as long with a thousand
// looping handlers as with one.
constexpr uint32_t kClosingScriptsMs = 250;

// What the guard stopped since the last ForgetRunawayStops: the script
// function a run entered (a file's main chunk, a function native code called,
// a table's handler), by its chunk and the line it starts at (0: the main
// chunk), and how often running it again was refused.
struct SStopped
{
    std::string source;
    int line = 0;
    double seconds = 0;  // the budget it ran past
    std::string stop;    // the stop's message: where it was made
    std::string place;   // "file:line" of the code that ran long ("" when none had a line)
    int refused = 0;
    uint64_t order = 0;  // stops remembered before it
};

// The stops made in one script state's code (by its main thread): a reader
// of the state's scripts judges them by these, not by other states' stops.
struct SStateStops
{
    lua_State* main = nullptr;
    int serial = 0;         // runs of the state's code that were stopped
    unsigned run = 0;       // the last of them
    std::string last;       // its first stop's message
    std::string place;      // "file:line" of the code that ran long, for a refusal the stop's it repeats
};

// Everything the guard keeps, reset whole for tests.
struct SGuardState
{
    int depth = 0;
    unsigned run = 0;  // counts outermost runs
    uint32_t budgetStartMs = 0;
    uint32_t budgetMs = 0;  // 0: no limit
    double budgetSeconds = 0;
    // The settings' version the budget was read at: an entry reads and
    // parses the setting again only after the settings changed.
    bool budgetRead = false;
    uint32_t budgetVersion = 0;
    uint32_t eventPassAtStart = 0;
    uint32_t lastTerminationCheckMs = 0;
    // The outermost run: the state it entered and how many call records that
    // state had open then (what the run called sits above them).
    lua_State* runL = nullptr;
    int runBaseDepth = 0;
    // Set once the guard has stopped the outermost run: every later look in
    // it stops it again, so a script that keeps the error from a protected
    // call of its own cannot run on.
    bool runStopped = false;
    std::string runStopText;
    int stopCount = 0;
    // A collection runs (the one after a stop, or the one whose "__gc"
    // handlers run): a stop in it is followed by no collection of its own.
    bool collecting = false;
    // The thread the innermost entry runs on: where the hook is made due when
    // a native call did slow work (NoteSlowWork).
    lua_State* innermost = nullptr;
    // A state being closed outside any run (CloseScriptState): its "__gc"
    // handlers share one short budget from closeStartMs.
    lua_State* closing = nullptr;
    uint32_t closeStartMs = 0;
    // The last look that found nothing the run entered among what was
    // stopped: while no entry was made since (on the thread looked at, or on
    // the run's own), only the function the run began with can be new.
    struct
    {
        bool valid = false;
        unsigned run = 0;
        lua_State* L = nullptr;
        unsigned entries = 0;
        unsigned runEntries = 0;
        size_t stopped = 0;
    } clear;
    bool toldHandlersSkipped = false;  // said once for the close
    std::vector<SStopped> stopped;
    uint64_t stopsRemembered = 0;  // entries ever added to stopped
    std::vector<SStateStops> stateStops;
};
SGuardState gGuard;

SStopped* FindStopped(const char* source, int line)
{
    if (source == nullptr) return nullptr;
    for (SStopped& s : gGuard.stopped)
        if (s.line == line && s.source == source) return &s;
    return nullptr;
}

SStateStops* FindStateStops(lua_State* L)
{
    if (L == nullptr) return nullptr;
    lua_State* main = lua_mainthread(L);
    for (SStateStops& s : gGuard.stateStops)
        if (s.main == main) return &s;
    return nullptr;
}

// What a stopped entry is called in messages: a file by its name (without
// its "@" mark), a text run by its first words as the engine shows it, never
// the whole text, however long.
TString Described(const std::string& source, int line)
{
    char text[LUA_IDSIZE];
    const char* shown = source.c_str() + 1;
    if (source[0] != '@' && source[0] != '=')
    {
        ChunkId(text, source.c_str(), sizeof text);
        shown = text;
    }
    if (line == 0) return TString::Format("the main chunk of %s", shown);
    return TString::Format("the function at %s:%d", shown, line);
}

// The budget as the setting gives it now.
void ReadBudget()
{
    const uint32_t version = GetSettingsVersion();
    if (gGuard.budgetRead && gGuard.budgetVersion == version) return;
    gGuard.budgetRead = true;
    gGuard.budgetVersion = version;
    const TString setting = GetSetting(kSettingScriptTimeBudget);
    gGuard.budgetSeconds = setting.IsEmpty() ? kDefaultScriptTimeBudget : setting.ToFloat();
    // Half the clock's range at most, so that the difference of two
    // readings always compares right.
    constexpr double kLongestMs = 2147483647.0;
    const double ms = gGuard.budgetSeconds * 1000.0;
    gGuard.budgetMs = ms <= 0 ? 0 : ms >= kLongestMs ? 0x7fffffffu : static_cast<uint32_t>(ms + 0.5);
    if (ms > 0 && gGuard.budgetMs == 0) gGuard.budgetMs = 1;
}

// The program is ending and its scripts' shared time is spent.
bool ClosingBudgetSpent(uint32_t now)
{
    return IsProgramEnding() && now - GetProgramEndingMs() >= kClosingScriptsMs;
}

// L's state is being closed and its handlers' shared time is spent.
bool StateCloseSpent(lua_State* L, uint32_t now)
{
    return gGuard.closing != nullptr && lua_mainthread(L) == gGuard.closing &&
           now - gGuard.closeStartMs >= kClosingScriptsMs;
}

// Slow work done in a native call (a file written): the hook looks at the
// clock before the script's next instruction.
void LookSoon()
{
    if (gGuard.depth > 0 && gGuard.innermost != nullptr)
        lua_chargesteps(gGuard.innermost, kRunawayGuardSteps);
}

void StartBudget()
{
    gGuard.budgetStartMs = MonotonicMs();
    gGuard.eventPassAtStart = GetEventPassCount();
    gGuard.lastTerminationCheckMs = gGuard.budgetStartMs;
    gGuard.runStopped = false;
    gGuard.runStopText.clear();
}

// A modal loop run from inside a script (a dialog held open) is the game
// running, not the script: each of its passes starts a new budget, and the
// scripts it runs, or the script that opened it, are not held to a stop made
// before it.
void NoteEventPass(uint32_t now)
{
    if (GetEventPassCount() == gGuard.eventPassAtStart) return;
    gGuard.eventPassAtStart = GetEventPassCount();
    gGuard.budgetStartMs = now;
    gGuard.runStopped = false;
}

bool IsScriptFunction(const lua_Debug& ar)
{
    return ar.what != nullptr && ar.what[0] != 'C' && ar.what[0] != 't';
}

// The innermost script function that has a line (a native function, such
// as the pattern matcher the hook may run from, has none).
bool FindScriptLevel(lua_State* L, lua_Debug* ar)
{
    for (int level = 0; lua_getstack(L, level, ar); ++level)
    {
        if (lua_getinfo(L, "Sl", ar) != 0 && ar->currentline > 0) return true;
    }
    return false;
}

// A script function a run entered, by its chunk and the line it starts at
// (0: a main chunk). The source stays valid while the function is on the
// stack it was read from.
struct SEntered
{
    const char* source;
    int line;
};

// Adds the script function at depth on L, when it is one.
bool AddEntered(lua_State* L, int depth, std::vector<SEntered>& entered)
{
    lua_Debug ar;
    if (!lua_getstackat(L, depth, &ar) || lua_getinfo(L, "S", &ar) == 0 || !IsScriptFunction(ar))
        return false;
    entered.push_back(SEntered{ar.source, ar.linedefined});
    return true;
}

// Adds every script function above depth from on L that no call in script
// code reached: one that native code called (a file's main chunk, a function
// a library function calls back) or a table's handler that an operation ran.
void AddEnteredAbove(lua_State* L, int from, std::vector<SEntered>& entered)
{
    const int top = lua_getdepth(L);
    for (int depth = from + 1; depth <= top; ++depth)
        if (!lua_iscalledbyscript(L, depth)) AddEntered(L, depth, entered);
}

// The function the run on runL began with (see FindEntered below) added to
// entered, which is empty; returns the depth it was found at above where the
// run began, or one above the top when it was not found there.
int AddRunsFirstEntered(lua_State* runL, std::vector<SEntered>& entered)
{
    const int top = lua_getdepth(runL);
    int depth = gGuard.runBaseDepth + 1;
    while (depth <= top && !AddEntered(runL, depth, entered)) ++depth;
    if (entered.empty())
        for (int below = top < gGuard.runBaseDepth ? top : gGuard.runBaseDepth; below > 0; --below)
            if (AddEntered(runL, below, entered)) break;
    return depth;
}

// What the outermost run entered, as the stack shows it now: first the
// function it began with (the first one called above where the run began on
// its state; a coroutine resumed from a wait begins where it waited, so it is
// what the coroutine called from there, or, while it runs on in the
// functions that waited, the innermost of those), then each script function
// above that which no call in script code reached, however deep (so a
// handler of a table is what ran away whichever read reached it). Without a
// run on record, the same from the first function on the hooked thread.
const std::vector<SEntered>& FindEntered(lua_State* L)
{
    static std::vector<SEntered> entered;
    entered.clear();
    lua_State* runL = gGuard.runL;
    if (runL != nullptr)
    {
        const int depth = AddRunsFirstEntered(runL, entered);
        AddEnteredAbove(runL, depth, entered);
    }
    if (runL == L) return entered;
    // Another thread the run resumed: what it runs, from its first function.
    const int top = lua_getdepth(L);
    int depth = 1;
    while (depth <= top && !AddEntered(L, depth, entered)) ++depth;
    AddEnteredAbove(L, depth, entered);
    return entered;
}

// Notes a stop of L's state's code, once a run.
void NoteStateStop(lua_State* L, const char* message, const std::string& place)
{
    SStateStops* stops = FindStateStops(L);
    if (stops == nullptr)
    {
        gGuard.stateStops.push_back(SStateStops{lua_mainthread(L), 0, 0, {}, {}});
        stops = &gGuard.stateStops.back();
    }
    if (stops->serial > 0 && stops->run == gGuard.run) return;
    ++stops->serial;
    stops->run = gGuard.run;
    stops->last = message;
    stops->place = place;
}

// Where the script had reached ("file:line"); "" when no script function
// with a line is on the stack.
std::string PlaceReached(lua_State* L)
{
    lua_Debug at;
    if (!FindScriptLevel(L, &at)) return std::string();
    return TString::Format("%s:%d", at.short_src, at.currentline).CStr();
}

// Ends the outermost run with text at the point the script had reached
// ("file:line: ..."): a stop, which no protected call of a script keeps,
// logged first when log is set (wherever it goes, the stop must be named).
// Every later look in the run stops it again. ranLong names the code that ran
// long when another place than the one reached (a refusal repeats a stop).
[[noreturn]] void Stop(lua_State* L, const char* text, bool log, const std::string* ranLong = nullptr)
{
    const std::string place = PlaceReached(L);
    if (!place.empty())
        lua_pushfstring(L, "%s: %s", place.c_str(), text);
    else
        lua_pushstring(L, text);
    if (log) LogPrintf("runaway guard: %s", lua_tostring(L, -1));
    if (!gGuard.runStopped)
    {
        gGuard.runStopped = true;
        gGuard.runStopText = text;
    }
    NoteStateStop(L, lua_tostring(L, -1), ranLong != nullptr ? *ranLong : place);
    lua_stop(L);
    __builtin_unreachable();
}

// Stops the run when one of entered ran away before (since the last
// ForgetRunawayStops).
void StopIfStoppedBefore(lua_State* L, const std::vector<SEntered>& entered)
{
    for (const SEntered& e : entered)
        if (SStopped* stopped = FindStopped(e.source, e.line))
        {
            const bool first = stopped->refused++ == 0;
            TString text = TString::Format(
                "script stopped at once: %s ran longer than %g s before",
                Described(stopped->source, stopped->line).CStr(), stopped->seconds);
            if (!stopped->place.empty()) text += TString(" (stopped at ") + stopped->place.c_str() + ")";
            Stop(L, text.CStr(), first, &stopped->place);
        }
}

// What ran away before is stopped at its first look rather than after a
// whole budget, wherever the run reached it from. The whole stack is read
// only when something was entered since the last look found it clear;
// otherwise only the function the run began with, which returns alone can
// change.
void StopIfReachedStopped(lua_State* L)
{
    lua_State* runL = gGuard.runL;
    const unsigned entries = lua_getentrycount(L);
    const unsigned runEntries = runL != nullptr ? lua_getentrycount(runL) : 0;
    auto& clear = gGuard.clear;
    if (clear.valid && clear.run == gGuard.run && clear.L == L && clear.entries == entries &&
        clear.runEntries == runEntries && clear.stopped == gGuard.stopped.size())
    {
        static std::vector<SEntered> first;
        first.clear();
        if (runL != nullptr) AddRunsFirstEntered(runL, first);
        StopIfStoppedBefore(L, first);
        return;
    }
    StopIfStoppedBefore(L, FindEntered(L));
    clear.valid = true;
    clear.run = gGuard.run;
    clear.L = L;
    clear.entries = entries;
    clear.runEntries = runEntries;
    clear.stopped = gGuard.stopped.size();
}

void GuardHook(lua_State* L, lua_Debug*)
{
    if (gGuard.depth == 0) return;  // a thread left hooked after its run
    const uint32_t now = MonotonicMs();
    NoteEventPass(now);
    if (gGuard.runStopped) Stop(L, gGuard.runStopText.c_str(), false);
    if (ClosingBudgetSpent(now))
        Stop(L, "script stopped: the program is ending", true);
    if (StateCloseSpent(L, now)) Stop(L, "script stopped: its state is closing", true);
    if (now - gGuard.lastTerminationCheckMs >= kTerminationCheckMs)
    {
        gGuard.lastTerminationCheckMs = now;
        if (IsTerminationPending()) Stop(L, "script stopped: the program is ending", true);
    }
    const bool expired = gGuard.budgetMs != 0 && now - gGuard.budgetStartMs > gGuard.budgetMs;
    if (!expired && gGuard.stopped.empty()) return;
    if (!gGuard.stopped.empty()) StopIfReachedStopped(L);
    if (expired)
    {
        const std::vector<SEntered>& entered = FindEntered(L);
        ++gGuard.stopCount;
        const TString text = TString::Format("script ran longer than %g s", gGuard.budgetSeconds);
        const std::string place = PlaceReached(L);
        const std::string stop = place.empty() ? text.CStr() : place + ": " + text.CStr();
        for (const SEntered& e : entered)
            if (FindStopped(e.source, e.line) == nullptr)
                gGuard.stopped.push_back(SStopped{e.source, e.line, gGuard.budgetSeconds, stop,
                                                  place, 0, gGuard.stopsRemembered++});
        Stop(L, text.CStr(), true);
    }
}

// A native call that a stop went through came back to the script that
// made it: the stopped run ends there too, rather than at the hook's next
// look, whatever lay between (a host call that took the stop as a status).
void StopAfterNativeCall(lua_State* L)
{
    if (gGuard.depth == 0) return;
    NoteEventPass(MonotonicMs());
    if (gGuard.runStopped) Stop(L, gGuard.runStopText.c_str(), false);
}

// True when the time of the close the handlers run in is spent, said once
// for the program's close.
bool HandlersLeftUnrun(lua_State* L)
{
    const uint32_t now = MonotonicMs();
    if (ClosingBudgetSpent(now))
    {
        if (!gGuard.toldHandlersSkipped)
            LogPrintf("runaway guard: the \"__gc\" handlers left are not run: the program is ending");
        gGuard.toldHandlersSkipped = true;
        return true;
    }
    return StateCloseSpent(L, now);
}

// Runs a state's "__gc" handlers as any other entry into script code: under
// the budget of the run they fall in (or one of their own), protected, a
// failing handler logged (the engine runs the rest after it). Once one was
// stopped, the rest of them wait for the state's next collection (at its
// close they are freed unrun): each would be stopped at its first look
// anyway, so many looping handlers cost one budget, not one each.
int RunFinalisers(lua_State* L, lua_CFunction run)
{
    // Once the close's time is spent none runs: the engine keeps them
    // pending, and the state's close frees their objects unrun.
    if (HandlersLeftUnrun(L)) return 1;
    int status;
    // They run in a collection or a close: no collection follows a stop in
    // them (the close frees it all; a collection's garbage waits for the next).
    const bool collecting = gGuard.collecting;
    gGuard.collecting = true;
    {
        TRunawayGuard guard(L);
        status = lua_cpcall(L, run, nullptr);
    }
    gGuard.collecting = collecting;
    if (status == 0) return 0;
    // A stop is logged by the guard, with its place.
    if (status != LUA_ERRSTOP) LogPrintf("__gc handler failed: %s", LuaErrorText(L, -1).CStr());
    lua_pop(L, 1);
    if (status != LUA_ERRSTOP) return 0;
    HandlersLeftUnrun(L);
    return 1;
}

int CollectAll(lua_State* L)
{
    lua_setgcthreshold(L, 0);
    return 0;
}

// What a stopped run made and no longer reaches goes now, not when the
// state next grows to twice what it held at its peak.
void CollectAfterStop(lua_State* L)
{
    // The program is ending, or asked from outside to end (the stop was made
    // for it): its states close soon and free it all, where a collection for
    // each stopped run of the close would cost the square of their number,
    // and one before the event loop takes the request holds the end back.
    if (gGuard.collecting || IsProgramEnding() || IsTerminationPending()) return;
    gGuard.collecting = true;
    int status;
    {
        TRunawayGuard guard(L);
        status = lua_cpcall(L, CollectAll, nullptr);
    }
    if (status != 0) lua_pop(L, 1);
    gGuard.collecting = false;
}

// Every entry into a state's script code passes here (a call or resume from
// native code, a metamethod that a read, write, comparison, concatenation or
// length made from native code runs): one that no guard watches yet gets a
// budget of its own, however it was entered, and every one is watched on
// the thread it runs on. What an entry that no protected
// call catches raised is logged here; the entry gives nil.
int RunEntry(lua_State* L, lua_EntryCall call, void* ud)
{
    int status;
    {
        // Inside a run already, the run's budget holds; the guard still
        // watches L, which may be another thread or state than the run's.
        TRunawayGuard guard(L);
        status = call(L, ud);
    }
    // A stop is logged by the guard, with its place.
    if (status != 0 && status != LUA_ERRSTOP)
        LogPrintf("script error outside a protected call: %s", LuaErrorText(L, -1).CStr());
    return status;
}

// A growth past the state's memory ceiling in a run the guard watches: the
// run ends there, before the memory is allocated. Outside one the engine's
// error stands.
void RefuseMemory(lua_State* L, size_t ceiling, size_t)
{
    if (gGuard.depth == 0) return;
    const TString text =
        TString::Format("script stopped: it needed more memory than the %g MB its state may hold "
                        "(the setting %s)",
                        static_cast<double>(ceiling) / (1024.0 * 1024.0), kSettingScriptMemoryCeiling);
    Stop(L, text.CStr(), true);
}

// The ceiling the setting names, in bytes (0: none).
size_t MemoryCeiling()
{
    const TString setting = GetSetting(kSettingScriptMemoryCeiling);
    const double mb = setting.IsEmpty() ? kDefaultScriptMemoryCeilingMb : setting.ToFloat();
    if (!(mb > 0)) return 0;
    constexpr double kMostMb = 1024.0 * 1024.0;  // a terabyte: beyond any machine
    const auto bytes = static_cast<size_t>((mb < kMostMb ? mb : kMostMb) * 1024.0 * 1024.0);
    return bytes > 0 ? bytes : 1;
}

}  // namespace

void CloseScriptState(lua_State* L)
{
    if (L == nullptr) return;
    if (gGuard.depth > 0 || gGuard.closing != nullptr)
    {
        // Inside a run its budget holds.
        lua_close(L);
        return;
    }
    gGuard.closing = lua_mainthread(L);
    gGuard.closeStartMs = MonotonicMs();
    lua_close(L);
    gGuard.closing = nullptr;
}

void WatchScriptState(lua_State* L)
{
    if (L == nullptr) return;
    lua_setwatch(L, RunFinalisers, StopAfterNativeCall);
    lua_setentryrunner(L, RunEntry);
    lua_setmemoryceiling(L, MemoryCeiling(), RefuseMemory);
}

bool RefuseStoppedScript(const char* chunkName, TString* why)
{
    SStopped* stopped = FindStopped(chunkName, 0);
    if (stopped == nullptr) return false;
    if (why != nullptr) *why = TString::Format("%s before; not run again", stopped->stop.c_str());
    if (stopped->refused++ == 0)
        LogPrintf("runaway guard: %s not run: it ran longer than %g s before",
                  Described(stopped->source, 0).CStr(), stopped->seconds);
    return true;
}

void ForgetRunawayStops()
{
    ForgetRunawayStopsBefore(gGuard.stopsRemembered);
}

uint64_t GetRunawayStopsMark()
{
    return gGuard.stopsRemembered;
}

void ForgetRunawayStopsBefore(uint64_t mark)
{
    auto& stopped = gGuard.stopped;
    for (const SStopped& s : stopped)
        if (s.order < mark && s.refused > 1)
            LogPrintf("runaway guard: %d runs of %s refused after its stop", s.refused,
                      Described(s.source, s.line).CStr());
    stopped.erase(std::remove_if(stopped.begin(), stopped.end(),
                                 [mark](const SStopped& s) { return s.order < mark; }),
                  stopped.end());
}

int GetRunawayStopCount()
{
    return gGuard.stopCount;
}

int GetRunawayStopSerial(lua_State* L)
{
    const SStateStops* stops = FindStateStops(L);
    return stops != nullptr ? stops->serial : 0;
}

std::string GetLastRunawayStop(lua_State* L)
{
    const SStateStops* stops = FindStateStops(L);
    return stops != nullptr ? stops->last : std::string();
}

std::string GetLastRunawayPlace(lua_State* L)
{
    const SStateStops* stops = FindStateStops(L);
    return stops != nullptr ? stops->place : std::string();
}

void ResetRunawayGuard()
{
    gGuard = SGuardState();
    ForgetProgramEnding();
}

TRunawayGuard::TRunawayGuard(lua_State* L) : L_(L), outer_(gGuard.innermost)
{
    gGuard.innermost = L_;
    if (gGuard.depth++ == 0)
    {
        SetSlowWorkListener(LookSoon);
        ++gGuard.run;
        ReadBudget();
        StartBudget();
        gGuard.runL = L_;
        // A thread resumed from a yield goes on where it waited: the native
        // function that yielded returns, and what the functions below it
        // call from there is what the run entered (a command a screen's
        // message loop runs), not the coroutine they run in.
        gGuard.runBaseDepth = L_ == nullptr        ? 0
                              : lua_isyielded(L_) ? lua_getdepth(L_) - 1
                                                  : lua_getdepth(L_);
    }
    if (L_ != nullptr && lua_gethook(L_) == nullptr)
    {
        lua_sethook(L_, GuardHook, LUA_MASKLOOP, kRunawayGuardSteps);
        installed_ = true;
    }
}

TRunawayGuard::~TRunawayGuard()
{
    if (installed_ && lua_gethook(L_) == GuardHook) lua_sethook(L_, nullptr, 0, 0);
    gGuard.innermost = outer_;
    if (--gGuard.depth != 0) return;
    lua_State* stopped = gGuard.runStopped ? gGuard.runL : nullptr;
    gGuard.runL = nullptr;
    gGuard.runStopped = false;
    // Not while an error unwinds through the host code that made the guard.
    if (stopped != nullptr && std::uncaught_exceptions() == 0) CollectAfterStop(stopped);
}
