// string.pack and string.unpack: values to and from binary byte strings
// under a format of codes with repeat counts, a wide prefix, byte-order
// switches and fixed-width fields.
#include "script/lib/lib_pack.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "script/lang/WideString.h"
#include "script/lang/object.h"
#include "script/lib/auxlib.h"

// Values beyond the float range become a signed infinity and NaN passes through, so the narrowing
// cast only ever sees values inside the float range or NaN; for example 1e39 gives INFINITY and
// -1e39 gives -INFINITY.
float DoubleToFloat(double d)
{
    if (std::isnan(d)) return static_cast<float>(d);
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

namespace
{

// One parsed item of a format string.
struct FormatItem
{
    // The letter of the item; for a wide item this is the letter after the 'w'.
    char code = 0;
    // Set by a 'w' prefix; string codes then move 16-bit units instead of bytes.
    bool wide = false;
    // Lets unpack tell "A" (no digits) from a count; both "A" and "A0" end up as a count of 1
    // there.
    bool hasDigits = false;
    int digits = 0;  // the raw number after the code
    // A missing or zero count means one repetition, so "h3" gives 3 while "h" and "h0" give 1.
    int Count() const { return digits > 0 ? digits : 1; }
};

// Walks the format left to right; Next yields one item at a time, and ReadFill must be called
// right after the '@' item it belongs to, because it reads at the current position.
class FormatReader
{
public:
    FormatReader(const char* f, size_t n) : p_(f), end_(f + n) {}

    // False at the end of the format.
    bool Next(FormatItem* item)
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == ',')) p_++;
        // Spaces and commas only separate items and are skipped before each one.
        if (p_ >= end_) return false;
        *item = FormatItem();
        // 'w' is taken as a prefix only when another character follows, so a lone 'w' at the end
        // becomes the code itself and is rejected later as a bad code.
        if (*p_ == 'w' && p_ + 1 < end_)
        {
            item->wide = true;
            p_++;
        }
        item->code = *p_++;
        // Digits directly after the code are its count, or the field width for '@'.
        item->hasDigits = ReadNumber(&item->digits);
        return true;
    }

    // A ":F" directly after the item's digits, when F is a digit run.
    bool ReadFill(int* fill)
    {
        // Without a digit after the colon nothing is consumed, so the ':' is read as the next
        // item's code; "@8:32" gives a fill of 32.
        if (p_ + 1 < end_ && *p_ == ':' && IsDigit(p_[1]))
        {
            p_++;
            ReadNumber(fill);
            return true;
        }
        return false;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Reports whether any digit was consumed and caps the value at INT_MAX after each digit; with
    // no digits it stores 0.
    bool ReadNumber(int* out)
    {
        long v = 0;
        bool any = false;
        while (p_ < end_ && IsDigit(*p_))
        {
            any = true;
            v = v * 10 + (*p_++ - '0');
            if (v > INT_MAX) v = INT_MAX;
        }
        *out = static_cast<int>(v);
        return any;
    }

    const char* p_;
    const char* end_;
};

// Index 10 is the '?' in the template, so the message names the offending code; luaL_argerror
// raises the error, and the return only satisfies callers that return its result.
int BadCode(lua_State* L, char code)
{
    char msg[] = "bad code `?'";
    msg[10] = code;
    return luaL_argerror(L, 1, msg);
}

// ---------------------------------------------------------------------------
// pack

// The packed result is built in a string buffer, so its memory is the
// state's own (a huge field width ends in the memory error, not in an
// allocation outside the state). Field positions count every byte written,
// including those already flushed from the buffer.
class Packer
{
public:
    // The buffer is tied to L, so other pushes onto that stack between init and PushResult would
    // disturb it.
    explicit Packer(lua_State* L) { luaL_buffinit(L, &b_); }

    // Takes the low width bytes of v, least significant first, and leaves the order to Raw; 0x1234
    // at width 2 becomes 34 12, or 12 34 under big-endian.
    void Integer(uint64_t v, int width)
    {
        unsigned char bytes[8];
        for (int i = 0; i < width; i++) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
        Raw(bytes, width);
    }

    // Bytes given in little-endian order; reversed under big-endian.
    void Raw(const unsigned char* bytes, int width)
    {
        // Under big-endian the input is emitted from its last byte to its first.
        for (int i = 0; i < width; i++)
            luaL_putchar(&b_, static_cast<char>(bytes[bigEndian_ ? width - 1 - i : i]));
        // Total counts every byte written, so field widths stay correct after the buffer flushes.
        total_ += static_cast<size_t>(width);
    }

    // Copies bytes as given; byte order does not apply to narrow string contents.
    void Bytes(const char* s, size_t n)
    {
        luaL_addlstring(&b_, s, n);
        total_ += n;
    }

