// The runaway guard: scripts entered from native code that never return or
// yield are stopped with an error once their time budget is spent (or at
// once when the program is asked to end), and the script host carries on.
#include "script/RunawayGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "HostTestSupport.h"
#include "common/TestDeadline.h"
#include "core/AssetManager.h"
#include "core/FileReplace.h"
#include "core/Log.h"
#include "core/MainLoopWatch.h"
#include "core/MonotonicMs.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "script/Binding.h"
#include "script/LuaTable.h"
#include "script/Script.h"

namespace
{

constexpr const char* kStopLine = "runaway guard: ";

// 3000 "__gc" handlers that loop for ever, each from a chunk of its own (so
// no stop of one refuses the next), kept alive in the global "kept".
constexpr const char* kRunawayGuardTestLoopingHandlers =
    "kept = {}\n"
    "for i = 1, 3000 do\n"
    "  local p = newproxy(true)\n"
    "  getmetatable(p).__gc = assert(loadstring('-- handler ' .. i .. "
    "'\\nlocal n = 0 while true do n = n + 1 end'))\n"
    "  kept[i] = p\n"
    "end";

int Now(lua_State* L)
{
    lua_pushnumber(L, MonotonicMs());
    return 1;
}

int Pass(lua_State*)
{
    MarkEventPass();
    return 0;
}

// A native call that runs a runaway script of its own and hands back the
// status it got.
int CallRunawayScript(lua_State* L)
{
    TScript* script = TScript::FromState(L);
    const int status =
        script != nullptr ? script->DoLuaString("local spin = 0 while true do spin = spin + 1 end") : -1;
    lua_pushnumber(L, status);
    return 1;
}

bool gTerminating = false;
bool Terminating()
{
    return gTerminating;
}

class RunawayGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlobalAssetManager(&assets_);
        SetSetting(kSettingScriptTimeBudget, "0.2");
        gTerminating = false;
        lua_register(script_.GetState(), "Now", Now);
        lua_register(script_.GetState(), "Pass", Pass);
        lua_register(script_.GetState(), "CallRunawayScript", CallRunawayScript);
    }
    void TearDown() override { SetGlobalAssetManager(nullptr); }

    // The guard's log lines (of the whole log, or of the text given), one a line.
    std::string GuardLines() const { return GuardLinesOf(folder_.Log()); }
    static std::string GuardLinesOf(const std::string& all)
    {
        std::string lines;
        for (size_t at = all.find("runaway guard: "); at != std::string::npos;
             at = all.find("runaway guard: ", at + 1))
            lines += all.substr(at, all.find('\n', at) - at + 1);
        return lines;
    }

    int GuardCount(const std::string& text) const { return Occurrences(GuardLines(), text); }

    // Marks the start of a table row in the log, so that RowLog gives what
    // the row logged and nothing another row did.
    void StartRow(const char* what)
    {
        rowMark_ = std::string("guard test row: ") + what;
        LogPrintf("%s", rowMark_.c_str());
    }
    std::string RowLog() const
    {
        const std::string all = folder_.Log();
        const size_t at = all.rfind(rowMark_);
        return at == std::string::npos ? all : all.substr(at);
    }
    static int Occurrences(const std::string& text, const std::string& of)
    {
        int n = 0;
        for (size_t at = text.find(of); at != std::string::npos; at = text.find(of, at + 1)) ++n;
        return n;
    }

    // The script still runs code after what went before.
    void ExpectStillWorks()
    {
        EXPECT_EQ(script_.DoLuaString("afterwards = 1"), 0);
        EXPECT_EQ(script_.GetGlobalNumber("afterwards"), 1);
        script_.DoLuaString("afterwards = nil");
    }

    hosttest::TempFolder folder_;
    TAssetManager assets_;
    TScript script_;
    std::string rowMark_;
};

