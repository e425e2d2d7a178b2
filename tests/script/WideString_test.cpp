// The wide-string helpers for native code.
#include "script/lang/WideString.h"

#include <string>

#include "ScriptTestUtil.h"
#include "script/lang/state.h"

namespace
{

class WideHelpers : public ScriptTest
{
};

// Copies the units before the first zero into a u16string so results can be compared with u""
// literals; a string holding embedded zeros is cut at the first one.
std::u16string Units(const lua_WChar* w)
{
    std::u16string out;
    for (; *w; w++) out.push_back(static_cast<char16_t>(*w));
    return out;
}

TEST_F(WideHelpers, LengthCountsUnitsBeforeTheTerminator)
{
    const lua_WChar empty[] = {0};
    // Each unit counts once whatever its value, so three units before the terminator give 3.
    const lua_WChar text[] = {'a', 0x263A, 'b', 0};
    EXPECT_EQ(GetWideLength(empty), 0u);
    EXPECT_EQ(GetWideLength(text), 3u);
}

TEST_F(WideHelpers, NumberToWideReplacesOnlyNumbers)
{
    lua_pushnumber(L, 0.1);
    // NumberToWide takes a raw slot pointer rather than an index and rewrites that slot, so the
    // converted value is read back at -1.
    ASSERT_TRUE(NumberToWide(L, L->top - 1));
    ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
    EXPECT_EQ(Units(ToWideString(L, -1)), u"0.1");
    // An integral number converts without a fractional part: 3 gives "3".
    lua_pushnumber(L, 3);
    ASSERT_TRUE(NumberToWide(L, L->top - 1));
    EXPECT_EQ(Units(ToWideString(L, -1)), u"3");
    lua_pushstring(L, "12");
    // A narrow string is left alone even when it reads as a number: the call returns false and the
    // slot keeps its narrow type.
    EXPECT_FALSE(NumberToWide(L, L->top - 1));
    EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
}

TEST_F(WideHelpers, ToWideStringConvertsNumbersInPlace)
{
    lua_pushnumber(L, 12);
    // Reading index 1 also replaces the number in that slot with the wide string, which the type
    // check below confirms.
    const lua_WChar* w = ToWideString(L, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Units(w), u"12");
    EXPECT_EQ(lua_type(L, 1), LUA_TWSTRING);
    lua_pushstring(L, "text");
    EXPECT_EQ(ToWideString(L, 2), nullptr);
    // Only two values are on the stack, so index 3 holds nothing.
    EXPECT_EQ(ToWideString(L, 3), nullptr);  // no value
    lua_newtable(L);
    EXPECT_EQ(ToWideString(L, -1), nullptr);
}

// Reads its two upvalues through ToWideString, as a call adapter would.
int ReadWideUpvalues(lua_State* L)
{
    const lua_WChar* first = ToWideString(L, lua_upvalueindex(1));
    // Upvalue 2 is the number 7, so this read also converts it.
    const lua_WChar* second = ToWideString(L, lua_upvalueindex(2));
    lua_pushboolean(L, first != nullptr && Units(first) == u"hi");
    lua_pushboolean(L, second != nullptr && Units(second) == u"7");
    // lua_pushcclosure was given two upvalues, so index 3 has none.
    lua_pushboolean(L, ToWideString(L, lua_upvalueindex(3)) == nullptr);  // beyond the count
    return 3;
}

TEST_F(WideHelpers, ToWideStringReadsPseudoIndices)
{
    const lua_WChar hi[] = {'h', 'i', 0};
    PushWideString(L, hi);
    lua_pushnumber(L, 7);
    lua_pushcclosure(L, ReadWideUpvalues, 2);
    ASSERT_EQ(lua_pcall(L, 0, 3, 0), 0);
    EXPECT_TRUE(lua_toboolean(L, 1)) << "wide string upvalue";
    EXPECT_TRUE(lua_toboolean(L, 2)) << "number upvalue";
    EXPECT_TRUE(lua_toboolean(L, 3)) << "missing upvalue";
    lua_settop(L, 0);

    PushWideString(L, hi);
    // Stores the wide string under registry integer key 3, the slot that lua_registryrefindex(3)
    // then addresses.
    lua_rawseti(L, LUA_REGISTRYINDEX, 3);
    const lua_WChar* w = ToWideString(L, lua_registryrefindex(3));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Units(w), u"hi");
    EXPECT_EQ(ToWideString(L, lua_registryrefindex(4)), nullptr);  // absent entry
    EXPECT_EQ(ToWideString(L, LUA_GLOBALSINDEX), nullptr);         // a table
}

TEST_F(WideHelpers, PushesInternTheUnits)
{
    const lua_WChar text[] = {'h', 'i', 0};
    PushWideString(L, text);
    PushWideStringLen(L, text, 2);
    EXPECT_EQ(lua_type(L, 1), LUA_TWSTRING);
    // Pushing the same units twice gives one interned value, so a raw compare holds.
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    // A null pointer pushes nil rather than a string.
    PushWideString(L, nullptr);
    EXPECT_TRUE(lua_isnil(L, -1));
    const lua_WChar empty[] = {0};
    PushWideString(L, empty);
    EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
    EXPECT_EQ(lua_strlen(L, -1), 0u);
    PushWideStringLen(L, nullptr, 0);
    // A null pointer with count 0 yields the same empty wide string as the terminator-only array.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    // Embedded zero units are kept with an explicit count.
    const lua_WChar withZero[] = {'a', 0, 'b'};
    PushWideStringLen(L, withZero, 3);
    EXPECT_EQ(lua_strlen(L, -1), 3u);
}

int PushMany(lua_State* L1)
{
    const lua_WChar t[] = {'x', 0};
    // Pushes 200 values with no explicit stack check, so each push has to make room itself.
    for (int i = 0; i < 200; i++) PushWideString(L1, t);
    return 200;
}

TEST_F(WideHelpers, PushesGrowTheStackLikeEveryPush)
{
    const lua_WChar text[] = {'x', 0};
    lua_pushcfunction(L, PushMany);
    ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
    EXPECT_EQ(lua_gettop(L), 200);
    PushWideString(L, text);
    // A push after the call yields the same interned value as the first one returned.
    EXPECT_TRUE(lua_rawequal(L, 1, -1));
}

}  // namespace
