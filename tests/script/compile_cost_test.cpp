// What one compile costs the state that asked for it: a chunk's name (for
// a loadstring, its whole text) is held once however many functions the
// chunk has, what the compile holds while it runs is counted in the state
// (and refused past its memory ceiling), and its work counts toward the
// loop-counting hook, which may stop it at the script line that asked for
// it, in any phase, with everything it held given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ScriptTestUtil.h"
#include "script/lang/lua.h"
#include "script/lib/lualib.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes the process's allocations hold.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define COMPILE_COST_NATIVE_BYTES 1
#endif

namespace
{

// n small functions in one text, about 40 bytes each.
std::string CompileCostFunctions(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
    {
        const std::string k = std::to_string(i);
        s += "function f" + k + "(a, b) return a + b * " + k + " end\n";
    }
    return s;
}

// What the process's allocations and the state's count held at the hook's
// calls during a run, above what they held at its start.
struct CompileCostProbe
{
    size_t nativeStart = 0;
    size_t stateStart = 0;
    size_t nativePeak = 0;
    size_t statePeak = 0;
    size_t uncountedPeak = 0;  // native growth the state's count did not show
    int calls = 0;
    int stopAt = 0;  // the call that raises (0: none)
};
CompileCostProbe gCompileCost;

// Past this the compile is ended: one that costs functions times text would
// otherwise take gigabytes before the test could say so.
constexpr size_t kCompileCostGiveUp = 64u << 20;

size_t CompileCostNativeBytes()
{
#ifdef COMPILE_COST_NATIVE_BYTES
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

void CompileCostHook(lua_State* L, lua_Debug*)
{
    // Only the calls inside loadstring: the script's own call steps are
    // counted too.
    lua_Debug top;
    if (!lua_getstack(L, 0, &top)) return;
    lua_getinfo(L, "S", &top);
    if (std::string(top.what) != "C") return;
    CompileCostProbe& p = gCompileCost;
    p.calls++;
    const size_t nativeNow = CompileCostNativeBytes();
    const size_t native = nativeNow > p.nativeStart ? nativeNow - p.nativeStart : 0;
    const size_t stateNow = lua_getmemoryuse(L);
    const size_t state = stateNow > p.stateStart ? stateNow - p.stateStart : 0;
    p.nativePeak = std::max(p.nativePeak, native);
    p.statePeak = std::max(p.statePeak, state);
    p.uncountedPeak = std::max(p.uncountedPeak, native > state ? native - state : 0);
    if (native > kCompileCostGiveUp)
    {
        lua_pushstring(L, "given up: the compile's native memory passed 64 MB");
        lua_error(L);
    }
    if (p.calls == p.stopAt)
    {
        // Named as a guard names a stop: the script line that asked.
        lua_Debug ar;
        int line = -1;
        for (int level = 0; lua_getstack(L, level, &ar); level++)
        {
            lua_getinfo(L, "Sl", &ar);
            if (ar.currentline > 0)
            {
                line = ar.currentline;
                break;
            }
        }
        lua_pushstring(L, ("stopped at line " + std::to_string(line)).c_str());
        lua_error(L);
    }
}

class CompileCost : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        luaopen_base(L);
        lua_settop(L, 0);
    }

    // Runs "local f, err = loadstring(text)" (on line 2 of its chunk) with the
    // probe watching; returns "ok" or the error the load gave.
    std::string LoadThroughScript(const std::string& text, int stopAt = 0)
    {
        lua_pushstring(L, "text");
        lua_pushlstring(L, text.data(), text.size());
        lua_settable(L, LUA_GLOBALSINDEX);
        lua_setgcthreshold(L, 0);  // the probe starts from what is live
        gCompileCost = CompileCostProbe{};
        gCompileCost.stopAt = stopAt;
        gCompileCost.nativeStart = CompileCostNativeBytes();
        gCompileCost.stateStart = lua_getmemoryuse(L);
        lua_sethook(L, CompileCostHook, LUA_MASKLOOP, 1);
        std::string error;
        const int status =
            RunScript(L,
                      "local text = text\n"
                      "local f, err = loadstring(text) if not f then error(err, 0) end",
                      &error);
        lua_sethook(L, nullptr, 0, 0);
        lua_pushstring(L, "text");
        lua_pushnil(L);
        lua_settable(L, LUA_GLOBALSINDEX);
        return status == 0 ? "ok" : error;
    }
};