TEST_F(RunawayGuardTest, EveryEntryStopsARunawayScript)
{
    const TString loopFile =
        folder_.Write("loop.lua", "local n = 0\nwhile true do n = n + 1 end\n");
    struct Case
    {
        const char* what;
        std::function<bool(TScript&)>
            run;            // true when the entry ended as it should (mostly: failed)
        const char* where;  // the position named in the log
    } const cases[] = {
        {"file run", [&](TScript& s) { return !s.RunScript(loopFile); }, "loop.lua:2:"},
        {"text run",
         [](TScript& s) { return s.DoLuaString("local x = 0\nrepeat x = x + 1 until false") != 0; },
         ":2:"},
        {"function call",
         [](TScript& s)
         {
             s.DoLuaString("function Spin()\n  for i = 1, 1e300 do end\nend");
             lua_State* L = s.GetState();
             lua_pushstring(L, "Spin");
             lua_gettable(L, LUA_GLOBALSINDEX);
             return s.RunFunction(0, 0) != 0;
         },
         ":2:"},
        {"endless tail recursion",
         [](TScript& s)
         { return s.DoLuaString("local function f()\n  return f()\nend\nf()") != 0; },
         ":"},
        {"coroutine that loops after a yield",
         [](TScript& s)
         {
             if (s.DoLuaString(
                     "return function()\n  coroutine.yield()\n  while true do end\nend") != 0)
                 return false;
             if (!s.IsYielded()) return false;
             return s.Resume(0) != 0 && !s.IsYielded();
         },
         ":3:"},
        {"coroutine made by the script",
         [](TScript& s)
         {
             return s.DoLuaString(
                        "local co = coroutine.create(function()\n  while true do end\nend)\n"
                        "local ok, err = coroutine.resume(co)\nerror(err, 0)") != 0;
         },
         ":2: script ran longer than 0.2 s"},
        // A stop ends the whole run: the script that resumed the coroutine
        // does not get the error back to carry on with.
        {"coroutine whose error the script would keep",
         [](TScript& s)
         {
             return s.DoLuaString(
                        "local co = coroutine.create(function()\n  local n = 0\n"
                        "  while true do n = n + 1 end\nend)\nlocal ok = coroutine.resume(co)\n"
                        "kept = ok and 1 or 2") != 0 &&
                    s.GetGlobalNumber("kept") == 0;
         },
         ":3: script ran longer than 0.2 s"},
        // Protected calls in a loop: each would take the stop and go round
        // again, for ever were the loop endless (three rounds show it).
        {"loop of pcall",
         [](TScript& s)
         {
             return s.DoLuaString(
                        "for i = 1, 3 do pcall(function()\n  while true do end\n"
                        "end) end\nreached = 1") != 0 &&
                    s.GetGlobalNumber("reached") == 0;
         },
         ":2: script ran longer than 0.2 s"},
        {"loop of xpcall",
         [](TScript& s)
         {
             return s.DoLuaString(
                        "for i = 1, 3 do xpcall(function()\n  while true do end\n"
                        "end, function(e) return e end) end\nreached = 1") != 0 &&
                    s.GetGlobalNumber("reached") == 0;
         },
         ":2: script ran longer than 0.2 s"},
        {"loop of coroutines",
         [](TScript& s)
         {
             return s.DoLuaString(
                        "for i = 1, 3 do\n  pcall(coroutine.wrap(function()\n"
                        "    while true do end\n  end))\n"
                        "  coroutine.resume(coroutine.create(function()\n"
                        "    while true do end\n  end))\nend\nreached = 1") != 0 &&
                    s.GetGlobalNumber("reached") == 0;
         },
         ":3: script ran longer than 0.2 s"},
        {"error handler that loops",
         [](TScript& s)
         {
             return s.DoLuaString(
                        "for i = 1, 3 do xpcall(function() error(\"x\") end, "
                        "function()\n  while true do end\nend) end\nreached = 1") != 0 &&
                    s.GetGlobalNumber("reached") == 0;
         },
         ":2: script ran longer than 0.2 s"},
        {"table handler read from native code",
         [](TScript& s)
         {
             s.DoLuaString(
                 "t = setmetatable({}, { __index = function()\n  while true do end\nend })");
             std::unique_ptr<TLuaTable> t(s.GetGlobalTable("t"));
             if (!t) return false;
             return t->GetString("x", "fallback") == TString("fallback");
         },
         ":2:"},
        // A stop made in a script that a native call ran is the outer
        // script's stop too: it does not come back as a status to run on.
        {"stop inside a native call inside a script",
         [](TScript& s)
         {
             return s.DoLuaString("got = CallRunawayScript()\nreached = 1") != 0 &&
                    s.GetGlobalNumber("reached") == 0 && s.GetGlobalNumber("got") == 0;
         },
         "]:1: script ran longer than 0.2 s"},
        // "_ALERT" hears of the stop within the budget already spent: one
        // that loops is stopped at once, not after a budget of its own.
        {"_ALERT that loops",
         [](TScript& s)
         {
             s.DoLuaString("savedAlert = _ALERT\n_ALERT = function(e)\n"
                           "  while true do alertSteps = (alertSteps or 0) + 1 end\nend");
             const int status = s.DoLuaString("local a = 0\nwhile true do a = a + 1 end");
             const double steps = s.GetGlobalNumber("alertSteps");
             s.DoLuaString("_ALERT = savedAlert\nalertSteps = nil");
             return status != 0 && steps < 5 * kRunawayGuardSteps;
         },
         ":2: script ran longer than 0.2 s"},
        // A "__gc" handler is script code like any other: the script that
        // collected runs no further.
        {"__gc handler that loops, explicit collection",
         [](TScript& s)
         {
             return s.DoLuaString("local p = newproxy(true)\ngetmetatable(p).__gc = function()\n"
                                  "  while true do end\nend\np = nil\ncollectgarbage()\n"
                                  "reached = 1") != 0 &&
                    s.GetGlobalNumber("reached") == 0;
         },
         ":3: script ran longer than 0.2 s"},
        {"__gc handler that loops, collected as the script makes garbage",
         [](TScript& s)
         {
             return s.DoLuaString("local p = newproxy(true)\ngetmetatable(p).__gc = function()\n"
                                  "  local n = 0 while true do n = n + 1 end\nend\np = nil\n"
                                  "for i = 1, 1e7 do local t = {} end\nreached = 1") != 0 &&
                    s.GetGlobalNumber("reached") == 0;
         },
         ":3: script ran longer than 0.2 s"},
        // Native code that collects outside any run (a read, a push): the
        // handler's own budget; the host carries on.
        {"__gc handler that loops, collected from native code",
         [](TScript& s)
         {
             if (s.DoLuaString("local p = newproxy(true)\ngetmetatable(p).__gc = function()\n"
                               "  local m = 0 while true do m = m + 1 end\nend\np = nil") != 0)
                 return false;
             lua_setgcthreshold(s.GetState(), 0);
             return true;
         },
         ":3: script ran longer than 0.2 s"},
        {"__gc handler that loops when its state closes",
         [](TScript&)
         {
             TScript closing;
             return closing.DoLuaString("kept = newproxy(true)\ngetmetatable(kept).__gc = "
                                        "function()\n  local k = 0 while true do k = k + 1 end\n"
                                        "end") == 0;
         },
         ":3: script ran longer than 0.2 s"},
        // Native code that reaches script code with no guard of its own (a
        // failure handler reading a global, window code, the HUD): every way
        // in gets a budget, and an entry that nothing protects gives nil.
        {"global read from native code outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("setmetatable(_G, { __index = function(t, k)\n  while true do end\nend })");
             const bool none = !s.GetGlobalTable("missingTable");
             s.DoLuaString("setmetatable(_G, nil)");
             return none;
         },
         ":2:"},
        {"global write from native code outside a guard",
         [](TScript& s)
         {
             s.DoLuaString(
                 "setmetatable(_G, { __newindex = function(t, k, v)\n  while true do end\nend })");
             s.SetGlobalString("freshGlobal", "x");
             s.DoLuaString("setmetatable(_G, nil)");
             return s.GetGlobalTable("freshGlobal") == nullptr;
         },
         ":2:"},
        {"unprotected call outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("function SpinBare()\n  while true do end\nend\nfunction One() return 1 end");
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             lua_pushstring(L, "SpinBare");
             lua_gettable(L, LUA_GLOBALSINDEX);
             lua_call(L, 0, 2);
             const bool nils = lua_gettop(L) == top + 2 && lua_isnil(L, -1) && lua_isnil(L, -2);
             lua_settop(L, top);
             return nils;
         },
         ":2:"},
        {"protected call outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("function SpinProtected()\n  while true do end\nend");
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             lua_pushstring(L, "SpinProtected");
             lua_gettable(L, LUA_GLOBALSINDEX);
             const int status = lua_pcall(L, 0, 0, 0);
             lua_settop(L, top);
             return status == LUA_ERRSTOP;
         },
         ":2:"},
        {"call of a table with a __call handler outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("callable = setmetatable({}, { __call = function()\n  while true do end\nend })");
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             lua_pushstring(L, "callable");
             lua_gettable(L, LUA_GLOBALSINDEX);
             lua_call(L, 0, 1);
             const bool nil = lua_isnil(L, -1);
             lua_settop(L, top);
             return nil;
         },
         ":2:"},
        {"comparison from native code outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("local m = { __lt = function()\n  while true do end\nend }\n"
                           "lessA, lessB = setmetatable({}, m), setmetatable({}, m)");
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             lua_pushstring(L, "lessA");
             lua_gettable(L, LUA_GLOBALSINDEX);
             lua_pushstring(L, "lessB");
             lua_gettable(L, LUA_GLOBALSINDEX);
             const int less = lua_lessthan(L, -2, -1);
             lua_settop(L, top);
             return less == 0;
         },
         ":2:"},
        {"equality from native code outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("local m = { __eq = function()\n  while true do end\nend }\n"
                           "sameA, sameB = setmetatable({}, m), setmetatable({}, m)");
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             lua_pushstring(L, "sameA");
             lua_gettable(L, LUA_GLOBALSINDEX);
             lua_pushstring(L, "sameB");
             lua_gettable(L, LUA_GLOBALSINDEX);
             const int same = lua_equal(L, -2, -1);
             lua_settop(L, top);
             return same == 0;
         },
         ":2:"},
        {"concatenation from native code outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("joined = setmetatable({}, { __concat = function()\n  while true do end\nend })");
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             lua_pushstring(L, "joined");
             lua_gettable(L, LUA_GLOBALSINDEX);
             lua_pushstring(L, "tail");
             lua_concat(L, 2);
             const bool one = lua_gettop(L) == top + 1;
             lua_settop(L, top);
             return one;
         },
         ":2:"},
        {"coroutine resumed from native code outside a guard",
         [](TScript& s)
         {
             s.DoLuaString("function SpinResumed()\n  coroutine.yield()\n  while true do end\nend");
             lua_State* L = s.GetState();
             const int top = lua_gettop(L);
             lua_State* T = lua_newthread(L);
             lua_pushstring(T, "SpinResumed");
             lua_gettable(T, LUA_GLOBALSINDEX);
             const bool yielded = lua_resume(T, 0) == 0;
             const int status = lua_resume(T, 0);
             lua_settop(L, top);
             return yielded && status == LUA_ERRSTOP;
         },
         ":3:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = folder_.LogCount(kStopLine);
        const int stops = GetRunawayStopCount();
        EXPECT_TRUE(c.run(script_));
        EXPECT_EQ(GetRunawayStopCount(), stops + 1);
        // The guard's own line names the place, wherever the error went.
        EXPECT_EQ(folder_.LogCount(kStopLine), before + 1) << folder_.Log();
        EXPECT_NE(GuardLines().find(c.where), std::string::npos) << folder_.Log();
        EXPECT_EQ(lua_gethook(script_.GetState()), nullptr);
        ExpectStillWorks();
    }
}