    // Each unit is written as a 2-byte integer, so the current byte order applies to wide strings.
    void Units(const lua_WChar* w, size_t n)
    {
        for (size_t i = 0; i < n; i++) Integer(w[i], 2);
    }

    // Pads in chunks of at most one buffer so a large width never needs one large block; each
    // chunk passes 1 + k/256 to lua_countsteps.
    void Fill(size_t n, char c)
    {
        char block[LUAL_BUFFERSIZE];
        std::memset(block, c, sizeof block);
        while (n > 0)
        {
            size_t k = n < sizeof block ? n : sizeof block;
            lua_countsteps(b_.L, 1 + static_cast<int>(k / 256));
            Bytes(block, k);
            n -= k;
        }
    }

    size_t Total() const { return total_; }
    void PushResult() { luaL_pushresult(&b_); }

    // Set by the '<', '=' and '>' items; starts little-endian and applies to every later integer,
    // float and wide unit.
    bool bigEndian_ = false;

private:
    luaL_Buffer b_;
    size_t total_ = 0;
};

// Width in bytes of the length prefix of a counted-string code.
int PrefixWidth(char code)
{
    // 'p' gets a 1-byte prefix, 'P' a 2-byte one, and any other code (here 'a') a 4-byte one.
    return code == 'p' ? 1 : code == 'P' ? 2 : 4;
}

void PackString(lua_State* L, Packer* pk, const FormatItem& it, int arg)
{
    size_t n;
    const char* s = nullptr;
    const lua_WChar* w = nullptr;
    if (it.wide)
        w = luaL_checklwstring(L, arg, &n);
    else
        s = luaL_checklstring(L, arg, &n);
    if (it.code == 'p' || it.code == 'P' || it.code == 'a')
    {
        int width = PrefixWidth(it.code);
        // A length the prefix cannot hold would make the record unreadable.
        uint64_t limit = width == 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
        if (n > limit) luaL_argerror(L, arg, "string too long for its length prefix");
        // 'A' and 'z' write no prefix; only the three counted codes do.
        pk->Integer(n, width);
    }
    if (it.wide)
        pk->Units(w, n);
    else
        pk->Bytes(s, n);
    // 'z' ends with one zero byte, or one zero unit when wide; the length itself is never written
    // for it.
    if (it.code == 'z') pk->Integer(0, it.wide ? 2 : 1);
}

}  // namespace

// Packs arguments 2 onward under the format in argument 1 and returns the byte string; each
// value-taking repetition uses the next argument.
int StringPack(lua_State* L)
{
    size_t flen;
    const char* fmt = luaL_checklstring(L, 1, &flen);
    FormatReader reader(fmt, flen);
    Packer pk(L);
    int arg = 2;
    bool fieldOpen = false;
    size_t fieldStart = 0, fieldWidth = 0;
    int fieldFill = 0;
    FormatItem it;
    while (reader.Next(&it))
    {
        switch (it.code)
        {
            // '<' and '=' both select little-endian; a switch affects only items after it.
            case '<':
            case '=':
                pk.bigEndian_ = false;
                continue;
            case '>':
                pk.bigEndian_ = true;
                continue;
            // '@' alternates between opening and closing a field: the closing '@' pads with the
            // fill byte up to the opening width, so "@8:32 z @" with "ab" writes 3 bytes and then
            // 5 bytes of 32. Content longer than the width is left as it is, and a field never
            // closed gets no padding.
            case '@':
                if (!fieldOpen)
                {
                    fieldOpen = true;
                    fieldStart = pk.Total();
                    // Without digits the width is 0, so closing that field adds nothing.
                    fieldWidth = static_cast<size_t>(it.digits);
                    fieldFill = 0;
                    reader.ReadFill(&fieldFill);
                }
                else
                {
                    fieldOpen = false;
                    size_t grown = pk.Total() - fieldStart;
                    if (grown < fieldWidth)
                        pk.Fill(fieldWidth - grown, static_cast<char>(fieldFill & 0xFF));
                }
                continue;
            default:
                break;
        }
        // arg advances once per repetition, so "h3" consumes three arguments and "A2" packs two
        // strings.
        for (int rep = it.Count(); rep > 0; rep--, arg++)
        {
            switch (it.code)
            {
                case 'b':
                case 'c':
                    pk.Integer(static_cast<uint64_t>(NumberToInt64(luaL_checknumber(L, arg))), 1);
                    break;
                case 'h':
                case 'H':
                    pk.Integer(static_cast<uint64_t>(NumberToInt64(luaL_checknumber(L, arg))), 2);
                    break;
                case 'i':
                case 'I':
                case 'l':
                case 'L':
                    pk.Integer(static_cast<uint64_t>(NumberToInt64(luaL_checknumber(L, arg))), 4);
                    break;
                case 'B':
                    // Requires an actual boolean rather than any truthy value; luaL_error raises,
                    // so the write below is skipped on a mismatch.
                    if (lua_type(L, arg) != LUA_TBOOLEAN) luaL_error(L, "expected a boolean");
                    pk.Integer(lua_toboolean(L, arg) ? 1 : 0, 1);
                    break;
                case 'f':
                {
                    float f = DoubleToFloat(luaL_checknumber(L, arg));
                    unsigned char bytes[4];
                    std::memcpy(bytes, &f, 4);
                    pk.Raw(bytes, 4);
                    break;
                }
                case 'd':
                case 'n':
                {
                    double d = luaL_checknumber(L, arg);
                    unsigned char bytes[8];
                    std::memcpy(bytes, &d, 8);
                    pk.Raw(bytes, 8);
                    break;
                }
                case 'A':
                case 'z':
                case 'p':
                case 'P':
                case 'a':
                    PackString(L, &pk, it, arg);
                    break;
                default:
                    return BadCode(L, it.code);
            }
        }
    }
    // The buffer is pushed only after the whole format succeeds; an error raised earlier leaves no
    // result.
    pk.PushResult();
    return 1;
}

