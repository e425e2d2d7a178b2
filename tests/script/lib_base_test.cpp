// Base library cases scripts cannot set up: light userdata and pointers in
// the texts of tostring/towstring, and a stop raised from native code, which
// the protected calls of scripts hand on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "script/lang/WideString.h"
#include "script/lang/lua.h"
#include "script/lib/auxlib.h"
#include "script/lib/lualib.h"

namespace
{

class BaseLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = lua_open();
        ASSERT_NE(L, nullptr);
        luaopen_stdlibs(L);
    }
    void TearDown() override { lua_close(L); }

    // Calls global fn with the value on the top; leaves the result (or the
    // error message) on the top and returns the status.
    int CallGlobal(const char* fn)
    {
        lua_pushstring(L, fn);
        lua_gettable(L, LUA_GLOBALSINDEX);
        lua_insert(L, -2);
        return lua_pcall(L, 1, 1, 0);
    }

    std::string WideAsBytes(int idx)
    {
        std::string out;
        const lua_WChar* w = ToWideString(L, idx);
        for (size_t i = 0; w != nullptr && i < lua_strlen(L, idx); i++)
            out.push_back(static_cast<char>(w[i]));
        return out;
    }

    lua_State* L = nullptr;
};

TEST_F(BaseLibTest, LightUserdataPrintsItsPointerAndHasNoWideText)
{
    int anchor = 0;
    char expected[64];
    std::snprintf(expected, sizeof expected, "userdata: %p", static_cast<void*>(&anchor));
    lua_pushlightuserdata(L, &anchor);
    ASSERT_EQ(CallGlobal("tostring"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), expected);
    lua_pop(L, 1);

    lua_pushlightuserdata(L, &anchor);
    ASSERT_EQ(CallGlobal("type"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "userdata");
    lua_pop(L, 1);

    lua_pushlightuserdata(L, &anchor);
    ASSERT_EQ(CallGlobal("towstring"), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "bad argument #1 to `?' (value expected)");
    lua_pop(L, 1);
}

TEST_F(BaseLibTest, WideTextsOfObjectsCarryTheirAddresses)
{
    char expected[80];
    lua_newtable(L);
    std::snprintf(expected, sizeof expected, "table: %p", lua_topointer(L, -1));
    ASSERT_EQ(CallGlobal("towstring"), 0);
    ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
    EXPECT_EQ(WideAsBytes(-1), expected);
    lua_pop(L, 1);

    void* payload = lua_newuserdata(L, 8);
    std::snprintf(expected, sizeof expected, "userdata: %p", payload);
    ASSERT_EQ(CallGlobal("towstring"), 0);
    EXPECT_EQ(WideAsBytes(-1), expected);
    lua_pop(L, 1);

    lua_State* co = lua_newthread(L);
    std::snprintf(expected, sizeof expected, "thread: %p", static_cast<void*>(co));
    lua_pushvalue(L, -1);
    ASSERT_EQ(CallGlobal("towstring"), 0);
    EXPECT_EQ(WideAsBytes(-1), expected);
    lua_pop(L, 1);
    ASSERT_EQ(CallGlobal("tostring"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), expected);
    lua_pop(L, 1);
}

TEST_F(BaseLibTest, OpeningLeavesGlobalsInPlace)
{
    const char* names[] = {
        "_G",        "error",      "getmetatable", "setmetatable",   "getfenv",  "setfenv",
        "next",      "ipairs",     "pairs",        "print",          "tonumber", "tostring",
        "towstring", "type",       "assert",       "unpack",         "rawequal", "rawget",
        "rawset",    "pcall",      "xpcall",       "collectgarbage", "gcinfo",   "loadfile",
        "dofile",    "loadstring", "require",      "_VERSION",       "newproxy", "coroutine",
        "_LOADED",   "table",      "string"};
    for (const char* name : names)
    {
        lua_pushstring(L, name);
        lua_rawget(L, LUA_GLOBALSINDEX);
        EXPECT_FALSE(lua_isnil(L, -1)) << name;
        lua_pop(L, 1);
    }
    // Only these libraries exist in the dialect.
    for (const char* name : {"io", "os", "math", "debug", "loadlib"})
    {
        lua_pushstring(L, name);
        lua_rawget(L, LUA_GLOBALSINDEX);
        EXPECT_TRUE(lua_isnil(L, -1)) << name;
        lua_pop(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

// A native function's stop passes every protected call a script makes, runs
// no error handler, and reaches the native caller as LUA_ERRSTOP with its
// value; the script's code after the call never runs.
TEST_F(BaseLibTest, AStopPassesTheProtectedCallsOfScripts)
{
    lua_register(L, "Halt",
                 [](lua_State* S)
                 {
                     lua_pushstring(S, "halted");
                     return lua_stop(S);
                 });
    const char* const cases[] = {
        "pcall(Halt)",
        "pcall(function() pcall(Halt) end)",
        "xpcall(Halt, function(e) handled = 1 return e end)",
        "xpcall(function() error(\"x\") end, function(e) Halt() end)",
        "coroutine.resume(coroutine.create(function() Halt() end))",
        "pcall(coroutine.wrap(function() Halt() end))",
        "local co = coroutine.create(function() coroutine.yield() Halt() end)\n"
        "coroutine.resume(co) coroutine.resume(co)",
    };
    for (const char* code : cases)
    {
        SCOPED_TRACE(code);
        const std::string text = std::string(code) + "\nreached = 1";
        ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "stop"), 0);
        EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRSTOP);
        EXPECT_STREQ(lua_tostring(L, -1), "halted");
        lua_pop(L, 1);
        for (const char* global : {"reached", "handled"})
        {
            lua_pushstring(L, global);
            lua_gettable(L, LUA_GLOBALSINDEX);
            EXPECT_TRUE(lua_isnil(L, -1)) << global;
            lua_pop(L, 1);
        }
    }
    // Ordinary errors are still the script's to keep.
    const char* kept = "local ok = pcall(error, \"x\")\nreached = ok and 1 or 2";
    ASSERT_EQ(luaL_loadbuffer(L, kept, std::strlen(kept), "kept"), 0);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