// A handler that fails where no protected call would catch it (a global read
// of native code) used to end the process: the read gives nil, the error is
// logged with its place, and the host carries on.
TEST_F(RunawayGuardTest, AFailingEntryThatNothingProtectsGivesNil)
{
    const int stops = GetRunawayStopCount();
    ASSERT_EQ(script_.DoLuaString("setmetatable(_G, { __index = function(t, k)\n"
                                  "  error('no global ' .. k)\nend })"),
              0);
    EXPECT_EQ(script_.GetGlobalTable("missingGlobal"), nullptr);
    EXPECT_EQ(script_.GetGlobalNumber("missingNumber"), 0);
    script_.DoLuaString("setmetatable(_G, nil)");
    EXPECT_EQ(folder_.LogCount("script error outside a protected call: "), 2) << folder_.Log();
    EXPECT_NE(folder_.Log().find(":2: no global missingGlobal"), std::string::npos) << folder_.Log();
    EXPECT_EQ(GetRunawayStopCount(), stops);
    ExpectStillWorks();
}

// Native library calls whose running time the script's input decides check
// the same budget from inside: they stop with the same error, at the line
// that called them.
TEST_F(RunawayGuardTest, NativeCallsStopWithTheSameError)
{
    struct Row
    {
        const char* what;
        const char* budget;  // small where the call also takes memory as it goes
        const char* code;    // the call on line 2
    } const rows[] = {
        {"string.find backtracking", "0.2",
         "local s = string.rep(\"a\", 5000)\nlocal x = string.find(s, \"(.-)(.-)(.-)b\")"},
        {"string.find plain", "0.2",
         "local s, p = string.rep(\"a\", 400000), string.rep(\"a\", 200000) .. \"b\"\n"
         "local x = string.find(s, p, 1, true)"},
        {"string.find balance", "0.2",
         "local s = string.rep(\"(\", 200000)\nlocal x = string.find(s, \"%b()\")"},
        {"string.gfind", "0.2",
         "local s = string.rep(\"a\", 5000)\nfor x in string.gfind(s, \"(.-)(.-)(.-)b\") do end"},
        {"string.gsub", "0.2",
         "local s = string.rep(\"a\", 5000)\nlocal x = string.gsub(s, \"(.-)(.-)(.-)b\", \"x\")"},
        {"string.gsub long runs", "0.2",
         "local s = string.rep(\"a\", 200000)\nlocal x = string.gsub(s, \"a*a*a*a*b\", \"\")"},
        {"string.rep", "0.02", "local n = 2147483647\nlocal x = string.rep(\"ab\", n)"},
        {"string.pack field", "0.02", "local f = \"@2000000000 @\"\nlocal x = string.pack(f)"},
        {"table.insert", "0.2", "local t = {}\ntable.setn(t, 2147483646) table.insert(t, 1, 0)"},
        {"table.remove", "0.2", "local t = {}\ntable.setn(t, 2147483647) table.remove(t, 1)"},
        {"table.foreachi with a native function", "0.2",
         "local t = {}\ntable.setn(t, 2147483647) table.foreachi(t, collectgarbage)"},
        {"table.concat", "0.02",
         "local t = {} for i = 1, 100000 do t[i] = i end\n"
         "local x = table.concat(t, string.rep(\" \", 100000))"},
        {"table.sort with a comparison that never returns", "0.2",
         "local t = {3, 2, 1}\ntable.sort(t, function(a, b) while true do end end)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SetSetting(kSettingScriptTimeBudget, row.budget);
        const std::string error = std::string("script ran longer than ") + row.budget + " s";
        const int before = folder_.LogCount(error);
        const int stops = GetRunawayStopCount();
        EXPECT_NE(script_.DoLuaString(row.code), 0);
        EXPECT_EQ(GetRunawayStopCount(), stops + 1);
        EXPECT_GT(folder_.LogCount(error), before) << folder_.Log();
        // Where the runaway was: the script's line, not the native function.
        EXPECT_NE(GuardLines().rfind(":2: " + error), std::string::npos) << GuardLines();
        lua_setgcthreshold(script_.GetState(), 0);
        ExpectStillWorks();
    }
}

// A native call that waits (ms), as one that does work it cannot count
// would: the time is spent, and no look at the clock was made in it.
int Wait(lua_State* L)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(lua_tonumber(L, 1))));
    return 0;
}

