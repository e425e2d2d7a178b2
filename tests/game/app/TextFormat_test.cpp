// FormatDataText, FormatDataAmounts and FormatThousands as tables of cases; the label look-up.
#include "game/app/TextFormat.h"

#include <gtest/gtest.h>

#include "core/StringTable.h"
#include "ui/WindowAppLink.h"

#include <climits>
#include <string>
#include <vector>

namespace
{

// One row of the FormatDataText table: name labels a failing row in the test output, args are the
// values handed over in order, and expected is the exact text wanted.
struct DataCase
{
    const char* name;
    const char* format;
    std::vector<TDataArg> args;
    const char* expected;
};

// FormatDataText is called here with a brace list, so the case's vector is spread by hand
// according to its size.
TString Format(const DataCase& c)
{
    switch (c.args.size())
    {
    case 0: return FormatDataText(c.format, {});
    case 1: return FormatDataText(c.format, {c.args[0]});
    case 2: return FormatDataText(c.format, {c.args[0], c.args[1]});
    // Three or more arguments all take this branch and only the first three are passed, which is
    // enough for the "surplus arguments ignored" row with {1, 2, 3}.
    default: return FormatDataText(c.format, {c.args[0], c.args[1], c.args[2]});
    }
}

TEST(TextFormat, FormatDataText)
{
    // Rules the rows pin down: each %d or %s takes the next argument even when its kind does not
    // match, and prints nothing then ("x" under %d gives "|5"). A missing argument prints nothing.
    // A % followed by a flag, a width or any letter other than d or s is copied as written. Text
    // put in by %s is not scanned again.
    const DataCase cases[] = {
        {"plain", "no conversions", {}, "no conversions"},
        {"pattern", "customer_0:images/%s%d", {"walk_", 1}, "customer_0:images/walk_1"},
        {"percent", "100%% of %d", {7}, "100% of 7"},
        {"negative", "%d", {-42}, "-42"},
        {"missing argument", "a%db%sc", {}, "abc"},
        {"one missing", "%d and %d", {3}, "3 and "},
        {"text for %d uses it up", "%d|%d", {"x", 5}, "|5"},
        {"number for %s uses it up", "%s|%s", {5, "y"}, "|y"},
        {"width copied, no argument", "%5d|%d", {9}, "%5d|9"},
        {"flags copied", "%-d %+s %d", {1}, "%-d %+s 1"},
        {"other letters copied", "%x %n %p %d", {2}, "%x %n %p 2"},
        {"trailing percent", "50%", {}, "50%"},
        {"inserted text not scanned", "%s", {"%d%s%%"}, "%d%s%%"},
        {"surplus arguments ignored", "%d", {1, 2, 3}, "1"},
    };
    // Streaming c.name makes a failure name its row, since every row runs inside this one test.
    for (const DataCase& c : cases) EXPECT_STREQ(Format(c).CStr(), c.expected) << c.name;
}

TEST(TextFormat, FormatThousands)
{
    // n is the number to group, templ the text it is put into, and expected the result with "," as
    // delimiter.
    struct Case
    {
        int32_t n;
        const char* templ;
        const char* expected;
    };
    // Digits are grouped in threes from the right, keeping inner zeros (1005 gives "1,005"), and
    // INT_MIN comes out with its full magnitude. Every %d and %s in the template gets the same
    // number ("12 of 12"). Unlike FormatDataText, "%%" stays doubled here, and a template with
    // only other conversions comes back unchanged.
    const Case cases[] = {
        {0, "%d", "0"},
        {999, "%d", "999"},
        {1000, "%d", "1,000"},
        {2050, "%d", "2,050"},
        {1005, "%d", "1,005"},
        {1234567, "%d", "1,234,567"},
        {100200300, "%s", "100,200,300"},
        {-1005, "%d", "-1,005"},
        {-7, "%d", "-7"},
        {INT_MIN, "%d", "-2,147,483,648"},
        {INT_MAX, "%d", "2,147,483,647"},
        {1500, "Money: %d $", "Money: 1,500 $"},
        {12, "%d of %s", "12 of 12"},
        {5, "100%% %d", "100%% 5"},
        {5, "%5d %x", "%5d %x"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatThousands(c.n, c.templ, ",").CStr(), c.expected) << c.n << " in " << c.templ;
    // The delimiter is inserted as plain text, so a "%d" inside it stays as written.
    EXPECT_STREQ(FormatThousands(1234567, "%d", "%d").CStr(), "1%d234%d567") << "delimiters are not scanned";
    EXPECT_STREQ(FormatThousands(1234567, "%d", " ").CStr(), "1 234 567");
}

// An amount from a data format reads as the same amount does anywhere else:
// "Earn 2,480 coins" and "2,480 coins in the till", while the format stays
// data as FormatDataText takes it.
TEST(TextFormat, FormatDataAmounts)
{
    struct Case
    {
        const char* name;
        const char* format;
        std::vector<TDataArg> args;
        const char* expected;
    };
    // Arguments are taken as in FormatDataText. Only numbers placed by %d are grouped, so "1000"
    // given as text stays "1000", and a number under %s prints nothing.
    const Case cases[] = {
        {"small", "%d coins in the till", {480}, "480 coins in the till"},
        {"grouped", "%d coins in the till", {2480}, "2,480 coins in the till"},
        {"two groups", "Wares sold: %d", {1234567}, "Wares sold: 1,234,567"},
        {"negative", "%d", {-1005}, "-1,005"},
        {"zero", "%d", {0}, "0"},
        {"percent", "%d%% of %d", {1500, 20000}, "1,500% of 20,000"},
        {"text untouched", "%s: %d", {"1000", 1000}, "1000: 1,000"},
        {"number for %s uses it up", "%s|%d", {5000, 6000}, "|6,000"},
        {"width copied, no argument", "%5d|%d", {9999}, "%5d|9,999"},
    };
    for (const Case& c : cases)
    {
        // Each row holds one or two arguments, and the ternary picks the brace list of matching
        // length.
        const TString shown = c.args.size() == 1 ? FormatDataAmounts(c.format, {c.args[0]})
                                                 : FormatDataAmounts(c.format, {c.args[0], c.args[1]});
        EXPECT_STREQ(shown.CStr(), c.expected) << c.name;
    }
}

TEST(TextFormat, WithoutAStringTableTheDelimiterIsAComma)
{
    // Called without a delimiter and with no window app link set, the grouping falls back to a
    // comma.
    EXPECT_STREQ(FormatThousands(65536, "%d").CStr(), "65,536");
}

// A window app link that owns its string table, so a test can fill the table and then install the
// link.
class StringsLink : public TWindowAppLink
{
public:
    // GetStringTable is const but hands out a mutable pointer, hence the const_cast on the member.
    TStringTable* GetStringTable() const override { return const_cast<TStringTable*>(&strings); }
    TStringTable strings;
};

// Every script reader looks its labels up here, so an empty, a missing and a
// known label read the same on every screen.
TEST(TextFormat, LookUpLabel)
{
    // Before any link is set, LookUpLabel returns the label unchanged.
    EXPECT_STREQ(LookUpLabel("play").CStr(), "play") << "no string table: the label as written";
    EXPECT_STREQ(LookUpLabel("").CStr(), "") << "no string table, empty label";

    StringsLink link;
    // A one-row workbook: the first cell of a row is the label and the second its text, here
    // "play" to "Play".
    const std::string sheet =
        "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n"
        "<Row><Cell><Data>play</Data></Cell><Cell><Data>Play</Data></Cell></Row>\n"
        "</Table></Worksheet></Workbook>\n";
    // ASSERT stops the test if the sheet fails to load, before any look-up could read a
    // half-filled table.
    ASSERT_TRUE(link.strings.AddBuffer(sheet.data(), sheet.size()));
    // The link is global and points at a local object. It is reset below so later tests find no
    // string table.
    SetWindowAppLink(&link);
    struct Case
    {
        const char* name;
        const char* label;
        const char* expected;
    };
    // With a table set, a known label gives its text, an empty label stays empty, and a label the
    // table lacks gives "#####" rather than the label itself.
    const Case cases[] = {
        {"a known label", "play", "Play"},
        {"an empty label is an empty text", "", ""},
        {"a label the table lacks", "no_such_label", "#####"},
    };
    for (const Case& c : cases) EXPECT_STREQ(LookUpLabel(c.label).CStr(), c.expected) << c.name;
    SetWindowAppLink(nullptr);
}

}  // namespace
