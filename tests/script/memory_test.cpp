// The reallocation routine: vector growth, "block too big", and allocator
// failures surfacing as the memory error instead of a crash.
#include <string>

#include "ScriptTestUtil.h"
#include "script/lang/do.h"
#include "script/lang/memory.h"
#include "script/lang/state.h"
#include "script/lib/lualib.h"

namespace
{

struct GrowArgs
{
    int* v;
    int size;
    int limit;
};

void Grow(lua_State* L, void* ud)
{
    GrowArgs* a = static_cast<GrowArgs*>(ud);
    MemGrowVector(L, a->v, a->size, a->size, a->limit, "too many things");
}

class Memory : public ScriptTest
{
protected:
    // Grows a vector of `size` ints under protection; returns the status and
    // the new size, with the error message when it failed.
    int GrowFrom(int size, int limit, int* newsize, std::string* msg)
    {
        GrowArgs a{nullptr, size, limit};
        if (size > 0) a.v = MemNewVector<int>(L, static_cast<size_t>(size));
        int status = DoPCall(L, Grow, &a, SaveStack(L, L->top), 0);
        if (status != 0)
        {
            *msg = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        *newsize = a.size;
        MemFreeVector(L, a.v, static_cast<size_t>(a.size));
        return status;
    }
};

TEST_F(Memory, VectorGrowthRule)
{
    struct Case
    {
        int size, limit;
        int status, newsize;
    } cases[] = {
        {0, 100, 0, 4}, {1, 100, 0, 4},         {4, 100, 0, 8},
        {5, 10, 0, 10}, {6, 10, LUA_ERRRUN, 6}, {30, 100, 0, 60},
    };
    for (const Case& c : cases)
    {
        int newsize = -1;
        std::string msg;
        EXPECT_EQ(GrowFrom(c.size, c.limit, &newsize, &msg), c.status) << c.size << "/" << c.limit;
        EXPECT_EQ(newsize, c.newsize) << c.size << "/" << c.limit;
        if (c.status)
        {
            EXPECT_EQ(msg, "too many things");  // no source position
        }
    }
}

void AskTooMuch(lua_State* L, void*)
{
    MemRealloc(L, nullptr, 0, MAX_BLOCK_SIZE);
}

TEST_F(Memory, BlockTooBigIsARunTimeError)
{
    int status = DoPCall(L, AskTooMuch, nullptr, SaveStack(L, L->top), 0);
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "memory allocation error: block too big");
    lua_pop(L, 1);
}

TEST(MemoryLimits, HugeUserdataIsRefusedNotWrapped)
{
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    lua_pushcfunction(L,
                      [](lua_State* L1)
                      {
                          lua_newuserdata(
                              L1, static_cast<size_t>(-1));  // would wrap to 0 when rounded up
                          return 0;
                      });
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "memory allocation error: block too big");
    lua_close(L);
}

TEST(MemoryLimits, BytesInUseFollowTheAllocator)
{
    TestAllocator a;
    ScopedAllocator use(&a);
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    // The state block itself is counted from the start.
    EXPECT_EQ(G(L)->nblocks, a.inUse);
    lua_newtable(L);
    lua_pushstring(L, "some text");
    EXPECT_EQ(G(L)->nblocks, a.inUse);
    lua_close(L);
    EXPECT_EQ(a.inUse, 0u);
}

TEST(MemoryLimits, OpenFailsCleanlyAtEveryAllocation)
{
    // Fail the n-th growth for every n until the state can be made: each
    // attempt must return NULL without leaking.
    for (long n = 0;; n++)
    {
        TestAllocator a;
        a.growthsLeft = n;
        ScopedAllocator use(&a);
        lua_State* L = lua_open();
        if (L != nullptr)
        {
            lua_close(L);
            EXPECT_EQ(a.inUse, 0u);
            EXPECT_GT(n, 10);
            break;
        }
        EXPECT_EQ(a.inUse, 0u) << "leak when growth " << n << " fails";
    }
}

TEST(MemoryLimits, ExhaustedAllocatorGivesStatusFour)
{
    TestAllocator a;
    ScopedAllocator use(&a);
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    a.limit = a.inUse + 64 * 1024;
    lua_pushcfunction(L,
                      [](lua_State* L1)
                      {
                          for (int i = 0;; i++)
                          {
                              lua_newtable(L1);
                              lua_rawseti(L1, LUA_REGISTRYINDEX, i + 100);
                              lua_pushfstring(L1, "string number %d", i);
                              lua_pop(L1, 1);
                          }
                          return 0;
                      });
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
    EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
    EXPECT_GT(a.failures, 0);
    lua_pop(L, 1);
    // The state still works once memory is available again.
    a.limit = static_cast<size_t>(-1);
    EXPECT_EQ(RunScript(L, "local t = {} for i = 1, 100 do t[i] = i end"), 0);
    lua_close(L);
    EXPECT_EQ(a.inUse, 0u);
}

