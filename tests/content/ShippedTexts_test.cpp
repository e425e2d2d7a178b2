// The texts the game ships, as a player meets them: every one resolves
// without a line in the log, and what the helper and the help say about
// goods, broken stalls and luck is what the level does (an empty stall waits
// for its goods button, a working stall also breaks from wear and is mended
// with its repair button, luck comes from working rides anywhere and brings
// a broken Bandstand back by itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/FileTestSupport.h"
#include "core/StringTable.h"

namespace
{

namespace fs = std::filesystem;

std::string ShippedTextsLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class ShippedTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path file = fs::path(ORVELLE_SOURCE_DIR) / "assets" / "strings.xml";
        ASSERT_TRUE(strings_.LoadFile(("::" + file.string()).c_str()));
    }
    std::string Text(const std::string& label) const { return strings_.GetString(label.c_str()).CStr(); }

    // What a text must say and must not say, compared without case.
    struct SClaim
    {
        const char* label;
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    void ExpectClaims(const std::vector<SClaim>& claims) const
    {
        for (const SClaim& c : claims)
        {
            const std::string text = Text(c.label);
            SCOPED_TRACE(std::string(c.label) + ": \"" + text + "\"");
            const std::string lower = ShippedTextsLower(text);
            for (const std::string& s : c.says)
                EXPECT_NE(lower.find(ShippedTextsLower(s)), std::string::npos) << "does not say \"" << s << "\"";
            for (const std::string& s : c.never)
                EXPECT_EQ(lower.find(ShippedTextsLower(s)), std::string::npos) << "still says \"" << s << "\"";
        }
    }

    filetest::TempTree tree_;  // the table's complaints go to its log
    TStringTable strings_;
};

TEST_F(ShippedTextsTest, EveryTextResolvesWithoutALineInTheLog)
{
    ASSERT_GT(strings_.Size(), 500u);
    std::vector<std::string> missing;
    for (const auto& [label, raw] : strings_.Entries())
        if (strings_.GetString(label) == TString("#####")) missing.push_back(label.CStr());
    EXPECT_TRUE(missing.empty()) << missing.size() << " texts do not resolve, the first " << missing.front();
    const std::string log = tree_.Log();
    EXPECT_EQ(log.find("Non-matched percent"), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("Missing string"), std::string::npos) << log.substr(0, 2000);
}

TEST_F(ShippedTextsTest, AnEmptyStallIsSaidToWaitForItsGoodsButton)
{
    // The button is named as its bubble titles it.
    const std::string goods = Text("hud_info_good") + " button";
    ASSERT_EQ(goods, "Goods button");
    const std::vector<std::string> never = {"will bring", "courier comes"};
    ExpectClaims({
        {"helper_hint_goods_out", {goods, "price"}, never},
        {"helper_msg_no_goods", {goods}, never},
        {"help_text_2_2", {goods, "price"}, never},
        {"tutor_1_done", {goods, "price"}, never},
        // Its button refused while a delivery walks to it.
        {"helper_msg_store_full", {"courier"}, {}},
    });
}

TEST_F(ShippedTextsTest, StallsAreSaidToBreakFromWearAndHowToRepairThem)
{
    const std::string repair = Text("hud_info_repair") + " button";
    ASSERT_EQ(repair, "Repair button");
    ExpectClaims({
        {"help_text_2_3", {"wear", "monster", repair}, {}},
        {"helper_time_2_b", {"wear", repair}, {}},
        {"helper_hint_stall_broken", {repair}, {}},
        {"helper_msg_broken", {repair}, {}},
    });
}

TEST_F(ShippedTextsTest, LuckIsSaidToComeFromRidesAndToBringTheBandstandBack)
{
    // Luck is counted from the working rides wherever they stand; a broken
    // Bandstand has no repair and works again once the luck is there.
    const std::string rides = Text("hud_tab_attr");
    const std::string bandstand = Text("bonus_stall_name_5");
    ASSERT_EQ(rides, "Rides");
    ASSERT_EQ(bandstand, "Bandstand");
    const std::vector<std::string> noRepair = {"repair it", "mend it"};
    ExpectClaims({
        {"helper_msg_coverage", {rides, "wherever"}, {"nearby", "bonus stalls"}},
        {"helper_msg_bonus_broken", {"by hand", bandstand, rides}, noRepair},
        {"helper_hint_bonus_broken", {"by hand", bandstand, rides}, noRepair},
        {"hud_little_lucky", {rides}, {"charms"}},
    });
    for (int level = 0; level < 4; ++level)
        ExpectClaims({{("bonus_stall_value_5_" + std::to_string(level)).c_str(), {"luck"}, {"coverage"}}});
}

}  // namespace
