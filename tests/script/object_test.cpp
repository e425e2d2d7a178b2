// Values and conversions: the wide and narrow text-to-number rules, safe
// float-to-integer truncation, and interning of strings and wide strings.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ScriptTestUtil.h"
#include "script/lang/object.h"
#include "script/lang/state.h"
#include "script/lang/strings.h"

namespace
{

std::u16string W(const char* s)
{
    std::u16string out;
    for (; *s; s++) out.push_back(static_cast<unsigned char>(*s));
    return out;
}

struct WideCase
{
    const char* text;
    bool ok;
    double value;
};

TEST(WideToNumber, FollowsTheDialectGrammar)
{
    const WideCase cases[] = {
        {"42", true, 42},      {" 42", false, 0},   {"42 ", true, 42},    {"42\t\r\n", true, 42},
        {"0x1A", true, 26},    {"0X1a", true, 26},  {"0x1.8p1", true, 3}, {"0x1p4", false, 0},
        {"-0x10", false, 0},   {"1e3", true, 1000}, {"1E-2", true, 0.01}, {".", true, 0},
        {"", false, 0},        {"0x", true, 0},     {"0x.8", true, 0.5},  {"0x1.8p-1", true, 0.75},
        {"+5", true, 5},       {"12abc", false, 0}, {"1.5", true, 1.5},   {"0x10 ", true, 16},
        {"0x1.0p+2", true, 4}, {"x", false, 0},
    };
    for (const WideCase& c : cases)
    {
        std::u16string w = W(c.text);
        lua_Number n = -999;
        bool ok = WideToNumber(reinterpret_cast<const lua_WChar*>(w.data()), w.size(), &n);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok && c.ok)
        {
            EXPECT_DOUBLE_EQ(n, c.value) << c.text;
        }
    }
}

TEST(WideToNumber, LoneMinusIsNegativeZero)
{
    std::u16string w = W("-");
    lua_Number n = 1;
    ASSERT_TRUE(WideToNumber(reinterpret_cast<const lua_WChar*>(w.data()), w.size(), &n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(std::signbit(n));
}

TEST(WideToNumber, UnitsAbove255AreNotBlanks)
{
    // 0x120 has the low byte of a blank; it must not pass as trailing space.
    std::u16string w = u"7";
    w.push_back(static_cast<char16_t>(0x120));
    lua_Number n;
    EXPECT_FALSE(WideToNumber(reinterpret_cast<const lua_WChar*>(w.data()), w.size(), &n));
}

TEST(TextToNumber, DecimalOnlyWithSurroundingBlanks)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"10", true, 10},  {"  10  ", true, 10}, {"-2.5e1", true, -25}, {".5", true, 0.5},
        {"5.", true, 5},   {"", false, 0},       {"1e", false, 0},      {"0x10", false, 0},
        {"inf", false, 0}, {"nan", false, 0},    {"1 2", false, 0},     {".", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : cases)
    {
        lua_Number n = -999;
        bool ok = TextToNumber(c.text, std::strlen(c.text), &n);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok && c.ok)
        {
            EXPECT_DOUBLE_EQ(n, c.value) << c.text;
        }
    }
}

