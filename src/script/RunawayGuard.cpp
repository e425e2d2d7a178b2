// The runaway guard: the budget of the outermost script run and its hook.
#include "script/RunawayGuard.h"

#include <string>
#include <vector>

#include "core/Log.h"
#include "core/MainLoopWatch.h"
#include "core/MonotonicMs.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/String.h"

namespace
{

// How often, at most, the hook asks the window system about a termination:
// often enough to end within a second, rarely enough to cost nothing.
constexpr uint32_t kTerminationCheckMs = 50;

int gDepth = 0;
uint32_t gBudgetStartMs = 0;
uint32_t gBudgetMs = 0;  // 0: no limit
double gBudgetSeconds = 0;
uint32_t gEventPassAtStart = 0;
uint32_t gLastTerminationCheckMs = 0;
// The outermost run: the state it entered and how many call records that
// state had open then (what the run called sits above them).
lua_State* gRunL = nullptr;
int gRunBaseDepth = 0;
// Set once the guard has stopped the outermost run: every later look in it
// stops it again, so a script that keeps the error from a protected call of
// its own cannot run on.
bool gRunStopped = false;
std::string gRunStopText;
int gStopCount = 0;
// Every stop made, a refusal or a termination among them, and the last one's
// message, for a reader that must know whether its scripts were stopped.
int gStopSerial = 0;
std::string gLastStop;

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
    int refused = 0;
};
std::vector<SStopped> gStopped;

SStopped* FindStopped(const char* source, int line)
{
    if (source == nullptr) return nullptr;
    for (SStopped& s : gStopped)
        if (s.line == line && s.source == source) return &s;
    return nullptr;
}

// A chunk name as messages show it: a file's without its "@" mark.
const char* ShownName(const char* source)
{
    return source[0] == '@' || source[0] == '=' ? source + 1 : source;
}

// What a stopped entry is called in messages.
TString Described(const std::string& source, int line)
{
    if (line == 0) return TString::Format("the main chunk of %s", ShownName(source.c_str()));
    return TString::Format("the function at %s:%d", ShownName(source.c_str()), line);
}