// A termination request arrives while the call waits (longer than the
// guard leaves between two looks for one).
int WaitForTermination(lua_State*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    gTerminating = true;
    return 0;
}

// The compiler, the collector and the copies of strings look at the clock
// from inside, as the library's loops do: a compile, a collection or a copy
// that runs once the budget is spent (or a termination waits) is stopped
// there, at the script's line that asked for it, and one stopped inside
// leaves the state whole: the collection given up leaves every object as it
// was, the compiler's memory is freed (the leak check), and the script runs
// on.
TEST_F(RunawayGuardTest, CompilesCollectionsAndCopiesAreStoppedFromInside)
{
    lua_register(script_.GetState(), "Wait", Wait);
    lua_register(script_.GetState(), "WaitForTermination", WaitForTermination);
    SetTerminationCheck(&Terminating);
    // Tables in tables, so that a mark left behind by a collection given up
    // would have the next collection free what is still reached. Made in a
    // run of its own, with the usual budget.
    const char* const heap =
        "heap = {} for i = 1, 2000 do local row = {sub = {i}} for j = 1, 300 do row[j] = j end "
        "heap[i] = row end";
    // About a megabyte of source, made before the budget starts: a loaded
    // machine may take half a second to build it.
    const char* const source = "bigSource = string.rep(\"x = x + 1\\n\", 100000)";
    const std::string text = "local s = bigSource\n";
    std::string big;
    for (int i = 0; i < 100000; ++i) big += "x = x + 1\n";
    const std::string bigFile = folder_.Write("big.lua", big).CStr();
    struct Row
    {
        const char* what;
        const char* setup;
        std::string code;  // the compile, collection or copy on line 2
        const char* stop;
    } const rows[] = {
        {"loadstring", source, text + "Wait(600) local f = loadstring(s)", "script ran longer than 0.5 s"},
        {"loadstring with a syntax error at the end", source,
         text + "Wait(600) local f = loadstring(s .. \"+\")", "script ran longer than 0.5 s"},
        {"dofile", "", "local path = \"" + bigFile + "\"\nWait(600) dofile(path)",
         "script ran longer than 0.5 s"},
        // The same megabyte's compiled chunk (some 3 MB): written and read
        // back.
        {"string.dump", "bigFunction = loadstring(string.rep(\"x = x + 1\\n\", 100000))",
         "local f = bigFunction\nWait(600) local d = string.dump(f)", "script ran longer than 0.5 s"},
        {"loadstring of a precompiled chunk",
         "bigChunk = string.dump(loadstring(string.rep(\"x = x + 1\\n\", 100000)))",
         "local s = bigChunk\nWait(600) local f = loadstring(s)", "script ran longer than 0.5 s"},
        // Copies of the same megabyte.
        {"string.upper", source, text + "Wait(600) local u = string.upper(s)",
         "script ran longer than 0.5 s"},
        {"string.sub", source, text + "Wait(600) local u = string.sub(s, 2)", "script ran longer than 0.5 s"},
        {"concatenation", source, text + "Wait(600) local u = s .. s", "script ran longer than 0.5 s"},
        {"collectgarbage", heap, "local x\nWait(600) collectgarbage()", "script ran longer than 0.5 s"},
        {"collectgarbage as the program ends", heap, "local x\nWaitForTermination() collectgarbage()",
         "script stopped: the program is ending"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        gTerminating = false;
        SetSetting(kSettingScriptTimeBudget, "");
        ASSERT_EQ(script_.DoLuaString(row.setup), 0) << folder_.Log();
        SetSetting(kSettingScriptTimeBudget, "0.5");
        const std::string stop = std::string(":2: ") + row.stop;
        const int stops = GuardCount(stop);
        EXPECT_NE(script_.DoLuaString(row.code.c_str()), 0);
        EXPECT_EQ(GuardCount(stop), stops + 1) << GuardLines();
        gTerminating = false;
        EXPECT_EQ(script_.DoLuaString("collectgarbage()\n"
                                      "if heap then for i = 1, 2000 do\n"
                                      "  assert(heap[i][300] == 300 and heap[i].sub[1] == i)\n"
                                      "end end\n"
                                      "heap = nil bigSource = nil bigFunction = nil bigChunk = nil\n"
                                      "collectgarbage()"),
                  0)
            << folder_.Log();
        ExpectStillWorks();
    }
    SetTerminationCheck(nullptr);
}

// A host function that formats a text from long ones (the window script's
// _GetString): its copies and its work cost their bytes, and here some
// time of their own (slept) that no step shows.
TString GuardTestFormat(TString label, TString a, TString b, TString c, TString d, TString e)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return label + TString::Format("%d", a.Length() + b.Length() + c.Length() + d.Length() + e.Length());
}

