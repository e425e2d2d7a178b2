// orvelle-levels: descriptions and templates read (and faulty ones refused
// with their line), the checks refusing a level that cannot be played (a
// stall that could be sold or priced at 0 among them), and the run writing
// only what changed.
#include "levels/LevelWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "core/AssetIndex.h"
#include "core/FileTestSupport.h"
#include "game/app/LevelSnapshot.h"
#include "game/level/GameObject.h"
#include "levels/LevelChecks.h"

namespace
{

namespace fs = std::filesystem;

const fs::path kRoot = ORVELLE_SOURCE_DIR;

// A small template: a 4-cell-wide road along row 30, one customer entry on
// the right, one monster entry on the left and two slots above the road.
std::string Template(const std::string& wall = "")
{
    std::string t = "# test meadow\nlocation = 2\ncustomer = 790 305\nmonster = 10 305\n"
                    "element = 0 location_2:images/game_logic/location_2/fon 400 300 0 0 0\n"
                    "slot = 200 260 location_2_break_slot:images/game_logic/location_2/slots/breake_slot_0 "
                    "location_2_fun_slot:images/game_logic/location_2/slots/fun_slot_0\n"
                    "slot = 500 260 location_2_break_slot:images/game_logic/location_2/slots/breake_slot_1 "
                    "location_2_fun_slot:images/game_logic/location_2/slots/fun_slot_1\n";
    for (int row = 0; row < 60; ++row)
    {
        std::string cells(40, row >= 20 && row <= 34 ? '.' : '#');
        if (wall == "wall" && row >= 20 && row <= 34) cells[20] = '#';
        // A path on down under the HUD's tray.
        if (wall == "tray" && row >= 34) cells[5] = '.';
        t += "grid = " + cells + "\n";
    }
    return t;
}

const char kDescription[] = "level = 7\ntitle = a test\nlayout = road\nopen = 1\nstall = 2 1 0 0 0\n"
                            "time = 6:00\nexpert = 4:30\ngold = 1000\nmana = 100\nworkers = 2\n"
                            "land_worker = 1\nland_mana = 40\n"
                            "task = 1-0 0 2000\ntask = 1-1 5 1 1 0\n"
                            "trade = time_break=60000 time_pay=8000\nattr = -\n"
                            "wave = 0 60000 10000 0 50 100 10 5000 -1\n"
                            "price = 20\ninterval = 3000\nweights = 60 40\n";

class LevelToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::current_path(kRoot);
        ClearAssetIndex();
        ScanAssetFolder("assets", "");
        std::string error;
        ASSERT_TRUE(LoadLevelRules(rules_, error)) << error;
    }
    void TearDown() override { fs::current_path(tree_.Root()); }

    bool Parse(const std::string& text, const std::string& templateText, SLevelDescription& out, TLevelError& error)
    {
        return ParseLevelDescription(text, "level.txt",
                                     [&](const std::string& name, std::string& t) {
                                         // "road" and grounds of its kind ("road_east").
                                         if (name != "road" && name.rfind("road_", 0) != 0) return false;
                                         t = templateText;
                                         return true;
                                     },
                                     out, error);
    }

    filetest::TempTree tree_;
    SLevelRules rules_;
    std::map<std::string, std::string> texts_;
};

TEST_F(LevelToolTest, RulesComeFromTheGamesScripts)
{
    EXPECT_EQ(rules_.stalls[1].size(), 7u);
    EXPECT_FALSE(rules_.stalls[1][0].rightSide);
    EXPECT_TRUE(rules_.stalls[1][1].rightSide);
    EXPECT_TRUE(rules_.stalls[1][1].secondPlaces);
    EXPECT_EQ(rules_.monsters.size(), 3u);
    EXPECT_EQ(rules_.monsters[1].actionId, 0);
    EXPECT_EQ(rules_.customerTypes, 2);
    EXPECT_EQ(rules_.common.passCnt, 2);
    EXPECT_EQ(rules_.stalls[0][0].saleValues, (std::vector<int32_t>{50, 100, 150, 200}));
    EXPECT_EQ(rules_.stalls[0][0].prices, (std::vector<int32_t>{20, 40, 60, 80}));
}

