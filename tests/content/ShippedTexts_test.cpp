// The texts the game ships, as a player meets them: every one resolves
// without a line in the log, and what the helper and the help say about
// goods, broken stalls and luck is what the level does (an empty stall waits
// for its goods button, a working stall also breaks from wear and is mended
// with its repair button, luck comes from working rides anywhere and brings
// a broken Bandstand back by itself); a level's story texts name nothing
// the level does not ask of the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/FileTestSupport.h"
#include "core/StringTable.h"
#include "levels/LevelDescription.h"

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
        // A stall a monster destroyed is gone: nothing to repair, its plot
        // to build on.
        {"helper_hint_stall_destroyed", {"gone", "plot", "build"}, {"repair", "spanner"}},
    });
}

TEST_F(ShippedTextsTest, LuckIsSaidToComeFromRidesAndToBringABrokenCharmBack)
{
    // Luck is counted from the working rides wherever they stand; a broken
    // charm has no repair and works again once the luck is there. Its words
    // name the charm that broke (the "%s"), never another one.
    const std::string rides = Text("hud_tab_attr");
    const std::string bandstand = Text("bonus_stall_name_5");
    ASSERT_EQ(rides, "Rides");
    ASSERT_EQ(bandstand, "Bandstand");
    const std::vector<std::string> noRepair = {"repair it", "mend it", bandstand};
    ExpectClaims({
        {"helper_msg_coverage", {rides, "wherever"}, {"nearby", "bonus stalls"}},
        {"helper_msg_bonus_broken", {"by hand", "%s", "%d luck", rides, "by itself"}, noRepair},
        {"helper_msg_bonus_broken_free", {"by hand", "%s", "no luck", "by itself"}, noRepair},
        {"helper_hint_bonus_broken", {"%s", "%d luck", rides, "by itself"}, noRepair},
        {"hud_little_lucky", {rides}, {"charms"}},
    });
    for (int level = 0; level < 4; ++level)
        ExpectClaims({{("bonus_stall_value_5_" + std::to_string(level)).c_str(), {"luck"}, {"coverage"}}});
}

// What a level's start, finish and money texts say against what the level
// asks: a word that names an action (buying a stall plan, hiring hands,
// buying land, upgrading, mending) stands only in a level with a task for
// it; a money text that sets a goal stands only in a level with a money
// task. Read over every shipped level description (the shipped level scripts
// are those descriptions, byte for byte: the content test holds them so).
TEST_F(ShippedTextsTest, ALevelsStoryNamesOnlyWhatTheLevelAsks)
{
    using Asks = std::function<bool(const SLevelDescription&)>;
    auto task = [](int kind) -> Asks
    {
        return [kind](const SLevelDescription& level)
        {
            return std::any_of(level.tasks.begin(), level.tasks.end(),
                               [kind](const STaskCondition& t) { return !t.values.empty() && t.values[0] == kind; });
        };
    };
    const Asks never = [](const SLevelDescription&) { return false; };
    const Asks mending = [&task](const SLevelDescription& level)
    {
        return task(7)(level) || std::any_of(level.layout.slots.begin(), level.layout.slots.end(),
                                             [](const auto& slot) { return slot.hasStall && slot.broken; });
    };
    struct SRule
    {
        const char* what;
        std::vector<std::string> words;
        bool moneyTextOnly;
        Asks asks;
    };
    const SRule rules[] = {
        {"stall plan bought", {"plan", "new stall", "draft"}, false, task(8)},
        {"hired workers", {"hire", "hands", "worker"}, false, task(3)},
        {"bought land", {"land", "plot"}, false, task(4)},
        {"upgrade", {"upgrade", "finer"}, false, task(6)},
        {"repair", {"repair", "mend", "broken"}, false, mending},
        {"monster waves", {"monster"}, false, [](const SLevelDescription& level) { return !level.waves.empty(); }},
        // No level asks for a stall on every slot.
        {"stall on every slot", {"every slot", "fill every"}, false, never},
        // The money row of the result card: a goal stands there only where
        // the level set one.
        {"money goal", {"earn", "%d"}, true, task(0)},
        // The money row counts coins: the stalls a level asks for are named
        // on its task panel by their own names, one line each, and a row
        // that counts them by their kind lists a task the panel never shows.
        {"stalls counted on the money row", {"stall"}, true, never},
    };

    int levels = 0;
    for (int n = 1; n <= 60; ++n)
    {
        const fs::path folder = fs::path(ORVELLE_SOURCE_DIR) / "art" / "levels";
        SLevelDescription level;
        TLevelError error;
        ASSERT_TRUE(ReadLevelDescription((folder / ("level_" + std::to_string(n) + ".txt")).string(),
                                         (folder / "templates").string(), level, error))
            << error.Text();
        ++levels;
        ASSERT_TRUE(level.hasStory) << "level " << n;
        const std::pair<const char*, std::string> texts[] = {
            {"start", Text(level.startText)}, {"finish", Text(level.finishText)}, {"money", Text(level.moneyText)}};
        for (const auto& [part, text] : texts)
        {
            const std::string lower = ShippedTextsLower(text);
            for (const SRule& rule : rules)
            {
                if (rule.moneyTextOnly && std::string(part) != "money") continue;
                for (const std::string& word : rule.words)
                {
                    if (lower.find(word) == std::string::npos) continue;
                    EXPECT_TRUE(rule.asks(level)) << "level " << n << "'s " << part << " text \"" << text
                                                  << "\" says \"" << word << "\", but the level asks for no " << rule.what;
                }
            }
        }
    }
    EXPECT_EQ(levels, 60);
}

// The result card's rows name what they count as the card's labels do.
TEST_F(ShippedTextsTest, TheResultCardsRowsSayWhatTheLabelsCount)
{
    ExpectClaims({
        {"game_over_good_value", {Text("game_over_good")}, {"wares"}},
        {"game_over_lucky_value", {Text("game_over_lucky")}, {}},
    });
}

}  // namespace
