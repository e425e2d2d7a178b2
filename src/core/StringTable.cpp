// The string table's file scanner, lookup with escapes, and start-up loading.
#include "core/StringTable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileNames.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Xml.h"
#include "core/XmlFileAccess.h"

namespace
{

// Returned by Lookup in place of any text when the label or one of its escapes cannot be resolved.
const char kMissing[] = "#####";

// Finds needle in [from, end); end when absent.
const char* FindIn(const char* from, const char* end, const char* needle)
{
    const size_t n = std::strlen(needle);
    if (from >= end || static_cast<size_t>(end - from) < n) return end;
    for (const char* p = from; p + n <= end; ++p)
    {
        if (std::memcmp(p, needle, n) == 0) return p;
    }
    return end;
}

const char* FindCharIn(const char* from, const char* end, char c)
{
    if (from >= end) return end;
    const void* p = std::memchr(from, c, static_cast<size_t>(end - from));
    return p ? static_cast<const char*>(p) : end;
}

// One cell from `from` within the row: its decoded text and the position
// just behind the text. False when the row has no further cell.
bool ReadCell(const char* from, const char* rowEnd, TString& text, const char*& after)
{
    // This is text scanning, not XML parsing: the cell's text runs from the '>' after "<Data" to
    // the next '<', then goes through DecodeXmlEntities, so any attributes inside the tag are
    // ignored.
    const char* data = FindIn(from, rowEnd, "<Data");
    if (data == rowEnd) return false;
    const char* open = FindCharIn(data + 5, rowEnd, '>');
    if (open == rowEnd) return false;
    const char* begin = open + 1;
    // With no '<' before the row's end, the text runs to rowEnd.
    const char* close = FindCharIn(begin, rowEnd, '<');
    std::string bytes(begin, close);
    int len = static_cast<int>(bytes.size());
    bool fromEntity = false;
    DecodeXmlEntities(bytes.data(), len, fromEntity);
    text = TString(bytes.data(), len);
    // The next ReadCell search starts at this closing tag, so the second cell is found after the
    // first.
    after = close;
    return true;
}

bool IsAllDigits(const std::string& s)
{
    for (char c : s)
    {
        if (c < '0' || c > '9') return false;
    }
    return !s.empty();
}

// The argument number of an all-digit escape; leading zeros count for
// nothing, and numbers too large for any argument list stay large.
int ArgumentNumber(const std::string& digits)
{
    long long n = 0;
    for (char c : digits)
    {
        n = n * 10 + (c - '0');
        // The cap keeps n from overflowing; 1000000 exceeds any count, so %99999999999% fails the
        // lookup, while %01% is argument 1.
        if (n > 1000000) return 1000000;
    }
    return static_cast<int>(n);
}

}  // namespace

bool TStringTable::LoadFile(const char* fileName)
{
    table_.clear();
    return AddFile(fileName);
}

bool TStringTable::AddFile(const char* fileName)
{
    std::vector<unsigned char> data;
    // Only a null name or a failed read returns false; a damaged container or a file without rows
    // still returns true and is only logged.
    if (!fileName || !XmlReadWholeFile(TString(fileName), data)) return false;
    // The container's own message cannot say which file it came from.
    size_t rows = 0;
    if (!AddBuffer(data.data(), data.size(), &rows))
        LogPrintf("string table %s: damaged container, no strings read", fileName);
    else if (rows == 0 && !data.empty())
        LogPrintf("string table %s: %zu bytes without a row, no strings read", fileName,
                  data.size());
    return true;
}

bool TStringTable::AddBuffer(const void* data, size_t size, size_t* rows)
{
    if (rows) *rows = 0;
    std::vector<unsigned char> inflated;
    const char* text = static_cast<const char*>(data);
    // From here text points into inflated, which lives until this function returns.
    if (size >= 4 && std::memcmp(data, "ZXML", 4) == 0)
    {
        if (!InflateZxml(data, size, inflated)) return false;
        text = reinterpret_cast<const char*>(inflated.data());
        size = inflated.size();
    }
    if (!text || size == 0) return true;
    // The text ends at its first NUL, as the scanner always read it.
    const char* end = FindCharIn(text, text + size, '\0');

    // Each row runs from its "<Row" to the next "<Row" or the text's end; its first cell is the
    // label and its second the value, e.g. cells HELLO then Hi map HELLO to Hi.
    const char* row = FindIn(text, end, "<Row");
    while (row != end)
    {
        const char* rowEnd = FindIn(row + 4, end, "<Row");
        TString label;
        const char* after = nullptr;
        if (ReadCell(row + 4, rowEnd, label, after))
        {
            TString value;
            const char* ignored = nullptr;
            // A missing second cell leaves value empty, since ReadCell writes only on success, so
            // the label is still entered with empty text.
            ReadCell(after, rowEnd, value, ignored);
            // A repeated label, in this file or a later one, replaces the earlier text.
            table_[label] = value;
            if (rows) ++*rows;
        }
        row = rowEnd;
    }
    return true;
}

