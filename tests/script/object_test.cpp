// Values and conversions: the wide and narrow text-to-number rules, safe
// float-to-integer truncation, and interning of strings and wide strings.
#include <cmath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ScriptTestUtil.h"
#include "script/lang/object.h"
#include "script/lang/state.h"
#include "script/lang/strings.h"
#include "script/lib/lualib.h"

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

// 384-byte strings of 'a' with a subset of 24 changes, each a pair of words
// of one lane of the long-string hash's eight (words k and k + 8 of a
// 64-byte round): the first word's top bit flipped, the next word lowered by
// 2^30. When long strings were hashed by adding each word into its lane,
// multiplying and rotating, each change cancelled whenever one bit of the
// lane was 0, half of all keys for each, so 2^19 such strings fell into a
// few hundred to a few thousand hashes (random ones: all but a few dozen)
// whatever the key.
std::string ObjectTestCancelling(uint32_t changes)
{
    std::string s(384, 'a');
    for (int c = 0; c < 24; c++)
    {
        if (!(changes >> c & 1)) continue;
        const size_t word = size_t(16 * (c / 8) + c % 8), next = word + 8;
        s[word * 8 + 7] = static_cast<char>(s[word * 8 + 7] ^ 0x80);   // little-endian top bit
        s[next * 8 + 3] = static_cast<char>(s[next * 8 + 3] - 0x40);  // less 2^30
    }
    return s;
}

// How a set of hashes spreads: distinct values, and the fullest bucket of a
// table of as many buckets (the next power of two) indexed by the low bits,
// as the intern table and the script's tables index.
struct ObjectTestSpread
{
    size_t count = 0, distinct = 0, fullest = 0;
};