// Every stall of the shipped content, at each of its levels, is sold for an
// offer and, locked, offered for a price from half to one and a half times
// its description's value, never 0: a Ring Toss's sale value of 50 was
// offered 0 at every draw, and its sale found no buyer.
TEST_F(LevelToolTest, EveryShippedStallIsSoldAndPricedAboveZeroAtEveryLevel)
{
    int rows = 0;
    for (size_t kind = 0; kind < rules_.stalls.size(); ++kind)
        for (size_t n = 0; n < rules_.stalls[kind].size(); ++n)
        {
            const SLevelRules::SStall& stall = rules_.stalls[kind][n];
            EXPECT_FALSE(stall.saleValues.empty()) << kind << " " << n;
            for (const std::vector<int32_t>* values : {&stall.saleValues, &stall.prices})
                for (size_t at = 0; at < values->size(); ++at)
                {
                    const int32_t base = (*values)[at];
                    SCOPED_TRACE("kind " + std::to_string(kind) + " description " + std::to_string(n) + " level " +
                                 std::to_string(at + 1) + " base " + std::to_string(base));
                    for (int32_t draw = 0; draw < GameObject::kPriceDraws; ++draw)
                    {
                        const int32_t drawn = GameObject::PriceFromDraw(base, draw);
                        EXPECT_GT(drawn, 0);
                        EXPECT_GE(2 * drawn, base);
                        EXPECT_LE(2 * drawn, 3 * base);
                    }
                    ++rows;
                }
        }
    EXPECT_EQ(rows, 3 * 7 * 4 * 2);
}

// A stall the level has that could be sold or priced at 0 is refused, named
// with its level; the shipped descriptions give none.
TEST_F(LevelToolTest, ChecksRefuseAStallThatCouldBeSoldOrPricedAtZero)
{
    SLevelDescription level;
    TLevelError error;
    ASSERT_TRUE(Parse(kDescription, Template(), level, error)) << error.Text();
    const auto moneyFaults = [&](const SLevelRules& rules) {
        std::vector<std::string> found;
        for (const std::string& f : CheckLevel(level, rules))
            if (f.rfind("money:", 0) == 0) found.push_back(f);
        return found;
    };
    EXPECT_TRUE(moneyFaults(rules_).empty());
    // The level's one entry, trade stall 0 (standing on a plot too).
    SLevelRules rules = rules_;
    rules.stalls[1][0].saleValues[0] = 0;
    rules.stalls[1][0].prices[3] = -20;
    EXPECT_EQ(moneyFaults(rules),
              (std::vector<std::string>{"money: trade stall 0 at level 1 can draw an offer of 0 (from 0)",
                                        "money: trade stall 0 at level 4 can draw a price of -20 (from -20)"}));
    // A small value still draws above 0; a description the level has no
    // entry for is not its concern.
    rules = rules_;
    rules.stalls[1][0].saleValues[0] = 1;
    rules.stalls[1][5].saleValues[0] = 0;
    rules.stalls[2][0].prices[0] = 0;
    EXPECT_TRUE(moneyFaults(rules).empty());
}