// 4,000 and 8,000 functions in one loadstring: what the compile holds grows
// with its text (where each function's copy of the name made it 0.7 and 2.8
// GB), and the state counts it while the compile runs.
TEST_F(CompileCost, ManyFunctionsInOneTextCostTheirText)
{
#ifndef COMPILE_COST_NATIVE_BYTES
    GTEST_SKIP() << "needs the address sanitizer's count of allocated bytes";
#endif
    size_t peak[2] = {0, 0};
    const int functions[2] = {4000, 8000};
    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE(functions[i]);
        const std::string text = CompileCostFunctions(functions[i]);
        EXPECT_EQ(LoadThroughScript(text), "ok");
        EXPECT_GT(gCompileCost.calls, 0);
        peak[i] = gCompileCost.nativePeak;
        EXPECT_LE(peak[i], 40 * text.size()) << text.size() << " bytes of text";
        // Bytes the state's count did not show: the hold not yet reported
        // (a batch), and the estimates' error.
        EXPECT_LE(gCompileCost.uncountedPeak, 64 * 1024 + peak[i] / 16)
            << "of " << peak[i] << " bytes held";
    }
    EXPECT_LE(peak[1], 3 * peak[0]) << peak[0] << " bytes for 4,000 functions";
}

// A state whose ceiling leaves less room than the compile needs refuses it
// with the run-time error, before the process's own memory runs away.
TEST_F(CompileCost, ACompileIsRefusedPastTheStateCeiling)
{
    const std::string text = CompileCostFunctions(8000);
    lua_pushlstring(L, text.data(), text.size());  // the text itself is the state's already
    lua_setmemoryceiling(L, lua_getmemoryuse(L) + 2 * text.size() + (256u << 10), nullptr);
    lua_pop(L, 1);
    const std::string error = LoadThroughScript(text);
    EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
#ifdef COMPILE_COST_NATIVE_BYTES
    EXPECT_LE(gCompileCost.nativePeak, 4 * text.size() + (1u << 20));
#endif
    lua_setmemoryceiling(L, 0, nullptr);
    EXPECT_EQ(LoadThroughScript(text), "ok");
}

// The hook is called all through a compile, building the prototypes
// included; stopped at any of its calls, the compile names the script line
// that asked for it, gives back what it held, and the state goes on.
TEST_F(CompileCost, AStoppedCompileNamesItsLineAndGivesBackWhatItHeld)
{
    const std::string text = CompileCostFunctions(8000);
    ASSERT_EQ(LoadThroughScript(text), "ok");
    const int calls = gCompileCost.calls;
    EXPECT_GE(calls, static_cast<int>(text.size() / 256));
    lua_setgcthreshold(L, 0);
    const size_t before = lua_getmemoryuse(L);
    for (int stopAt : {1, calls / 2, calls - 1, calls})
    {
        SCOPED_TRACE(stopAt);
        EXPECT_EQ(LoadThroughScript(text, stopAt), "stopped at line 2");
        lua_setgcthreshold(L, 0);
        // Past the first calls the compile held far more than the string
        // table's growth (the slack) while it ran.
        if (stopAt > 1)
        {
            EXPECT_GE(gCompileCost.statePeak, size_t{256} << 10);
        }
        EXPECT_LE(lua_getmemoryuse(L), before + (64u << 10)) << "held before: " << before;
    }
    EXPECT_EQ(RunScript(L, "return 1 + 1"), 0);
}

}  // namespace
