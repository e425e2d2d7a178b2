// A script state's memory ceiling: a run that would take its state past the
// setting's megabytes is stopped where it asked, as a runaway is, before the
// memory is allocated; no pcall or coroutine of its own keeps the stop, the
// log names the file and line, and the state works on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HostTestSupport.h"
#include "core/AssetManager.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "script/RunawayGuard.h"
#include "script/Script.h"

namespace
{

class MemoryCeilingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlobalAssetManager(&assets_);
        // The time budget is far off: what stops these runs is their memory.
        SetSetting(kSettingScriptTimeBudget, "3600");
        SetSetting(kSettingScriptMemoryCeiling, "8");
    }
    void TearDown() override { SetGlobalAssetManager(nullptr); }

    hosttest::TempFolder folder_;
    TAssetManager assets_;
};

TEST_F(MemoryCeilingTest, EveryWayToAskForTooMuchIsStoppedWhereItAsked)
{
    const std::string kStopped =
        "script stopped: it needed more memory than the 8 MB its state may hold (the setting "
        "scriptmemoryceiling)";
    struct Case
    {
        const char* what;
        const char* text;
        const char* line;  // where the log says it stopped
    } const cases[] = {
        {"concatenation doubling", "local s = \"x\"\nwhile true do s = s .. s end", ":2: "},
        {"string.rep", "local s = string.rep(\"x\", 1073741824)", ":1: "},
        {"table.concat",
         "local t, s = {}, string.rep(\"x\", 65536)\nfor i = 1, 4096 do t[i] = s end\n"
         "local all = table.concat(t)",
         ":3: "},
        {"table growth", "local t = {}\nfor i = 1, 1e9 do t[i] = i end", ":2: "},
        {"inside pcall",
         "local ok = pcall(function()\n  local s = \"x\" while true do s = s .. s end\nend)\n"
         "reached = 1",
         ":2: "},
        {"inside xpcall whose handler would keep going",
         "xpcall(function()\n  local t = {} for i = 1, 1e9 do t[i] = i end\nend, "
         "function(e) return e end)\nreached = 1",
         ":2: "},
        {"inside a coroutine",
         "local co = coroutine.create(function()\n  return string.rep(\"y\", 268435456)\nend)\n"
         "local ok = coroutine.resume(co)\nreached = 1",
         ":2: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TScript script;
        lua_State* L = script.GetState();
        const int serial = GetRunawayStopSerial(L);
        const int guardLines = folder_.LogCount("runaway guard: ");
        const int stopLines = folder_.LogCount(c.line + kStopped);
        EXPECT_EQ(script.DoLuaString(c.text), LUA_ERRSTOP);
        EXPECT_EQ(script.GetGlobalNumber("reached"), 0);
        EXPECT_EQ(GetRunawayStopSerial(L), serial + 1);
        const std::string stop = GetLastRunawayStop(L);
        EXPECT_NE(stop.find(c.line + kStopped), std::string::npos) << stop;
        EXPECT_EQ(folder_.LogCount("runaway guard: "), guardLines + 1) << folder_.Log();
        // The guard's line and _ALERT's.
        EXPECT_EQ(folder_.LogCount(c.line + kStopped), stopLines + 2) << folder_.Log();
        // What the stopped run made is gone (but for half the shared text
        // buffer, which each collection halves), and the state runs on.
        EXPECT_LT(lua_getmemoryuse(L), 4u * 1024u * 1024u);
        EXPECT_EQ(script.DoLuaString("afterwards = string.rep(\"z\", 1000)"), 0);
    }
}

// A file that asks for too much fails its run, and the failure line says why:
// the stop's file, line and cause, not a status number.
TEST_F(MemoryCeilingTest, AFailedFileRunSaysWhereAndWhy)
{
    const TString file = folder_.Write("bomb.lua", "local t = {}\nlocal s = string.rep(\"x\", 1048576)\n"
                                                   "for i = 1, 64 do t[i] = s end\n"
                                                   "return table.concat(t)\n");
    TScript script;
    EXPECT_FALSE(script.RunScript(file));
    EXPECT_EQ(folder_.LogCount(std::string("Failed to run script ") + file.CStr() + ": stopped: " +
                               file.CStr() + ":4: script stopped: it needed more memory than the 8 MB"),
              1)
        << folder_.Log();
}

// The setting: the default ceiling, another number of megabytes, or none.
TEST_F(MemoryCeilingTest, TheSettingGivesTheCeiling)
{
    struct Case
    {
        const char* setting;
        size_t bytes;
    } const cases[] = {
        {"", static_cast<size_t>(kDefaultScriptMemoryCeilingMb * 1024 * 1024)},
        {"64", 64u * 1024u * 1024u},
        {"0.5", 512u * 1024u},
        {"0", 0},
        {"-3", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
        SetSetting(kSettingScriptMemoryCeiling, c.setting);
        TScript script;
        EXPECT_EQ(lua_getmemoryceiling(script.GetState()), c.bytes);
    }
}

}  // namespace