TEST_F(LevelToolTest, ADescriptionGivesTheThreeScripts)
{
    SLevelDescription level;
    TLevelError error;
    ASSERT_TRUE(Parse(kDescription, Template(), level, error)) << error.Text();
    EXPECT_TRUE(CheckLevel(level, rules_).empty());
    SLevelTexts texts;
    ASSERT_TRUE(BuildLevelTexts(level, texts));
    const std::string info = texts.info;
    EXPECT_EQ(info.rfind("-- Level 7: a test (location 2).\n\n", 0), 0u) << info;
    EXPECT_NE(info.find("Trade =\n{\n\t{ time_break = 60000, time_pay = 8000 },\n}\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Bonus =\n{\n}\n"), std::string::npos);
    EXPECT_NE(info.find("Attr =\n{\n\t{},\n}\n"), std::string::npos);
    EXPECT_NE(info.find("\ttime_min = 6,\n\ttime_sec = 0,\n\ttime_exp_min = 4,\n\ttime_exp_sec = 30,\n"),
              std::string::npos);
    EXPECT_NE(info.find("\t\t{0, 2000, \"1-0\"},\n\t\t{5, 1, 1, 0, \"1-1\"},\n"), std::string::npos);
    EXPECT_EQ(info.find("Story"), std::string::npos);
    EXPECT_NE(info.find("\t{0, 60000, 10000, 0, 50, 100, 10, 5000, -1},\n"), std::string::npos);
    EXPECT_NE(info.find("\tprice = 20,\n\ttime = 3000,\n\tprob = {60, 40},\n}\n"), std::string::npos);
    // The layout: the slots' access and the standing stall from the description.
    EXPECT_NE(texts.layout.find("\t{200,260,\"location_2_break_slot:images/game_logic/location_2/slots/breake_slot_0\","
                                "\"location_2_fun_slot:images/game_logic/location_2/slots/fun_slot_0\",1},\n"),
              std::string::npos)
        << texts.layout;
    EXPECT_NE(texts.layout.find("fun_slot_1\",0,1,0,0,0},\n"), std::string::npos);
    EXPECT_NE(texts.layout.find("Resources=\n{\n\t\"location_2\",\n"), std::string::npos);
    // The walk grid: row 19 blocked, row 20 free.
    std::istringstream rows(texts.pass);
    std::vector<std::string> lines;
    for (std::string l; std::getline(rows, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 63u);
    EXPECT_EQ(lines[2 + 19].substr(0, 5), "\t{1,1");
    EXPECT_EQ(lines[2 + 20].substr(0, 5), "\t{0,0");
}

// Each fault names its rule; the tool writes nothing for such a level.
TEST_F(LevelToolTest, ChecksRefuseLevelsThatCannotBePlayed)
{
    struct SCase
    {
        const char* what;
        std::string from;
        std::string to;
        const char* wall;
        const char* rule;
    };
    const SCase cases[] = {
        {"a wall between the entries and the slots", "", "", "wall", "reach:"},
        {"a path under the HUD's tray", "", "", "tray", "hud:"},
        {"a task naming a stall not offered", "task = 1-1 5 1 1 0", "task = 1-1 5 1 1 3", "", "task:"},
        {"a task naming a draft without access", "trade = time_break=60000 time_pay=8000",
         "trade = time_break=60000 time_pay=8000\ntrade = is_draft=1\ntask = 2-0 8 1 1 1", "", "task:"},
        {"a wave with spread 0", "60000 10000 0", "60000 0 0", "", "wave:"},
        {"a wave from an entry the layout lacks", "60000 10000 0 50", "60000 10000 1 50", "", "wave:"},
        {"a monster type without a script", "wave = 0", "wave = 9", "", "wave:"},
        {"a customer weight of 0", "weights = 60 40", "weights = 60 0", "", "customer:"},
        {"more weights than customer types", "weights = 60 40", "weights = 60 40 10", "", "customer:"},
        {"a price of 0", "price = 20", "price = 0", "", "customer:"},
        {"no task", "task = 1-0 0 2000\ntask = 1-1 5 1 1 0\n", "", "", "task:"},
        {"a standing stall the info has no entry for", "stall = 2 1 0 0 0", "stall = 2 0 3 0 0", "", "stalls:"},
        // The Bandstand (bonus stall 5) needs luck 10; a Ring Toss gives 3 at
        // its top level, on the one slot beside the charm's.
        {"a charm whose luck the Rides cannot give", "attr = -",
         "attr = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -", "", "luck:"},
        {"a charm and no Ride at all", "attr = -\n", "bonus = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -\n",
         "", "luck:"},
    };
    for (const SCase& c : cases)
    {
        std::string text = kDescription;
        if (!c.from.empty())
        {
            const size_t at = text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            text.replace(at, c.from.size(), c.to);
        }
        SLevelDescription level;
        TLevelError error;
        ASSERT_TRUE(Parse(text, Template(c.wall), level, error)) << c.what << ": " << error.Text();
        const std::vector<std::string> faults = CheckLevel(level, rules_);
        ASSERT_FALSE(faults.empty()) << c.what;
        EXPECT_EQ(faults[0].rfind(c.rule, 0), 0u) << c.what << ": " << faults[0];
    }
}

// The luck a charm needs against what the Rides give: the Bandstand's 10
// from Ring Tosses (3 each at the top level) on four slots beside it, not
// on two; the other charms need none.
TEST_F(LevelToolTest, ACharmIsSoldOnlyWhereTheRidesCanGiveItsLuck)
{
    EXPECT_EQ(rules_.stalls[2][5].luckNeed, 10);
    EXPECT_EQ(rules_.stalls[2][0].luckNeed, 0);
    EXPECT_EQ(rules_.stalls[0][0].luckGiven, (std::vector<int32_t>{1, 2, 2, 3}));
    std::string text = kDescription;
    text.replace(text.find("attr = -"), 8, "attr = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -\nbonus = -");
    SLevelDescription level;
    TLevelError error;
    ASSERT_TRUE(Parse(text, Template(), level, error)) << error.Text();
    EXPECT_EQ(MostLuckFromRides(level, rules_), 3);
    const auto luckFaults = [&] {
        int n = 0;
        for (const std::string& f : CheckLevel(level, rules_)) n += f.rfind("luck:", 0) == 0;
        return n;
    };
    EXPECT_EQ(luckFaults(), 1);
    // Three more slots: 4 x 3 = 12.
    for (int i = 0; i < 3; ++i) level.layout.slots.push_back(level.layout.slots[0]);
    EXPECT_EQ(MostLuckFromRides(level, rules_), 12);
    EXPECT_EQ(luckFaults(), 0);
}

// The story taken whole: two levels asking the same (the money target
// aside) are named; a stall, charm or monster that first comes unnamed by
// its level's start text, or that no task of a later level asks for, is
// named; and so is a level bringing more at once than the story's step (the
// first level too: it had opened the fair with ten things at once), a
// location that brings nothing of its own, and a ground met again within
// three levels in a row (the lake's levels had stood on two grounds in turn,
// so that level 23 showed level 21's).
TEST_F(LevelToolTest, TheStoryRefusesRepeatedTasksAndThingsThatComeUnnamed)
{
    // Each level on a ground of its own unless one is given.
    const auto level = [&](int n, const std::string& from, const std::string& to, const std::string& startText,
                           int location = 2, const std::string& ground = "") {
        std::string text = kDescription;
        text.replace(text.find("level = 7"), 9, "level = " + std::to_string(n));
        text.replace(text.find("layout = road"), 13, "layout = road_" + (ground.empty() ? std::to_string(n) : ground));
        if (!from.empty()) text.replace(text.find(from), from.size(), to);
        // A label of its own for every level made: the cases are all made
        // before any is checked.
        const std::string label = "start_" + std::to_string(texts_.size());
        text += "story_start = 1 " + label + "\nstory_finish = 1 x\nstory_money = x\n";
        SLevelDescription out;
        TLevelError error;
        std::string layout = Template();
        layout.replace(layout.find("location = 2"), 12, "location = " + std::to_string(location));
        EXPECT_TRUE(Parse(text, layout, out, error)) << error.Text();
        texts_[label] = startText;
        return out;
    };
    const auto textOf = [&](const std::string& label) {
        if (auto it = texts_.find(label); it != texts_.end()) return it->second;
        if (label == "trade_stall_name_0") return std::string("Lemonade Stand");
        if (label == "trade_stall_name_1") return std::string("Sweet Shop");
        if (label == "attr_stall_name_0") return std::string("Ring Toss");
        if (label == "monster_name_0") return std::string("Stall Smasher");
        if (label == "monster_name_1") return std::string("Goods Snatcher");
        return std::string();
    };
    const std::string all = "The lemonade stand, the Ring Toss and the stall smasher.";
    struct SCase
    {
        const char* what;
        std::vector<SLevelDescription> story;
        const char* rule;  // empty: no fault
    };
    const SCase cases[] = {
        {"a story that names what it brings and asks anew", {level(1, "", "", all),
          level(2, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 1", "More hands.")}, ""},
        {"the same tasks, a higher money target", {level(1, "", "", all),
          level(2, "task = 1-0 0 2000", "task = 1-0 0 2500", "Again.")}, "tasks:"},
        {"a monster that comes unnamed", {level(1, "", "", all),
          level(2, "wave = 0", "task = 2-0 3 1\nwave = 1", "Hands.")}, "intro:"},
        {"a shop that comes unnamed", {level(1, "", "", all),
          level(2, "trade = time_break=60000 time_pay=8000", "task = 2-0 3 1\ntrade = -\ntrade = -", "Hands.")}, "intro:"},
        {"too much at once", {level(1, "", "", all),
          level(2, "wave = 0 60000 10000 0 50 100 10 5000 -1",
                "task = 2-0 3 1\ntrade = -\nwave = 1 60000 10000 0 50 100 10 5000 -1\nattr = -\nattr = -",
                "The Sweet Shop, the Goods Snatcher and the rest.")}, "steps:"},
        {"a first level that opens with more than the fair's first steps",
         {level(1, "wave = 0 60000 10000 0 50 100 10 5000 -1",
                "trade = -\nwave = 0 60000 10000 0 50 100 10 5000 -1\nwave = 1 60000 10000 0 50 100 10 5000 -1\n"
                "attr = -",
                "The lemonade stand, the Sweet Shop, the Ring Toss, the stall smasher and the Goods Snatcher.")},
         "steps:"},
        {"a shop that comes named but no task asks for", {level(1, "", "", all),
          level(2, "trade = time_break=60000 time_pay=8000", "task = 2-0 3 1\ntrade = -\ntrade = -",
                "The Sweet Shop.")}, "work:"},
        {"a monster that comes named but no task sends away", {level(1, "", "", all),
          level(2, "wave = 0", "task = 2-0 3 1\nwave = 1", "The Goods Snatcher.")}, "work:"},
        {"a location that brings nothing", {level(1, "", "", all),
          level(2, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 1", "More hands.", 3)}, "locations:"},
        {"the next location bringing its own",
         {level(1, "", "", all),
          level(2, "wave = 0", "task = 2-0 12 2\nwave = 1", "The Goods Snatcher.", 3)}, ""},
        {"two levels in a row on one ground",
         {level(1, "", "", all, 2, "west"),
          level(2, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 1", "More hands.", 2, "west")}, "grounds:"},
        {"a ground again after one other",
         {level(1, "", "", all, 2, "west"),
          level(2, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 1", "More hands.", 2, "east"),
          level(3, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 2", "More hands.", 2, "west")}, "grounds:"},
        {"three grounds in turn, the first again after two others",
         {level(1, "", "", all, 2, "west"),
          level(2, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 1", "More hands.", 2, "east"),
          level(3, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 2", "More hands.", 2, "north"),
          level(4, "task = 1-0 0 2000", "task = 1-0 0 2500\ntask = 2-0 3 3", "More hands.", 2, "west")}, ""},
    };
    for (const SCase& c : cases)
    {
        const std::vector<std::string> faults = CheckStory(c.story, rules_, textOf);
        if (std::string(c.rule).empty())
        {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << faults.front();
            continue;
        }
        bool found = false;
        for (const std::string& f : faults) found = found || f.rfind(c.rule, 0) == 0;
        EXPECT_TRUE(found) << c.what;
    }
}

// The game reads a saved level's lists back only up to kMaxSavedRecords
// records each: a level of 300 monster waves, saved mid-level, came back as
// damage. The tool refuses a level whose lists could grow past that, saying
// which; at the limit the level passes.
TEST_F(LevelToolTest, ChecksRefuseALevelWhoseSavedLevelTheGameWouldNotReadBack)
{
    SLevelDescription base;
    TLevelError error;
    ASSERT_TRUE(Parse(kDescription, Template(), base, error)) << error.Text();
    ASSERT_FALSE(base.waves.empty());
    ASSERT_FALSE(base.stalls[1].empty());
    SLevelRules rules = rules_;
    // Descriptions enough for every entry below.
    while (rules.stalls[1].size() < kMaxSavedRecords + 2) rules.stalls[1].push_back(rules.stalls[1].back());
    struct SCase
    {
        const char* what;
        size_t waves;
        size_t trade;
        const char* fault;  // nullptr: within
    } const cases[] = {
        {"as many waves as a saved level holds", kMaxSavedRecords, 1, nullptr},
        {"one wave more", kMaxSavedRecords + 1, 1, "monster waves"},
        {"300 waves", 300, 1, "monster waves"},
        {"one trade entry more than it holds", 1, kMaxSavedRecords + 1, "trade stall entries"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SLevelDescription level = base;
        level.waves.resize(c.waves, base.waves.front());
        level.stalls[1].resize(c.trade, base.stalls[1].front());
        std::vector<std::string> saved;
        for (const std::string& f : CheckLevel(level, rules))
            if (f.rfind("saved level:", 0) == 0) saved.push_back(f);
        if (c.fault == nullptr)
        {
            EXPECT_TRUE(saved.empty()) << saved.front();
            continue;
        }
        ASSERT_FALSE(saved.empty());
        EXPECT_NE(saved[0].find(c.fault), std::string::npos) << saved[0];
        EXPECT_NE(saved[0].find("at most " + std::to_string(kMaxSavedRecords)), std::string::npos) << saved[0];
    }
}

TEST_F(LevelToolTest, FaultyDescriptionsAreRefusedWithTheirLine)
{
    struct SCase
    {
        std::string from;
        std::string to;
        int line;
        const char* message;
    };
    const SCase cases[] = {
        {"level = 7", "level = 61", 1, "the level is 1 to 60"},
        {"level = 7", "level = 7\nlevel = 8", 2, "given twice"},
        {"open = 1", "open = 3", 4, "no slot 3"},
        {"stall = 2 1 0 0 0", "stall = 2 1 0 5 0", 5, "level 0 to 3"},
        {"time = 6:00", "time = 6", 6, "minutes and seconds"},
        {"gold = 1000", "gold = lots", 8, "not a whole number"},
        {"task = 1-0 0 2000", "task = 10 0 2000", 13, "task key"},
        {"attr = -", "attr = time_run=5", 16, "unknown stall setting"},
        {"attr = -", "attr = fest_time_do=5", 16, "festivals belong to bonus stalls"},
        {"wave = 0 60000", "wave = 60000", 17, "takes 9 numbers"},
        {"price = 20", "cost = 20", 18, "unknown name"},
        {"weights = 60 40\n", "", 0, "\"weights\" is missing"},
    };
    for (const SCase& c : cases)
    {
        std::string text = kDescription;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        SLevelDescription level;
        TLevelError error;
        EXPECT_FALSE(Parse(text, Template(), level, error)) << c.to;
        EXPECT_EQ(error.line, c.line) << c.to << ": " << error.Text();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.Text();
    }
    // Template faults name the template's file.
    SLevelDescription level;
    TLevelError error;
    std::string bad = Template();
    bad.replace(bad.rfind("grid = "), 47, "grid = ....");
    EXPECT_FALSE(Parse(kDescription, bad, level, error));
    EXPECT_EQ(error.file, "road.txt");
    EXPECT_NE(error.message.find("40 cells"), std::string::npos) << error.Text();
    EXPECT_FALSE(Parse(kDescription, "location = 5\n", level, error));
    EXPECT_NE(error.message.find("0 to 4"), std::string::npos) << error.Text();
    EXPECT_FALSE(Parse(kDescription, Template() + "grid = " + std::string(40, '.') + "\n", level, error));
    EXPECT_NE(error.message.find("60 rows"), std::string::npos) << error.Text();
}

// A run writes the three files, a second run none; a refused level leaves
// the earlier files as they were.
TEST_F(LevelToolTest, RunWritesOnlyWhatChanged)
{
    const fs::path art = tree_.Root() / "art";
    const fs::path out = tree_.Root() / "out";
    tree_.Write("art/templates/road.txt", Template());
    tree_.Write("art/level_7.txt", kDescription);
    std::ostringstream said;
    std::ostringstream err;
    ASSERT_EQ(RunLevels((art / "level_7.txt").string(), out.string(), rules_, said, err), 0) << err.str();
    EXPECT_EQ(said.str(), "wrote " + (out / "level_7_info.lua").string() + "\nwrote " +
                              (out / "level_7_gr.lua").string() + "\nwrote " + (out / "level_7_pass.lua").string() +
                              "\n");
    said.str("");
    ASSERT_EQ(RunLevels((art / "level_7.txt").string(), out.string(), rules_, said, err), 0);
    EXPECT_EQ(said.str(), "");
    const std::string before = filetest::ReadAll(out / "level_7_info.lua");
    std::string faulty = kDescription;
    faulty.replace(faulty.find("price = 20"), 10, "price = 0");
    tree_.Write("art/level_7.txt", faulty);
    EXPECT_EQ(RunLevels((art / "level_7.txt").string(), out.string(), rules_, said, err), 1);
    EXPECT_NE(err.str().find("customer: price 0"), std::string::npos) << err.str();
    EXPECT_EQ(filetest::ReadAll(out / "level_7_info.lua"), before);
}

}  // namespace