TEST(MemoryLimits, EveryFailurePointDuringAScriptIsSurvivable)
{
    // A script that builds tables, strings and closures, run with the n-th
    // growth failing for every n: the result is success or status 4.
    const char* src =
        "local t = {} for i = 1, 50 do t[i] = {i, tostring and i or i .. ''} end "
        "local s = '' for i = 1, 20 do s = s .. i end "
        "local function f(x) return function() return x end end local g = f(s) return g()";
    for (long n = 0; n < 400; n++)
    {
        TestAllocator a;
        ScopedAllocator use(&a);
        lua_State* L = lua_open();
        ASSERT_NE(L, nullptr);
        a.growthsLeft = n;
        std::string err;
        int status = RunScript(L, src, &err);
        EXPECT_TRUE(status == 0 || status == LUA_ERRMEM) << n << ": " << status << " " << err;
        a.growthsLeft = -1;
        lua_close(L);
        EXPECT_EQ(a.inUse, 0u) << n;
        if (status == 0) break;
    }
}

TEST(MemoryLimits, ResumeRefusalsWithoutMemoryGiveStatusFour)
{
    // A refused resume builds its message outside any protected call of the
    // coroutine: an exhausted allocator must give status 4, not a panic.
    TestAllocator a;
    ScopedAllocator use(&a);
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    lua_State* co = lua_newthread(L);
    a.growthsLeft = 0;
    EXPECT_EQ(lua_resume(co, 0), LUA_ERRMEM);  // a thread without a body is dead
    EXPECT_STREQ(lua_tostring(co, -1), "not enough memory");
    a.growthsLeft = -1;
    lua_settop(co, 0);
    EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(co, -1), "cannot resume dead coroutine");
    lua_close(L);
    EXPECT_EQ(a.inUse, 0u);
}

TEST(MemoryLimits, SharedBufferResizesCarryTheAllocationFlag)
{
    TestAllocator a;
    ScopedAllocator use(&a);
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(a.flaggedCalls, 0);
    lua_pushstring(L, "abc");
    lua_pushstring(L, "def");
    lua_concat(L, 2);
    EXPECT_STREQ(lua_tostring(L, -1), "abcdef");
    EXPECT_GT(a.flaggedCalls, 0);
    EXPECT_EQ(L->allocflag, 0);
    // A resize that fails drops the flag as well.
    lua_pushcfunction(L,
                      [](lua_State* L1)
                      {
                          lua_concat(L1, 2);
                          return 0;
                      });
    std::string big(4096, 'x');
    lua_pushstring(L, big.c_str());
    lua_pushstring(L, big.c_str());
    long flaggedBefore = a.flaggedCalls, failuresBefore = a.failures;
    a.limit = a.inUse + 512;  // the 8 KiB buffer cannot be had
    EXPECT_EQ(lua_pcall(L, 2, 0, 0), LUA_ERRMEM);
    EXPECT_GT(a.flaggedCalls, flaggedBefore);
    EXPECT_GT(a.failures, failuresBefore);
    EXPECT_EQ(L->allocflag, 0);
    a.limit = static_cast<size_t>(-1);
    lua_close(L);
    EXPECT_EQ(a.inUse, 0u);
}

