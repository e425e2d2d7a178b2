// The string library: len, sub, lower, upper, char, rep, byte, format, dump,
// find, gfind, gsub, lualex (pattern matching lives here too); the library
// table becomes the per-type table of strings, then pack/unpack join it.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "script/lang/TypeTable.h"
#include "script/lang/WideString.h"
#include "script/lang/object.h"
#include "script/lib/lib_pack.h"
#include "script/lib/auxlib.h"
#include "script/lib/lualib.h"

namespace
{

// Plain char may be signed, so every byte is converted here before any <cctype> call or numeric
// comparison. For example, byte 0xE9 becomes 233 rather than -23, which those functions could not
// take.
inline unsigned char uchar(char c)
{
    return static_cast<unsigned char>(c);
}

// Relative string positions: negative counts from the end.
long PosRelative(long pos, size_t len)
{
    // With len 5: -1 gives 5, -5 gives 1 and -6 gives 0. Callers treat 0 as before the start.
    // Nonnegative positions pass through unchanged, so 0 stays 0.
    return pos >= 0 ? pos : static_cast<long>(len) + pos + 1;
}

int S_len(lua_State* L)
{
    size_t l;
    // The length comes from luaL_checklstring, not from a zero terminator, so embedded zero bytes
    // count.
    luaL_checklstring(L, 1, &l);
    lua_pushnumber(L, static_cast<lua_Number>(l));
    return 1;
}

int S_sub(lua_State* L)
{
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    // Both ends become 1-based positions first. For example, sub("hello", 2, -2) gives start 2 and
    // end 4, which pushes "ell".
    long start = PosRelative(luaL_checklong(L, 2), l);
    long end = PosRelative(luaL_optlong(L, 3, -1), l);
    // Clamping comes after the relative conversion. So sub("abc", -10, 10) turns start -6 into 1
    // and end 10 into 3, giving the whole string. A crossed pair such as sub("abc", 3, 2) falls to
    // the empty literal.
    if (start < 1) start = 1;
    if (end > static_cast<long>(l)) end = static_cast<long>(l);
    if (start <= end)
    {
        // The slice length is reported to lua_countbytes before the copy is pushed.
        lua_countbytes(L, static_cast<size_t>(end - start + 1));
        lua_pushlstring(L, s + start - 1, static_cast<size_t>(end - start + 1));
    }
    else
        lua_pushliteral(L, "");
    return 1;
}

// The argument with each byte mapped through a <cctype> case function.
int MapBytes(lua_State* L, int (*map)(int))
{
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    // The result has exactly as many bytes as the input, so the full length is reported once, up
    // front.
    lua_countbytes(L, l);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < l; i++) luaL_putchar(&b, map(uchar(s[i])));
    luaL_pushresult(&b);
    return 1;
}

int S_lower(lua_State* L)
{
    // A captureless lambda converts to the plain function pointer MapBytes takes. Wrapping
    // std::tolower avoids taking the address of an overloaded standard function.
    return MapBytes(L, [](int c) { return std::tolower(c); });
}
int S_upper(lua_State* L)
{
    return MapBytes(L, [](int c) { return std::toupper(c); });
}

int S_rep(lua_State* L)
{
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    // A zero or negative count skips the loop and yields the empty string.
    int n = luaL_checkint(L, 2);
    if (l == 0) n = 0;  // a huge count of nothing would only spin
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (; n > 0; n--)
    {
        // The count, not the piece, decides how long this takes.
        lua_countsteps(L, 1);
        // Each copy reports its own length, so a long piece repeated many times is counted in
        // full.
        lua_countbytes(L, l);
        luaL_addlstring(&b, s, l);
    }
    luaL_pushresult(&b);
    return 1;
}

int S_byte(lua_State* L)
{
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    // The position defaults to 1. For example, byte("abc", -1) resolves to 3 and pushes 99.
    long pos = PosRelative(luaL_optlong(L, 2, 1), l);
    // A position outside the string returns no values at all, rather than nil.
    if (pos <= 0 || static_cast<size_t>(pos) > l) return 0;
    lua_pushnumber(L, uchar(s[pos - 1]));
    return 1;
}

int S_char(lua_State* L)
{
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; i++)
    {
        int c = luaL_checkint(L, i);
        // The round trip through char accepts only 0 to 255. On the usual targets 300 wraps to 44
        // and -1 to 255; both fail the comparison and raise "invalid value" for that argument.
        luaL_argcheck(L, uchar(static_cast<char>(c)) == c, i, "invalid value");
        luaL_putchar(&b, uchar(static_cast<char>(c)));
    }
    luaL_pushresult(&b);
    return 1;
}