// ---------------------------------------------------------------------------
// unpack

namespace
{

// Read cursor over the subject string; Raw and Take do no bounds checks, so every caller checks
// Left first, which keeps pos_ at most len_.
class Unpacker
{
public:
    Unpacker(const char* s, size_t len, size_t pos) : s_(s), len_(len), pos_(pos) {}

    // Unsigned, so it relies on pos_ never passing len_.
    size_t Left() const { return len_ - pos_; }
    size_t Pos() const { return pos_; }

    // Rebuilds the value from the little-endian array, most significant byte first; bytes 34 12
    // give 0x1234.
    uint64_t Integer(int width)
    {
        unsigned char bytes[8];
        Raw(bytes, width);
        uint64_t v = 0;
        for (int i = width - 1; i >= 0; i--) v = (v << 8) | bytes[i];
        return v;
    }

    // Reads width bytes into little-endian order.
    void Raw(unsigned char* bytes, int width)
    {
        for (int i = 0; i < width; i++)
            bytes[bigEndian_ ? width - 1 - i : i] = static_cast<unsigned char>(s_[pos_ + i]);
        pos_ += static_cast<size_t>(width);
    }

    // Returns the current position and then advances; Take(0) only peeks.
    const char* Take(size_t n)
    {
        const char* p = s_ + pos_;
        pos_ += n;
        return p;
    }

    bool bigEndian_ = false;

private:
    const char* s_;
    size_t len_;
    size_t pos_;
};

void PushUnits(lua_State* L, Unpacker* up, size_t units)
{
    std::vector<lua_WChar> w(units);
    // Each unit goes through Integer(2), so wide contents follow the current byte order.
    for (size_t i = 0; i < units; i++) w[i] = static_cast<lua_WChar>(up->Integer(2));
    PushWideStringLen(L, w.data(), units);
}

// Reads one value of a string code; false when the data runs out.
bool UnpackString(lua_State* L, Unpacker* up, const FormatItem& it, size_t count)
{
    size_t unit = it.wide ? 2 : 1;
    size_t n;
    if (it.code == 'A')
    {
        // For 'A' the format digits give the length in units; UnpackString is called once for it.
        n = count;
    }
    else if (it.code == 'z')
    {
        // At least one unit must remain, otherwise unpacking stops with nothing pushed.
        if (up->Left() < unit) return false;
        const char* start = up->Take(0);
        // Only whole units are scanned; an odd trailing byte of wide data is never examined.
        size_t avail = up->Left() / unit;
        n = 0;
        while (n < avail &&
               (it.wide ? (start[2 * n] != 0 || start[2 * n + 1] != 0) : start[n] != 0))
            n++;
        if (it.wide)
            PushUnits(L, up, n);
        else
            lua_pushlstring(L, up->Take(n), n);
        // A string that runs to the end without a terminator is still returned, and nothing
        // further is consumed.
        if (n < avail) up->Take(unit);  // the terminator
        return true;
    }
    else
    {
        int width = PrefixWidth(it.code);
        if (up->Left() < static_cast<size_t>(width)) return false;
        // The prefix stays consumed even if the length check below fails.
        n = static_cast<size_t>(up->Integer(width));
    }
    // Compares in units, so a wide length of 3 needs at least 6 remaining bytes.
    if (n > up->Left() / unit) return false;
    if (it.wide)
        PushUnits(L, up, n);
    else
        lua_pushlstring(L, up->Take(n), n);
    return true;
}

}  // namespace

