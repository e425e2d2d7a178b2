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
// Whether the outermost run has logged a stop: a script that catches the
// error and runs on is stopped again at every look, and logged once.
bool gLoggedThisRun = false;
int gStopCount = 0;

// A chunk the guard stopped since the last ForgetRunawayStops, and how often
// running it again was refused.
struct SStopped
{
    std::string source;
    int refused = 0;
};
std::vector<SStopped> gStopped;

SStopped* FindStopped(const char* source)
{
    if (source == nullptr) return nullptr;
    for (SStopped& s : gStopped)
        if (s.source == source) return &s;
    return nullptr;
}

// A chunk name as messages show it: a file's without its "@" mark.
const char* ShownName(const char* source)
{
    return source[0] == '@' || source[0] == '=' ? source + 1 : source;
}

void StartBudget()
{
    gBudgetStartMs = MonotonicMs();
    gEventPassAtStart = GetEventPassCount();
    gLastTerminationCheckMs = gBudgetStartMs;
    gLoggedThisRun = false;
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

// Raises the error at the point the script had reached ("file:line: ..."),
// logged first: the script may catch it, a coroutine hands it back to the
// script that resumed it, and the stop must be named either way.
[[noreturn]] void Stop(lua_State* L, const lua_Debug* at, const char* text, bool log)
{
    if (at != nullptr)
        lua_pushfstring(L, "%s:%d: %s", at->short_src, at->currentline, text);
    else
        lua_pushstring(L, text);
    if (log && !gLoggedThisRun)
    {
        gLoggedThisRun = true;
        LogPrintf("runaway guard: %s", lua_tostring(L, -1));
    }
    lua_error(L);
    __builtin_unreachable();
}

void GuardHook(lua_State* L, lua_Debug*)
{
    if (gDepth == 0) return;  // a thread left hooked after its run
    const uint32_t now = MonotonicMs();
    // A modal loop run from inside a script (a dialog held open) is the game
    // running, not the script: each of its passes starts a new budget.
    if (GetEventPassCount() != gEventPassAtStart)
    {
        gEventPassAtStart = GetEventPassCount();
        gBudgetStartMs = now;
        gLoggedThisRun = false;
    }
    // Where the script is, looked up only when it matters.
    lua_Debug at;
    if (now - gLastTerminationCheckMs >= kTerminationCheckMs)
    {
        gLastTerminationCheckMs = now;
        if (IsTerminationPending())
            Stop(L, FindScriptLevel(L, &at) ? &at : nullptr,
                 "script stopped: the program is ending", true);
    }
    const bool expired = gBudgetMs != 0 && now - gBudgetStartMs > gBudgetMs;
    if (!expired && gStopped.empty()) return;
    const bool located = FindScriptLevel(L, &at);
    // Code of a chunk stopped before runs long again: stopped at once.
    if (located && !gStopped.empty())
    {
        if (SStopped* stopped = FindStopped(at.source))
        {
            const bool first = stopped->refused++ == 0;
            const TString text = TString::Format(
                "script stopped at once: it ran longer than %g s before", gBudgetSeconds);
            Stop(L, &at, text.CStr(), first);
        }
    }
    if (expired)
    {
        ++gStopCount;
        if (located && FindStopped(at.source) == nullptr)
            gStopped.push_back(SStopped{at.source, 0});
        const TString text = TString::Format("script ran longer than %g s", gBudgetSeconds);
        Stop(L, located ? &at : nullptr, text.CStr(), true);
    }
}

}  // namespace

bool RefuseStoppedScript(const char* chunkName)
{
    SStopped* stopped = FindStopped(chunkName);
    if (stopped == nullptr) return false;
    if (stopped->refused++ == 0)
        LogPrintf("runaway guard: %s not run: it ran longer than its budget before",
                  ShownName(chunkName));
    return true;
}

void ForgetRunawayStops()
{
    for (const SStopped& s : gStopped)
        if (s.refused > 1)
            LogPrintf("runaway guard: %d runs of %s refused after its stop", s.refused,
                      ShownName(s.source.c_str()));
    gStopped.clear();
}

int GetRunawayStopCount()
{
    return gStopCount;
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
    --gDepth;
}
