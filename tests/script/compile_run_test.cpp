// Script-level tests of the compiler: snippets compiled through the loader
// and run by the engine, checking what the generated code computes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompileHelpers.h"
#include "ScriptTestUtil.h"
#include "script/lang/lua.h"

namespace
{

// Each test gets its own state, opened in SetUp and closed in TearDown, so globals that one
// snippet sets never reach the next test.
class CompileRun : public ::testing::Test
{
protected:
    void SetUp() override { L = lua_open(); }
    void TearDown() override { lua_close(L); }

    // The default name "=run" is why the expected messages begin "run:1:". A nonzero status leaves
    // the loader's message on the stack top, where the tests read it with lua_tostring(L, -1).
    int Load(const std::string& src, const char* name = "=run") { return LoadText(L, src, name); }

    // Runs src; returns its results as text ("nil", numbers by %.14g, strings
    // as they are, "wstring:N" for a wide string of N units), or "error: msg".
    std::vector<std::string> Run(const std::string& src)
    {
        // Emptying the stack first means every value found from index 1 up after the call is a
        // result of this chunk.
        lua_settop(L, 0);
        int status = Load(src);
        // LUA_MULTRET keeps every value the chunk returns. A failed load skips the call, and both
        // kinds of failure are reported the same way below.
        if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
        std::vector<std::string> out;
        if (status != 0)
        {
            // The error value need not be a string; when lua_tostring gives null, "?" is shown
            // instead.
            const char* msg = lua_tostring(L, -1);
            out.push_back(std::string("error: ") + (msg ? msg : "?"));
            return out;
        }
        for (int i = 1; i <= lua_gettop(L); i++)
        {
            switch (lua_type(L, i))
            {
                case LUA_TNIL:
                    out.push_back("nil");
                    break;
                case LUA_TBOOLEAN:
                    out.push_back(lua_toboolean(L, i) ? "true" : "false");
                    break;
                case LUA_TNUMBER:
                {
                    char buf[64];
                    // %.14g prints whole numbers without a fraction, so 120 comes out as "120".
                    std::snprintf(buf, sizeof buf, "%.14g", lua_tonumber(L, i));
                    out.push_back(buf);
                    break;
                }
                case LUA_TSTRING:
                    // Taking the length from lua_strlen keeps any bytes after an embedded zero,
                    // which a C-string copy would drop.
                    out.push_back(std::string(lua_tostring(L, i), lua_strlen(L, i)));
                    break;
                case LUA_TWSTRING:
                    // Only the unit count is shown, so L"ab" gives "wstring:2" whatever the units
                    // hold.
                    out.push_back("wstring:" + std::to_string(lua_strlen(L, i)));
                    break;
                default:
                    // Tables, functions and any other kind of value are shown by type name only.
                    out.push_back(lua_typename(L, lua_type(L, i)));
            }
        }
        return out;
    }

