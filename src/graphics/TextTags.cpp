// Tag decoding and the tag state.
#include "graphics/TextTags.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// "%x" of a colour value with or without '#': RRGGBB (alpha 255), or
// RRGGBBAA when exactly eight digits are given and eight are allowed.
TFloatVector4 ParseColour(const TString& value, bool allowAlpha)
{
    const char* s = value.CStr();
    if (*s == '#') ++s;
    unsigned v = 0;
    // sscanf stops at the first character that is not a hex digit. With no digits, v stays 0 and
    // the colour is opaque black.
    std::sscanf(s, "%x", &v);
    // Alpha is read only when exactly eight characters follow the optional '#': "#FF000080" gives
    // (1, 0, 0, 0.502). Without allowAlpha the same text keeps only its low 24 bits, giving (0, 0,
    // 0.502, 1).
    if (allowAlpha && std::strlen(s) == 8)
        return TFloatVector4(float((v >> 24) & 255) / 255.0f, float((v >> 16) & 255) / 255.0f,
                             float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f);
    return TFloatVector4(float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f,
                         float(v & 255) / 255.0f, 1.0f);
}

}  // namespace

uint32_t DecodeUtf8(const char* text, int length, int* index)
{
    const int i = *index;
    const uint8_t lead = uint8_t(text[i]);
    // The lead byte sets how many continuation bytes follow. A stray continuation byte (below
    // 0xC0) counts as a single byte and is returned as it is.
    int extra = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (i + extra >= length)
    {
        // The continuation bytes are not there: nothing is read past the end.
        *index = length - 1;
        // A single byte at the end is returned. A multi-byte sequence cut short gives 0, and
        // *index is left on the text's last byte.
        return extra ? 0 : lead;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text + i);
    *index = i + extra;
    switch (extra)
    {
        case 0:
            return lead;
        case 1:
            // The shifts and masks drop the lead byte's marker bits: C3 A9 gives (0x30C0 & 0x7FF)
            // | 0x29 = 0xE9. Continuation bytes are not checked.
            return ((uint32_t(lead) << 6) & 0x7FF) | (p[1] & 0x3F);
        case 2:
            return ((uint32_t(lead) << 12) & 0xFFFF) | ((uint32_t(p[1]) << 6) & 0xFFF) | (p[2] & 0x3F);
        default:
            return ((uint32_t(lead) << 18) & 0x1FFFFF) | ((uint32_t(p[1]) << 12) & 0x3FFFF) |
                   ((uint32_t(p[2]) << 6) & 0xFFF) | (p[3] & 0x3F);
    }
}

int NormalizeTag(const char* text, int length, char out[129])
{
    out[0] = 0;
    if (length <= 0 || text[0] != '<') return 0;
    // No '>' anywhere in the rest of the text means no tag.
    const void* close = std::memchr(text, '>', size_t(length));
    if (!close) return 0;
    bool quoted = false, value = false;
    int n = 0, i = 0;
    // Copying stops at 128 output characters. The return value then covers only what was read, and
    // the text after that is read as ordinary characters.
    for (; i < length && n < 128; ++i)
    {
        const char c = text[i];
        // Both quote kinds toggle the same flag.
        if (c == '"' || c == '\'') quoted = !quoted;
        // Spaces outside quotes are dropped and end a value, so the tag font followed by size="20"
        // becomes fontsize="20", which still matches "font" as a prefix.
        if (c == ' ' && !quoted)
        {
            value = false;
            continue;
        }
        if (c == '=') value = true;
        out[n++] = (value || quoted) ? c : char(std::tolower(uint8_t(c)));
        if (c == '>' && !quoted)
        {
            ++i;
            break;
        }
    }
    out[n] = 0;
    // The count includes the closing '>'.
    return i;
}

bool TagIs(const char* tag, const char* name)
{
    // The match is a prefix, so ParseTag's order matters: "br" is tested before "b", and "a"
    // matches any tag that starts with 'a'.
    return tag[0] == '<' && std::strncmp(tag + 1, name, std::strlen(name)) == 0;
}

bool GetTagAttribute(const char* tag, const char* name, TString* value)
{
    // The first occurrence of name anywhere in the tag is used, then the next quote after it. A
    // double quote is looked for before a single quote. Unquoted values are not found.
    const char* at = std::strstr(tag, name);
    if (!at) return false;
    at += std::strlen(name);
    char quote = '"';
    const char* open = std::strchr(at, '"');
    if (!open)
    {
        quote = '\'';
        open = std::strchr(at, '\'');
    }
    if (!open) return false;
    const char* end = std::strchr(open + 1, quote);
    if (!end) return false;
    *value = TString(open + 1, int(end - open - 1));
    return true;
}

