// The debug interface: stack levels, function information, locals,
// upvalues and hooks.
#include <algorithm>
#include <string>
#include <vector>

#include "ScriptTestUtil.h"

namespace
{

// The tests use the state the base fixture provides and have no setup of their own.
class Debug : public ScriptTest
{
};

// Fields ending in 0 describe stack level 0, the running C function. Fields ending in 1 describe
// level 1, its caller.
struct DebugSeen
{
    std::string what0, source0, what1, name1, namewhat1, local1, short1;
    int line1 = 0, linedefined1 = 0;
    int levels = 0;
};
// A global, because a registered C function cannot reach the test object.
DebugSeen gDebugSeen;

// Counts stack levels by asking for deeper ones until lua_getstack fails, then reads level 0 and
// its caller into gDebugSeen.
int Inspect(lua_State* L)
{
    lua_Debug ar;
    DebugSeen& s = gDebugSeen;
    // Reset so that no value from an earlier call survives into this one.
    s = DebugSeen();
    while (lua_getstack(L, s.levels, &ar)) s.levels++;
    EXPECT_TRUE(lua_getstack(L, 0, &ar));
    lua_getinfo(L, "S", &ar);
    s.what0 = ar.what;
    s.source0 = ar.source;
    EXPECT_TRUE(lua_getstack(L, 1, &ar));
    lua_getinfo(L, "Sln", &ar);
    s.what1 = ar.what;
    s.line1 = ar.currentline;
    s.linedefined1 = ar.linedefined;
    s.short1 = ar.short_src;
    // The name is null when the call gives none, and it is stored as "".
    s.name1 = ar.name ? ar.name : "";
    s.namewhat1 = ar.namewhat;
    // Local 1 is the caller's first declared local. lua_getlocal pushes its value, which is popped
    // once it has been recorded.
    const char* local = lua_getlocal(L, &ar, 1);
    if (local)
    {
        s.local1 = std::string(local) + "=" + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
    }
    return 0;
}

TEST_F(Debug, StackLevelsAndFunctionInformation)
{
    lua_register(L, "inspect", Inspect);
    ASSERT_EQ(RunScript(L,
                        "function outer()\n"
                        "  local here = 'yes'\n"
                        "  inspect()\n"
                        "end\n"
                        "outer()\n"),
              0);
    EXPECT_EQ(gDebugSeen.levels, 3);  // inspect, outer, main chunk
    EXPECT_EQ(gDebugSeen.what0, "C");
    EXPECT_EQ(gDebugSeen.source0, "=[C]");
    EXPECT_EQ(gDebugSeen.what1, "Lua");
    EXPECT_EQ(gDebugSeen.line1, 3);
    EXPECT_EQ(gDebugSeen.linedefined1, 1);
    EXPECT_EQ(gDebugSeen.short1, "test");
    EXPECT_EQ(gDebugSeen.name1, "outer");
    EXPECT_EQ(gDebugSeen.namewhat1, "global");
    EXPECT_EQ(gDebugSeen.local1, "here=yes");
}

TEST_F(Debug, MainChunkAndTailCalls)
{
    lua_register(L, "inspect", Inspect);
    ASSERT_EQ(RunScript(L, "inspect()"), 0);
    // For the top-level chunk, what is "main", not "Lua".
    EXPECT_EQ(gDebugSeen.what1, "main");
    ASSERT_EQ(
        RunScript(L,
                  "local function f() return inspect() end local function g() return f() end g()"),
        0);
    // Tail calls replaced the frames of f and g: inspect, then the chunk.
    EXPECT_GE(gDebugSeen.levels, 2);
}

TEST_F(Debug, LostTailCallsShowAsOneLevel)
{
    // Static, because a lambda passed as a C function cannot capture.
    static std::vector<std::string> whats;
    whats.clear();
    lua_register(L, "walk",
                 [](lua_State* L1)
                 {
                     lua_Debug ar;
                     // Walks every level from the running function down to the chunk, recording
                     // what, source and current line for each.
                     for (int level = 0; lua_getstack(L1, level, &ar); level++)
                     {
                         lua_getinfo(L1, "Sl", &ar);
                         whats.push_back(std::string(ar.what) + " " + ar.source + " " +
                                         std::to_string(ar.currentline));
                     }
                     return 0;
                 });
    ASSERT_EQ(
        RunScript(L, "local function f()\n walk() end\nlocal function g() return f() end\ng()"), 0);
    // g's frame went to f: one lost tail call between f and the chunk.
    EXPECT_EQ(whats, (std::vector<std::string>{"C =[C] -1", "Lua =test 2", "tail =(tail call) -1",
                                               "main =test 4"}));
}

TEST_F(Debug, InfoOfAFunctionValue)
{
    ASSERT_EQ(RunScript(L, "return function(a, b)\n return a end", nullptr, 1), 0);
    lua_Debug ar;
    // The leading > takes the function from the stack top instead of from a stack level.
    ASSERT_TRUE(lua_getinfo(L, ">S", &ar));
    EXPECT_STREQ(ar.what, "Lua");
    EXPECT_EQ(ar.linedefined, 1);
    lua_pushnumber(L, 1);
    // This function asks for >S with a number, not a function, on top, which raises the error
    // checked below.
    lua_pushcfunction(L,
                      [](lua_State* L1)
                      {
                          lua_Debug d;
                          lua_getinfo(L1, ">S", &d);
                          return 0;
                      });
    // Moves the function below the argument 1 it is to receive, so inside the call the number is
    // on top.
    lua_insert(L, -2);
    EXPECT_EQ(lua_pcall(L, 1, 0, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "value for `lua_getinfo' is not a function");
}

TEST_F(Debug, Upvalues)
{
    ASSERT_EQ(RunScript(L, "local count = 5 return function() return count end", nullptr, 1), 0);
    // lua_getupvalue pushes the value, 5, and returns the upvalue's name.
    EXPECT_STREQ(lua_getupvalue(L, -1, 1), "count");
    EXPECT_EQ(lua_tonumber(L, -1), 5);
    lua_pop(L, 1);
    lua_pushnumber(L, 9);
    // lua_setupvalue moves 9 into the first upvalue, so the closure returns 9 when it is called.
    EXPECT_STREQ(lua_setupvalue(L, -2, 1), "count");
    // The closure has a single upvalue, so index 2 gives null.
    EXPECT_EQ(lua_getupvalue(L, -1, 2), nullptr);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 9);
}

int gDebugCounts = 0;
std::vector<int> gDebugLines;

TEST_F(Debug, CountHookCanStopARunawayScript)
{
    gDebugCounts = 0;
    // The hook fires every 1,000 counted instructions. Its tenth firing raises an error, which is
    // the only way the endless loop ends.
    lua_sethook(
        L,
        [](lua_State* L1, lua_Debug* ar)
        {
            EXPECT_EQ(ar->event, LUA_HOOKCOUNT);
            if (++gDebugCounts == 10)
            {
                lua_pushstring(L1, "budget spent");
                lua_error(L1);
            }
        },
        LUA_MASKCOUNT, 1000);
    EXPECT_EQ(lua_gethookmask(L), LUA_MASKCOUNT);
    EXPECT_EQ(lua_gethookcount(L), 1000);
    std::string err;
    EXPECT_EQ(RunScript(L, "while true do end", &err), LUA_ERRRUN);
    // The message raised inside the hook is what the script run reports.
    EXPECT_EQ(err, "budget spent");
    EXPECT_EQ(gDebugCounts, 10);
    lua_sethook(L, nullptr, 0, 0);
    EXPECT_EQ(lua_gethook(L), nullptr);
}

// The loop-counting hook reaches every kind of endless loop and recursion,
// at the point the script had reached, and never shows its due bit.
TEST_F(Debug, LoopHookReachesEveryEndlessLoop)
{
    // Each case loops or recurses without end. In the step case, 10 + 1e-300 is still 10, so the
    // loop never advances.
    struct Case
    {
        const char* what;
        const char* text;
    } const cases[] = {
        {"while", "local n = 0\nwhile true do n = n + 1 end"},
        {"repeat", "local n = 0\nrepeat n = n + 1 until n < 0"},
        {"numeric for", "local n = 0\nfor i = 1, 1e300 do n = n + 1 end"},
        {"numeric for, a step too small to move", "for i = 10, 20, 1e-300 do end"},
        {"generic for", "for k in function() return 1 end do end"},
        {"tail recursion", "local function f() return f() end\nf()"},
        {"comparison loop", "local a, b = 1, 2\nwhile a < b do a = a * 1 end"},
        {"loop calling a function", "local function f() end\nwhile true do f() end"},
    };
    // Static, since the captureless hook lambda must reach them.
    static int fires = 0;
    static int mask = 0;
    for (const Case& c : cases)
    {
        fires = 0;
        mask = 0;
        lua_sethook(
            L,
            [](lua_State* L1, lua_Debug* ar)
            {
                EXPECT_EQ(ar->event, LUA_HOOKCOUNT);
                // Read from inside the hook, the mask must be exactly LUA_MASKLOOP, with no extra
                // bit set while the hook runs.
                mask = lua_gethookmask(L1);
                // The fifth firing stops the run, so each case must reach the hook five times at a
                // count of 100.
                if (++fires == 5)
                {
                    lua_pushstring(L1, "stopped");
                    lua_error(L1);
                }
            },
            LUA_MASKLOOP, 100);
        std::string err;
        EXPECT_EQ(RunScript(L, c.text, &err), LUA_ERRRUN) << c.what;
        EXPECT_EQ(err, "stopped") << c.what;
        EXPECT_EQ(fires, 5) << c.what;
        EXPECT_EQ(mask, LUA_MASKLOOP) << c.what;
        // Cleared before the next case sets its own hook.
        lua_sethook(L, nullptr, 0, 0);
    }
}

TEST_F(Debug, LoopHookMask)
{
    auto hook = [](lua_State*, lua_Debug*) {};
    // The instruction count is the finer of the two: it wins.
    lua_sethook(L, hook, LUA_MASKCOUNT | LUA_MASKLOOP, 10);
    EXPECT_EQ(lua_gethookmask(L), LUA_MASKCOUNT);
    lua_sethook(L, hook, LUA_MASKLOOP | LUA_MASKCALL, 10);
    // With no count hook asked for, the loop and call bits are both kept.
    EXPECT_EQ(lua_gethookmask(L), LUA_MASKLOOP | LUA_MASKCALL);
    // A straight run of code counts its entry only.
    static int fires = 0;
    fires = 0;
    lua_sethook(
        L, [](lua_State*, lua_Debug*) { ++fires; }, LUA_MASKLOOP, 2);
    ASSERT_EQ(RunScript(L, "local a = 1\nlocal b = a + 1\nlocal c = b * 2\n"), 0);
    // Three straight statements contain no loop, so the loop hook has nothing to count.
    EXPECT_EQ(fires, 0);
    lua_sethook(
        L, [](lua_State*, lua_Debug*) { ++fires; }, LUA_MASKLOOP, 2);
    ASSERT_EQ(RunScript(L, "for i = 1, 10 do end"), 0);
    // Ten rounds at a count of 2 must fire the hook at least five times.
    EXPECT_GE(fires, 5);
    lua_sethook(L, nullptr, 0, 0);
    EXPECT_EQ(lua_gethookmask(L), 0);
}

TEST_F(Debug, LineHookReportsEachNewLine)
{
    gDebugLines.clear();
    lua_sethook(
        L,
        [](lua_State*, lua_Debug* ar)
        {
            if (ar->event == LUA_HOOKLINE) gDebugLines.push_back(ar->currentline);
        },
        LUA_MASKLINE, 0);
    ASSERT_EQ(RunScript(L, "local a = 1\nlocal b = 2\nfor i = 1, 2 do\n  a = a + i\nend\n"), 0);
    lua_sethook(L, nullptr, 0, 0);
    ASSERT_GE(gDebugLines.size(), 4u);
    EXPECT_EQ(gDebugLines[0], 1);
    EXPECT_EQ(gDebugLines[1], 2);
    EXPECT_NE(std::find(gDebugLines.begin(), gDebugLines.end(), 4), gDebugLines.end());
}

TEST_F(Debug, CallAndReturnHooksPair)
{
    // Static so the hook lambda can reach them; reset because they keep values from earlier runs.
    static int calls = 0, returns = 0;
    calls = returns = 0;
    lua_sethook(
        L,
        [](lua_State*, lua_Debug* ar)
        {
            if (ar->event == LUA_HOOKCALL) calls++;
            if (ar->event == LUA_HOOKRET || ar->event == LUA_HOOKTAILRET) returns++;
        },
        LUA_MASKCALL | LUA_MASKRET, 0);
    // The + 0 keeps the recursive call out of tail position, so each call of f returns in the
    // ordinary way.
    ASSERT_EQ(
        RunScript(L, "local function f(n) if n > 0 then return f(n - 1) + 0 end return 0 end f(3)"),
        0);
    lua_sethook(L, nullptr, 0, 0);
    EXPECT_GE(calls, 5);  // the chunk and four calls of f
    // Tail returns count as returns, so every call is matched by one return.
    EXPECT_EQ(calls, returns);
}

std::vector<std::string> gNames;

// Records how its caller named it ("namewhat:name").
int NameProbe(lua_State* L)
{
    lua_Debug ar;
    EXPECT_TRUE(lua_getstack(L, 0, &ar));
    lua_getinfo(L, "n", &ar);
    gNames.push_back(std::string(ar.namewhat) + ":" + (ar.name ? ar.name : "(none)"));
    // Returns 1, which also becomes the value of t.field when NameProbe runs as the handler.
    lua_pushnumber(L, 1);
    return 1;
}

// Makes a global table "t" whose "__index" handler is the value on the
// stack top (popped), without the base library's setmetatable.
void MakeTableWithIndexHandler(lua_State* L)
{
    // Remembers where the handler sits. The settop to handler - 1 then drops both t and the
    // handler.
    const int handler = lua_gettop(L);
    ASSERT_EQ(RunScript(L, "t = {}"), 0);
    lua_pushstring(L, "t");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_newtable(L);
    lua_pushstring(L, "__index");
    lua_pushvalue(L, handler);
    // rawset stores __index without going through any metamethod.
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    lua_settop(L, handler - 1);
}

TEST_F(Debug, OnlyCallsNameTheCalledFunction)
{
    gNames.clear();
    lua_register(L, "probe", NameProbe);
    // This copy of NameProbe is the handler that MakeTableWithIndexHandler takes from the top.
    lua_pushcfunction(L, NameProbe);
    MakeTableWithIndexHandler(L);
    ASSERT_EQ(RunScript(L, "probe() local p = probe p() local x = 0 x = t.field"), 0);
    // A handler run by an indexing operation has no name (not that of the
    // local the indexing writes to).
    EXPECT_EQ(gNames, (std::vector<std::string>{"global:probe", "local:p", ":(none)"}));
}

std::vector<int> gCalledByScript;

// Records whether its caller was called by a call in script code.
int CalledByProbe(lua_State* L)
{
    // Level 0 and level depth + 1 must both answer 0; the value recorded is the answer for depth -
    // 1.
    const int depth = lua_getdepth(L);
    EXPECT_EQ(lua_iscalledbyscript(L, 0), 0);
    EXPECT_EQ(lua_iscalledbyscript(L, depth + 1), 0);
    gCalledByScript.push_back(lua_iscalledbyscript(L, depth - 1));
    return 0;
}

// Calls its argument, as a library function calls back into script code.
int CallBack(lua_State* L)
{
    // Calls the function on top of the stack with no arguments and keeps no results.
    lua_call(L, 0, 0);
    return 0;
}

TEST_F(Debug, ARecordKnowsWhetherAScriptCallMadeIt)
{
    gCalledByScript.clear();
    lua_register(L, "probe", CalledByProbe);
    lua_register(L, "callback", CallBack);
    // The chunk "probe()" is compiled but not run and stays on top. MakeTableWithIndexHandler
    // takes it as t's __index handler, so reading t.x calls probe.
    ASSERT_EQ(LoadText(L, "probe()"), 0);
    MakeTableWithIndexHandler(L);
    std::string error;
    ASSERT_EQ(RunScript(L,
                        "local function called() probe() end\n"
                        "called()\n"
                        "local x = t.x\n"
                        "callback(function() probe() end)\n"
                        "probe()\n"
                        "local function tail() probe() end\n"
                        "local function tailer() return tail() end\n"
                        "tailer()\n"
                        "for k in function() probe() end do end\n"
                        "local s = {} s.called = called s.called()\n",
                        &error),
              0)
        << error;
    // A call, a handler, a function native code called, the chunk (first on
    // its thread), a tail call, an iterator, a call of a field.
    EXPECT_EQ(gCalledByScript, (std::vector<int>{1, 0, 0, 0, 1, 0, 1}));
}

// Tries to set its caller's locals to 1000: the local n, and every local whose name starts with
// '('. Those must all be refused, while n is accepted. It returns how many were refused.
int SetLoopState(lua_State* L)
{
    lua_Debug ar;
    EXPECT_TRUE(lua_getstack(L, 1, &ar));
    int refused = 0;
    for (int n = 1;; n++)
    {
        // A null name means there are no more locals, which ends the loop. The pushed value is
        // popped at once, since only the name matters.
        const char* name = lua_getlocal(L, &ar, n);
        if (name == nullptr) break;
        lua_pop(L, 1);
        if (name[0] != '(' && std::string(name) != "n") continue;
        lua_pushnumber(L, 1000);
        const char* set = lua_setlocal(L, &ar, n);
        if (name[0] == '(')
        {
            EXPECT_EQ(set, nullptr) << name;
            refused++;
        }
        else
        {
            EXPECT_STREQ(set, name);
        }
    }
    // Each call returns the refused count, and r keeps the count from the last round.
    lua_pushnumber(L, refused);
    return 1;
}

TEST_F(Debug, SetLocalLeavesTheLoopStateAlone)
{
    lua_register(L, "poke", SetLoopState);
    ASSERT_EQ(
        RunScript(L,
                  "local n, c, r = 0, 0, 0 for i = 1, 3 do c = c + 1 r = poke() end return n, c, r",
                  nullptr, 3),
        0);
    // poke set n, but the loop's limit and step stayed: three rounds.
    EXPECT_EQ(lua_tonumber(L, -3), 1000);
    EXPECT_EQ(lua_tonumber(L, -2), 3);
    EXPECT_EQ(lua_tonumber(L, -1), 2);  // "(for limit)" and "(for step)"
    lua_pop(L, 3);
}

int gHookLine = 0;

TEST_F(Debug, LineHookSeesTheLineItReports)
{
    gDebugLines.clear();
    lua_sethook(
        L,
        [](lua_State* L1, lua_Debug* ar)
        {
            // Reads level 0 from inside the hook. That is the function the line event was raised
            // for, so its current line must match the reported one.
            lua_Debug self;
            ASSERT_TRUE(lua_getstack(L1, 0, &self));
            lua_getinfo(L1, "l", &self);
            EXPECT_EQ(self.currentline, ar->currentline);
            gHookLine++;
        },
        LUA_MASKLINE, 0);
    gHookLine = 0;
    ASSERT_EQ(RunScript(L, "local a = 1\nlocal b = 2\nfor i = 1, 2 do\n  a = a + i\nend\nreturn a"),
              0);
    lua_sethook(L, nullptr, 0, 0);
    EXPECT_GE(gHookLine, 5);
}

}  // namespace