int DumpWriter(lua_State*, const void* p, size_t size, void* B)
{
    // lua_dump calls this for each chunk it produces; the buffer arrives through the user-data
    // pointer.
    luaL_addlstring(static_cast<luaL_Buffer*>(B), static_cast<const char*>(p), size);
    return 0;  // any other value stops the dump
}

int S_dump(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Dropping everything above the function leaves it on top of the stack, where lua_dump takes
    // the function it writes out.
    lua_settop(L, 1);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // A zero result from lua_dump is turned into a script error instead of an empty string.
    if (!lua_dump(L, DumpWriter, &b)) luaL_error(L, "unable to dump given function");
    luaL_pushresult(&b);
    return 1;
}

// ---------------------------------------------------------------------------
// Pattern matching

constexpr int kMaxCaptures = 32;
// Length marker for a capture whose '(' has been seen but whose ')' has not.
constexpr long kCapUnfinished = -1;
// Length marker for an empty "()" capture, which yields its 1-based position instead of text.
constexpr long kCapPosition = -2;
constexpr char kEsc = '%';
// S_find sends a pattern to the matcher if it contains any of these bytes; otherwise it does a
// plain substring search.
constexpr const char* kSpecials = "^$*+?.([%-";
// Each pattern item nests one matcher call; a pattern long enough to run
// the native stack dry is refused instead.
constexpr int kMaxMatchDepth = 5000;

// State for one pattern run. The subject is bounded by src_init and src_end; captures are filled
// in the order their '(' appears; level counts the captures opened so far; depth counts nested
// Match calls for DepthGuard.
struct MatchState
{
    const char* src_init;
    const char* src_end;
    lua_State* L;
    int level;
    int depth;
    // init points into the subject. len is either a byte count or one of the two markers above.
    struct
    {
        const char* init;
        long len;
    } capture[kMaxCaptures];
};

int CheckCapture(MatchState* ms, int l)
{
    // The digit character maps to an index, so '1' becomes 0 and '0' becomes -1. Out-of-range
    // indexes and captures that are still open, such as "%1" inside its own parentheses, raise an
    // error.
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

int CaptureToClose(MatchState* ms)
{
    int level = ms->level;
    // The search runs from the innermost capture outward, so in "((a)b)" the first ')' closes the
    // inner capture. A ')' with no open capture raises an error.
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

const char* ClassEnd(MatchState* ms, const char* p)
{
    // Returns a pointer just past one single-character class. "%d" advances two bytes, "[a-z]"
    // advances past its ']', and any other byte advances one.
    switch (*p++)
    {
        case kEsc:
            if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with `%%')");
            return p + 1;
        case '[':
            if (*p == '^') p++;
            // The body runs once before the test, so a ']' directly after '[' or "[^" is a member.
            // For example, "[]]" ends at the second ']'.
            do
            {
                if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing `]')");
                // An escaped byte is skipped, so "%]" does not close the set.
                if (*(p++) == kEsc && *p != '\0') p++;
            } while (*p != ']');
            return p + 1;
        default:
            return p;
    }
}

bool MatchClass(int c, int cl)
{
    bool res;
    // Class letters are ASCII; folding them here avoids a library call per byte.
    bool upper = cl >= 'A' && cl <= 'Z';
    // A capital class letter inverts its lowercase class, so %D matches any non-digit.
    switch (upper ? cl + ('a' - 'A') : cl)
    {
        case 'a':
            res = std::isalpha(c);
            break;
        case 'c':
            res = std::iscntrl(c);
            break;
        case 'd':
            res = std::isdigit(c);
            break;
        case 'l':
            res = std::islower(c);
            break;
        case 'p':
            res = std::ispunct(c);
            break;
        case 's':
            res = std::isspace(c);
            break;
        case 'u':
            res = std::isupper(c);
            break;
        case 'w':
            res = std::isalnum(c);
            break;
        case 'x':
            res = std::isxdigit(c);
            break;
        case 'z':
            res = (c == 0);
            break;
        default:
            // A letter with no class, or any other byte, matches itself. The unfolded cl is
            // compared, so "%." matches a dot and "%Q" matches 'Q'.
            return cl == c;
    }
    return upper ? !res : res;
}