bool ColorsDiffer(const TFloatVector4& a, const TFloatVector4& b)
{
    // The comparison is exact, with no tolerance.
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

bool NearlyEqual(float a, float b)
{
    return b > a - 0.0001f && b < a + 0.0001f;
}

void TTagState::Reset(const TextAttributes& base)
{
    for (TextAttributes& a : fontStack) a = TextAttributes();
    fontStack[0] = base;
    fontStack[0].size = std::clamp(base.size, 0, kMaxTagPixels);
    fontTop = 0;
    bold = italic = underline = false;
    for (int& a : alignStack) a = 0;
    // -1 means the text's own default alignment, which EndLine takes from the flags.
    alignStack[0] = -1;
    alignTop = 0;
    linkId = TString();
    // The link colour starts as the text colour.
    linkColor = base.color;
    outlineSize = 0.0f;
    outlineColor = TFloatVector4();
}

namespace
{

// A tag's number, held to what can be drawn (ToInt already saturates at the
// int range).
int TagPixels(const TString& value, int lowest)
{
    // "99999" gives 4096, and "-5" with a lowest of 0 gives 0.
    return std::clamp(value.ToInt(), lowest, kMaxTagPixels);
}

}  // namespace

int ParseTag(const char* text, int length, TTagState& s, TTagEffects* fx)
{
    char tag[129];
    const int used = NormalizeTag(text, length, tag);
    if (used == 0) return 0;
    *fx = TTagEffects();
    TString v;
    auto pushAlign = [&](int value)
    {
        fx->endsLine = fx->alignChanged = true;
        // Past the stack's depth the top still rises but the value is not stored. Align() then
        // reads the last slot, and matching pops bring the top back down.
        if (s.alignTop + 1 < TTagState::kDepth) s.alignStack[s.alignTop + 1] = value;
        ++s.alignTop;
    };
    auto popAlign = [&]()
    {
        fx->endsLine = fx->alignChanged = true;
        if (s.alignTop > 0) --s.alignTop;
    };
    if (TagIs(tag, "br"))
    {
        fx->endsLine = true;
        // Padding can be negative, down to -4096, which makes the line shorter.
        if (GetTagAttribute(tag, "pad", &v)) fx->pad = TagPixels(v, -kMaxTagPixels);
    }
    else if (TagIs(tag, "/p"))
        fx->endsLine = true;
    else if (TagIs(tag, "a"))
    {
        if (GetTagAttribute(tag, "id", &v)) s.linkId = v;
        // A link without a colour uses the current font colour.
        s.linkColor = GetTagAttribute(tag, "color", &v) ? ParseColour(v, false) : s.Font().color;
    }
    else if (TagIs(tag, "/a"))
    {
        s.linkId = TString();
        s.linkColor = s.Font().color;
    }
    else if (TagIs(tag, "b"))
        s.bold = true;
    else if (TagIs(tag, "/b"))
        s.bold = false;
    else if (TagIs(tag, "i"))
        s.italic = true;
    else if (TagIs(tag, "/i"))
        s.italic = false;
    else if (TagIs(tag, "u"))
        s.underline = true;
    else if (TagIs(tag, "/u"))
        s.underline = false;
    else if (TagIs(tag, "cursor"))
        fx->cursor = true;
    else if (TagIs(tag, "center"))
        pushAlign(1);
    else if (TagIs(tag, "left"))
        pushAlign(0);
    else if (TagIs(tag, "right"))
        pushAlign(2);
    else if (TagIs(tag, "/center") || TagIs(tag, "/left") || TagIs(tag, "/right"))
        popAlign();
    else if (TagIs(tag, "font"))
    {
        // A push copies the current attributes and overrides only the attributes that are given.
        // Past the depth nothing is stored, but fontTop still counts, as with alignment.
        if (s.fontTop + 1 < TTagState::kDepth)
        {
            TextAttributes a = s.Font();
            if (GetTagAttribute(tag, "size", &v)) a.size = TagPixels(v, 0);
            if (GetTagAttribute(tag, "color", &v)) a.color = ParseColour(v, true);
            if (GetTagAttribute(tag, "face", &v)) a.face = v;
            s.fontStack[s.fontTop + 1] = a;
        }
        ++s.fontTop;
    }
    else if (TagIs(tag, "/font"))
    {
        if (s.fontTop > 0) --s.fontTop;
    }
    else if (TagIs(tag, "outline"))
    {
        if (GetTagAttribute(tag, "color", &v)) s.outlineColor = ParseColour(v, false);
        // Without a size, an outline is 2 pixels.
        s.outlineSize = GetTagAttribute(tag, "size", &v) ? float(TagPixels(v, 0)) : 2.0f;
    }
    else if (TagIs(tag, "/outline"))
    {
        s.outlineSize = 0.0f;
        s.outlineColor = TFloatVector4();
    }
    else if (TagIs(tag, "tab"))
    {
        fx->tab = true;
        if (GetTagAttribute(tag, "pos", &v)) fx->tabPos = TagPixels(v, 0);
    }
    // Unknown tags are consumed here with no effect.
    return used;
}