void StartBudget()
{
    gBudgetStartMs = MonotonicMs();
    gEventPassAtStart = GetEventPassCount();
    gLastTerminationCheckMs = gBudgetStartMs;
    gRunStopped = false;
    gRunStopText.clear();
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

// The script function the outermost run entered: the first one called above
// where the run began on its state (else the first on the hooked thread).
bool FindRunEntry(lua_State* L, lua_Debug* ar)
{
    if (gRunL != nullptr)
    {
        const int top = lua_getdepth(gRunL);
        for (int depth = gRunBaseDepth + 1; depth <= top; ++depth)
            if (lua_getstackat(gRunL, depth, ar) && lua_getinfo(gRunL, "S", ar) != 0 &&
                IsScriptFunction(*ar))
                return true;
    }
    const int top = lua_getdepth(L);
    for (int depth = 1; depth <= top; ++depth)
        if (lua_getstackat(L, depth, ar) && lua_getinfo(L, "S", ar) != 0 && IsScriptFunction(*ar))
            return true;
    return false;
}

// Ends the outermost run with text at the point the script had reached
// ("file:line: ..."): a stop, which no protected call of a script keeps,
// logged first when log is set (wherever it goes, the stop must be named).
// Every later look in the run stops it again.
[[noreturn]] void Stop(lua_State* L, const char* text, bool log)
{
    lua_Debug at;
    if (FindScriptLevel(L, &at))
        lua_pushfstring(L, "%s:%d: %s", at.short_src, at.currentline, text);
    else
        lua_pushstring(L, text);
    if (log) LogPrintf("runaway guard: %s", lua_tostring(L, -1));
    if (!gRunStopped)
    {
        gRunStopped = true;
        gRunStopText = text;
        ++gStopSerial;
        gLastStop = lua_tostring(L, -1);
    }
    lua_stop(L);
    __builtin_unreachable();
}

void GuardHook(lua_State* L, lua_Debug*)
{
    if (gDepth == 0) return;  // a thread left hooked after its run
    const uint32_t now = MonotonicMs();
    // A modal loop run from inside a script (a dialog held open) is the game
    // running, not the script: each of its passes starts a new budget, and
    // the scripts it runs are not held to a stop made before it.
    if (GetEventPassCount() != gEventPassAtStart)
    {
        gEventPassAtStart = GetEventPassCount();
        gBudgetStartMs = now;
        gRunStopped = false;
    }
    if (gRunStopped) Stop(L, gRunStopText.c_str(), false);
    if (now - gLastTerminationCheckMs >= kTerminationCheckMs)
    {
        gLastTerminationCheckMs = now;
        if (IsTerminationPending()) Stop(L, "script stopped: the program is ending", true);
    }
    const bool expired = gBudgetMs != 0 && now - gBudgetStartMs > gBudgetMs;
    if (!expired && gStopped.empty()) return;
    // What ran away before is stopped at its first look rather than after a
    // whole budget.
    lua_Debug entry;
    const bool found = FindRunEntry(L, &entry);
    if (found && !gStopped.empty())
    {
        if (SStopped* stopped = FindStopped(entry.source, entry.linedefined))
        {
            const bool first = stopped->refused++ == 0;
            const TString text =
                TString::Format("script stopped at once: %s ran longer than %g s before",
                                Described(stopped->source, stopped->line).CStr(), stopped->seconds);
            Stop(L, text.CStr(), first);
        }
    }
    if (expired)
    {
        ++gStopCount;
        const TString text = TString::Format("script ran longer than %g s", gBudgetSeconds);
        if (found)
        {
            gStopped.push_back(SStopped{entry.source, entry.linedefined, gBudgetSeconds, {}, 0});
            lua_Debug at;
            gStopped.back().stop =
                FindScriptLevel(L, &at)
                    ? TString::Format("%s:%d: %s", at.short_src, at.currentline, text.CStr()).CStr()
                    : text.CStr();
        }
        Stop(L, text.CStr(), true);
    }
}

}  // namespace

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
    for (const SStopped& s : gStopped)
        if (s.refused > 1)
            LogPrintf("runaway guard: %d runs of %s refused after its stop", s.refused,
                      Described(s.source, s.line).CStr());
    gStopped.clear();
}

int GetRunawayStopCount()
{
    return gStopCount;
}

int GetRunawayStopSerial()
{
    return gStopSerial;
}

const std::string& GetLastRunawayStop()
{
    return gLastStop;
}

void ResetRunawayGuard()
{
    gStopped.clear();
    gStopCount = 0;
}

TRunawayGuard::TRunawayGuard(lua_State* L) : L_(L)
{
    if (gDepth++ == 0)
    {
        const TString setting = GetSetting(kSettingScriptTimeBudget);
        gBudgetSeconds = setting.IsEmpty() ? kDefaultScriptTimeBudget : setting.ToFloat();
        // Half the clock's range at most, so that the difference of two
        // readings always compares right.
        constexpr double kLongestMs = 2147483647.0;
        const double ms = gBudgetSeconds * 1000.0;
        gBudgetMs = ms <= 0 ? 0 : ms >= kLongestMs ? 0x7fffffffu : static_cast<uint32_t>(ms + 0.5);
        if (ms > 0 && gBudgetMs == 0) gBudgetMs = 1;
        StartBudget();
        gRunL = L_;
        // A thread resumed from a yield runs the coroutine it holds: that
        // is what the run entered, from its first record on.
        gRunBaseDepth = L_ != nullptr && !lua_isyielded(L_) ? lua_getdepth(L_) : 0;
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
    if (--gDepth == 0)
    {
        gRunL = nullptr;
        gRunStopped = false;
    }
}
