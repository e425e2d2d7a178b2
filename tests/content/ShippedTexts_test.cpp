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
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileTestSupport.h"
#include "core/StringTable.h"
#include "graphics/TextGraphic.h"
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

TEST_F(ShippedTextsTest, AShopWhoseButtonsAreGreyedIsNeverNamedAsTheWayToWhatIsShort)
{
    // Said while every offer of the shop is above the money, or while its
    // purchase is under way: earn money, or wait; never buy or hire there.
    const std::vector<std::string> shop = {"buy mana", "hire more", "in the shop", "workers' shop"};
    ExpectClaims({
        {"helper_msg_mana_money", {"mana", "earn more"}, shop},
        {"helper_msg_mana_coming", {"mana", "on its way", "wait"}, shop},
        {"helper_msg_workers_money", {"workers", "earn more"}, shop},
        {"helper_msg_workers_coming", {"workers", "on their way", "wait"}, shop},
        {"helper_msg_broken_mana_money", {"broken", "mana", "earn more"}, shop},
        {"helper_msg_broken_mana_coming", {"broken", "mana", "on its way", "wait"}, shop},
        {"helper_msg_broken_workers_money", {"broken", "workers", "earn more"}, shop},
        {"helper_msg_broken_workers_coming", {"broken", "workers", "on their way", "wait"}, shop},
        // Luck short while no Ride is to be built, upgraded or mended.
        {"helper_msg_coverage_money", {"luck", "Rides", "none can be built"}, {"build, upgrade or mend Rides"}},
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

namespace
{

// "120000" as a player reads it: "120,000".
std::string ShippedTextsGrouped(int32_t n)
{
    std::string digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

SLevelDescription ShippedTextsLevel(int n)
{
    const fs::path folder = fs::path(ORVELLE_SOURCE_DIR) / "art" / "levels";
    SLevelDescription level;
    TLevelError error;
    EXPECT_TRUE(ReadLevelDescription((folder / ("level_" + std::to_string(n) + ".txt")).string(),
                                     (folder / "templates").string(), level, error))
        << error.Text();
    return level;
}

// The lines a text takes in a box of the width, at the font size, in the
// game's font.
int ShippedTextsLines(const std::string& text, int width, int height, int size)
{
    std::unique_ptr<TTextGraphic> graphic =
        TTextGraphic::Create(TString(text.c_str()), width, height, 0, TString(), size, TFloatVector4(0, 0, 0, 1));
    return graphic ? graphic->GetLineCount() : 0;
}

// A Sandbox and a Defender level ends only when its tasks are met, the last
// of them a sum of coins; its clock sets the medal and, run out, leaves the
// screen while the level goes on. Its intro said "build the richest fair you
// can before the day ends" (the level went on for good past the clock) and
// "keep the stalls standing until the day ends" over a task of 9,000 coins.
// Each mode level's intro says what ends it and wins it (its coins, as the
// task panel writes them) and what the clock does; its money row names its
// target; a Defender level whose monsters keep coming does not call them
// gone. The start text fits the intro card's story box (480 x 96, size 20:
// four lines).
TEST_F(ShippedTextsTest, EachModeLevelsIntroSaysWhatEndsItAndWhatWinsIt)
{
    for (int n = 51; n <= 60; ++n)
    {
        const SLevelDescription level = ShippedTextsLevel(n);
        ASSERT_TRUE(level.hasStory) << n;
        int32_t coins = -1;
        for (const STaskCondition& t : level.tasks)
            if (t.values.size() >= 2 && t.values[0] == 0) coins = t.values[1];
        ASSERT_GT(coins, 0) << "level " << n << " has a money task";
        ASSERT_EQ(level.tasks.back().values[0], 0) << "level " << n << "'s last task is its coins";
        const std::string start = Text(level.startText);
        SCOPED_TRACE("level " + std::to_string(n) + ": \"" + start + "\"");
        const std::string lower = ShippedTextsLower(start);
        EXPECT_NE(lower.find(ShippedTextsGrouped(coins) + " coins"), std::string::npos) << "names its coins";
        for (const char* says : {"ends", "won", "clock", "goes on"})
            EXPECT_NE(lower.find(says), std::string::npos) << "does not say \"" << says << "\"";
        for (const char* never : {"before the day ends", "until the day ends", "as you can", "richest"})
            EXPECT_EQ(lower.find(never), std::string::npos) << "still says \"" << never << "\"";
        EXPECT_LE(ShippedTextsLines(start, 480, 96, 20), 4);
        EXPECT_NE(Text(level.moneyText).find("%d"), std::string::npos) << Text(level.moneyText);
        const bool comingBack =
            std::any_of(level.waves.begin(), level.waves.end(), [](const auto& w) { return w[8] > 0; });
        if (comingBack)
        {
            EXPECT_EQ(ShippedTextsLower(Text(level.finishText)).find("gone"), std::string::npos)
                << Text(level.finishText);
        }
    }
}

// A story level's intro names what the level brings and says what it is,
// and level 1 names a shop, two Rides and a monster at once: every story
// start text fits the intro card's story box (480 x 96, size 20: four
// lines), so that none is cut off before the player reads it.
TEST_F(ShippedTextsTest, EveryStoryLevelsIntroFitsItsCard)
{
    for (int n = 1; n <= 50; ++n)
    {
        const SLevelDescription level = ShippedTextsLevel(n);
        ASSERT_TRUE(level.hasStory) << n;
        const std::string start = Text(level.startText);
        EXPECT_FALSE(start.empty()) << "level " << n;
        EXPECT_LE(ShippedTextsLines(start, 480, 96, 20), 4) << "level " << n << ": \"" << start << "\"";
    }
}

// Every text a count is written into reads right for one and for many ("1
// more to go", never "upgraded 1 times" or "1 coins in the till"): each text
// with a number in it, the number 1 put in, has no plural noun right after
// a 1, and the rows list them all, so that a new one is looked at too.
TEST_F(ShippedTextsTest, EveryTextWithACountReadsRightForOneAndForMany)
{
    // Every text of the table with "%d" in it, and how it reads with 1 (and
    // "Sweet Shop" or "first" for its words).
    const std::map<std::string, std::string> rows = {
        {"game_over_money_value", "Coins in the till: 1"},
        {"game_over_lucky_value", "Luck at the end: 1"},
        {"game_over_good_value", "Goods sold: 1"},
        {"hud_task_hint_0_a", "Coins to have: 1."},
        {"hud_task_hint_0_b", "1 more to go."},
        {"hud_task_hint_1_a", "Income to reach: 1 a day."},
        {"hud_task_hint_1_b", "1 more a day to go."},
        {"hud_task_hint_2_a", "Goods to sell: 1."},
        {"hud_task_hint_2_b", "1 more to sell."},
        {"hud_task_hint_3_a", "Workers to hire: 1."},
        {"hud_task_hint_3_b", "1 more to hire."},
        {"hud_task_hint_4_a", "Plots of land to clear: 1."},
        {"hud_task_hint_4_b", "1 more to clear."},
        {"hud_task_hint_5_a", "Run 1 of: Sweet Shop."},
        {"hud_task_hint_5_b", "1 more to run."},
        {"hud_task_hint_6_a", "Run 1 of: Sweet Shop, upgraded at least to level 1 (its first upgrade)."},
        {"hud_task_hint_6_b", "1 more to run."},
        {"hud_task_hint_7_a", "Repair 1 of: Sweet Shop."},
        {"hud_task_hint_7_b", "1 more to repair."},
        {"hud_task_hint_9_a", "Reach a luck of 1."},
        {"hud_task_hint_9_b", "1 more luck."},
        {"hud_task_hint_10_a", "Sell 1 of: Sweet Shop to buyers."},
        {"hud_task_hint_10_b", "1 more to sell."},
        {"hud_task_hint_11_a", "Buy 1 of: Sweet Shop."},
        {"hud_task_hint_11_b", "1 more to buy."},
        {"hud_task_hint_12_a", "Send away 1 of: Sweet Shop."},
        {"hud_task_hint_12_b", "1 more to go."},
        {"hud_level_pattern", "Level 1"},
        {"hud_dop_pattern", "1 of 1"},
        {"hud_task_5_a", "Stalls 1"},
        {"hud_task_6_a", "Upgraded 1"},
        {"hud_task_7_a", "Visitors 1"},
        {"hud_task_10_a", "Repairs 1"},
        {"hud_task_11_a", "Deliveries 1"},
        {"hud_task_12_a", "Monsters 1"},
        {"helper_hint_bonus_broken",
         "The Sweet Shop broke down: it needs 1 luck and your Rides give 1. It works again by itself once they give 1."},
        {"helper_msg_bonus_broken",
         "No charm is mended by hand. This Sweet Shop needs 1 luck; your Rides give 1. It works again by itself once "
         "they give 1."},
    };
    // What follows a count of one in English, wrongly.
    const std::regex pluralAfterOne(
        R"(\b1 (coins|goods|workers|plots|times|monsters|repairs|stalls|levels|days|visitors|deliveries|upgrades|players)\b)");
    // A text's "%d" and "%s" filled in as the game fills them, in order.
    auto filled = [](std::string text, int32_t n)
    {
        const char* const words[] = {"Sweet Shop", "first"};
        size_t word = 0;
        for (size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size(); at = text.find('%', at))
        {
            const std::string put = text[at + 1] == 'd' ? std::to_string(n)
                                    : text[at + 1] == 's' ? words[std::min<size_t>(word++, 1)]
                                                          : std::string(text, at + 1, 1);
            text.replace(at, 2, put);
            at += put.size();
        }
        return text;
    };
    std::set<std::string> counted;
    for (const auto& [label, raw] : strings_.Entries())
    {
        const std::string text = Text(label.CStr());
        if (text.find("%d") == std::string::npos) continue;
        // A level's story texts carry its fixed target, checked with the level.
        if (std::string(label.CStr()).find("_story_") != std::string::npos) continue;
        counted.insert(label.CStr());
        SCOPED_TRACE(std::string(label.CStr()) + ": \"" + text + "\"");
        for (const int32_t n : {0, 1, 2, 21})
            EXPECT_FALSE(std::regex_search(filled(text, n), pluralAfterOne)) << filled(text, n);
        const auto row = rows.find(label.CStr());
        if (row == rows.end())
            ADD_FAILURE() << "a text with a count that the rows do not list";
        else
            EXPECT_EQ(filled(text, 1), row->second);
    }
    for (const auto& [label, reads] : rows) EXPECT_EQ(counted.count(label), 1u) << label << " has no count";
    // The story levels' money rows with their own targets.
    for (int n = 1; n <= 60; ++n)
    {
        const SLevelDescription level = ShippedTextsLevel(n);
        for (const STaskCondition& t : level.tasks)
            if (t.values.size() >= 2 && t.values[0] == 0)
            {
                EXPECT_FALSE(std::regex_search(filled(Text(level.moneyText), t.values[1]), pluralAfterOne)) << n;
            }
    }
}

// A damaged profile cut short loses the players behind the cut whole: the
// kept damaged file holds nothing of them, and the notice says so; it once
// said the file "still holds what is left" of them.
TEST_F(ShippedTextsTest, TheNoticeOfAPlayerLostWholeSaysNothingOfThemIsKept)
{
    ExpectClaims({
        {"profile_damaged_lost", {"player  in the list", "nothing of that player", "none of"}, {"still holds", "what is left"}},
    });
}

// What opens the mode's next level stands on a plate that no checkpoint of
// any mode covers, nor the ring drawn round the selected one (the ring is
// the 40-pixel "select" picture at 2.0 round a location's first story
// checkpoint, at 1.4 round the others; a checkpoint is 40 pixels, or 28):
// level 21's checkpoint and ring, selected once level 20 is won, covered the
// plate's start along the map's top edge. Its longest words fit on it.
TEST_F(ShippedTextsTest, NoCheckpointOrItsRingCoversTheMapsPlate)
{
    const fs::path root = ORVELLE_SOURCE_DIR;
    std::ifstream in(root / "assets" / "scripts" / "core" / "screen" / "map.lua");
    std::stringstream read;
    read << in.rdbuf();
    const std::string map = read.str();
    auto numbers = [](const std::string& text)
    {
        std::vector<int> out;
        const std::string plain = std::regex_replace(text, std::regex("--[^\n]*"), "");
        const std::regex number(R"(-?\d+)");
        for (auto it = std::sregex_iterator(plain.begin(), plain.end(), number); it != std::sregex_iterator(); ++it)
            out.push_back(std::stoi(it->str()));
        return out;
    };
    auto pngSize = [&root](const std::string& image)
    {
        std::ifstream png(root / "assets" / (image + ".png"), std::ios::binary);
        unsigned char head[24] = {};
        png.read(reinterpret_cast<char*>(head), sizeof head);
        auto be = [&head](int at) { return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | int(head[at + 3]); };
        return std::pair<int, int>(be(16), be(20));
    };
    std::smatch m;
    ASSERT_TRUE(std::regex_search(map, m, std::regex(R"(local storyLevels = (\d+))")));
    const int storyLevels = std::stoi(m[1].str());
    ASSERT_TRUE(std::regex_search(map, m, std::regex(R"(local careerPath = \{([^}]*)\})")));
    std::vector<int> career = numbers(m[1].str());
    career.resize(size_t(storyLevels) * 2);
    ASSERT_TRUE(std::regex_search(map, m, std::regex(R"(SandBox = \{\s*fon_file = "[^"]*",([^a]*)anim)")));
    const std::vector<int> sandbox = numbers(m[1].str());
    ASSERT_TRUE(std::regex_search(map, m, std::regex(R"(Defender = \{\s*fon_file = "[^"]*",([^a]*)anim)")));
    const std::vector<int> defender = numbers(m[1].str());
    ASSERT_EQ(sandbox.size(), 10u);
    ASSERT_EQ(defender.size(), 10u);

    ASSERT_TRUE(std::regex_search(
        map, m, std::regex(R"re(name = "next_level_plate", x = (\d+), y = (\d+), image = "([^"]*)")re")));
    const auto [plateW, plateH] = pngSize(m[3].str());
    ASSERT_GT(plateW, 0);
    const TRect plate(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[1].str()) + plateW,
                      std::stoi(m[2].str()) + plateH);
    ASSERT_TRUE(std::regex_search(
        map, m, std::regex(R"re(name = "next_level", x = (\d+), y = (\d+), w = (\d+), h = (\d+),)re")));
    const TRect words(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[1].str()) + std::stoi(m[3].str()),
                      std::stoi(m[2].str()) + std::stoi(m[4].str()));
    EXPECT_TRUE(words.left >= plate.left && words.top >= plate.top && words.right <= plate.right &&
                words.bottom <= plate.bottom)
        << "the words lie on the plate";
    const int ring = pngSize("images/core/map_screen/select").first;
    ASSERT_GT(ring, 0);

    struct SMode
    {
        const char* name;
        const std::vector<int>& places;
        bool career;
    };
    for (const SMode& mode : {SMode{"Career", career, true}, SMode{"SandBox", sandbox, false},
                              SMode{"Defender", defender, false}})
        for (size_t i = 0; i + 1 < mode.places.size(); i += 2)
        {
            const int index = int(i / 2);
            const bool big = mode.career && index % 10 == 0;
            const int reach = std::max(big ? 20 : 14, int(float(ring) * (big ? 2.0f : 1.4f) / 2.0f + 0.5f));
            const int x = mode.places[i];
            const int y = mode.places[i + 1];
            const bool apart = x + reach <= plate.left || x - reach >= plate.right || y + reach <= plate.top ||
                               y - reach >= plate.bottom;
            EXPECT_TRUE(apart) << mode.name << " checkpoint " << index + 1 << " at " << x << "," << y
                               << " reaches " << reach << " over the plate " << plate.left << "," << plate.top
                               << ".." << plate.right << "," << plate.bottom;
        }

    ASSERT_TRUE(std::regex_search(map, m, std::regex(R"(local nextFont = \{ "[^"]*", (\d+),)")));
    const int size = std::stoi(m[1].str());
    for (const char* label : {"map_next_career", "map_next_career_last", "map_next_career_all", "map_next_sandbox",
                              "map_next_sandbox_all", "map_next_defender", "map_next_defender_all"})
    {
        const std::string text = strings_.GetString(label, "50", "50").CStr();
        std::unique_ptr<TTextGraphic> graphic = TTextGraphic::Create(
            TString(text.c_str()), words.right - words.left, words.bottom - words.top, 0, TString(), size,
            TFloatVector4(0, 0, 0, 1));
        ASSERT_NE(graphic, nullptr);
        const TRect bounds = graphic->GetTextBounds(1.0f);
        EXPECT_LE(bounds.bottom - bounds.top, words.bottom - words.top) << label << ": " << text;
        EXPECT_LE(bounds.right - bounds.left, words.right - words.left) << label << ": " << text;
    }
}

}  // namespace
