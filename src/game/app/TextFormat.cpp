// FormatDataText, FormatDataAmounts and FormatThousands.
#include "game/app/TextFormat.h"

#include <string>

#include "core/StringTable.h"
#include "ui/WindowAppLink.h"

namespace
{

// Copies the format to the output one character at a time and fills each "%d" or "%s" from [first,
// last) in order; grouped chooses FormatThousands over plain digits. Example: "%d of %s" with
// {1500, "x"} gives "1500 of x", or "1,500 of x" when grouped.
TString FormatData(const TString& format, const TDataArg* first, const TDataArg* last, bool grouped)
{
    const char* p = format.CStr();
    const TDataArg* next = first;
    std::string out;
    while (*p != '\0')
    {
        // A '%' followed by anything else, the terminating NUL included, is copied as an ordinary
        // character, so a trailing '%' ends the loop on the next round instead of reading past the
        // end.
        if (p[0] != '%' || (p[1] != 'd' && p[1] != 's' && p[1] != '%'))
        {
            out += *p++;
            continue;
        }
        const char conversion = p[1];
        p += 2;
        if (conversion == '%')
        {
            out += '%';
            continue;
        }
        // With no argument left, the conversion is still skipped in the format but writes nothing.
        if (next == last) continue;
        // The argument is used up before its kind is checked, so a mismatched one still moves
        // later conversions on to the following argument.
        const TDataArg& arg = *next++;
        if (conversion == 'd' && !arg.isText)
            out += grouped ? FormatThousands(arg.number, "%d").CStr() : std::to_string(arg.number);
        else if (conversion == 's' && arg.isText)
            out += arg.text.CStr();
    }
    // Built with the explicit length of the collected bytes.
    return TString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace

TString FormatDataText(const TString& format, std::initializer_list<TDataArg> args)
{
    return FormatData(format, args.begin(), args.end(), false);
}

TString FormatDataAmounts(const TString& format, std::initializer_list<TDataArg> args)
{
    return FormatData(format, args.begin(), args.end(), true);
}

TString FormatDataAmounts(const TString& format, const std::vector<TDataArg>& args)
{
    return FormatData(format, args.data(), args.data() + args.size(), true);
}

TString FormatThousands(int32_t n, const TString& templ, const TString& delimiter)
{
    // The magnitude in 64 bits, so that INT32_MIN has one.
    int64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : n;
    std::string groups;
    do
    {
        // Groups are taken from the low end. Example 1005: group 5 with 1 remaining is padded to
        // "005" and gives ",005"; then group 1 with 0 remaining is left unpadded, giving "1,005".
        const int64_t group = magnitude % 1000;
        magnitude /= 1000;
        std::string digits = std::to_string(group);
        if (magnitude > 0)
        {
            // Only groups with more digits above them are padded to three digits, so the leading
            // group never shows leading zeros.
            digits.insert(0, 3 - digits.size(), '0');
            groups.insert(0, std::string(delimiter.CStr()) + digits);
        }
        else
        {
            groups.insert(0, digits);
        }
    } while (magnitude > 0);
    // The sign goes in front of the grouped digits, so -1005 gives "-1,005".
    if (n < 0) groups.insert(0, "-");

    std::string out;
    for (const char* p = templ.CStr(); *p != '\0';)
    {
        // Each "%d" or "%s" receives the whole grouped number; every other byte, a lone '%'
        // included, is copied as is.
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 's'))
        {
            out += groups;
            p += 2;
        }
        else
        {
            out += *p++;
        }
    }
    return TString(out.c_str(), static_cast<int>(out.size()));
}

TString FormatThousands(int32_t n, const TString& templ)
{
    TString delimiter(",");
    if (const TStringTable* strings = GetWindowAppLink().GetStringTable())
    {
        TString raw;
        // The delimiter is replaced only when the table reports the label as found, so a missing
        // label keeps the comma.
        if (strings->GetRaw("number_delimiter", raw)) delimiter = raw;
    }
    return FormatThousands(n, templ, delimiter);
}

TString LookUpLabel(const TString& label)
{
    if (label.IsEmpty()) return label;
    const TStringTable* strings = GetWindowAppLink().GetStringTable();
    return strings != nullptr ? strings->GetString(label) : label;
}