bool MatchBracketClass(int c, const char* p, const char* ec)
{
    // p points at '[' and ec at the closing ']'. sig is returned on the first member that matches
    // and its opposite when none does, which is how "[^...]" inverts.
    bool sig = true;
    if (*(p + 1) == '^')
    {
        sig = false;
        p++;
    }
    // The pre-increment steps over '[' (or the '^') before the first member is examined.
    while (++p < ec)
    {
        if (*p == kEsc)
        {
            p++;
            if (MatchClass(c, uchar(*p))) return sig;
        }
        else if (*(p + 1) == '-' && p + 2 < ec)
        {
            // A '-' forms a range only when a byte follows it before ec. So "[a-z]" tests 'a' <= c
            // <= 'z', while in "[a-]" the '-' is a literal member.
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p)) return sig;
        }
        else if (uchar(*p) == c)
        {
            return sig;
        }
    }
    return !sig;
}

bool SingleMatch(int c, const char* p, const char* ep)
{
    switch (*p)
    {
        case '.':
            return true;
        case kEsc:
            return MatchClass(c, uchar(*(p + 1)));
        case '[':
            // ep comes from ClassEnd, so ep - 1 is the set's closing ']'.
            return MatchBracketClass(c, p, ep - 1);
        default:
            return uchar(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

const char* MatchBalance(MatchState* ms, const char* s, const char* p)
{
    // %b needs both delimiter bytes after it; p points at the opening one.
    if (*p == 0 || *(p + 1) == 0) luaL_error(ms->L, "unbalanced pattern");
    if (s >= ms->src_end || *s != *p) return nullptr;
    const char* start = s;
    const char* res = nullptr;
    // cont counts open delimiters. With "%b()" on "(a(b))c" it goes 1, 2, 1, 0, and the result
    // points at 'c'. If the source runs out first, the result is null.
    int b = *p, e = *(p + 1), cont = 1;
    while (++s < ms->src_end)
    {
        if (*s == e)
        {
            if (--cont == 0)
            {
                res = s + 1;
                break;
            }
        }
        else if (*s == b)
        {
            cont++;
        }
    }
    // The bytes scanned are reported whether or not the balance closed.
    lua_countbytes(ms->L, static_cast<size_t>(s - start));
    return res;
}

const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    // The greedy '*' and '+' first count how many bytes the single class matches. The rest of the
    // pattern is then tried from the longest run downward.
    long i = 0;
    while (s + i < ms->src_end && SingleMatch(uchar(*(s + i)), p, ep)) i++;
    lua_countbytes(ms->L, static_cast<size_t>(i));
    // The run shrinks down to zero repetitions. For example, "a*a" on "aaa" fails at i = 3 and
    // then succeeds at i = 2.
    while (i >= 0)
    {  // try with the longest run first
        const char* res = Match(ms, s + i, ep + 1);
        if (res) return res;
        i--;
    }
    return nullptr;
}

const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    for (;;)
    {
        // The lazy '-' tries the rest of the pattern before consuming each further byte. For
        // example, "a-b" on "aab" tries the rest at offsets 0, 1 and 2.
        const char* res = Match(ms, s, ep + 1);
        if (res != nullptr) return res;
        if (s < ms->src_end && SingleMatch(uchar(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, long what)
{
    int level = ms->level;
    // At most kMaxCaptures captures can be open or closed at once in one attempt.
    if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = Match(ms, s, p);
    // On failure the level is popped, so backtracking leaves the capture table as it was before
    // this '('.
    if (res == nullptr) ms->level--;
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p)
{
    int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // The capture is reopened on failure, so a later alternative can close it at a different
    // point.
    if (res == nullptr) ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    // A position capture's marker of -2 becomes a huge size_t here. The length test then fails, so
    // a back-reference to one never matches.
    size_t len = static_cast<size_t>(ms->capture[l].len);
    if (static_cast<size_t>(ms->src_end - s) >= len &&
        std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

struct DepthGuard
{
    MatchState* ms;
    explicit DepthGuard(MatchState* m) : ms(m)
    {
        // The destructor undoes the increment on every return, so depth measures the current
        // nesting of Match, not the total number of calls.
        if (++ms->depth > kMaxMatchDepth) luaL_error(ms->L, "pattern too complex");
        // Backtracking can take time exponential in the pattern: every try
        // counts, so a runaway match meets the same limits as a runaway loop.
        lua_countsteps(ms->L, 1);
    }
    ~DepthGuard() { ms->depth--; }
};

const char* Match(MatchState* ms, const char* s, const char* p)
{
    // Match returns a pointer just past the text matched by pattern p starting at s, or null.
    // Items with nothing to retry loop back through init instead of recursing, so only captures,
    // quantifiers and '?' deepen the native stack.
    DepthGuard guard(ms);
init:
    switch (*p)
    {
        case '(':
            // "()" opens a position capture and skips both bytes.
            if (*(p + 1) == ')') return StartCapture(ms, s, p + 2, kCapPosition);
            return StartCapture(ms, s, p + 1, kCapUnfinished);
        case ')':
            return EndCapture(ms, s, p + 1);
        case kEsc:
            switch (*(p + 1))
            {
                case 'b':
                    s = MatchBalance(ms, s, p + 2);
                    if (s == nullptr) return nullptr;
                    // Skips "%b" and its two delimiter bytes.
                    p += 4;
                    goto init;
                case 'f':
                {
                    p += 2;
                    if (*p != '[') luaL_error(ms->L, "missing `[' after `%%f' in pattern");
                    const char* ep = ClassEnd(ms, p);
                    // The frontier matches the empty string where the previous byte is outside the
                    // set and the current one is inside it; both ends of the subject count as byte
                    // zero. For example, "%f[%w]" matches at the start of "hi".
                    char previous = (s == ms->src_init) ? '\0' : *(s - 1);
                    char current = (s < ms->src_end) ? *s : '\0';
                    if (MatchBracketClass(uchar(previous), p, ep - 1) ||
                        !MatchBracketClass(uchar(current), p, ep - 1))
                        return nullptr;
                    p = ep;
                    goto init;
                }
                default:
                    // %1 to %9 are back-references. Any other escape falls through to the
                    // single-class code below.
                    if (std::isdigit(uchar(*(p + 1))))
                    {
                        s = MatchCapture(ms, s, uchar(*(p + 1)));
                        if (s == nullptr) return nullptr;
                        p += 2;
                        goto init;
                    }
                    break;
            }
            break;
        case '\0':
            // The end of the pattern is success; the result is where matching stopped in the
            // subject.
            return s;
        case '$':
            // '$' anchors only as the last byte of the pattern; anywhere else it is a literal
            // byte.
            if (*(p + 1) == '\0') return (s == ms->src_end) ? s : nullptr;
            break;
        default:
            break;
    }
    const char* ep = ClassEnd(ms, p);
    // m is false at the end of the subject, so no class matches past it.
    bool m = s < ms->src_end && SingleMatch(uchar(*s), p, ep);
    switch (*ep)
    {
        case '?':
        {
            // '?' first tries with one byte consumed, then falls back to skipping the item.
            if (m)
            {
                const char* res = Match(ms, s + 1, ep + 1);
                if (res != nullptr) return res;
            }
            p = ep + 1;
            goto init;
        }
        case '*':
            return MaxExpand(ms, s, p, ep);
        case '+':
            // '+' requires one match and then continues greedily like '*'.
            return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return MinExpand(ms, s, p, ep);
        default:
            // With no quantifier, exactly one byte must match before continuing.
            if (!m) return nullptr;
            s++;
            p = ep;
            goto init;
    }
}

void PushOneCapture(MatchState* ms, int i)
{
    long l = ms->capture[i].len;
    if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
    if (l == kCapPosition)
        lua_pushnumber(ms->L, static_cast<lua_Number>(ms->capture[i].init - ms->src_init + 1));
    else
        lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

int PushCaptures(MatchState* ms, const char* s, const char* e)
{
    // With no captures, the whole match s..e is pushed as one value. S_find passes null s, so in
    // that case nothing extra is pushed.
    int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
    // Makes room on the Lua stack for one slot per value before pushing.
    luaL_checkstack(ms->L, nlevels, "too many captures");
    for (int i = 0; i < nlevels; i++)
    {
        if (i == 0 && ms->level == 0)
            lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));
        else
            PushOneCapture(ms, i);
    }
    return nlevels;
}

void InitMatch(MatchState* ms, lua_State* L, const char* s, size_t len)
{
    ms->L = L;
    ms->src_init = s;
    ms->src_end = s + len;
    ms->level = 0;
    // Callers reset level before each attempt; depth starts from zero for the run.
    ms->depth = 0;
}

const char* MemFind(lua_State* L, const char* s1, size_t l1, const char* s2, size_t l2)
{
    // An empty needle matches at the very start of the haystack.
    if (l2 == 0) return s1;
    if (l2 > l1) return nullptr;
    l2--;  // the first byte is found by memchr
    // After this step, l1 counts the positions where a match can begin. For example, haystack 5
    // and needle 3 give l2 = 2 and l1 = 3.
    l1 = l1 - l2;
    const char* init;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr)
    {
        init++;
        lua_countsteps(L, 1);
        lua_countbytes(L, l2);
        if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
        // The window shrinks by the bytes passed, so the next memchr starts just after the failed
        // candidate.
        l1 -= static_cast<size_t>(init - s1);
        s1 = init;
    }
    return nullptr;
}

int S_find(lua_State* L)
{
    size_t l1, l2;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    // init is zero-based: the default 1 gives 0, and -1 on length 5 gives 4.
    long init = PosRelative(luaL_optlong(L, 3, 1), l1) - 1;
    // init equal to l1 is allowed, so searches can start at the empty tail.
    luaL_argcheck(L, 0 <= init && static_cast<size_t>(init) <= l1, 3, "out of range");
    // A true fourth argument, or a pattern with no special byte, takes the plain substring path.
    if (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)
    {
        const char* s2 = MemFind(L, s + init, l1 - static_cast<size_t>(init), p, l2);
        if (s2 != nullptr)
        {
            lua_pushnumber(L, static_cast<lua_Number>(s2 - s + 1));
            // The end position is inclusive. find("hello", "ll") finds offset 2 and pushes 3 and
            // 4.
            lua_pushnumber(L, static_cast<lua_Number>(s2 - s + static_cast<long>(l2)));
            return 2;
        }
    }
    else
    {
        MatchState ms;
        bool anchor = (*p == '^');
        if (anchor) p++;
        const char* s1 = s + init;
        InitMatch(&ms, L, s, l1);
        do
        {
            ms.level = 0;
            const char* res = Match(&ms, s1, p);
            if (res != nullptr)
            {
                lua_pushnumber(L, static_cast<lua_Number>(s1 - s + 1));
                lua_pushnumber(L, static_cast<lua_Number>(res - s));
                // The two positions come first, followed by any captures.
                return PushCaptures(&ms, nullptr, nullptr) + 2;
            }
        } while (s1++ < ms.src_end && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int GfindAux(lua_State* L)
{
    // Copies of the upvalues on the stack: their texts stay put while matching.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    const char* s = lua_tostring(L, -2);
    size_t ls = lua_strlen(L, -2);
    const char* p = lua_tostring(L, -1);
    MatchState ms;
    InitMatch(&ms, L, s, ls);
    // Upvalue 3 holds the byte offset where the next search starts; S_gfind seeds it with 0.
    for (const char* src = s + static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(3)));
         src <= ms.src_end; src++)
    {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e != nullptr)
        {
            lua_Number newstart = static_cast<lua_Number>(e - s);
            // For example, matching "" on "ab" stores 1 after the empty match at offset 0, so the
            // next call cannot return the same empty match.
            if (e == src) newstart++;  // an empty match moves on by one
            lua_pushnumber(L, newstart);
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    // No values are returned once the subject is exhausted, which ends a generic for loop.
    return 0;
}

int S_gfind(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Exactly the subject, the pattern and the starting offset 0 become the closure's three
    // upvalues.
    lua_settop(L, 2);
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, GfindAux, 3);
    return 1;
}

void AddReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    lua_State* L = ms->L;
    // Argument 3 is a string or number whose text is the template, or a function.
    if (lua_type(L, 3) != LUA_TFUNCTION)
    {
        const char* news = lua_tostring(L, 3);
        size_t l = lua_strlen(L, 3);
        lua_countbytes(L, l);
        for (size_t i = 0; i < l; i++)
        {
            if (news[i] != kEsc)
            {
                luaL_putchar(b, news[i]);
            }
            else
            {
                i++;  // the escape itself; a trailing one adds the terminating zero
                // "%%" yields '%', and "%1" to "%9" insert that capture. "%0" maps to index -1 and
                // raises the capture-index error.
                if (!std::isdigit(uchar(news[i])))
                {
                    luaL_putchar(b, news[i]);
                }
                else
                {
                    int level = CheckCapture(ms, news[i]);
                    PushOneCapture(ms, level);
                    // The capture pushed just above is moved into the buffer.
                    luaL_addvalue(b);
                }
            }
        }
    }
    else
    {
        lua_pushvalue(L, 3);
        // The function receives the captures, or the whole match when there are none, and its one
        // result is kept.
        int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        int t = lua_type(L, -1);
        if (t == LUA_TSTRING || t == LUA_TNUMBER)
            luaL_addvalue(b);
        else
            lua_pop(L, 1);  // anything else deletes the match
    }
}

int S_gsub(lua_State* L)
{
    size_t srcl;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    // The default of srcl + 1 covers every start offset, including the empty tail.
    int max_s = luaL_optint(L, 4, static_cast<int>(srcl + 1));
    bool anchor = (*p == '^');
    if (anchor) p++;
    int t3 = lua_type(L, 3);
    luaL_argcheck(L, t3 == LUA_TSTRING || t3 == LUA_TNUMBER || t3 == LUA_TFUNCTION, 3,
                  "string or function expected");
    MatchState ms;
    InitMatch(&ms, L, src, srcl);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    int n = 0;
    while (n < max_s)
    {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e != nullptr)
        {
            n++;
            AddReplacement(&ms, &b, src, e);
        }
        // A non-empty match advances past itself. Otherwise one source byte is copied and skipped.
        // So "" replaced by "-" on "ab" gives "-a-b-" with n = 3.
        if (e != nullptr && e > src)
            src = e;
        else if (src < ms.src_end)
            luaL_putchar(&b, *src++);
        else
            break;
        // An anchored pattern gets a single attempt at the start.
        if (anchor) break;
    }
    // Whatever was not consumed by matches is appended unchanged.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.src_end - src));
    luaL_pushresult(&b);
    lua_pushnumber(L, static_cast<lua_Number>(n));
    return 2;
}

// ---------------------------------------------------------------------------
// format

constexpr size_t kMaxItem = 512;
// The form buffer holds '%', flags, width, precision and the conversion letter; ScanFormat keeps
// each spec within this size.
constexpr size_t kMaxFormat = 20;

void AddQuoted(lua_State* L, luaL_Buffer* b, int arg)
{
    size_t l;
    const char* s = luaL_checklstring(L, arg, &l);
    luaL_putchar(b, '"');
    for (; l > 0; l--, s++)
    {
        switch (*s)
        {
            case '"':
            case '\\':
            case '\n':
                luaL_putchar(b, '\\');
                luaL_putchar(b, *s);
                break;
            case '\0':
                // A zero byte is written as \000, so the quoted text stays a readable literal.
                luaL_addlstring(b, "\\000", 4);
                break;
            default:
                luaL_putchar(b, *s);
                break;
        }
    }
    luaL_putchar(b, '"');
}

// The escape of %Q for one character, or 0 when it is copied as it is.
char ControlEscape(unsigned c)
{
    switch (c)
    {
        case 7:
            return 'a';
        case 8:
            return 'b';
        case 9:
            return 't';
        case 10:
            return 'n';
        case 11:
            return 'v';
        case 12:
            return 'f';
        case 13:
            return 'r';
        case '"':
            return '"';
        case '\\':
            return '\\';
        default:
            return 0;
    }
}

// One character of %Q: its escape, itself when printable, else its code in
// hexadecimal with the given number of digits (2 for bytes, 4 for units).
void AddEscapedChar(luaL_Buffer* b, unsigned c, int hexDigits)
{
    // For example, 0x01 with 2 digits becomes "\x01", and the unit 0x263A with 4 digits becomes
    // "\x263a".
    char esc = ControlEscape(c);
    if (esc)
    {
        luaL_putchar(b, '\\');
        luaL_putchar(b, esc);
    }
    else if (c >= 32 && c <= 126)
    {
        luaL_putchar(b, static_cast<char>(c));
    }
    else
    {
        // "\x", up to eight hex digits of an unsigned value, and the terminator fit in 12 bytes.
        char hex[12];
        std::snprintf(hex, sizeof hex, "\\x%0*x", hexDigits, c);
        luaL_addstring(b, hex);
    }
}

void AddEscaped(lua_State* L, luaL_Buffer* b, int arg)
{
    if (lua_type(L, arg) == LUA_TWSTRING)
    {
        // For wide strings, lua_strlen's value is used as the number of units to read from w.
        size_t n = lua_strlen(L, arg);
        const lua_WChar* w = ToWideString(L, arg);
        luaL_addlstring(b, "L\"", 2);
        for (size_t i = 0; i < n; i++) AddEscapedChar(b, w[i], 4);
    }
    else
    {
        size_t n;
        const char* s = luaL_checklstring(L, arg, &n);
        luaL_putchar(b, '"');
        for (size_t i = 0; i < n; i++) AddEscapedChar(b, uchar(s[i]), 2);
    }
    luaL_putchar(b, '"');
}

// F and f copy the number's in-memory bytes, so they follow host byte order. d and w write least
// significant byte first: with d, 258 becomes 02 01 00 00.
void AddRawNumber(lua_State* L, luaL_Buffer* b, int arg, char size)
{
    lua_Number d = luaL_checknumber(L, arg);
    switch (size)
    {
        case 'F':
            luaL_addlstring(b, reinterpret_cast<const char*>(&d), sizeof d);
            break;
        case 'f':
        {
            float f = DoubleToFloat(d);
            luaL_addlstring(b, reinterpret_cast<const char*>(&f), sizeof f);
            break;
        }
        case 'd':
        {
            uint32_t v = static_cast<uint32_t>(NumberToInt64(d));
            unsigned char bytes[4] = {uchar(static_cast<char>(v)), uchar(static_cast<char>(v >> 8)),
                                      uchar(static_cast<char>(v >> 16)),
                                      uchar(static_cast<char>(v >> 24))};
            luaL_addlstring(b, reinterpret_cast<const char*>(bytes), 4);
            break;
        }
        case 'w':
        {
            uint32_t v = static_cast<uint32_t>(NumberToInt64(d));
            luaL_putchar(b, static_cast<char>(v & 0xFF));
            luaL_putchar(b, static_cast<char>((v >> 8) & 0xFF));
            break;
        }
        case 'b':
            // Only the low byte is kept, so 300 writes 0x2C.
            luaL_putchar(b, static_cast<char>(NumberToInt64(d) & 0xFF));
            break;
        default:
            break;  // an unknown size takes its argument and writes nothing
    }
}

const char* ScanFormat(lua_State* L, const char* strfrmt, const char* end, char* form,
                       bool* hasprecision)
{
    const char* p = strfrmt;
    // at reads '\0' past the end, so every scan below stops at the format's length.
    auto at = [&](const char* q) { return q < end ? *q : '\0'; };
    while (at(p) != '\0' && std::strchr("-+ #0", at(p)) != nullptr) p++;
    if (std::isdigit(uchar(at(p)))) p++;
    if (std::isdigit(uchar(at(p)))) p++;
    if (at(p) == '.')
    {
        p++;
        *hasprecision = true;
        if (std::isdigit(uchar(at(p)))) p++;
        if (std::isdigit(uchar(at(p)))) p++;
    }
    // A third digit is refused; "%123d" raises this error.
    if (std::isdigit(uchar(at(p)))) luaL_error(L, "invalid format (width or precision too long)");
    if (static_cast<size_t>(p - strfrmt) + 2 > kMaxFormat)
        luaL_error(L, "invalid format (too long)");
    if (p >= end) luaL_error(L, "invalid option to `format'");
    form[0] = '%';
    // The copy includes the conversion letter. For example, "5.2f" leaves p at 'f' and builds
    // "%5.2f" with its terminator at index 5.
    std::memcpy(form + 1, strfrmt, static_cast<size_t>(p - strfrmt) + 1);
    form[p - strfrmt + 2] = 0;
    return p;
}

// Adds a printf-style item; its length comes from the formatter, so a %c
// of zero keeps its byte.
template <typename T>
void AddFormatted(luaL_Buffer* b, const char* form, T value)
{
    char buff[kMaxItem];
    int n = std::snprintf(buff, sizeof buff, form, value);
    // A formatter error adds nothing. Output too long for the buffer keeps its first kMaxItem - 1
    // bytes.
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) >= sizeof buff) n = sizeof buff - 1;
    luaL_addlstring(b, buff, static_cast<size_t>(n));
}

int S_format(lua_State* L)
{
    int arg = 1;
    size_t sfl;
    const char* strfrmt = luaL_checklstring(L, arg, &sfl);
    const char* strfrmt_end = strfrmt + sfl;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (strfrmt < strfrmt_end)
    {
        if (*strfrmt != kEsc)
        {
            luaL_putchar(&b, *strfrmt++);
            continue;
        }
        // "%%" writes one '%' and consumes no argument.
        if (++strfrmt < strfrmt_end && *strfrmt == kEsc)
        {
            luaL_putchar(&b, *strfrmt++);
            continue;
        }
        char form[kMaxFormat + 1];
        bool hasprecision = false;
        if (strfrmt + 1 < strfrmt_end && std::isdigit(uchar(*strfrmt)) && *(strfrmt + 1) == '$')
            return luaL_error(L, "obsolete option (d$) to `format'");
        // Each conversion consumes the next argument in order.
        arg++;
        strfrmt = ScanFormat(L, strfrmt, strfrmt_end, form, &hasprecision);
        switch (*strfrmt++)
        {
            case 'c':
            case 'd':
            case 'i':
                AddFormatted(&b, form, luaL_checkint(L, arg));
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                AddFormatted(&b, form,
                             static_cast<unsigned int>(NumberToInt64(luaL_checknumber(L, arg))));
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                AddFormatted(&b, form, static_cast<double>(luaL_checknumber(L, arg)));
                break;
            case 'q':
                AddQuoted(L, &b, arg);
                break;
            case 's':
            {
                size_t l;
                const char* s = luaL_checklstring(L, arg, &l);
                // Strings of 100 bytes or more with no precision skip snprintf, so width and flags
                // do not apply to them. Shorter strings go through snprintf, whose %s stops at the
                // first zero byte.
                if (!hasprecision && l >= 100)
                {
                    lua_pushvalue(L, arg);  // too long to format: kept whole
                    luaL_addvalue(&b);
                }
                else
                {
                    AddFormatted(&b, form, s);
                }
                break;
            }
            case 'B':
            {
                int t = lua_type(L, arg);
                // nil is accepted as well and prints "false".
                if (t != LUA_TBOOLEAN && t != LUA_TNIL) luaL_typerror(L, arg, "boolean");
                luaL_addstring(&b, lua_toboolean(L, arg) ? "true" : "false");
                break;
            }
            case 'Q':
                AddEscaped(L, &b, arg);
                break;
            case 'b':
                // %b must be followed by a size letter, which is consumed here.
                if (strfrmt >= strfrmt_end) return luaL_error(L, "invalid option to `format'");
                AddRawNumber(L, &b, arg, *strfrmt++);
                break;
            default:
                return luaL_error(L, "invalid option to `format'");
        }
    }
    luaL_pushresult(&b);
    return 1;
}

// ---------------------------------------------------------------------------
// lualex

int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Resolves the escapes of a string literal's body: one byte per character,
// or in wide mode one little-endian 16-bit unit per character.
int S_lualex(lua_State* L)
{
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    // Any nonzero second argument selects wide mode.
    bool wide = luaL_optnumber(L, 2, 0) != 0;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    auto emit = [&](unsigned v)
    {
        luaL_putchar(&b, static_cast<char>(v & 0xFF));
        // In wide mode each character becomes two bytes, low byte first.
        if (wide) luaL_putchar(&b, static_cast<char>((v >> 8) & 0xFF));
    };
    size_t i = 0;
    while (i < l)
    {
        unsigned char c = uchar(s[i++]);
        // A backslash as the last byte is copied as itself.
        if (c != '\\' || i >= l)
        {
            emit(c);
            continue;
        }
        c = uchar(s[i++]);
        switch (c)
        {
            case 'a':
                emit(7);
                break;
            case 'b':
                emit(8);
                break;
            case 'f':
                emit(12);
                break;
            case 'n':
                emit(10);
                break;
            case 'r':
                emit(13);
                break;
            case 't':
                emit(9);
                break;
            case 'v':
                emit(11);
                break;
            case 'x':
            {
                // "\x" with no hex digit after it yields a plain 'x'.
                if (i >= l || HexValue(uchar(s[i])) < 0)
                {
                    emit('x');
                    break;
                }
                unsigned v = 0;
                // Byte mode reads at most two digits, so "\x41" gives 0x41. Wide mode reads up to
                // four.
                size_t maxDigits = wide ? 4 : 2;
                for (size_t k = 0; k < maxDigits && i < l && HexValue(uchar(s[i])) >= 0; k++)
                    v = v * 16 + static_cast<unsigned>(HexValue(uchar(s[i++])));
                emit(v);
                break;
            }
            default:
                if (std::isdigit(c))
                {
                    unsigned v = c - '0';
                    // Up to three decimal digits are read. "\065" gives 65, and "\300" is reduced
                    // to 44.
                    for (int k = 1; k < 3 && i < l && std::isdigit(uchar(s[i])); k++)
                        v = v * 10 + (uchar(s[i++]) - '0');
                    emit(v % 256);
                }
                else
                {
                    // Any other escaped byte, such as a quote or a backslash, stands for itself.
                    emit(c);
                }
                break;
        }
    }
    luaL_pushresult(&b);
    return 1;
}

// The null pair ends the list for luaL_openlib.
const luaL_reg kStringFuncs[] = {
    {"len", S_len},       {"sub", S_sub},     {"lower", S_lower}, {"upper", S_upper},
    {"char", S_char},     {"rep", S_rep},     {"byte", S_byte},   {"format", S_format},
    {"dump", S_dump},     {"find", S_find},   {"gfind", S_gfind}, {"gsub", S_gsub},
    {"lualex", S_lualex}, {nullptr, nullptr},
};

const luaL_reg kPackFuncs[] = {
    {"pack", StringPack},
    {"unpack", StringUnpack},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_string(lua_State* L)
{
    // This fills the library table and leaves it on top of the stack.
    luaL_openlib(L, LUA_STRLIBNAME, kStringFuncs, 0);
    // The duplicate keeps the library table available below for the registry entry and the pack
    // registration.
    lua_pushvalue(L, -1);
    SetTypeMetatable(L, LUA_TSTRING);
    // The base library published the strings' previous table; keep the
    // registry's name for it pointing at the table now in use.
    lua_pushliteral(L, "_string");
    // The table sits just under the key, so the registry entry points at the same table.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // A null name makes luaL_openlib add pack and unpack to the table already on the stack.
    luaL_openlib(L, nullptr, kPackFuncs, 0);
    return 1;
}