// A script that asks for more than its state's ceiling fails where it asked,
// before the allocator is asked for the block: the allocator never holds
// more than the ceiling and never refuses, and the state works on.
TEST(MemoryLimits, GrowthPastTheCeilingFailsBeforeItIsAllocated)
{
    constexpr size_t kCeiling = 2 * 1024 * 1024;
    struct Case
    {
        const char* what;
        const char* text;
    } const cases[] = {
        {"concatenation doubling", "local s = 'x'\nwhile true do s = s .. s end"},
        {"string.rep", "local n = 1073741824\nlocal s = string.rep('x', n)"},
        {"table.concat",
         "local t, s = {}, string.rep('x', 4096)\nfor i = 1, 4096 do t[i] = s end\n"
         "return table.concat(t)"},
        {"table.concat with a separator",
         "local t = {}\nfor i = 1, 64 do t[i] = i end\nreturn table.concat(t, string.rep('-', 65536))"},
        {"array growth", "local t, i = {}, 0\nwhile true do i = i + 1 t[i] = true end"},
        {"hash growth", "local t, i = {}, 0\nwhile true do i = i + 1 t[-i] = true end"},
        {"a string per step", "local t, i = {}, 0\nwhile true do i = i + 1 t[i] = 'entry ' .. i end"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestAllocator a;
        ScopedAllocator use(&a);
        lua_State* L = lua_open();
        ASSERT_NE(L, nullptr);
        luaopen_stdlibs(L);
        lua_settop(L, 0);
        lua_setmemoryceiling(L, kCeiling, nullptr);
        std::string error;
        EXPECT_EQ(RunScript(L, c.text, &error), LUA_ERRRUN);
        const std::string line = std::string(c.text).find("\nreturn") != std::string::npos ? "3" : "2";
        EXPECT_NE(error.find("test:" + line + ": not enough memory: "), std::string::npos) << error;
        EXPECT_NE(error.find("past its 2048 KB"), std::string::npos) << error;
        EXPECT_EQ(a.failures, 0);
        // The ceiling and the bytes of the message, made once it was refused.
        EXPECT_LE(a.peak, kCeiling + 1024);
        // (A collection halves the shared text buffer, which may be left
        // at half the ceiling.)
        lua_setgcthreshold(L, 0);
        EXPECT_LT(lua_getmemoryuse(L), kCeiling / 2 + 64 * 1024);
        EXPECT_EQ(NumberOf(L, "return 2 + 3"), 5);
        lua_close(L);
        EXPECT_EQ(a.inUse, 0u);
    }
}

// The host's refusal decides what a growth past the ceiling is: a stop goes
// through the script's own pcall, xpcall and coroutines to the host.
TEST(MemoryLimits, TheHostsRefusalStopsTheWholeRun)
{
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    luaopen_stdlibs(L);
    lua_settop(L, 0);
    static size_t gAskedCeiling = 0;
    gAskedCeiling = 0;
    lua_setmemoryceiling(L, 1024 * 1024,
                         [](lua_State* L1, size_t ceiling, size_t)
                         {
                             gAskedCeiling = ceiling;
                             lua_pushstring(L1, "refused");
                             lua_stop(L1);
                         });
    const char* const texts[] = {
        "local ok = pcall(function() local s = 'x' while true do s = s .. s end end)\nkept = ok",
        "xpcall(function() local t = {} for i = 1, 1e9 do t[i] = i end end, print)\nkept = 1",
        "coroutine.wrap(function() string.rep('x', 1073741824) end)()\nkept = 1",
        "local co = coroutine.create(function() return table.concat({string.rep('x', 524288), "
        "string.rep('y', 524288)}) end)\nkept = coroutine.resume(co)",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_EQ(RunScript(L, text, &error), LUA_ERRSTOP);
        EXPECT_EQ(error, "refused");
        EXPECT_EQ(gAskedCeiling, 1024u * 1024u);
        EXPECT_EQ(NumberOf(L, "return kept == nil and 1 or 0"), 1);
    }
    lua_close(L);
}

// Near the ceiling the collector runs before the state gets there: garbage
// alone does not fail a script whose live data fits. Native pushes made
// outside any protected call (nothing would catch an error there) are let
// through, and no ceiling is the default.
TEST(MemoryLimits, TheCeilingCountsWhatLivesAndSparesTheHost)
{
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    luaopen_stdlibs(L);
    lua_settop(L, 0);
    EXPECT_EQ(lua_getmemoryceiling(L), 0u);
    lua_setmemoryceiling(L, 2 * 1024 * 1024, nullptr);
    EXPECT_EQ(lua_getmemoryceiling(L), 2u * 1024u * 1024u);
    EXPECT_EQ(NumberOf(L,
                       "keep = {}\nfor i = 1, 1100 do keep[i] = string.rep('k', 1000) .. i end\n"
                       "for i = 100, 400 do local g = string.rep(tostring(i), 20000) end\n"
                       "return table.getn(keep)"),
              1100);
    const std::string big(3 * 1024 * 1024, 'b');
    lua_pushlstring(L, big.data(), big.size());
    EXPECT_EQ(lua_strlen(L, -1), big.size());
    lua_pop(L, 1);
    lua_close(L);
}

int AskTooMuchFromAScript(lua_State* L)
{
    MemRealloc(L, nullptr, 0, MAX_BLOCK_SIZE);
    return 0;
}

// "block too big" names the script line that asked, as every error does.
TEST(MemoryLimits, BlockTooBigNamesTheScriptLine)
{
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    lua_register(L, "TooBig", AskTooMuchFromAScript);
    EXPECT_EQ(ErrorOf(L, "local x = 1\nTooBig()"), "test:2: memory allocation error: block too big");
    lua_close(L);
}

}  // namespace