TEST(NumberToInteger, OutOfRangeGivesIntegerIndefinite)
{
    EXPECT_EQ(NumberToInt64(1.9), 1);
    EXPECT_EQ(NumberToInt64(-1.9), -1);
    EXPECT_EQ(NumberToInt64(NAN), INT64_MIN);
    EXPECT_EQ(NumberToInt64(INFINITY), INT64_MIN);
    EXPECT_EQ(NumberToInt64(-INFINITY), INT64_MIN);
    EXPECT_EQ(NumberToInt64(1e19), INT64_MIN);
    EXPECT_EQ(static_cast<uint32_t>(NumberToInt64(1e19)), 0u);  // low 32 bits 0
    EXPECT_EQ(NumberToInt32(3e9), INT32_MIN);
    EXPECT_EQ(NumberToInt32(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(NumberToInt32(NAN), INT32_MIN);
    EXPECT_EQ(NumberToIntClamped(NAN, 0, 10), 0);
    EXPECT_EQ(NumberToIntClamped(1e300, 0, 10), 10);
    EXPECT_EQ(NumberToIntClamped(-5, 0, 10), 0);
}

TEST(NumberText, FormatsWithFourteenDigits)
{
    char buff[32];
    NumberToText(0.1, buff);
    EXPECT_STREQ(buff, "0.1");
    NumberToText(1e100, buff);
    EXPECT_STREQ(buff, "1e+100");
    NumberToText(3, buff);
    EXPECT_STREQ(buff, "3");
}

TEST(NumberText, IntegerShortcutMatchesTheGeneralFormat)
{
    // Integral values take a shortcut; it must print exactly what "%.14g"
    // prints, including where that switches to an exponent or keeps "-0".
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            9.0,
                            10.0,
                            -10.0,
                            123456789.0,
                            99999999999999.0,
                            -99999999999999.0,
                            1e14,
                            -1e14,
                            123456789012345.0,
                            1e15,
                            4294967296.0,
                            2.5,
                            -2.5,
                            1e-300,
                            9007199254740993.0,
                            1e300};
    for (double n : cases)
    {
        char expected[64], got[32];
        std::snprintf(expected, sizeof expected, "%.14g", n);
        int len = NumberToText(n, got);
        EXPECT_STREQ(got, expected) << n;
        EXPECT_EQ(len, static_cast<int>(std::strlen(expected))) << n;
    }
}

TEST(ChunkIdText, ShortensSourcesForMessages)
{
    char out[LUA_IDSIZE];
    ChunkId(out, "=stdin", sizeof out);
    EXPECT_STREQ(out, "stdin");
    ChunkId(out, "@script.lua", sizeof out);
    EXPECT_STREQ(out, "script.lua");
    ChunkId(out, "x = 1\ny = 2", sizeof out);
    EXPECT_STREQ(out, "[string \"x = 1...\"]");
    std::string longname = "@" + std::string(100, 'a') + ".lua";
    ChunkId(out, longname.c_str(), sizeof out);
    EXPECT_EQ(std::strlen(out), sizeof out - 1);
    EXPECT_EQ(std::string(out).substr(0, 3), "...");
}

class Interning : public ScriptTest
{
};

TEST_F(Interning, StringsAndWideStringsNeverShareAnObject)
{
    // Three units whose bytes begin with the narrow string's three.
    lua_WChar units[3];
    static_assert(sizeof units == 6);
    std::memcpy(units, "abcdef", sizeof units);
    LString* s = StrNew(L, "abc", 3);
    LString* w = StrNewWide(L, units, 3);
    EXPECT_NE(static_cast<GCObject*>(s), static_cast<GCObject*>(w));
    EXPECT_EQ(s->tt, LUA_TSTRING);
    EXPECT_EQ(w->tt, LUA_TWSTRING);
    // The tag is part of the match: the narrow string's bytes, looked up
    // under the wide string's hash and length (whose bytes they begin),
    // never find the wide string; they find the narrow one only when the
    // two share a bucket (the hash key is new in each process, so now and
    // then they do). Each look-up reads only the bytes it is given.
    const lu_hash mask = static_cast<lu_hash>(G(L)->strt.size - 1);
    const bool shareABucket = (s->hash & mask) == (w->hash & mask);
    EXPECT_EQ(StrFind(L, "abc", 3, LUA_TSTRING, w->hash), shareABucket ? s : nullptr);
    EXPECT_EQ(StrFind(L, units, 3, LUA_TWSTRING, w->hash), w);
    EXPECT_EQ(StrFind(L, "abc", 3, LUA_TSTRING, s->hash), s);
    EXPECT_EQ(StrNew(L, "abc", 3), s);
    EXPECT_EQ(StrNewWide(L, units, 3), w);
    EXPECT_EQ(w->WData()[3], 0);  // terminated
}

TEST_F(Interning, EmptyWideStringIsInternedOnce)
{
    size_t before = G(L)->nblocks;
    LString* e1 = StrNewWide(L, nullptr, 0);
    size_t charged = G(L)->nblocks - before;
    LString* e2 = StrNewWide(L, nullptr, 0);
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(e1->len, 0u);
    EXPECT_EQ(charged, e1->AllocSize());
    EXPECT_EQ(G(L)->nblocks - before, charged);
}

// The longest chain of the string table.
size_t ObjectTestLongestChain(lua_State* L)
{
    const StringTable& tb = G(L)->strt;
    size_t longest = 0;
    for (int b = 0; b < tb.size; b++)
    {
        size_t chain = 0;
        for (GCObject* o = tb.hash[b]; o; o = o->next) chain++;
        longest = std::max(longest, chain);
    }
    return longest;
}

// Strings alike but for bytes a sampled hash would step over (of 64 bytes,
// every third from the end was read, down to byte 3: bytes 0 to 2 never
// were).
std::string AlikeButForSkippedBytes(int i)
{
    std::string s(64, 'x');
    s[0] = static_cast<char>('A' + i % 40);
    s[1] = static_cast<char>('A' + i / 40 % 40);
    s[2] = static_cast<char>('A' + i / 1600);
    return s;
}

TEST_F(Interning, EveryByteOfALongStringCountsInItsHash)
{
    const int n = 64000;
    std::set<lu_hash> narrow, wide;
    for (int i = 0; i < n; i++)
    {
        std::string s = AlikeButForSkippedBytes(i);
        narrow.insert(StrHash(s.data(), s.size()));
        std::vector<lua_WChar> units(s.begin(), s.end());
        wide.insert(StrHashWide(units.data(), units.size()));
    }
    // A few 32-bit collisions among 64,000 are expected; thousands are not.
    EXPECT_GE(narrow.size(), size_t{n - 10});
    EXPECT_GE(wide.size(), size_t{n - 10});
}

// The same strings interned the way a script makes them: each lands in a
// chain of its own rather than all in one, whose walk made interning them
// cost the square of their number.
TEST_F(Interning, StringsAlikeButForSkippedBytesSpreadOverTheTable)
{
    const int n = 8000;
    lua_newtable(L);  // all kept, so no collection thins the chains
    for (int i = 0; i < n; i++)
    {
        std::string s = AlikeButForSkippedBytes(i);
        lua_pushlstring(L, s.data(), s.size());
        lua_rawseti(L, -2, i + 1);
    }
    EXPECT_LE(ObjectTestLongestChain(L), 16u);
}

// 9-byte strings that all shared one hash when short strings were hashed
// from their length alone, every byte from the last shifted and added in:
// three blocks of three bytes (1 to 127), each block one of the 47 or 48
// that take the running hash to the same value, so that any choice of one
// per block collides with every other (108,288 strings in all). The values
// were found ahead, as a script's author could: of all blocks from the
// hash before them, the value most of them reach.
std::vector<std::string> ObjectTestClassicCollisions(size_t count)
{
    const auto step = [](uint32_t h, uint32_t c) { return h ^ ((h << 5) + (h >> 2) + c); };
    const uint32_t reached[3] = {0x00060918u, 0x1E4113E2u, 0x2A50B630u};
    uint32_t h = 9;
    std::vector<uint32_t> blocks[3];  // per block, its bytes packed 7 bits each, last first
    for (int b = 0; b < 3; b++)
    {
        for (uint32_t x = 1; x < 128; x++)
        {
            const uint32_t hx = step(h, x);
            for (uint32_t y = 1; y < 128; y++)
            {
                const uint32_t hy = step(hx, y);
                for (uint32_t z = 1; z < 128; z++)
                    if (step(hy, z) == reached[b]) blocks[b].push_back(x | y << 7 | z << 14);
            }
        }
        h = reached[b];
    }
    std::vector<std::string> out;
    std::string s(9, ' ');
    for (uint32_t a : blocks[0])
        for (uint32_t b : blocks[1])
            for (uint32_t c : blocks[2])
            {
                if (out.size() == count) return out;
                const uint32_t packed[3] = {a, b, c};
                for (int k = 0; k < 3; k++)  // the hash read the bytes from the last one
                    for (int j = 0; j < 3; j++)
                        s[8 - 3 * k - j] = static_cast<char>(packed[k] >> (7 * j) & 127);
                out.push_back(s);
            }
    return out;
}

// The crafted strings above, made once for the tests below.
const std::vector<std::string>& ObjectTestCrafted()
{
    static const std::vector<std::string> crafted = ObjectTestClassicCollisions(64000);
    return crafted;
}

// Interning `count` strings costs the square of their number where they share
// one chain, so each test below looks at the chains after a thousand first,
// where a shared chain fails it within a second, and then after them all.
constexpr size_t kObjectTestFirstLook = 1000;

// Short strings computed to share one chain under a hash that started from
// the length alone hash apart, in narrow and in wide form.
TEST_F(Interning, ShortStringsComputedToCollideHashApart)
{
    const std::vector<std::string>& crafted = ObjectTestCrafted();
    ASSERT_EQ(crafted.size(), 64000u);
    std::set<lu_hash> hashes, wide, classic;
    for (const std::string& s : crafted)
    {
        lu_hash h = 9;
        for (size_t i = s.size(); i >= 1; i--)
            h ^= (h << 5) + (h >> 2) + static_cast<unsigned char>(s[i - 1]);
        classic.insert(h);
        hashes.insert(StrHash(s.data(), s.size()));
        std::vector<lua_WChar> units(s.begin(), s.end());
        wide.insert(StrHashWide(units.data(), units.size()));
    }
    ASSERT_EQ(classic.size(), 1u);  // they did all collide
    EXPECT_GE(hashes.size(), crafted.size() - 10);
    EXPECT_GE(wide.size(), crafted.size() - 10);
}

// The same strings built by a script's native calls, each kept in a table,
// land in chains of their own.
TEST_F(Interning, ShortStringsComputedToCollideSpreadOverTheTable)
{
    const std::vector<std::string>& crafted = ObjectTestCrafted();
    ASSERT_EQ(crafted.size(), 64000u);
    lua_newtable(L);
    for (size_t i = 0; i < crafted.size(); i++)
    {
        lua_pushlstring(L, crafted[i].data(), crafted[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
        if (i + 1 == kObjectTestFirstLook)
        {
            ASSERT_LE(ObjectTestLongestChain(L), 16u) << "after " << i + 1;
        }
    }
    EXPECT_LE(ObjectTestLongestChain(L), 16u);
}

// The same strings written as the literals of one chunk (escaped byte by
// byte) land in chains of their own.
TEST_F(Interning, ShortStringsComputedToCollideSpreadOverTheTableAsLiterals)
{
    const std::vector<std::string>& crafted = ObjectTestCrafted();
    ASSERT_EQ(crafted.size(), 64000u);
    for (const size_t count : {kObjectTestFirstLook, crafted.size()})
    {
        SCOPED_TRACE(count);
        lua_State* other = lua_open();
        std::string chunk = "return {";
        for (size_t i = 0; i < count; i++)
        {
            chunk += '"';
            for (char c : crafted[i]) chunk += "\\" + std::to_string(static_cast<unsigned char>(c));
            chunk += "\",";
        }
        chunk += "}";
        const int status = LoadText(other, chunk, "=literals");
        const size_t longest = ObjectTestLongestChain(other);
        const std::string error = status != 0 ? lua_tostring(other, -1) : "";
        lua_close(other);
        ASSERT_EQ(status, 0) << error;
        ASSERT_LE(longest, 16u);
    }
}

TEST_F(Interning, TableGrowsAndStaysAPowerOfTwo)
{
    int before = G(L)->strt.size;
    for (int i = 0; i < 1000; i++) lua_pushfstring(L, "key%d", i);
    EXPECT_GT(G(L)->strt.size, before);
    EXPECT_EQ(G(L)->strt.size & (G(L)->strt.size - 1), 0);
    EXPECT_GE(static_cast<uint32_t>(G(L)->strt.size), G(L)->strt.nuse / 2);
}

}  // namespace