ObjectTestSpread ObjectTestSpreadOf(std::vector<lu_hash> hashes)
{
    ObjectTestSpread s;
    s.count = hashes.size();
    size_t buckets = 1;
    while (buckets < hashes.size()) buckets *= 2;
    std::vector<uint32_t> load(buckets, 0);
    for (lu_hash h : hashes) s.fullest = std::max<size_t>(s.fullest, ++load[h & (buckets - 1)]);
    std::sort(hashes.begin(), hashes.end());
    s.distinct = size_t(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
    return s;
}

// What n random 32-bit hashes keep but for odds far below 10^-50 (the values
// lost to collisions are fewer than the colliding pairs, on average
// n^2 / 2^33, and past ten times that plus 50 only in such odds), and the
// fullest bucket they reach (20 of n spread over n or more buckets: odds
// below n / 20!, 10^-12).
void ObjectTestExpectRandomSpread(const ObjectTestSpread& s, const char* family)
{
    const double pairs = double(s.count) * double(s.count - 1) / 2 / 4294967296.0;
    EXPECT_GE(s.distinct, s.count - size_t(10 * pairs + 50)) << family << ": " << s.count << " strings";
    EXPECT_LE(s.fullest, 20u) << family << ": " << s.count << " strings";
}

// A family of strings built to defeat a hash's structure: its name, and
// what makes its strings.
struct ObjectTestFamily
{
    const char* name;
    std::function<std::vector<std::string>()> make;
};

// The cancelling changes above (2^17 sets of 17 of them); the orders of
// eight distinct words at the start of 128 bytes (a hash that sums its
// words, or its lanes, sends them all to one value); two single-bit changes in one lane's consecutive words;
// and strings of zeros that differ only in their length (the tail, and where
// the length enters).
std::vector<ObjectTestFamily> ObjectTestFamilies()
{
    std::vector<ObjectTestFamily> families;
    families.push_back({"cancelling changes", []
                        {
                            std::vector<std::string> out;
                            for (uint32_t i = 0; i < (1u << 17); i++) out.push_back(ObjectTestCancelling(i));
                            return out;
                        }});
    families.push_back({"word orders", []
                        {
                            std::vector<std::string> out;
                            std::vector<uint64_t> words = {1, 2, 3, 4, 5, 6, 7, 8};
                            do
                            {
                                std::string s(128, 'q');
                                std::memcpy(s.data(), words.data(), 64);
                                out.push_back(s);
                            } while (std::next_permutation(words.begin(), words.end()));
                            return out;
                        }});
    families.push_back({"bit pairs a lane apart", []
                        {
                            std::vector<std::string> out;
                            for (size_t w = 0; w < 24; w++)
                                for (size_t b = 0; b < 64; b++)
                                    for (size_t b2 = 0; b2 < 64; b2 += 3)
                                    {
                                        std::string s(256, 'z');
                                        s[w * 8 + b / 8] = static_cast<char>(s[w * 8 + b / 8] ^ (1 << (b % 8)));
                                        const size_t at = (w + 8) * 8 + b2 / 8;
                                        s[at] = static_cast<char>(s[at] ^ (1 << (b2 % 8)));
                                        out.push_back(s);
                                    }
                            return out;
                        }});
    families.push_back({"zeros of every even length", []
                        {
                            std::vector<std::string> out;
                            for (size_t n = 0; n < 4096; n++) out.emplace_back(2 * n, '\0');
                            return out;
                        }});
    return families;
}

// Each family spreads like random strings under every key tried, as bytes
// and as the wide strings of the same bytes: three fixed keys (a failure
// reproduces; one of them all zeros) and the process's own.
TEST(StringHash, CraftedFamiliesSpreadLikeRandomStringsUnderEveryKey)
{
    using Key = std::array<uint64_t, 4>;
    const Key keys[] = {
        {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x0F1E2D3C4B5A6978ull, 0x8796A5B4C3D2E1F0ull},
        {0, 0, 0, 0},
        {~0ull, 0x8000000000000000ull, 1, 0x5555555555555555ull},
    };
    for (const ObjectTestFamily& family : ObjectTestFamilies())
    {
        SCOPED_TRACE(family.name);
        const std::vector<std::string> strings = family.make();
        for (int k = 0; k <= 3; k++)
        {
            SCOPED_TRACE(k < 3 ? "key " + std::to_string(k) : std::string("the process's key"));
            std::vector<lu_hash> narrow, wide;
            std::vector<lua_WChar> units;
            for (const std::string& s : strings)
            {
                units.resize(s.size() / 2);
                std::memcpy(units.data(), s.data(), units.size() * 2);
                if (k < 3)
                {
                    narrow.push_back(StrHashUnderKey(keys[k].data(), s.data(), s.size()));
                    wide.push_back(StrHashWideUnderKey(keys[k].data(), units.data(), units.size()));
                }
                else
                {
                    narrow.push_back(StrHash(s.data(), s.size()));
                    wide.push_back(StrHashWide(units.data(), units.size()));
                }
            }
            ObjectTestExpectRandomSpread(ObjectTestSpreadOf(narrow), family.name);
            ObjectTestExpectRandomSpread(ObjectTestSpreadOf(wide), (std::string(family.name) + ", wide").c_str());
        }
    }
}

// A script building the cancelling strings as table keys (2^16 of them)
// takes about what it takes for as many strings that differ in a byte the
// hash never could cancel, and no chain of the intern table grows long.
// Before, such a script of 2^19 strings ran past 300 s once in five runs,
// against 4.4 s for spread ones.
TEST(StringHash, AScriptKeyingATableByCancellingStringsCostsWhatSpreadOnesDo)
{
    const char* script = R"(
        local plain, top, low = "aaaaaaaa", "aaaaaaa\225", "aaa!aaaa"
        if not crafted then top, low = "baaaaaaa", "aaaaaaab" end
        local pow, first, p = {}, {}, 1
        for c = 0, 15 do
          pow[c], p = p, p * 2
          if c < 8 then first[c] = c + 1 else first[c] = c + 9 end
        end
        local t, words = {}, {}
        for i = 0, 65535 do
          for w = 1, 48 do words[w] = plain end
          local x = i
          for c = 15, 0, -1 do
            if x >= pow[c] then
              x = x - pow[c]
              words[first[c]], words[first[c] + 8] = top, low
            end
          end
          t[table.concat(words)] = i
        end
        local n = 0
        for k, v in pairs(t) do n = n + 1 end
        return n
    )";
    double seconds[2] = {};
    size_t longest[2] = {};
    for (int crafted = 0; crafted <= 1; crafted++)
    {
        lua_State* L = lua_open();
        luaopen_stdlibs(L);
        lua_pushstring(L, "crafted");
        lua_pushboolean(L, crafted);
        lua_settable(L, LUA_GLOBALSINDEX);
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        int status = LoadText(L, script, "=keys");
        if (status == 0) status = lua_pcall(L, 0, 1, 0);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        EXPECT_EQ(status, 0) << lua_tostring(L, -1);
        EXPECT_EQ(lua_tonumber(L, -1), 65536.0);
        longest[crafted] = ObjectTestLongestChain(L);
        lua_close(L);
        seconds[crafted] = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    }
    EXPECT_LE(longest[1], 20u);
    EXPECT_LE(longest[0], 20u);
    // Processor time of this thread: what other work on the machine takes
    // is not counted. The same work, so the same time but for noise.
    EXPECT_LE(seconds[1], 3 * seconds[0] + 1.0) << "spread: " << seconds[0] << " s";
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