    lua_State* L = nullptr;
};

using R = std::vector<std::string>;

TEST_F(CompileRun, BitwiseOperators)
{
    // Traced: 6 & 3 = 2, 6 | 3 = 7, 1 << 4 = 16 and 256 >> 4 = 16.
    EXPECT_EQ(Run("return 6 & 3, 6 | 3, 1 << 4, 256 >> 4"), (R{"2", "7", "16", "16"}));
    // -1 & 0xFF keeps the low eight bits (255). 1 << 32 gives 1, as a shift of 0 would. 0x80000000
    // >> 31 gives 1, not a negative number. 6 ^ 3 gives 5, so ^ is exclusive or here, not a power.
    EXPECT_EQ(Run("return -1 & 0xFF, 1 << 32, 0x80000000 >> 31, 6 ^ 3"), (R{"255", "1", "1", "5"}));
    // The results fix precedence: 2 * 3 & 1 gives 2 only as 2 * (3 & 1), so & binds tighter than
    // *. 1 + 2 & 3 gives 3 whichever way it groups.
    EXPECT_EQ(Run("return 1 + 2 & 3, 2 * 3 & 1"), (R{"3", "2"}));
    // - -x must parse as two negations, which gives -5 back.
    EXPECT_EQ(Run("x = -5 return x, -x, - -x"), (R{"-5", "5", "-5"}));
}

TEST_F(CompileRun, ContinueInEveryLoop)
{
    // The continue skips i = 2 only, so "1" .. "3" gives "13".
    EXPECT_EQ(
        Run("local s = '' for i = 1, 3 do if i == 2 then continue end s = s .. i end return s"),
        (R{"13"}));
    EXPECT_EQ(Run("local s, i = '', 0 while i < 4 do i = i + 1 if i == 2 then continue end s = s "
                  ".. i end return s"),
              (R{"134"}));
    // A continue inside repeat still runs the until test. i runs from 1 to 4, and the increment of
    // n is skipped for i = 1 and 2, so n ends at 2 and i at 4.
    EXPECT_EQ(Run("local n, i = 0, 0 repeat i = i + 1 if i < 3 then continue end n = n + 1 until i "
                  "> 3 return n, i"),
              (R{"2", "4"}));
    // The iterator yields (1,1), (2,2) and (3,3). Skipping v = 2 leaves "11" .. "33".
    EXPECT_EQ(Run("local function iter(t, i) i = i + 1 if t[i] then return i, t[i] end end "
                  "local s = '' for k, v in iter, {1, 2, 3}, 0 do if v == 2 then continue end s = "
                  "s .. k .. v end "
                  "return s"),
              (R{"1133"}));
}

TEST_F(CompileRun, MultiLevelBreakAndContinue)
{
    // break 2 leaves both loops at once, so n = 100 never runs and n stays 1.
    EXPECT_EQ(
        Run("local n = 0 while true do while true do n = n + 1 break 2 end n = 100 end return n"),
        (R{"1"}));
    // continue 2 ends the inner loop and starts the outer loop's next pass. Only j = 1 is appended
    // for each i: "11", "21", "31".
    EXPECT_EQ(Run("local s = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end s = "
                  "s .. i .. j end "
                  "end return s"),
              (R{"112131"}));
}

TEST_F(CompileRun, ContinueKeepsEachPassVariable)
{
    // Closures made in different passes must not share one variable.
    EXPECT_EQ(Run("local fs = {} for i = 1, 3 do local x = i * 10 fs[i] = function() return x end "
                  "continue end "
                  "return fs[1](), fs[2](), fs[3]()"),
              (R{"10", "20", "30"}));
    // The continue ends a pass in which a closure has already captured x, which is where passes
    // could wrongly share it.
    EXPECT_EQ(Run("local fs, i = {}, 0 while i < 3 do i = i + 1 local x = i fs[i] = function() "
                  "return x end "
                  "if i > 0 then continue end end return fs[1](), fs[2](), fs[3]()"),
              (R{"1", "2", "3"}));
    // Leaving two loops closes the outer body's locals too.
    EXPECT_EQ(Run("local fs = {} for i = 1, 2 do local x = i for j = 1, 2 do "
                  "if j == 2 then continue 2 end fs[i] = function() return x end end end "
                  "return fs[1](), fs[2]()"),
              (R{"1", "2"}));
}

TEST_F(CompileRun, LocalFunctionsAndClosures)
{
    // fact calls itself through its own local name. The check on after shows that the local
    // declared next still gets its own value, 7.
    EXPECT_EQ(Run("local function fact(n) if n <= 1 then return 1 end return n * fact(n - 1) end "
                  "local after = 7 return fact(5), after"),
              (R{"120", "7"}));
    EXPECT_EQ(Run("local function f(a, b) local t = {a, b} return t[1] + t[2] end return f(1, 2)"),
              (R{"3"}));
    EXPECT_EQ(
        Run("local function counter() local c = 0 return function() c = c + 1 return c end end "
            "local a, b = counter(), counter() a() a() return a(), b()"),
        (R{"3", "1"}));
    // The ... arguments arrive in the table arg, with n holding their count: three values, the
    // second being 5.
    EXPECT_EQ(Run("function va(...) return arg.n, arg[2] end return va(4, 5, 6)"), (R{"3", "5"}));
}

TEST_F(CompileRun, TablesAndSizeHints)
{
    // The & hints change no contents: index 1 and field x read back what was stored.
    EXPECT_EQ(Run("local t = {&8 &4} t[1] = 'a' t.x = 1 return t[1], t.x"), (R{"a", "1"}));
    std::string items;
    for (int i = 1; i <= 70; i++) items += std::to_string(i) + ",";
    EXPECT_EQ(Run("local t = {" + items + "} return t[1], t[32], t[33], t[70]"),
              (R{"1", "32", "33", "70"}));
    // A call at the end of a constructor gives all of its results, so t is {0, 1, 2, 3} and t[4]
    // is 3. No n field is made.
    EXPECT_EQ(
        Run("local function f() return 1, 2, 3 end local t = {0, f()} return t[1], t[4], t.n"),
        (R{"0", "3", "nil"}));
    // Keyed fields and list items can be mixed, with ; as a separator, and 3 and 4 still take
    // indices 1 and 2.
    EXPECT_EQ(Run("local t = {x = 1, ['y'] = 2, 3; 4} return t.x, t.y, t[1], t[2]"),
              (R{"1", "2", "3", "4"}));
}

TEST_F(CompileRun, ExpressionsAndAssignments)
{
    // Both right-hand values are read before either target is written, so the swap gives 2, 1.
    EXPECT_EQ(Run("local a, b = 1, 2 a, b = b, a return a, b"), (R{"2", "1"}));
    // t[1] indexes the old table, and only then does t itself become 9.
    EXPECT_EQ(Run("local t = {} t[1], t = 5, 9 return t"), (R{"9"}));
    EXPECT_EQ(Run("local a, b = nil, 2 return a and 1 or 3, b and 1 or 3, not a, a == nil, 2 > 1, "
                  "1 >= 2"),
              (R{"3", "1", "true", "true", "true", "false"}));
    // 2 ^ 3 & 1 gives 1 only as (2 ^ 3) & 1 = 1 & 1, since 2 ^ (3 & 1) would give 3.
    EXPECT_EQ(Run("return 'a' .. 1 .. 'b', 2 ^ 3 & 1"), (R{"a1b", "1"}));
    // The negative step visits 10, 7, 4 and 1, which sum to 22; the limit 1 is reached exactly.
    EXPECT_EQ(Run("local s = 0 for i = 10, 1, -3 do s = s + i end return s"), (R{"22"}));
    EXPECT_EQ(Run("return L\"ab\", L\"\""), (R{"wstring:2", "wstring:0"}));
}

TEST_F(CompileRun, GeneratedCodePassesTheChunkChecker)
{
    // Everything the compiler emits must survive dump and the checked load.
    const char* snippets[] = {
        "local t = {&8 &4 1, 2, x = L\"a\", f()} return t",
        "local s = '' for i = 1, 3 do if i == 2 then continue end s = s .. i end return s",
        "local n = 0 while true do repeat n = n + 1 continue 2 until n > 9 end return n",
        "local function iter(t, i) i = i + 1 if t[i] then return i, t[i] end end "
        "for k, v in iter, {1}, 0 do local x = v local f = function() return x end break end",
        "local a, b = 1, 2 return a > b, a and b or 3, not a, 6 & 3 | 1 << 4 >> 2 ^ 5, -a",
        "function o(a, ...) local c = arg return function() return a, c end end return o(1)",
        "local t = {} t[1], t = 5, 9 return t",
    };
    for (const char* src : snippets)
    {
        // Emptying the stack leaves the compiled function alone on top for lua_dump.
        lua_settop(L, 0);
        ASSERT_EQ(Load(src), 0) << src;
        std::string bytes;
        ASSERT_EQ(lua_dump(L, AppendChunk, &bytes), 1) << src;
        lua_settop(L, 0);
        // The dumped bytes go back through the same loader under a new name; status 0 means it
        // accepted them.
        int status = Load(bytes, "=dumped");
        EXPECT_EQ(status, 0) << src << ": " << (status ? lua_tostring(L, -1) : "");
    }
}

TEST_F(CompileRun, LoaderStatusAndUtf16Source)
{
    EXPECT_EQ(Load("x = = 1"), LUA_ERRSYNTAX);
    // The message names the chunk "run", taken from the default name, and the token where parsing
    // failed.
    EXPECT_STREQ(lua_tostring(L, -1), "run:1: unexpected symbol near `='");
    lua_settop(L, 0);
    // A chunk starting with FF FE is UTF-16 little-endian text.
    std::string src = "\xFF\xFE" + Utf16Bytes(u"return \"\u263A\", L\"\u263A\u263A\"");
    // In a narrow string the character keeps one byte, 0x3A, the low byte of U+263A. The wide
    // string keeps both characters as two units.
    EXPECT_EQ(Run(src), (R{"\x3A", "wstring:2"}));
    // Outside a string the character is not a token, and the message gives it by its code: 9786 is
    // 0x263A.
    EXPECT_EQ(Load("\xFF\xFE" + Utf16Bytes(u"return \u263A")), LUA_ERRSYNTAX);
    EXPECT_STREQ(lua_tostring(L, -1), "run:1: invalid wide char near `char(9786)'");
}

// Long chains of one construct, each as a script hands them to the loader:
// the compile's work (the source it reads and the jump-list entries it
// visits, each counted toward the loop-counting hook, as the runaway guard
// sees them) grows with the chain, not with its square, and what the
// compile gives (code, or the error at the same token) is what it always
// was.
struct ChainCase
{
    const char* name;
    std::string (*make)(int terms);
    // The expected loader messages at 8,000 and at 64,000 terms; an empty string means the chunk
    // compiles.
    const char* at8000;
    const char* at64000;
};

std::string RepeatText(const char* piece, int times)
{
    std::string s;
    for (int i = 0; i < times; i++) s += piece;
    return s;
}

const char* const kTooLongAtEnd = "run:1: control structure too long near `<eof>'";
const char* const kTooLongAtLoopEnd = "run:1: control structure too long near `end'";
const char* const kTooComplex = "run:1: function or expression too complex near `<eof>'";
const char* const kConditionTooComplex = "run:1: `while' condition too complex near `do'";

// The or, and, elseif, break and continue chains compile at 8,000 terms and are refused at 64,000.
// The assignment-target and while-condition chains are refused at both sizes. The assignment case
// repeats three targets n / 2 times.
const ChainCase kChains[] = {
    {"or", [](int n) { return "x = " + RepeatText("a or ", n - 1) + "a"; }, "", kTooLongAtEnd},
    {"and", [](int n) { return "x = " + RepeatText("a and ", n - 1) + "a"; }, "", kTooLongAtEnd},
    {"elseif", [](int n) { return "if a then " + RepeatText("elseif a then ", n - 1) + "end"; }, "",
     kTooLongAtEnd},
    {"break", [](int n) { return "while a do " + RepeatText("if a then break end ", n) + "end"; },
     "", kTooLongAtLoopEnd},
    {"continue",
     [](int n) { return "while a do " + RepeatText("if a then continue end ", n) + "end"; }, "",
     kTooLongAtLoopEnd},
    {"assignment targets",
     [](int n) { return "local t, a, b " + RepeatText("t[a], b, ", n / 2) + "a = 1"; }, kTooComplex,
     kTooComplex},
    {"while condition", [](int n) { return "while " + RepeatText("a or ", n - 1) + "a do end"; },
     kConditionTooComplex, kConditionTooComplex},
};

// Never reset: each load's cost is taken as the difference across it.
int gCompileRunHookCalls = 0;
void CountCompileRunSteps(lua_State*, lua_Debug*)
{
    gCompileRunHookCalls++;
}

TEST_F(CompileRun, ChainCostGrowsWithItsLength)
{
    // A count of 1 calls the hook at every counted step, so the tally follows the compile's work
    // closely.
    lua_sethook(L, CountCompileRunSteps, LUA_MASKCOUNT, 1);  // a call for every count
    for (const ChainCase& c : kChains)
    {
        SCOPED_TRACE(c.name);
        unsigned long long steps[2];
        const int terms[2] = {8000, 64000};
        const char* expected[2] = {c.at8000, c.at64000};
        for (int i = 0; i < 2; i++)
        {
            std::string src = c.make(terms[i]);
            const int before = gCompileRunHookCalls;
            // Only the load runs between the two reads of the counter, so steps[i] is the
            // compile's work alone, whether it succeeds or fails.
            int status = Load(src);
            steps[i] = static_cast<unsigned long long>(gCompileRunHookCalls - before);
            // A successful load compares "" with an empty expectation, so one check covers both
            // outcomes.
            EXPECT_EQ(status == 0 ? "" : lua_tostring(L, -1), std::string(expected[i]));
            lua_settop(L, 0);
        }
        EXPECT_GT(steps[0], 0u);
        // Eight times the terms may cost at most ten times the steps. That allows linear work with
        // some slack; work that grew with the square would cost about 64 times.
        EXPECT_LE(steps[1], 10 * steps[0])
            << steps[0] << " steps for 8,000 terms, " << steps[1] << " for 64,000";
    }
}

// A chain that compiles still computes what it says.
TEST_F(CompileRun, LongChainsKeepTheirValue)
{
    // Targets that index through a local assigned in the same statement use
    // its old value, however many targets stand between them.
    EXPECT_EQ(Run("local t, a, b = {}, 1, 2 t[a], t[b], " + RepeatText("t.n, ", 100) +
                  "a, t[a], b = 'x', 'y', " + RepeatText("0, ", 100) +
                  "5, 'z', 6 return t[1], t[2], t[5], a, b"),
              (std::vector<std::string>{"x", "y", "nil", "5", "6"}));
    // 2,000 repetitions give 4,000 nil or false terms before 7, and the or chain must pass over
    // each one.
    std::string falses = RepeatText("nil or false or ", 2000);
    EXPECT_EQ(Run("return " + falses + "7"), std::vector<std::string>{"7"});
    // Every 1 is true, so the and chain reaches its last term, nil.
    EXPECT_EQ(Run("return " + RepeatText("1 and ", 4000) + "nil"), std::vector<std::string>{"nil"});
    // 4,000 elseif tests of a == 1 fail before a == 3 matches at the end.
    EXPECT_EQ(
        Run("local a = 3 if a == 0 then return 0 " +
            RepeatText("elseif a == 1 then return 1 ", 4000) + "elseif a == 3 then return 3 end"),
        std::vector<std::string>{"3"});
}

}  // namespace