// A host function that writes a file (a new player, the profile saved): slow
// whatever the script handed it.
std::string gGuardTestSavePath;
void GuardTestSave()
{
    ReplaceFileAtPath("guard test", gGuardTestSavePath, "x", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// A loop over a native function is stopped within its budget and one call,
// at its line, whatever the calls cost: each call's cost reaches the clock
// (bytes handed over or made, a chunk loaded, a file written), not one step
// of the thousand between two looks. Each loop gives up with its own error
// after 100 calls, which a loop looked at only every thousand steps reaches.
TEST_F(RunawayGuardTest, LoopsOverCostlyNativeCallsAreStoppedWithinTheBudget)
{
    gGuardTestSavePath = (folder_.Root() / "saved.dat").string();
    LuaBindFunction(script_.GetState(), "Format", &GuardTestFormat);
    LuaBindFunction(script_.GetState(), "Save", &GuardTestSave);
    lua_register(script_.GetState(), "Wait", Wait);
    const char* const giveUp = " n = n + 1 if n > 100 then error('not stopped after 100 calls') end end";
    struct Row
    {
        const char* what;
        const char* setup;
        std::string loop;  // the call on line 2
    } const rows[] = {
        {"a host function given long texts", "long = string.rep('x', 1000000)",
         std::string("local n, s = 0, long\nwhile true do Format('menu_play', s, s, s, s, s)") + giveUp},
        {"a host function that writes a file", "", std::string("local n = 0\nwhile true do Save()") + giveUp},
        {"loading a precompiled chunk",
         "chunk = string.dump(loadstring(string.rep('x = x + 1\\n', 30000)))",
         std::string("local n, c = 0, chunk\nwhile true do loadstring(c) Wait(20)") + giveUp},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        SetSetting(kSettingScriptTimeBudget, "");
        ASSERT_EQ(script_.DoLuaString(row.setup), 0) << folder_.Log();
        SetSetting(kSettingScriptTimeBudget, "0.3");
        StartRow(row.what);
        const uint32_t start = MonotonicMs();
        EXPECT_NE(script_.DoLuaString(row.loop.c_str()), 0);
        EXPECT_LT(MonotonicMs() - start, 1300u);
        const std::string log = RowLog();
        EXPECT_EQ(Occurrences(GuardLinesOf(log), ":2: script ran longer than 0.3 s"), 1) << log;
        EXPECT_EQ(Occurrences(log, "not stopped after 100 calls"), 0) << log;
        ExpectStillWorks();
    }
    script_.DoLuaString("long = nil chunk = nil");
}

TEST_F(RunawayGuardTest, TerminationStopsANativeCallAtOnce)
{
    SetSetting(kSettingScriptTimeBudget, "1000");
    SetTerminationCheck(&Terminating);
    gTerminating = true;
    EXPECT_NE(script_.DoLuaString(
                  "local s = string.rep(\"a\", 5000)\nlocal x = string.find(s, \"(.-)(.-)(.-)b\")"),
              0);
    EXPECT_EQ(folder_.LogCount("runaway guard: "), 1) << folder_.Log();
    EXPECT_EQ(folder_.LogCount(":2: script stopped: the program is ending"), 2) << folder_.Log();
    SetTerminationCheck(nullptr);
}

// One runaway costs one budget: what a stopped run had entered (here the
// file, a function and a table's handler) is stopped at its first look when
// it runs again, until the stops are forgotten (a new screen or load); other
// code of the same file runs as usual.
TEST_F(RunawayGuardTest, WhatRanAwayIsNotGivenASecondBudget)
{
    const TString loopFile = folder_.Write("spin.lua",
                                           "Main = setmetatable({}, { __index = function()\n"
                                           "  while true do end\nend })\n"
                                           "function Spin()\n  for i = 1, 1e300 do end\nend\n"
                                           "function Count()\n  local n = 0\n"
                                           "  for i = 1, 100000 do n = n + 1 end\n  return n\nend\n"
                                           "Spin()\n");
    lua_State* L = script_.GetState();
    auto call = [&](const char* name, int results)
    {
        lua_pushstring(L, name);
        lua_gettable(L, LUA_GLOBALSINDEX);
        return script_.RunFunction(0, results);
    };
    const int stops = GetRunawayStopCount();
    EXPECT_FALSE(script_.RunScript(loopFile));
    EXPECT_EQ(GetRunawayStopCount(), stops + 1);
    EXPECT_NE(GuardLines().find("spin.lua:5: script ran longer than 0.2 s"), std::string::npos)
        << GuardLines();

    // The file ran away: every reader below would cost a budget of its own.
    TScript other;
    EXPECT_FALSE(other.RunScript(loopFile));
    EXPECT_FALSE(script_.RunScript(loopFile));
    EXPECT_EQ(folder_.LogCount("the main chunk of " + std::string(loopFile.CStr()) +
                               " not run: it ran longer than 0.2 s before"),
              1)
        << folder_.Log();

    // Its other code never ran long: it runs, however many steps it takes.
    ASSERT_EQ(call("Count", 1), 0) << folder_.Log();
    EXPECT_EQ(script_.PopNumber(), 100000);
    EXPECT_EQ(folder_.LogCount("stopped at once"), 0) << folder_.Log();

    // A function native code called that runs away costs one budget; called
    // again it is stopped at once, with one line saying what and why.
    const char* const kSpinRefused = "spin.lua:4 ran longer than 0.2 s before";
    EXPECT_NE(call("Spin", 0), 0);
    EXPECT_EQ(GetRunawayStopCount(), stops + 2);
    const uint32_t start = MonotonicMs();
    EXPECT_NE(call("Spin", 0), 0);
    EXPECT_NE(call("Spin", 0), 0);
    EXPECT_LT(MonotonicMs() - start, 200u);
    EXPECT_EQ(GetRunawayStopCount(), stops + 2);
    EXPECT_EQ(GuardCount(":5: script stopped at once: the function at "), 1) << GuardLines();
    EXPECT_EQ(GuardCount(kSpinRefused), 1) << GuardLines();
    ASSERT_EQ(call("Count", 1), 0) << folder_.Log();
    EXPECT_EQ(script_.PopNumber(), 100000);

    // A table's handler likewise: the first read costs a budget, the others
    // are refused at once.
    std::unique_ptr<TLuaTable> main(script_.GetGlobalTable("Main"));
    ASSERT_NE(main, nullptr);
    for (const char* key : {"a", "b", "c", "d"})
        EXPECT_EQ(main->GetString(key, "fallback"), TString("fallback"));
    EXPECT_EQ(GetRunawayStopCount(), stops + 3);
    EXPECT_EQ(GuardCount(":2: script stopped at once: the function at "), 1) << GuardLines();
    EXPECT_EQ(GuardCount("spin.lua:1 ran longer than 0.2 s before"), 1) << GuardLines();
    main.reset();
    EXPECT_EQ(folder_.LogCount("the __index handler failed 3 more times on the same table"), 1)
        << folder_.Log();
    ExpectStillWorks();

    // A new screen or load runs them again, at the cost of a new budget.
    ForgetRunawayStops();
    EXPECT_EQ(folder_.LogCount("runaway guard: 2 runs of the function at "), 1) << folder_.Log();
    EXPECT_EQ(folder_.LogCount("spin.lua:4 refused after its stop"), 1) << folder_.Log();
    EXPECT_EQ(folder_.LogCount("runaway guard: 3 runs of the function at "), 1) << folder_.Log();
    EXPECT_EQ(folder_.LogCount("runaway guard: 2 runs of the main chunk of "), 1) << folder_.Log();
    EXPECT_FALSE(other.RunScript(loopFile));
    EXPECT_EQ(GetRunawayStopCount(), stops + 4);
}

// A table's handler that ran away is refused at once however it is reached
// again: by a read in script code (an operation, not a call), from native
// code, from a function native code calls, or in a coroutine. Code that does
// not reach it runs as usual.
TEST_F(RunawayGuardTest, AHandlerThatRanAwayIsRefusedWhereverItIsReached)
{
    lua_State* L = script_.GetState();
    ASSERT_EQ(script_.DoLuaString("function Reader()\n  return missingInReader\nend\n"
                                  "function Count()\n  local n = 0\n"
                                  "  for i = 1, 100000 do n = n + 1 end\n  return n\nend"),
              0);
    ASSERT_EQ(script_.DoLuaString("setmetatable(_G, { __index = function(t, k)\n"
                                  "  while true do end\nend })"),
              0);
    const int stops = GetRunawayStopCount();
    // First a read in script code, as the screen that set the handler makes.
    EXPECT_NE(script_.DoLuaString("local first = missingFirst"), 0);
    EXPECT_EQ(GetRunawayStopCount(), stops + 1);
    EXPECT_EQ(GuardCount(":2: script ran longer than 0.2 s"), 1) << GuardLines();

    // A read from native code: the entry gives nil.
    EXPECT_EQ(script_.GetGlobalNumber("missingNative"), 0);
    lua_pushstring(L, "Reader");
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_NE(script_.RunFunction(0, 1), 0);
    EXPECT_NE(script_.DoLuaString("local co = coroutine.create(function()\n"
                                  "  return missingInCoroutine\nend)\n"
                                  "coroutine.resume(co)"),
              0);
    EXPECT_NE(script_.DoLuaString("local again = missingAgain"), 0);
    EXPECT_EQ(GetRunawayStopCount(), stops + 1);
    EXPECT_EQ(GuardCount("script stopped at once: the function at "), 1) << GuardLines();

    lua_pushstring(L, "Count");
    lua_gettable(L, LUA_GLOBALSINDEX);
    ASSERT_EQ(script_.RunFunction(0, 1), 0) << folder_.Log();
    EXPECT_EQ(script_.PopNumber(), 100000);
    ExpectStillWorks();
}

// A coroutine resumed from its wait runs what it calls from there (the
// commands of a screen's message loop): a command that ran away is refused
// at once in the next coroutine of the same code, while the other commands
// that coroutine runs, however long, are not.
TEST_F(RunawayGuardTest, ACoroutineRunsWhatItIsGivenNotWhatRanAwayInIt)
{
    ASSERT_EQ(script_.DoLuaString("gQueue = {}\n"
                                  "function Looping()\n  while true do end\nend\n"
                                  "function Count()\n  local n = 0\n"
                                  "  for i = 1, 100000 do n = n + 1 end\n  counted = n\nend"),
              0);
    const char* const kLoop = "return function()\n"
                              "  while true do\n"
                              "    coroutine.yield()\n"
                              "    local command = table.remove(gQueue)\n"
                              "    if command then command() end\n"
                              "  end\n"
                              "end";
    const int stops = GetRunawayStopCount();
    ASSERT_EQ(script_.DoLuaString(kLoop), 0);
    ASSERT_TRUE(script_.IsYielded());
    ASSERT_EQ(script_.DoLuaString("table.insert(gQueue, Looping)"), 0);
    EXPECT_NE(script_.Resume(0), 0);
    EXPECT_EQ(GetRunawayStopCount(), stops + 1);

    // The same loop again: its commands run, the one that ran away does not.
    ASSERT_EQ(script_.DoLuaString(kLoop), 0);
    ASSERT_TRUE(script_.IsYielded());
    ASSERT_EQ(script_.DoLuaString("table.insert(gQueue, Count)"), 0);
    EXPECT_EQ(script_.Resume(0), 0) << folder_.Log();
    EXPECT_EQ(script_.GetGlobalNumber("counted"), 100000);
    ASSERT_EQ(script_.DoLuaString("table.insert(gQueue, Looping)"), 0);
    EXPECT_NE(script_.Resume(0), 0);
    EXPECT_EQ(GetRunawayStopCount(), stops + 1);
    EXPECT_EQ(GuardCount("script stopped at once: the function at "), 1) << GuardLines();
    EXPECT_EQ(GuardCount(":2 ran longer than 0.2 s before"), 1) << GuardLines();
}

// Twice the budget in all, but each resume yields within it.
TEST_F(RunawayGuardTest, ScriptThatYieldsInTimeIsNeverStopped)
{
    ASSERT_EQ(script_.DoLuaString("return function()\n"
                                  "  while true do\n"
                                  "    local start = Now()\n"
                                  "    while Now() - start < 100 do end\n"
                                  "    coroutine.yield()\n"
                                  "  end\n"
                                  "end"),
              0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(script_.Resume(0), 0);
        EXPECT_TRUE(script_.IsYielded());
    }
    EXPECT_EQ(folder_.LogCount("ran longer"), 0) << folder_.Log();
}

// A dialog held open from inside a script runs the event loop: each pass
// starts a new budget for the scripts it runs.
TEST_F(RunawayGuardTest, EventLoopPassStartsANewBudget)
{
    EXPECT_EQ(script_.DoLuaString("local start = Now()\n"
                                  "while Now() - start < 500 do\n"
                                  "  local step = Now()\n"
                                  "  while Now() - step < 50 do end\n"
                                  "  Pass()\n"
                                  "end"),
              0);
    EXPECT_EQ(folder_.LogCount("ran longer"), 0) << folder_.Log();
}

TEST_F(RunawayGuardTest, TerminationStopsTheScriptAtOnce)
{
    SetSetting(kSettingScriptTimeBudget, "1000");
    SetTerminationCheck(&Terminating);
    EXPECT_EQ(script_.DoLuaString("for i = 1, 100000 do end\ndone = 1"), 0);
    EXPECT_EQ(script_.GetGlobalNumber("done"), 1);
    gTerminating = true;
    EXPECT_NE(script_.DoLuaString("while true do end"), 0);
    // The guard's line and the caller's report of the error.
    EXPECT_EQ(folder_.LogCount("script stopped: the program is ending"), 2) << folder_.Log();
    EXPECT_EQ(folder_.LogCount("runaway guard: "), 1) << folder_.Log();

    // No protected call of the script keeps the program from ending.
    const char* const kept[] = {
        "for i = 1, 3 do pcall(function() while true do end end) end\nreached = 1",
        "for i = 1, 3 do xpcall(function() while true do end end, print) end\nreached = 1",
        "for i = 1, 3 do coroutine.resume(coroutine.create(function() while true do end end)) "
        "end\nreached = 1",
        "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end\n"
        "p = nil collectgarbage()\nreached = 1",
    };
    for (const char* code : kept)
    {
        SCOPED_TRACE(code);
        const uint32_t start = MonotonicMs();
        EXPECT_NE(script_.DoLuaString(code), 0);
        EXPECT_EQ(script_.GetGlobalNumber("reached"), 0);
        EXPECT_LT(MonotonicMs() - start, 1000u);
    }
    // Nor does a "__gc" handler when its state closes.
    const int before = folder_.LogCount("runaway guard: ");
    {
        TScript closing;
        ASSERT_EQ(closing.DoLuaString("kept = newproxy(true)\n"
                                      "getmetatable(kept).__gc = function() while true do end end"),
                  0);
    }
    EXPECT_EQ(folder_.LogCount("runaway guard: "), before + 1) << folder_.Log();
    EXPECT_EQ(GuardCount(":2: script stopped: the program is ending"), 1) << GuardLines();
    SetTerminationCheck(nullptr);
}

// Once the main loop has taken a termination request off the window
// system's queue, the game closes: a handler that runs then (every "__gc"
// handler runs as its state closes) is stopped as at the request itself.
TEST_F(RunawayGuardTest, AProgramAskedToEndStopsWhatRunsAtItsClose)
{
    SetSetting(kSettingScriptTimeBudget, "1000");
    NoteProgramEnding();
    {
        TScript closing;
        ASSERT_EQ(closing.DoLuaString("kept = newproxy(true)\n"
                                      "getmetatable(kept).__gc = function() while true do end end"),
                  0);
    }
    EXPECT_EQ(GuardCount(":2: script stopped: the program is ending"), 1) << GuardLines();
}

// However many handlers loop at the close, each from a chunk of its own (so
// no stop of one refuses the next), they spend the one closing budget: the
// handler that runs when it runs out is stopped, the rest are not run, and
// no collection is made for each stopped one (that made the close of a
// program ended by a signal cost the square of their number).
TEST_F(RunawayGuardTest, ManyLoopingHandlersAtTheCloseCostOneBudgetAndNoCollectionEach)
{
    const testdeadline::TTestDeadline deadline(120, "the close ran its looping handlers one by one");
    SetSetting(kSettingScriptTimeBudget, "1000");
    unsigned long before = 0;
    {
        TScript closing;
        ASSERT_EQ(closing.DoLuaString(kRunawayGuardTestLoopingHandlers), 0);
        NoteProgramEnding();
        before = lua_getcollectioncount();
    }
    EXPECT_LE(lua_getcollectioncount() - before, 1u);
    EXPECT_EQ(GuardCount(":2: script stopped: the program is ending"), 1) << GuardLines();
    EXPECT_EQ(GuardCount("the \"__gc\" handlers left are not run: the program is ending"), 1)
        << GuardLines();
}

// A state closed while the game goes on (a level's scripts, read and done
// with) runs its "__gc" handlers as its clean-up: they share one short
// budget, as the program's close does, and once one is stopped the rest are
// freed unrun, with no collection for each: many looping handlers cost the
// close well under one budget rather than one each (a level waited a minute
// for its info script's).
TEST_F(RunawayGuardTest, ManyLoopingHandlersOfAClosedStateCostOneShortBudget)
{
    const testdeadline::TTestDeadline deadline(120, "the close ran its looping handlers one by one");
    SetSetting(kSettingScriptTimeBudget, "1000");
    unsigned long before = 0;
    int stops = 0;
    {
        TScript closing;
        ASSERT_EQ(closing.DoLuaString(kRunawayGuardTestLoopingHandlers), 0);
        before = lua_getcollectioncount();
        stops = GetRunawayStopSerial(closing.GetState());
    }
    EXPECT_LE(lua_getcollectioncount() - before, 1u);
    EXPECT_EQ(GuardCount(":2: script stopped: its state is closing"), 1) << GuardLines();
    EXPECT_EQ(folder_.LogCount(kStopLine), 1) << GuardLines();
    EXPECT_EQ(stops, 0);
    ExpectStillWorks();
}

// Handlers that one collection runs share the budget of one run: the first
// that loops is stopped, and the rest wait for a later collection instead of
// each being run, stopped and followed by a collection of its own.
TEST_F(RunawayGuardTest, ManyLoopingHandlersOfOneCollectionCostOneBudget)
{
    const testdeadline::TTestDeadline deadline(120, "the collection ran its looping handlers one by one");
    SetSetting(kSettingScriptTimeBudget, "");
    EXPECT_EQ(script_.DoLuaString(kRunawayGuardTestLoopingHandlers), 0);
    EXPECT_EQ(script_.DoLuaString("kept = nil"), 0);
    SetSetting(kSettingScriptTimeBudget, "0.3");
    const unsigned long before = lua_getcollectioncount();
    lua_setgcthreshold(script_.GetState(), 0);
    EXPECT_LE(lua_getcollectioncount() - before, 1u);
    EXPECT_EQ(GuardCount(":2: script ran longer than 0.3 s"), 1) << GuardLines();
    EXPECT_EQ(folder_.LogCount(kStopLine), 1) << GuardLines();
    ExpectStillWorks();
}

// A hook set by someone else stays, and the guard adds none of its own.
TEST_F(RunawayGuardTest, ExistingHookIsLeftAlone)
{
    static int lines = 0;
    lines = 0;
    lua_Hook mine = [](lua_State*, lua_Debug*) { ++lines; };
    lua_sethook(script_.GetState(), mine, LUA_MASKLINE, 0);
    EXPECT_EQ(script_.DoLuaString("local a = 1\nlocal b = 2\n"), 0);
    EXPECT_GE(lines, 2);
    EXPECT_EQ(lua_gethook(script_.GetState()), mine);
    EXPECT_EQ(lua_gethookmask(script_.GetState()), LUA_MASKLINE);
    lua_sethook(script_.GetState(), nullptr, 0, 0);
}

TEST_F(RunawayGuardTest, ZeroBudgetMeansNoLimit)
{
    SetSetting(kSettingScriptTimeBudget, "0");
    EXPECT_EQ(script_.DoLuaString("local start = Now()\nwhile Now() - start < 300 do end"), 0);
    EXPECT_EQ(folder_.LogCount("ran longer"), 0) << folder_.Log();
}

}  // namespace