// Reads from argument 1 under the format in argument 2, starting at 1-based position argument 3;
// the first result is the next unread position, followed by the values.
int StringUnpack(lua_State* L)
{
    size_t len, flen;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* fmt = luaL_checklstring(L, 2, &flen);
    int init = luaL_optint(L, 3, 1);
    // init may equal len + 1, meaning start at the end, where any value-reading item stops
    // unpacking at once.
    luaL_argcheck(L, init >= 1 && static_cast<size_t>(init) <= len + 1, 3, "out of range");
    Unpacker up(s, len, static_cast<size_t>(init - 1));
    FormatReader reader(fmt, flen);
    // Pushed before any value, so the final position ends up first among the results.
    lua_pushnil(L);  // the place of the next position, set at the end
    int placeholder = lua_gettop(L);
    int values = 0;
    FormatItem it;
    bool more = true;
    // Once data runs short, the rest of the format is ignored, including any order switches.
    while (more && reader.Next(&it))
    {
        switch (it.code)
        {
            case '<':
            case '=':
                up.bigEndian_ = false;
                continue;
            case '>':
                up.bigEndian_ = true;
                continue;
            case '@':
            {
                int fill;
                // The ":F" after an '@' is consumed only so the colon is not read as a code;
                // widths and fills have no effect when unpacking.
                reader.ReadFill(&fill);  // fields only shape packed output
                continue;
            }
            default:
                break;
        }
        // 'A' yields one string whose length is its count, unlike pack, where the count repeats
        // the item.
        int reps = it.code == 'A' ? 1 : it.Count();
        for (int rep = 0; rep < reps && more; rep++)
        {
            // Checks for one free stack slot before each value is pushed.
            luaL_checkstack(L, 1, "too many values to unpack");
            int width = 0;
            switch (it.code)
            {
                case 'b':
                case 'c':
                case 'B':
                    width = 1;
                    break;
                case 'h':
                case 'H':
                    width = 2;
                    break;
                case 'i':
                case 'I':
                case 'l':
                case 'L':
                case 'f':
                    width = 4;
                    break;
                case 'd':
                case 'n':
                    width = 8;
                    break;
                case 'A':
                case 'z':
                case 'p':
                case 'P':
                case 'a':
                    width = -1;
                    break;
                default:
                    return BadCode(L, it.code);
            }
            if (width < 0)
            {
                // Only 'A' uses this count; "A" and "A0" both read one unit.
                size_t count = it.hasDigits && it.digits > 0 ? static_cast<size_t>(it.digits) : 1;
                more = UnpackString(L, &up, it, count);
                if (more) values++;
                continue;
            }
            // A value that does not fit is not read, and the position stays before it.
            if (up.Left() < static_cast<size_t>(width))
            {
                more = false;
                break;
            }
            switch (it.code)
            {
                case 'b':
                    // 'b' reads unsigned and 'c' signed, so byte FF unpacks as 255 and as -1.
                    lua_pushnumber(L, static_cast<lua_Number>(static_cast<uint8_t>(up.Integer(1))));
                    break;
                case 'c':
                    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int8_t>(up.Integer(1))));
                    break;
                case 'B':
                    lua_pushboolean(L, up.Integer(1) != 0);
                    break;
                case 'h':
                    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int16_t>(up.Integer(2))));
                    break;
                case 'H':
                    lua_pushnumber(L,
                                   static_cast<lua_Number>(static_cast<uint16_t>(up.Integer(2))));
                    break;
                case 'i':
                case 'l':
                    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(up.Integer(4))));
                    break;
                case 'I':
                case 'L':
                    lua_pushnumber(L,
                                   static_cast<lua_Number>(static_cast<uint32_t>(up.Integer(4))));
                    break;
                case 'f':
                {
                    unsigned char bytes[4];
                    up.Raw(bytes, 4);
                    float f;
                    std::memcpy(&f, bytes, 4);
                    lua_pushnumber(L, static_cast<lua_Number>(f));
                    break;
                }
                // Only 'd' and 'n' reach here, since the width switch rejected every other code.
                default:
                {
                    unsigned char bytes[8];
                    up.Raw(bytes, 8);
                    double d;
                    std::memcpy(&d, bytes, 8);
                    lua_pushnumber(L, d);
                    break;
                }
            }
            values++;
        }
    }
    // 1-based index of the next unread byte; unpacking "bb" from a 3-byte string at 1 gives 3.
    lua_pushnumber(L, static_cast<lua_Number>(up.Pos() + 1));
    lua_replace(L, placeholder);
    return values + 1;
}
