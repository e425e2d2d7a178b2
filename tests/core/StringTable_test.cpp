// The string table: the row scanner (plain and ZXML), later files winning,
// escapes, missing labels, the test mode and the start-up file set.
#include "core/StringTable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "core/FileNames.h"
#include "core/Settings.h"

namespace
{

// Builds one spreadsheet row of two string cells, label then text, in the XML form the table
// scans; both go in unescaped, so entities in the text reach the scanner as written.
std::string Row(const std::string& label, const std::string& text)
{
    return "<Row><Cell><Data ss:Type=\"String\">" + label +
           "</Data></Cell><Cell><Data ss:Type=\"String\">" + text + "</Data></Cell></Row>\n";
}

// An empty rows argument gives a sheet with no Row element at all, which the logging test below
// relies on.
std::string Sheet(const std::string& rows)
{
    return "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n" + rows +
           "</Table></Worksheet></Workbook>\n";
}

// Builds the packed container: the tag "ZXML", then the compressed size and the plain size as
// 4-byte numbers, then the zlib stream, so the header is 12 bytes and byte 8 is the low byte of
// the plain size.
std::string Zxml(const std::string& text)
{
    uLongf bound = compressBound(static_cast<uLong>(text.size()));
    std::string z(bound, '\0');
    // compress writes the real compressed length back into bound, which is why the buffer is cut
    // down to it afterwards.
    compress(reinterpret_cast<Bytef*>(z.data()), &bound,
             reinterpret_cast<const Bytef*>(text.data()), text.size());
    z.resize(bound);
    std::string out = "ZXML";
    // Each size goes low byte first: a size of 300 (0x12C) becomes 0x2C, 0x01, 0x00, 0x00.
    for (uint32_t v : {static_cast<uint32_t>(z.size()), static_cast<uint32_t>(text.size())})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out + z;
}

class StringTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One sheet holds a row for every escape case the tests use, loaded through AddBuffer so
        // no file is needed.
        const std::string sheet =
            Sheet(Row("LEVEL", "Level %1% of %2%") + Row("SURE", "100%% sure") +
                  Row("WIN", "Win %BONUS%") + Row("BONUS", "50 coins %1%") +
                  Row("SALE", "50% off today") + Row("TRAIL", "Trailing %") +
                  Row("SIX", "Arg %6%") + Row("ZERO", "Arg %0%") + Row("ARG", "[%1%]") +
                  Row("PADDED", "[%0000000002%]") + Row("HUGE", "[%99999999999999999999%]") +
                  Row("BROKEN", "Uses %NOPE%") + Row("ENT", "a &amp; b &lt;c&gt; &#195;&#169;"));
        table.AddBuffer(sheet.data(), sheet.size());
    }
    // Clears settings so the stringtest mode set by one case does not mask the text of later ones.
    void TearDown() override { ClearSettings(); }

    // Arguments default to empty text, and the result becomes a std::string so EXPECT_EQ compares
    // text rather than pointers.
    std::string Get(const char* label, const TString& a1 = TString(), const TString& a2 = TString())
    {
        return table.GetString(label, a1, a2).CStr();
    }

    TStringTable table;
};

TEST_F(StringTableTest, EscapesResolve)
{
    EXPECT_EQ(Get("LEVEL", "3", "10"), "Level 3 of 10");
    EXPECT_EQ(Get("SURE"), "100% sure");
    EXPECT_EQ(Get("WIN"), "Win 50 coins %1%");  // the inserted text is not expanded
    // An argument is itself read for escapes once: %BONUS% brings in the BONUS text and %% gives
    // one sign, but the text it brings in is not read again.
    EXPECT_EQ(Get("ARG", "%BONUS%"), "[50 coins %1%]");
    EXPECT_EQ(Get("ARG", "%%"), "[%]");
    EXPECT_EQ(Get("ARG", "plain"), "[plain]");
    EXPECT_EQ(Get("ARG"), "[]");
    EXPECT_EQ(Get("PADDED", "a", "b"), "[b]");  // leading zeros count for nothing
    EXPECT_EQ(Get("ENT"), "a & b <c> \xC3\xA9");
}