bool TStringTable::LoadStartupFiles()
{
    // Only this call clears the table; folder files are added after it, so their rows override
    // strings.xml for the same label.
    const bool ok = LoadFile("strings.xml");
    for (const char* folder : {"user:", "common:"})
    {
        const size_t prefix = std::strlen(folder);
        TString name;
        while (FindNextAssetName(TString(folder), name, false))
        {
            // The folder prefix is cut off before matching, e.g. "user:strings_de.xml" is tested
            // as "strings_de.xml"; a name shorter than the prefix is tested whole.
            const char* file =
                name.CStr() + (name.Length() >= static_cast<int>(prefix) ? prefix : 0);
            // The name must begin with "string" and contain ".xml" anywhere, so "strings.xml"
            // inside a folder also passes.
            if (std::strncmp(file, "string", 6) == 0 && std::strstr(file, ".xml"))
                AddFile(name.CStr());
        }
    }
    return ok;
}

TString TStringTable::GetString(const TString& label, const TString& a1, const TString& a2,
                                const TString& a3, const TString& a4, const TString& a5) const
{
    // Unused arguments are empty TStrings, so %4% with only a1 given inserts nothing rather than
    // failing.
    const TString args[5] = {a1, a2, a3, a4, a5};
    return Lookup(label, 5, args);
}

bool TStringTable::GetRaw(const TString& label, TString& text) const
{
    auto it = table_.find(label);
    if (it == table_.end()) return false;
    text = it->second;
    return true;
}

// Each '%' is paired with the next one: empty content gives '%', digits pick argument n (1-based),
// anything else names a label whose raw text is inserted; e.g. "Score %1% of %MAX%" with a1 "7"
// and MAX "10" gives "Score 7 of 10".
TString TStringTable::Lookup(const TString& label, int count, const TString* args) const
{
    TString source;
    bool ok = GetRaw(label, source);
    std::string result;
    if (ok)
    {
        const char* text = source.CStr();
        const size_t len = std::strlen(text);
        size_t i = 0;
        while (ok && i < len)
        {
            if (text[i] != '%')
            {
                result.push_back(text[i++]);
                continue;
            }
            const char* close =
                static_cast<const char*>(std::memchr(text + i + 1, '%', len - i - 1));
            if (!close)
            {
                LogPrintf("Non-matched percent (%%) escape found in string %s, '%s'", label.CStr(),
                          text);
                // A lone percent sign ("50% off", "100%") is plain text.
                result.push_back('%');
                // Only a '%' with no later '%' is lone; otherwise the text up to the next '%' is
                // read as an escape.
                ++i;
                continue;
            }
            const std::string content(text + i + 1, close);
            i = static_cast<size_t>(close - text) + 1;
            if (content.empty())
            {
                result.push_back('%');
            }
            else if (IsAllDigits(content))
            {
                const int n = ArgumentNumber(content);
                // Any number outside 1..count fails the whole lookup; GetString passes count 5, so
                // %0% and %6% yield "#####".
                if (n < 1 || n > count || !args)
                {
                    ok = false;
                    break;
                }
                const TString& arg = args[n - 1];
                const char* a = arg.CStr();
                const size_t alen = std::strlen(a);
                if (alen == 0 || a[0] != '%')
                {
                    result.append(a, alen);
                }
                else if (std::strcmp(a, "%%") == 0)
                {
                    result.push_back('%');
                }
                else if (alen >= 3 && a[alen - 1] == '%')
                {
                    TString named;
                    if (!GetRaw(TString(a + 1, static_cast<int>(alen - 2)), named))
                        ok = false;
                    else
                        result.append(named.CStr());
                }
                else
                {
                    ok = false;
                }
            }
            else
            {
                TString named;
                // The named text is inserted raw, so escapes inside it stay as written.
                if (!GetRaw(TString(content.data(), static_cast<int>(content.size())), named))
                    ok = false;
                else
                    result.append(named.CStr());
            }
        }
    }
    if (!ok)
    {
        LogPrintf(" ##### : Missing string for label '%s'", label.CStr());
        return TString(kMissing);
    }
    // Every byte but a space becomes 'x', so word breaks stay and a multi-byte UTF-8 character
    // turns into several x's.
    if (GetSettingBool(kSettingStringTest))
    {
        for (char& c : result)
        {
            if (c != ' ') c = 'x';
        }
    }
    return TString(result.data(), static_cast<int>(result.size()));
}

void TStringTable::GetFlashStrings(TStringMap& out) const
{
    // out is added to, not cleared; the "flash" pattern is tried only when no "FLASH_" label
    // exists.
    bool any = false;
    for (const auto& [label, text] : table_)
    {
        if (std::strncmp(label.CStr(), "FLASH_", 6) == 0)
        {
            out[label] = text;
            any = true;
        }
    }
    if (any) return;
    for (const auto& [label, text] : table_)
    {
        int a = 0, b = 0;
        // sscanf needs "flash" followed by a number: "flash3_x" matches with a = 3, "flash_1" does
        // not.
        if (std::sscanf(label.CStr(), "flash%2d_%2d", &a, &b) >= 1) out[label] = text;
    }
}