TEST_F(StringTableTest, LonePercentSignsStayLiteral)
{
    filetest::TempTree tree;
    // Lone signs come out as written, unlike the failures below, yet each lookup still adds a line
    // to the log read back through tree.Log().
    EXPECT_EQ(Get("SALE"), "50% off today");
    EXPECT_EQ(Get("TRAIL"), "Trailing %");
    // Still a slip of the writer's: each says so in the log.
    const std::string log = tree.Log();
    EXPECT_NE(log.find("Non-matched percent (%) escape found in string SALE, '50% off today'"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Non-matched percent (%) escape found in string TRAIL, 'Trailing %'"), std::string::npos)
        << log;
    // The table's own escape for a sign that stays is quiet.
    EXPECT_EQ(Get("SURE"), "100% sure");
    // The whole log is compared, so the SURE lookup must add no line at all.
    EXPECT_EQ(tree.Log(), log);
}

TEST_F(StringTableTest, FailuresGiveTheMissingMark)
{
    // Each case must give the missing mark: an unknown label, %6% and %0% outside the two argument
    // numbers, a label escape naming no label, a number too large, and arguments holding a bad
    // escape, a % before other text, or a lone %; a lone % fails inside an argument though it
    // stays literal in table text.
    const struct
    {
        const char* label;
        const char* arg;
    } cases[] = {
        {"NO_SUCH_LABEL", ""}, {"SIX", ""},       {"ZERO", ""},  {"BROKEN", ""},
        {"HUGE", ""},          {"ARG", "%NOPE%"}, {"ARG", "%x"}, {"ARG", "%"},
    };
    // The label and argument are streamed so a failing case names itself in the test output.
    for (const auto& c : cases) EXPECT_EQ(Get(c.label, c.arg), "#####") << c.label << " " << c.arg;
    // Lookup with fewer arguments than the escape names fails too.
    EXPECT_STREQ(table.Lookup("LEVEL", 1, nullptr).CStr(), "#####");
}

TEST_F(StringTableTest, TestModeMasksEveryByteButBlanks)
{
    SetSetting("stringtest", "1");
    // Every byte but blanks becomes x after the arguments are put in: "Level 3 of 10" has 13 bytes
    // and keeps its 3 blanks; a missing label still gives the plain mark.
    EXPECT_EQ(Get("LEVEL", "3", "10"), "xxxxx x xx xx");
    EXPECT_EQ(Get("NO_SUCH_LABEL"), "#####");
}

TEST(StringTableScan, RowShapes)
{
    const std::string sheet =
        "<Row><Cell/></Row>"                                         // no data cell: nothing
        "<Row><Data>ONLY</Data></Row>"                               // one cell: empty text
        "<Row><Data>A</Data><Data>first</Data><Data>x</Data></Row>"  // extra cells ignored
        "<Row><Data>A</Data><Data>second</Data></Row>"               // later row wins
        "<Row><Data>OPEN</Data><Data>runs to the end";               // unterminated last row
    TStringTable table;
    table.AddBuffer(sheet.data(), sheet.size());
    // Three labels: ONLY, A (its later row replacing the earlier) and OPEN; the row without a Data
    // cell adds none.
    EXPECT_EQ(table.Size(), 3u);
    TString text;
    ASSERT_TRUE(table.GetRaw("ONLY", text));
    EXPECT_STREQ(text.CStr(), "");
    ASSERT_TRUE(table.GetRaw("A", text));
    EXPECT_STREQ(text.CStr(), "second");
    ASSERT_TRUE(table.GetRaw("OPEN", text));
    EXPECT_STREQ(text.CStr(), "runs to the end");

    // A cell of another row is never taken for a missing second cell.
    const std::string split = "<Row><Data>L1</Data></Row><Row><Data>L2</Data><Data>t2</Data></Row>";
    TStringTable other;
    other.AddBuffer(split.data(), split.size());
    ASSERT_TRUE(other.GetRaw("L1", text));
    EXPECT_STREQ(text.CStr(), "");
}

TEST(StringTableScan, ZxmlAndCorruptContainers)
{
    const std::string plain = Sheet(Row("Z", "zipped"));
    const std::string packed = Zxml(plain);
    TStringTable table;
    table.AddBuffer(packed.data(), packed.size());
    TString text;
    ASSERT_TRUE(table.GetRaw("Z", text));
    EXPECT_STREQ(text.CStr(), "zipped");

    std::string lying = packed;
    lying[8] = 2;  // declared text far too short
    std::string cut = packed.substr(0, packed.size() - 5);
    // The bad containers are a plain size too small, a stream cut by five bytes, the tag alone and
    // a header with no stream after it; each must leave the table empty.
    for (const std::string& bad :
         {lying, cut, std::string("ZXML"), std::string("ZXML\xff\xff\xff\xff\xff\xff\xff\x7f")})
    {
        TStringTable t;
        t.AddBuffer(bad.data(), bad.size());
        EXPECT_EQ(t.Size(), 0u);
    }
}

TEST(StringTableFiles, LoadAddAndStartupOrder)
{
    filetest::TempTree tree;
    // Base assets are read first, then user files whose names start with "strings" and end in .xml
    // (strings_extra, stringsZ, not notstrings or strings.txt), then common ones; later files win,
    // so B goes base, user, common and ends as common.
    tree.Write("assets/strings.xml", Sheet(Row("A", "base") + Row("B", "base") + Row("C", "base")));
    tree.Write("user/strings_extra.xml", Sheet(Row("B", "user")));
    tree.Write("user/stringsZ.xml", Zxml(Sheet(Row("D", "zipped user"))));
    tree.Write("user/notstrings.xml", Sheet(Row("A", "ignored")));
    tree.Write("user/strings.txt", Sheet(Row("A", "ignored too")));
    tree.Write("common/strings_common.xml", Sheet(Row("C", "common") + Row("B", "common")));
    SetUserDataFolder((tree / "user").c_str());
    SetCommonDataFolder((tree / "common").c_str());
    // The index is rebuilt after the writes so the loads can find the new files.
    BuildAssetIndex();

    TStringTable table;
    EXPECT_TRUE(table.LoadStartupFiles());
    EXPECT_STREQ(table.GetString("A").CStr(), "base");
    EXPECT_STREQ(table.GetString("B").CStr(), "common");  // common comes after user
    EXPECT_STREQ(table.GetString("C").CStr(), "common");
    EXPECT_STREQ(table.GetString("D").CStr(), "zipped user");

    // AddFile keeps the four rows when it fails; LoadFile empties the table first, so A then gives
    // the missing mark and a log line.
    EXPECT_FALSE(table.AddFile("no_such_file.xml"));
    EXPECT_EQ(table.Size(), 4u);  // a failed add keeps the table
    EXPECT_FALSE(table.LoadFile("no_such_file.xml"));
    EXPECT_EQ(table.Size(), 0u);  // LoadFile clears first
    EXPECT_STREQ(table.GetString("A").CStr(), "#####");
    EXPECT_NE(tree.Log().find(" ##### : Missing string for label 'A'"), std::string::npos);
}

// A strings file that yields no row says so, naming the file.
TEST(StringTableFiles, AFileWithoutRowsIsLogged)
{
    filetest::TempTree tree;
    std::string noise;
    // Each byte is (i * 131 + 7) % 251 + 1, which lies between 1 and 251, so the noise holds no
    // zero byte.
    for (int i = 0; i < 512; ++i) noise.push_back(static_cast<char>((i * 131 + 7) % 251 + 1));
    const struct
    {
        const char* what;
        std::string bytes;
        bool logged;
    } cases[] = {
        {"random bytes", noise, true},
        {"a sheet without rows", Sheet(""), true},
        {"an empty file", "", false},
        {"one row", Sheet(Row("A", "a")), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        tree.Write("assets/strings.xml", c.bytes);
        BuildAssetIndex();
        // The log's size before the load is kept so each case checks only the lines its own load
        // wrote.
        const size_t before = tree.Log().size();
        TStringTable table;
        // LoadFile returns true for all four cases, so a file that yields no row still counts as
        // loaded.
        EXPECT_TRUE(table.LoadFile("strings.xml"));
        const std::string log = tree.Log().substr(before);
        EXPECT_EQ(log.find("string table strings.xml: ") != std::string::npos, c.logged) << log;
    }
}

TEST(StringTableFlash, PrefixFirstThenNumberedNames)
{
    // With a FLASH_ label present only those labels are given; without one, names like flash01_02
    // and flash7 are taken but flashy is not, which gives 2.
    const std::string withPrefix =
        Sheet(Row("FLASH_A", "1") + Row("flash01_02", "2") + Row("OTHER", "3"));
    TStringTable table;
    table.AddBuffer(withPrefix.data(), withPrefix.size());
    TStringMap out;
    table.GetFlashStrings(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.begin()->first, TString("FLASH_A"));

    const std::string numbered =
        Sheet(Row("flash01_02", "2") + Row("flash7", "3") + Row("flashy", "4"));
    TStringTable other;
    other.AddBuffer(numbered.data(), numbered.size());
    TStringMap out2;
    other.GetFlashStrings(out2);
    EXPECT_EQ(out2.size(), 2u);
}

}  // namespace
