// The level data loaders over small scripts the tests write: the info
// script's defaults and shapes, the descriptions and their order, the level
// info, the layout and the resource groups, each loader's missing tables,
// and the mended faults (a zero spread, a stall beyond the use list, a
// stall that was not made, an empty Resources, a huge "n", empty labels).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestDeadline.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/LevelScript.h"
#include "game/level/support/LevelDataFixture.h"
#include "script/LuaTable.h"
#include "script/RunawayGuard.h"
#include "script/Script.h"

namespace
{

// Path of the game's info script; each test writes it before Make reads it.
const char kInfo[] = "scripts/game_logic/game_logic_info.lua";

// A game info script whose order lists are the identity for ids 0 to 9.
const char kPlainInfo[] =
    "gMain = { attr_stall = {0,1,2,3,4,5,6,7,8,9}, trade_stall = {0,1,2,3,4,5,6,7,8,9},\n"
    "  bonus_stall = {0,1,2,3,4,5,6,7,8,9}, protect_stall = {} }\n"
    "gGameObjectCommon = {}\ngLuckyBubble = {}\ngGameOverText = { draw_rect = {}, time_flag = {} }\n"
    "gMonsterMana = {}\n";

// A description of the kind ("stall", "attr", "bonus") with id and extra tables.
std::string Description(int id, const std::string& extra = "", const std::string& build = "{10, 20}")
{
    // Lua text of one description: Main with the id, every table a loader reads, then extra, so
    // "Money.build = {...}" in extra changes one key while "Time = {...}" replaces the whole
    // table. The build list's length sets the level count: {10, 20} gives 2 levels, {10, 20, 30}
    // gives 3.
    return "Main = { id = " + std::to_string(id) +
           " }\nSprite = { ground = {}, image = {}, anim = {}, particle = {} }\nTime = {}\n"
           "Money = { build = " + build + ", profit = {1,2}, repair = {1,2}, sell = {1,2}, pay = {1,2} }\n"
           "Mana = { build = {1,2}, repair = {1,2}, sell = {1,2} }\nWorker = { build = {1,2}, repair = {1,2}, sell = {1,2} }\n"
           "Good = { store = {1,2}, sub = {1,2}, limit = {1,2}, cost = {1,2} }\nFunCustomer = { cnt = {1,2} }\n"
           "Bonus = { bonus = {1,2}, bonus_name = {} }\n" + extra;
}

// Every layout table present and empty: no entries, elements, slots or groups.
const char kEmptyLayout[] = "Entry = { customer = {}, monster = {} }\nLandElement = {}\nSlot = {}\nResources = {}\n";

// Adds writers for level files and the plain info script to the fixture's Make and Start.
class LevelDataTest : public LevelDataFixture
{
protected:
    // Level n from its info and layout texts, over the plain game info.
    void PutLevel(int n, const std::string& info, const std::string& layout = kEmptyLayout)
    {
        // The names level_N_info.lua and level_N_gr.lua are how the log lines below name the
        // files.
        PutAsset("scripts/levels/level_" + std::to_string(n) + "_info.lua", info);
        PutAsset("scripts/levels/level_" + std::to_string(n) + "_gr.lua", layout);
    }
    // Writes the info script whose order lists map ids 0 to 9 to themselves, so descriptions keep
    // their file order.
    void PutPlain() { PutAsset(kInfo, kPlainInfo); }
};

// --- The game's info script ---

TEST_F(LevelDataTest, AnEmptyMainGivesEveryDefault)
{
    // Every list empty and no scalar keys, so each number checked below is the loader's default.
    PutAsset(kInfo, "gMain = { attr_stall = {}, trade_stall = {}, bonus_stall = {}, protect_stall = {},\n"
                    "  fest_salute_rect = {}, fest_clock_place = {}, object_color = {} }\n"
                    "gGameObjectCommon = {}\ngLuckyBubble = {}\ngGameOverText = { draw_rect = {}, time_flag = {} }\n");
    // Builds the logic, which reads the info script written above.
    Make();
    const TGameLogic::SGameInfo& info = level_->GetGameInfo();
    // None of these keys is in the script: 1000, 5000, 100, 3, 0.02, 4, 50 and 3000 are defaults.
    EXPECT_EQ(info.timeTact, 1000);
    EXPECT_EQ(info.gofTime, 5000);
    EXPECT_EQ(info.gotTact, 100);
    EXPECT_EQ(info.gofAddRadius, 3);
    EXPECT_FLOAT_EQ(info.gofAddAngle, 0.02f);
    EXPECT_EQ(info.gofEmiterCnt, 4);
    EXPECT_EQ(info.gofElementTime, 50);
    EXPECT_EQ(info.shopMana, 3000);
    EXPECT_EQ(info.shopMagic, 3000);
    EXPECT_EQ(info.shopDraft, 3000);
    EXPECT_EQ(level_->GetCommon().festSaluteTime, 600);
    EXPECT_EQ(level_->GetCommon().festSaluteRandTime, 300);
    EXPECT_TRUE(info.tradeOrder.empty());
    // An absent label is stored empty, never looked up.
    EXPECT_TRUE(level_->GetGameOverCaption().pattern.IsEmpty());
    // "#####" is the answer to a missed string-table lookup (see the six-value slot test), so its
    // absence shows no label was looked up.
    EXPECT_EQ(Log().find("#####"), std::string::npos) << Log();
    // Nothing about gMain is logged, since the table is present.
    EXPECT_EQ(Log().find("gMain"), std::string::npos) << Log();
}

TEST_F(LevelDataTest, PointListsKeepTheirShapes)
{
    // Fractions and negatives, lists shorter or longer than their fields, and nested path lists.
    PutAsset(kInfo, "gMain = { time_tact = 250.9, gof_time = -7.9, attr_stall = {}, trade_stall = {},\n"
                    "  bonus_stall = {}, protect_stall = {}, fest_salute_rect = {1,2,3,4},\n"
                    "  fest_clock_place = {5,6}, object_color = {0.5, 0.25} }\n"
                    "gGameObjectCommon = { PassCnt = 2, right_entry = {3, 4}, left_entry = {-3},\n"
                    "  star_place = {1, 2, 3, 4, 5},\n"
                    "  right_house_in = { {1,2, 3,4}, {5,6}, {7} }, locat = {9, 8} }\n"
                    "gLuckyBubble = { text_color = {1, 0, 0, 1} }\n"
                    "gGameOverText = { draw_rect = {10, 20, 30, 40}, time_flag = {5, 6} }\n");
    Make();
    const TGameLogic::SGameInfo& info = level_->GetGameInfo();
    EXPECT_EQ(info.timeTact, 250);  // truncated
    // -7.9 becomes -7: the cut is toward zero, not downward.
    EXPECT_EQ(info.gofTime, -7);
    // object_color gives two numbers; the third component reads 0.
    EXPECT_FLOAT_EQ(info.objectColor.x, 0.5f);
    EXPECT_FLOAT_EQ(info.objectColor.z, 0.0f);
    const SGameObjectCommon& common = level_->GetCommon();
    EXPECT_EQ(common.festSaluteRect, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(common.festClockPlace, TPoint(5, 6));
    EXPECT_EQ(common.rightEntry, TPoint(3, 4));
    // A one-number point takes 0 for y.
    EXPECT_EQ(common.leftEntry, TPoint(-3, 0));
    // An odd flat list: the last point's y is 0.
    EXPECT_EQ(common.starPlaces, (std::vector<TPoint>{{1, 2}, {3, 4}, {5, 0}}));
    // Three paths, each its own list.
    const auto& paths = common.paths[SGameObjectCommon::kRightHouseIn];
    // right_house_in is read as a list of paths, each its own point list, not as one flat list.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], (std::vector<TPoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(paths[1], (std::vector<TPoint>{{5, 6}}));
    // {7} has no y, so it becomes 7, 0.
    EXPECT_EQ(paths[2], (std::vector<TPoint>{{7, 0}}));
    EXPECT_EQ(common.locat, (std::vector<int32_t>{9, 8}));
    EXPECT_FLOAT_EQ(common.luckyBubble.textColor.x, 1.0f);
    EXPECT_EQ(level_->GetGameOverCaption().drawRect, (std::array<int32_t, 4>{10, 20, 30, 40}));
    // time_flag keeps its two numbers as a plain list.
    EXPECT_EQ(level_->GetTimeFlags(), (std::vector<int32_t>{5, 6}));
}

// Each case drops one table or list, or fails to run, and must log its line once while the values
// keep their defaults.
TEST_F(LevelDataTest, MissingTablesAndArraysAreLoggedAndKeepDefaults)
{
    struct Case
    {
        const char* what;
        const char* script;
        const char* logged;
    };
    const Case cases[] = {
        {"no gMain", "gGameObjectCommon = {}\ngLuckyBubble = {}\ngGameOverText = { draw_rect = {}, time_flag = {} }\n",
         "no table gMain"},
        {"no common", "gMain = { attr_stall = {}, trade_stall = {}, bonus_stall = {}, protect_stall = {},"
                      " fest_salute_rect = {}, fest_clock_place = {} }\ngLuckyBubble = {}\n"
                      "gGameOverText = { draw_rect = {}, time_flag = {} }\n",
         "no table gGameObjectCommon"},
        {"no order list", "gMain = { attr_stall = {}, bonus_stall = {}, protect_stall = {}, fest_salute_rect = {},"
                          " fest_clock_place = {} }\ngGameObjectCommon = {}\ngLuckyBubble = {}\n"
                          "gGameOverText = { draw_rect = {}, time_flag = {} }\n",
         "no list gMain.trade_stall"},
        {"no time flags", "gMain = {}\ngGameObjectCommon = {}\ngLuckyBubble = {}\ngGameOverText = { draw_rect = {} }\n",
         "no list gGameOverText.time_flag"},
        {"does not run", "gMain = {", "did not run"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // A file name of its own: the compiled script is not taken for another.
        PutAsset(kInfo, std::string(c.script) + std::string(static_cast<size_t>(++n), '\n'));
        // Counted before Make, because the log runs on across cases.
        const int before = LogCount(c.logged);
        Make();
        EXPECT_EQ(LogCount(c.logged), before + 1) << c.what << "\n" << Log();
        // Even the script that does not run ("gMain = {") leaves the time tact at its default.
        EXPECT_EQ(level_->GetGameInfo().timeTact, 1000) << c.what;
        EXPECT_TRUE(level_->GetGameInfo().tradeOrder.empty()) << c.what;
    }
}

// --- Descriptions ---

TEST_F(LevelDataTest, DescriptionsTakeTheirOfferingOrder)
{
    // Trade order 5, 3, 0; files 0 (id 3), 1 (id 7, unlisted), 2 (id 5), 3 (id 3 again).
    PutAsset(kInfo, "gMain = { attr_stall = {}, trade_stall = {5, 3, 0}, bonus_stall = {}, protect_stall = {} }\n"
                    "gGameObjectCommon = {}\ngLuckyBubble = {}\ngGameOverText = { draw_rect = {}, time_flag = {} }\n"
                    "gMonsterMana = {}\n");
    // Each file's trade_type is 10 plus its file number, so after sorting the rows can be told
    // apart.
    for (const auto& [file, id] : std::vector<std::pair<int, int>>{{0, 3}, {1, 7}, {2, 5}, {3, 3}})
        PutAsset("scripts/game_logic/stall/stall_" + std::to_string(file) + ".lua",
                 Description(id, "Main.trade_type = " + std::to_string(10 + file) + "\n"));
    // Four trade entries for the four files; the tasks carry stall ids 3, 5, 5 and 5.
    PutLevel(1, "Trade = {{},{},{},{}}\nBonus = {}\nAttr = {}\n"
                "Main = { task = { {5, 1, 1, 3, \"1-0\"}, {11, 1, 1, 5, 0, \"1-1\"}, {9, 1, 1, 5, \"1-2\"},"
                " {7, 1, 0, 5, \"1-3\"} } }\nMonsters = {}\nCustomer = { prob = {} }\n");
    // Start loads level 1 over the info script written above.
    Start(1);
    const auto& trade = level_->GetDescriptions(kStallTrade);
    ASSERT_EQ(trade.size(), 4u);
    // The unlisted one first (-1), then 5 (index 0), then the two 3s in file order.
    std::vector<std::pair<int32_t, int32_t>> got;
    // The id read back is the index in the trade order, not the file's id: 5 is 0, 3 is 1, the
    // unlisted 7 is -1.
    for (const auto& d : trade) got.emplace_back(d->id, static_cast<const STradeStallDesc&>(*d).tradeType);
    // Sorted by that index: file 1 (-1), file 2 (0), then files 0 and 3 (both 1) in file order, so
    // the types read 11, 12, 10, 13.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{-1, 11}, {0, 12}, {1, 10}, {1, 13}}));
    // Kinds 5 and 11 name a trade stall: rewritten; kind 9 is no stall
    // condition; kind 7 names an attraction the empty list lacks.
    ASSERT_EQ(hud_->conditions.size(), 4u);
    // The first task's id 3 becomes 1 and the second's 5 becomes 0; the third keeps 5 and the
    // fourth gets -1.
    EXPECT_EQ(hud_->conditions[0].b, 1);
    EXPECT_EQ(hud_->conditions[1].b, 0);
    EXPECT_EQ(hud_->conditions[2].b, 5);
    EXPECT_EQ(hud_->conditions[3].b, -1);
}

// One bonus description's per-level lists are cut or padded to the count its Money.build sets, and
// its names split at the first colon.
TEST_F(LevelDataTest, PerLevelListsFollowTheBuildCount)
{
    PutPlain();
    // Money.build {10, 20, 30} gives 3 levels: Mana.build's five values lose two, Worker.build
    // {1,2} gains a 0, Bonus.bonus {7} gains two.
    PutAsset("scripts/game_logic/bonus/bonus_0.lua",
             Description(0,
                         "Bonus = { [\"local\"] = 1, type = 4, bonus_pattern = \"%d%%\", bonus = {7},"
                         " bonus_name = {\"\", \"plain\", \"a:b:c\"} }\n"
                         "Mana = { build = {1,2,3,4,5}, repair = {1,2,3}, sell = {1,2,3} }\n"
                         "Lucky = { build = {4,5,6} }\n",
                         "{10, 20, 30}"));
    // Attraction files 0 and 2 only; the level's three Attr entries ask for ids 0, 1 and 2.
    PutAsset("scripts/game_logic/attr/attr_0.lua", Description(0));
    PutAsset("scripts/game_logic/attr/attr_2.lua", Description(2));
    // String-table entries the bonus names are looked up in.
    PutStrings({{"plain", "No colon"}, {"a:b:c", "Name:value:more"}});
    PutLevel(1, "Trade = {}\nBonus = {{}}\nAttr = {{}, {is_draft = 1}, {}}\nMain = { task = {} }\n"
                "Monsters = {}\nCustomer = { prob = {} }\n");
    Start(1);
    const auto& bonus = static_cast<const SBonusStallDesc&>(*level_->GetDescriptions(kStallBonus)[0]);
    EXPECT_EQ(bonus.levelCount, 3);
    EXPECT_EQ(bonus.mana.build, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(bonus.workers.build, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(bonus.bonus, (std::vector<int32_t>{7, 0, 0}));
    EXPECT_EQ(bonus.lucky, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(bonus.good, (std::vector<int32_t>{0, 0, 0}));  // a Good table without build
    EXPECT_TRUE(bonus.local);
    EXPECT_EQ(bonus.bonusType, 4);
    EXPECT_EQ(bonus.bonusPattern, TString("%d%%"));
    // "" stays empty; "plain" has no colon, so name and value are its whole text; "a:b:c" splits
    // at its first colon into "Name" and "value:more".
    const std::vector<TString> names = {"", "No colon", "Name"};
    const std::vector<TString> values = {"", "No colon", "value:more"};
    EXPECT_EQ(bonus.bonusName, names);
    EXPECT_EQ(bonus.bonusValueName, values);
    // The unused attraction keeps its place with id 1 and a zeroed counter.
    const auto& attr = level_->GetDescriptions(kStallAttraction);
    ASSERT_EQ(attr.size(), 3u);
    // The id with no file keeps its place as id 1 with 0 levels.
    EXPECT_EQ(attr[1]->id, 1);
    EXPECT_EQ(attr[1]->levelCount, 0);
    ASSERT_EQ(level_->GetCounters(kStallAttraction).size(), 3u);
    EXPECT_EQ(level_->GetCounters(kStallAttraction)[1], SStallCounters{});
    // Ids 0 and 2 count as used; the middle entry, marked is_draft, reads 0.
    EXPECT_EQ(level_->GetStallUse(kStallAttraction), (std::vector<int32_t>{1, 0, 1}));
}

// A description with only Main and Money.build: each other table is logged once, and its lists
// read as zeros of the level count.
TEST_F(LevelDataTest, ADescriptionMissingItsTablesIsLoggedAndZero)
{
    PutPlain();
    PutAsset("scripts/game_logic/stall/stall_0.lua", "Main = { id = 0 }\nMoney = { build = {1, 2} }\n");
    PutLevel(1, "Trade = {{}}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nMonsters = {}\nCustomer = { prob = {} }\n");
    Start(1);
    const auto& desc = static_cast<const STradeStallDesc&>(*level_->GetDescriptions(kStallTrade)[0]);
    // Money.build {1, 2} alone still sets 2 levels.
    EXPECT_EQ(desc.levelCount, 2);
    EXPECT_EQ(desc.money.repair, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(desc.goodStore, (std::vector<int32_t>{0, 0}));
    // Each missing table is named after its file.
    for (const char* table : {"Sprite", "Time", "Mana", "Worker", "Good"})
        EXPECT_EQ(LogCount(std::string("stall_0.lua: no table ") + table), 1) << table;
    // Money exists but lacks repair, so that list is logged by its own name.
    EXPECT_EQ(LogCount("no list Money.repair; read as zeros"), 1);
}

// Negative values in descriptions and in the level's entries for them become 0, one line each,
// naming file, key, index and the value as written.
TEST_F(LevelDataTest, NegativeDescriptionTimesPricesAndAmountsAreTakenAsZeroEachLoggedOnce)
{
    PutPlain();
    using Desc = const SStallDesc&;
    // Casts to the kind's own description type for the fields only it has.
    auto trade = [](Desc d) -> const STradeStallDesc& { return static_cast<const STradeStallDesc&>(d); };
    auto bonus = [](Desc d) -> const SBonusStallDesc& { return static_cast<const SBonusStallDesc&>(d); };
    auto attr = [](Desc d) -> const SAttrStallDesc& { return static_cast<const SAttrStallDesc&>(d); };
    using V = std::vector<int32_t>;
    struct Case
    {
        int32_t kind;
        const char* extra;     // added to the description file (stall_0, bonus_0 or attr_0)
        const char* settings;  // the level info's entry of it
        const char* logged;    // "<file>: <what> <value> cannot be negative; taken as 0"
        std::function<void(Desc)> check;
    };
    const Case cases[] = {
        {kStallTrade, "Main.draft_cost = -500", "", "stall_0.lua: Main.draft_cost -500",
         [](Desc d) { EXPECT_EQ(d.draftCost, 0); }},
        {kStallTrade, "Time = { build = -3000, buy = 2000 }", "", "stall_0.lua: Time.build -3000",
         [](Desc d) {
             EXPECT_EQ(d.time.build, 0);
             EXPECT_EQ(d.time.buy, 2000);
         }},
        {kStallBonus, "Time = { upgrade = -1 }", "", "bonus_0.lua: Time.upgrade -1",
         [](Desc d) { EXPECT_EQ(d.time.upgrade, 0); }},
        {kStallAttraction, "Time = { repair = -2, crash = -2147483648 }", "", "attr_0.lua: Time.crash -2147483648",
         [](Desc d) {
             // Both become 0; the lowest 32-bit number is logged like any other negative.
             EXPECT_EQ(d.time.repair, 0);
             EXPECT_EQ(d.time.crash, 0);
         }},
        {kStallTrade, "Time = { pay = -10, pre_buy = -20, buy = -30 }", "", "stall_0.lua: Time.pre_buy -20",
         [](Desc d) { EXPECT_EQ(std::vector<int32_t>({d.time.pay, d.time.preBuy, d.time.buy}), V({0, 0, 0})); }},
        {kStallTrade, "Money.build = {-100, 200}", "", "stall_0.lua: Money.build[1] -100",
         [](Desc d) {
             // Money.build[1] in the log is the first element: indexes are written from 1, as Lua
             // counts.
             EXPECT_EQ(d.money.build, V({0, 200}));
             EXPECT_EQ(d.levelCount, 2) << "the entry still counts as a level";
         }},
        {kStallTrade, "Money.profit = {10, -20}", "", "stall_0.lua: Money.profit[2] -20",
         [&](Desc d) { EXPECT_EQ(trade(d).profit, V({10, 0})); }},
        {kStallAttraction, "Money.profit = {-1, 2}", "", "attr_0.lua: Money.profit[1] -1",
         [&](Desc d) { EXPECT_EQ(attr(d).profit, V({0, 2})); }},
        {kStallBonus, "Money = { build = {5, 6}, repair = {-7, 8}, sell = {9, -10}, pay = {-11, -12} }", "",
         "bonus_0.lua: Money.pay[2] -12",
         [](Desc d) {
             // All four negatives of this Money table are logged; -12 is checked by name and the
             // others by the running count.
             EXPECT_EQ(d.money.repair, V({0, 8}));
             EXPECT_EQ(d.money.sell, V({9, 0}));
             EXPECT_EQ(d.money.pay, V({0, 0}));
         }},
        // Beyond the 32-bit range: logged as the file wrote it, not as cut.
        {kStallTrade, "Main.draft_cost = -2147483649", "", "stall_0.lua: Main.draft_cost -2147483649",
         [](Desc d) { EXPECT_EQ(d.draftCost, 0); }},
        {kStallBonus, "Time = { build = -1e300 }", "", "bonus_0.lua: Time.build -1e+300",
         [](Desc d) { EXPECT_EQ(d.time.build, 0); }},
        {kStallAttraction, "Money.build = {10, -1e20}", "", "attr_0.lua: Money.build[2] -1e+20",
         [](Desc d) { EXPECT_EQ(d.money.build, V({10, 0})); }},
        {kStallTrade, "", "time_break = -4294967296.5", "info.lua: Trade[1].time_break -4294967296.5",
         [](Desc d) { EXPECT_EQ(d.time.breakTime, 0); }},
        {kStallTrade, "Mana = { build = {-2147483648, 3}, repair = {1, -1}, sell = {-4, 4} }", "",
         "stall_0.lua: Mana.build[1] -2147483648",
         [](Desc d) {
             EXPECT_EQ(d.mana.build, V({0, 3}));
             EXPECT_EQ(d.mana.repair, V({1, 0}));
             EXPECT_EQ(d.mana.sell, V({0, 4}));
         }},
        {kStallAttraction, "Worker = { build = {-1, 1}, repair = {2, -2}, sell = {-3, 3} }", "",
         "attr_0.lua: Worker.repair[2] -2",
         [](Desc d) {
             EXPECT_EQ(d.workers.build, V({0, 1}));
             EXPECT_EQ(d.workers.repair, V({2, 0}));
             EXPECT_EQ(d.workers.sell, V({0, 3}));
         }},
        {kStallTrade, "Good = { store = {-20, 30}, sub = {1, -1}, limit = {-40, -60}, cost = {5, -6} }", "",
         "stall_0.lua: Good.limit[2] -60",
         [&](Desc d) {
             // Good.limit's two negatives both become 0; store, sub and cost each lose one entry.
             EXPECT_EQ(trade(d).goodStore, V({0, 30}));
             EXPECT_EQ(trade(d).goodSub, V({1, 0}));
             EXPECT_EQ(trade(d).goodLimit, V({0, 0}));
             EXPECT_EQ(trade(d).goodCost, V({5, 0}));
         }},
        {kStallBonus, "Lucky = { build = {-4, 5} }\nGood = { build = {3, -1} }\nBonus.bonus = {-7, 1}", "",
         "bonus_0.lua: Bonus.bonus[1] -7",
         [&](Desc d) {
             // Lucky and Good are tables extra adds; Bonus.bonus changes one key of the Bonus
             // table Description wrote.
             EXPECT_EQ(d.lucky, V({0, 5}));
             EXPECT_EQ(d.good, V({3, 0}));
             EXPECT_EQ(bonus(d).bonus, V({0, 1}));
         }},
        {kStallAttraction, "FunCustomer.cnt = {3, -2}", "", "attr_0.lua: FunCustomer.cnt[2] -2",
         [&](Desc d) { EXPECT_EQ(attr(d).customerCount, V({3, 0})); }},
        // The level's own timings of a description.
        {kStallTrade, "", "time_break = -5, time_break_rand = -1, time_sleep = -2, time_sleep_rand = -3",
         "info.lua: Trade[1].time_break -5",
         [](Desc d) {
             // The level's time_break, time_break_rand, time_sleep and time_sleep_rand land in
             // breakTime, breakRand, sleep and sleepRand.
             EXPECT_EQ(std::vector<int32_t>({d.time.breakTime, d.time.breakRand, d.time.sleep, d.time.sleepRand}),
                       V({0, 0, 0, 0}));
         }},
        {kStallAttraction, "", "time_pay = -7, time_pay_rand = -8", "info.lua: Attr[1].time_pay_rand -8",
         [](Desc d) { EXPECT_EQ(std::vector<int32_t>({d.time.offer, d.time.offerRand}), V({0, 0})); }},
        {kStallBonus, "", "fest_time_wait = -1, fest_time_wait_rand = -2, fest_time_do = -3, fest_time_do_rand = 4",
         "info.lua: Bonus[1].fest_time_do -3",
         [&](Desc d) {
             // fest_time_wait, fest_time_wait_rand, fest_time_do and fest_time_do_rand land in
             // festWait, festWaitRand, festDuration and festDurationRand; the positive 4 stays.
             const SBonusStallDesc& b = bonus(d);
             EXPECT_EQ(std::vector<int32_t>({b.festWait, b.festWaitRand, b.festDuration, b.festDurationRand}),
                       V({0, 0, 0, 4}));
         }},
    };
    // Both arrays are indexed by the kind's value, in the order attraction, trade, bonus.
    const char* const files[3] = {"attr/attr_0.lua", "stall/stall_0.lua", "bonus/bonus_0.lua"};
    const char* const tables[3] = {"Attr", "Trade", "Bonus"};
    // n gives each case a new level number; negatives keeps a running total, because the log is
    // never cleared between cases.
    int n = 0, negatives = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        PutAsset(std::string("scripts/game_logic/") + files[c.kind], Description(0, std::string(c.extra) + "\n"));
        std::string info;
        // The case's kind gets one entry holding its settings, e.g. "Trade = {{time_break = -5}}";
        // the other kinds get empty tables.
        for (int32_t kind : {kStallTrade, kStallBonus, kStallAttraction})
            info += std::string(tables[kind]) + " = {" + (kind == c.kind ? std::string("{") + c.settings + "}" : "") +
                    "}\n";
        PutLevel(++n, info + "Main = { task = {} }\nMonsters = {}\nCustomer = { prob = {} }\n");
        Start(n);
        // The full line for the case's named value.
        const std::string line = std::string(c.logged) + " cannot be negative; taken as 0";
        EXPECT_EQ(LogCount(line), 1) << Log();
        // Every negative value of the case is logged, nothing else.
        for (const char* p = c.extra; *p != '\0'; ++p) negatives += *p == '-';
        for (const char* p = c.settings; *p != '\0'; ++p) negatives += *p == '-';
        EXPECT_EQ(LogCount("cannot be negative"), negatives) << Log();
        const auto& list = level_->GetDescriptions(c.kind);
        // The level's one entry asks for the single description of the case's kind.
        ASSERT_EQ(list.size(), 1u);
        c.check(*list[0]);
    }
}

// An amount beyond the largest 32-bit number is cut to it, and the line
// says so with the number as the file wrote it.
TEST_F(LevelDataTest, AmountsBeyondTheLargestNumberAreCutAndLoggedAsWritten)
{
    // An amount above 2147483647 becomes 2147483647, logged with the text as read; 2147483647
    // itself is kept without a line.
    PutPlain();
    struct Case
    {
        const char* extra;
        const char* logged;
        std::function<void(const SStallDesc&)> check;
    } const cases[] = {
        {"Main.draft_cost = 2147483648", "stall_0.lua: Main.draft_cost 2147483648 is more than 2147483647",
         [](const SStallDesc& d) { EXPECT_EQ(d.draftCost, 2147483647); }},
        {"Money.build = {1e308, 20}", "stall_0.lua: Money.build[1] 1e+308 is more than 2147483647",
         [](const SStallDesc& d) { EXPECT_EQ(d.money.build, (std::vector<int32_t>{2147483647, 20})); }},
        {"Time = { build = 2147483647 }", nullptr,
         [](const SStallDesc& d) { EXPECT_EQ(d.time.build, 2147483647); }},
    };
    // A new level per case, as in the negatives test.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extra);
        PutAsset("scripts/game_logic/stall/stall_0.lua", Description(0, std::string(c.extra) + "\n"));
        PutLevel(++n, "Trade = {{}}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nMonsters = {}\n"
                      "Customer = { prob = {} }\n");
        // Counted before Start, so earlier cases' lines do not count for this one.
        const int before = LogCount("is more than 2147483647");
        Start(n);
        EXPECT_EQ(LogCount("is more than 2147483647"), before + (c.logged ? 1 : 0)) << Log();
        // The full line ends with the value it was taken as.
        if (c.logged) { EXPECT_EQ(LogCount(std::string(c.logged) + "; taken as 2147483647"), 1) << Log(); }
        const auto& list = level_->GetDescriptions(kStallTrade);
        ASSERT_EQ(list.size(), 1u);
        c.check(*list[0]);
    }
}

// --- The level info ---

TEST_F(LevelDataTest, LevelInfoReadsItsTables)
{
    // The level info's tables: tasks, land costs, waves, customers, and a bonus entry's own
    // settings.
    PutPlain();
    PutAsset("scripts/game_logic/bonus/bonus_0.lua", Description(0));
    // Monster rows: type 4 at 1000 with third value 0, type 4 at 2000 with -5 and six more values,
    // and a bare type 2; customer weights 5, 0, 3.
    PutLevel(1, "Trade = {}\nBonus = {{ is_draft = 1, time_pay = 7 }}\nAttr = {}\n"
                "Main = { task = { {1, 5}, {1, 5, \"1-0\"}, {2, 6, 3, \"1-1\"}, {3, 7, 3, 4, 5, \"1-2\"},"
                " {1, 2, 3, 4, 5, 6, \"1-3\"}, 17 } }\n"
                "Monsters = { {4, 1000, 0}, {4, 2000, -5, 1, 2, 3, 4, 5, 6}, {2} }\n"
                "Customer = { time = 2500, prob = {5, 0, 3} }\n");
    Start(1);
    // No time keys: 0:00 twice.
    EXPECT_EQ(hud_->calls[0], "clock 0:0");
    EXPECT_EQ(hud_->calls[1], "expert 0:0");
    // Unused condition values read -1: {2, 6, 3, "1-1"} fills one, {3, 7, 3, 4, 5, "1-2"} all
    // three.
    const std::vector<FakeHud::SCondition> tasks = {
        {1, 5, "1-0", -1, -1, -1}, {2, 6, "1-1", 3, -1, -1}, {3, 7, "1-2", 3, 4, 5}};
    EXPECT_EQ(hud_->conditions, tasks);  // lengths 2 and 7 (and no table) add nothing
    // Main has no land_worker or land_mana: 1 and 100 are the defaults.
    EXPECT_EQ(level_->GetLandWorker(), 1);
    EXPECT_EQ(level_->GetLandMana(), 100);
    // A spread of 0 or less adds nothing; the defaults fill the rest.
    const std::vector<SpawnEvent> waves = {{1000, 30000, 4, 0, 100, 100, 20, 5000},
                                           {2000, 6, 4, 1, 2, 3, 4, 5},
                                           {0, 30000, 2, 0, 100, 100, 20, 5000}};
    // The bare {2} becomes a wave at time 0 with every default but its type.
    EXPECT_EQ(level_->GetSpawnQueue(), waves);
    EXPECT_EQ(level_->GetCustomerSettings().interval, 2500);
    // Customer has no price, read as 0.
    EXPECT_EQ(level_->GetCustomerSettings().price, 0);
    EXPECT_EQ(level_->GetCustomerSettings().weights, (std::vector<int32_t>{5, 0, 3}));
    // The customer check comes due at the interval, not before.
    EXPECT_EQ(factory_->walkers.size(), 0u);
    // Story absent: the record keeps its values.
    EXPECT_TRUE(level_->GetStory().startText.IsEmpty());
    const auto& bonus = static_cast<const SBonusStallDesc&>(*level_->GetDescriptions(kStallBonus)[0]);
    // is_draft 1 with no is_draft_access.
    EXPECT_TRUE(bonus.draft);
    EXPECT_FALSE(bonus.draftAccess);
    // time_pay sets the bonus's offer time; time_pay_rand is absent and reads 5000.
    EXPECT_EQ(bonus.time.offer, 7);
    EXPECT_EQ(bonus.time.offerRand, 5000);
    // Neither text sets the fest timings, so these are the loader's defaults.
    EXPECT_EQ(bonus.festWait, 500000);
    EXPECT_EQ(bonus.festDurationRand, 10);
    // The groups: the draft without access is not loaded; waves of one type once.
    const std::vector<std::string> all = Groups();
    // Only the groups after the first eight are checked here.
    ASSERT_GE(all.size(), 8u);
    const std::vector<std::string> tail(all.begin() + 8, all.end());
    // Customer 1, of weight 0, is not listed; monster 4 appears once though two waves use it; the
    // draft without access adds no group.
    EXPECT_EQ(tail, (std::vector<std::string>{"customer_0", "customer_2", "monster_4", "monster_2", "employee_0",
                                              "employee_1", "employee_2", "employee_3"}));
    // That draft counts as unused.
    EXPECT_EQ(level_->GetStallUse(kStallBonus), (std::vector<int32_t>{0}));
}

// Drops each level table in turn, from a level of its own, and counts the missing-table lines.
TEST_F(LevelDataTest, EachLevelTableMissingIsLoggedAndSkipped)
{
    PutPlain();
    const char* const tables[] = {"Trade", "Bonus", "Attr", "Main", "Monsters", "Customer"};
    // Levels 11 to 16, one per dropped table.
    int n = 10;
    for (const char* missing : tables)
    {
        std::string info;
        for (const char* t : tables)
            if (std::string(t) != missing)
                info += std::string(t) + (std::string(t) == "Main" ? " = { task = {} }\n"
                                          : std::string(t) == "Customer" ? " = { prob = {} }\n" : " = {}\n");
        PutLevel(++n, info);
        const std::string line = "level_" + std::to_string(n) + "_info.lua: no table " + missing;
        Start(n);
        // Once by the resource listing (when it reads the table), once by the load.
        const int expected = std::string(missing) == "Main" ? 1 : 2;
        EXPECT_EQ(LogCount(line), expected) << missing << "\n" << Log();
        // The empty layout has no slots, whichever table was dropped.
        EXPECT_EQ(level_->GetSlotCount(), 0) << missing;
    }
    // Restoring reads no waves: a missing Monsters table is no fault then.
    PutLevel(30, "Trade = {}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nCustomer = { prob = {} }\n");
    // The second argument starts the level as a restore.
    Start(30, true);
    EXPECT_EQ(LogCount("level_30_info.lua: no table Monsters"), 1);
    // A level without files: logged, an empty level (a missing file is the
    // absence of its tables, not a failing script).
    EXPECT_TRUE(Start(31));
    // Each file is named twice, and no "not started" line follows.
    EXPECT_EQ(LogCount("level_31_info.lua: not found or did not run"), 2);
    EXPECT_EQ(LogCount("level_31_gr.lua: not found or did not run"), 2);
    EXPECT_EQ(LogCount("not started"), 0) << Log();
}

// A level's missing tables leave defaults, never the values the level before it set.
TEST_F(LevelDataTest, ALevelWithoutItsTablesTakesNoValuesOfTheLevelBefore)
{
    PutPlain();
    // Level 1 sets land costs, customer settings and a story whose labels the string table holds.
    PutLevel(1, "Trade = {}\nBonus = {}\nAttr = {}\nMain = { task = {}, land_worker = 4, land_mana = 7 }\n"
                "Monsters = {}\nCustomer = { price = 5, time = 900, prob = {1} }\n"
                "Story = { start_character = 2, start_text = \"s\", finish_character = 3, finish_text = \"f\",\n"
                "  money_text_text = \"m\" }\n");
    PutStrings({{"s", "Once upon a time"}, {"f", "The end"}, {"m", "Earned"}});
    Start(1);
    EXPECT_EQ(level_->GetLandMana(), 7);
    EXPECT_EQ(level_->GetCustomerSettings().price, 5);
    EXPECT_EQ(level_->GetStory().startText, TString("Once upon a time"));
    EXPECT_EQ(level_->GetStory().finishCharacter, 3);
    // Level 2 lacks Main, Customer and Story.
    PutLevel(2, "Trade = {}\nBonus = {}\nAttr = {}\nMonsters = {}\n");
    Start(2);
    // No story of its own: the intro and result cards show none.
    EXPECT_TRUE(level_->GetStory().startText.IsEmpty());
    EXPECT_TRUE(level_->GetStory().finishText.IsEmpty());
    EXPECT_TRUE(level_->GetStory().moneyText.IsEmpty());
    EXPECT_EQ(level_->GetStory().startCharacter, 0);
    EXPECT_EQ(level_->GetStory().finishCharacter, 0);
    // 1 and 100 are the defaults, not level 1's 4 and 7.
    EXPECT_EQ(level_->GetLandWorker(), 1);
    EXPECT_EQ(level_->GetLandMana(), 100);
    EXPECT_EQ(level_->GetCustomerSettings().price, 0);
    // With no Customer table the interval is 0 and the weights are empty.
    EXPECT_EQ(level_->GetCustomerSettings().interval, 0);
    EXPECT_TRUE(level_->GetCustomerSettings().weights.empty());
}

// Tables claiming two billion rows through "n" are read only so far.
TEST_F(LevelDataTest, AHugeClaimedCountIsCut)
{
    PutPlain();
    PutLevel(1, "Trade = { n = 2000000000 }\nBonus = {}\nAttr = {}\n"
                "Main = { task = { n = 2000000000 } }\nMonsters = { n = 2000000000 }\n"
                "Customer = { prob = { n = 2000000000 } }\n");
    Start(1);
    // At least the four tables with "n" are logged.
    EXPECT_GE(LogCount("claims 2000000000 rows"), 4);
    // Trade entries stop at 10000, both in the use list and in the descriptions.
    EXPECT_EQ(level_->GetStallUse(kStallTrade).size(), 10000u);
    EXPECT_EQ(level_->GetDescriptions(kStallTrade).size(), 10000u);
    // The Monsters table's claimed rows give no waves.
    EXPECT_TRUE(level_->GetSpawnQueue().empty());
}

// Negative start values, land costs, times and task values become 0, each with one line.
TEST_F(LevelDataTest, NegativeCountsAndAmountsAreTakenAsZeroEachLoggedOnce)
{
    PutPlain();
    struct Case
    {
        const char* main;    // the Main table's keys
        const char* logged;  // after "level_N_info.lua: "
        std::function<void(TGameLogic&, FakeHud&)> check;
    };
    // Each row's Main holds one negative value; the check reads where it lands: the economy, the
    // land costs, the HUD's clock and expert time, or a task.
    const Case cases[] = {
        {"start_gold = -1500", "Main.start_gold -1500 cannot be negative; taken as 0",
         [](TGameLogic& l, FakeHud&) { EXPECT_EQ(l.GetEconomic().GetMoney(), 0); }},
        {"start_mana = -2147483648", "Main.start_mana -2147483648 cannot be negative; taken as 0",
         [](TGameLogic& l, FakeHud&) { EXPECT_EQ(l.GetEconomic().GetMana(), 0); }},
        {"start_worker = -5", "Main.start_worker -5 cannot be negative; taken as 0",
         [](TGameLogic& l, FakeHud&) {
             // Both the workers and the free workers start at 0.
             EXPECT_EQ(l.GetEconomic().GetWorkers(), 0);
             EXPECT_EQ(l.GetEconomic().GetFreeWorkers(), 0);
         }},
        {"land_worker = -1", "Main.land_worker -1 cannot be negative; taken as 0",
         [](TGameLogic& l, FakeHud&) { EXPECT_EQ(l.GetLandWorker(), 0); }},
        {"land_mana = -100", "Main.land_mana -100 cannot be negative; taken as 0",
         [](TGameLogic& l, FakeHud&) { EXPECT_EQ(l.GetLandMana(), 0); }},
        {"time_min = -3, time_sec = 20", "Main.time_min -3 cannot be negative; taken as 0",
         [](TGameLogic&, FakeHud& h) { EXPECT_EQ(h.calls[0], "clock 0:20"); }},
        {"time_sec = -30", "Main.time_sec -30 cannot be negative; taken as 0",
         [](TGameLogic&, FakeHud& h) { EXPECT_EQ(h.calls[0], "clock 0:0"); }},
        {"time_exp_min = 2, time_exp_sec = -1", "Main.time_exp_sec -1 cannot be negative; taken as 0",
         [](TGameLogic&, FakeHud& h) { EXPECT_EQ(h.calls[1], "expert 2:0"); }},
        {"task = { {1, 40, \"1-0\"}, {5, -2, 1, 0, \"1-1\"} }",
         "Main.task[2] value 2 -2 cannot be negative; taken as 0",
         [](TGameLogic&, FakeHud& h) {
             // The second task's second value, -2, becomes 0; "value 2" in the line names that
             // position.
             const std::vector<FakeHud::SCondition> tasks = {{1, 40, "1-0", -1, -1, -1}, {5, 0, "1-1", 1, 0, -1}};
             EXPECT_EQ(h.conditions, tasks);
         }},
    };
    // n is both the level number and the count of negative lines logged so far.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.main);
        PutLevel(++n, std::string("Trade = {}\nBonus = {}\nAttr = {}\nMonsters = {}\nCustomer = { prob = {} }\n"
                                  "Main = { ") + c.main + " }\n");
        Start(n);
        const std::string line = "level_" + std::to_string(n) + "_info.lua: " + c.logged;
        EXPECT_EQ(LogCount(line), 1) << Log();
        // One line per level so far, as the log accumulates: after the third case, 3.
        EXPECT_EQ(LogCount("cannot be negative"), n) << "nothing else is taken as 0\n" << Log();
        c.check(*level_, *hud_);
    }
}

// --- The layout ---

TEST_F(LevelDataTest, LayoutBuildsElementsSlotsAndStalls)
{
    // A layout with every land element kind, slot rows of five to ten values, and two slot stalls
    // that cannot be made.
    PutPlain();
    // Two trade descriptions, each of 3 levels, so two upgrades fit.
    for (int i = 0; i < 2; ++i)
        PutAsset("scripts/game_logic/stall/stall_" + std::to_string(i) + ".lua",
                 Description(i, "", "{10, 20, 30}"));
    PutAsset("scripts/game_logic/attr/attr_0.lua", Description(0));
    // Slot land costs 2 workers and 7 mana at this level.
    PutLevel(1, "Trade = {{},{}}\nBonus = {}\nAttr = {{}}\nMain = { task = {}, land_worker = 2, land_mana = 7 }\n"
                "Monsters = {}\nCustomer = { prob = {} }\n",
             "Entry = { customer = {10, 20, 30}, monster = {} }\n"
             "LandElement = { {0, \"a:images/one\", 1, 2}, {2, \"a:images/l0\", 5, 50, 1, 1}, {1, \"a:images/g\", 9, 90},"
             " {0, \"a:images/two\", 3, 4}, {3, \"a:images/none\", 0, 0}, {2, \"a:images/l1\", 6, 60},"
             " {2, \"a:images/l2\", 7, 70} }\n"
             "Slot = { {45, 33, \"x\", \"y\", 0}, {100, 100, \"x\", \"y\", 1},"
             " {200, 200, \"x\", \"y\", 0, 1, 1, 2, 0}, {300, 300, \"x\", \"y\", 0, 0, 0, 0, 1, 0},"
             " {400, 400, \"x\", \"y\", 0, 5, 0}, {500, 500, \"x\", \"y\", 0, 1, 9} }\n"
             "Resources = { \"loc_3\" }\n");
    Start(1);
    // "loc_3" as first resource gives location 3.
    EXPECT_EQ(level_->GetLevelLocation(), 3);
    // The flat list 10, 20, 30 pairs up as (10, 20) and (30, 0).
    EXPECT_EQ(level_->GetCustomerEntries(), (std::vector<TPoint>{{10, 20}, {30, 0}}));
    // Two backgrounds: the second stays; kind 3 makes nothing.
    ASSERT_EQ(level_->GetGroundElementCount(), 1);
    // The one kind 1 element, "g", has index -1.
    EXPECT_EQ(level_->GetGroundElement(0)->index, -1);
    ASSERT_EQ(level_->GetLandElementCount(), 3);
    // Three kind 2 elements, l0, l1 and l2; the third has index 2 and depth 70.
    EXPECT_EQ(level_->GetLandElement(2)->index, 2);
    EXPECT_EQ(level_->GetLandElement(2)->depth, 70);
    // The kind 0 element written second, at x 3, is the background kept.
    EXPECT_FLOAT_EQ(level_->GetBackground(false)->GetPosition().x, 3.0f);

    // All six slot rows make slots, even the two whose stall fails.
    ASSERT_EQ(level_->GetSlotCount(), 6);
    // Snapped to the cell's corner; the level info's costs.
    EXPECT_EQ(level_->GetSlotPosition(0), TPoint(40, 30));
    EXPECT_EQ(level_->GetSlot(0)->manaCost, 7);
    EXPECT_EQ(level_->GetSlot(0)->workerCost, 2);
    // Five values: a slot only, for sale or open.
    EXPECT_TRUE(level_->GetSlot(0)->forSale);
    // The second row, with 1 as its fifth value, is open.
    EXPECT_TRUE(level_->GetSlot(1)->free);
    // Trade stall 1 upgraded twice, running; attraction 0 broken.
    ASSERT_EQ(factory_->stalls.size(), 2u);
    // The trade stall of id 1 with 2 upgrades sits on slot 2.
    EXPECT_EQ(factory_->stalls[0]->slotIndex, 2);
    EXPECT_EQ(factory_->stalls[0]->addedLevels, 2);
    EXPECT_EQ(factory_->stalls[0]->state, kStateWorking);
    EXPECT_TRUE(factory_->stalls[0]->active);
    // The attraction of the fourth row has 1 as its ninth value and is broken.
    EXPECT_EQ(factory_->stalls[1]->slotIndex, 3);
    EXPECT_EQ(factory_->stalls[1]->state, kStateBroken);
    EXPECT_FALSE(factory_->stalls[1]->active);  // ten values: inactive
    // Kind 5 and trade id 9 made nothing: those slots are plain open ones,
    // and no step reached the stalls made before.
    for (int32_t i : {4, 5})
    {
        EXPECT_TRUE(level_->GetSlot(i)->free) << i;
        EXPECT_FALSE(level_->GetSlot(i)->covered) << i;
    }
    // The broken attraction has one report: nothing reached it after it was made.
    EXPECT_EQ(factory_->stalls[1]->reports.size(), 1u);
    EXPECT_EQ(LogCount("no stall of kind 5"), 1);
    // Trade id 9 is beyond the level's use list: no group, no flag.
    EXPECT_EQ(LogCount("the stall of kind 1 and id 9 is not offered"), 1);
    EXPECT_EQ(LogCount("the stall of kind 5 and id 0 is not offered"), 1);
    // Trade ids 0 and 1 are used; id 9 lies beyond the two-entry list and adds nothing.
    EXPECT_EQ(level_->GetStallUse(kStallTrade), (std::vector<int32_t>{1, 1}));
}

// Asking two billion upgrades of a stall with 2 levels adds 1 and logs the count asked.
TEST_F(LevelDataTest, UpgradesStopAtTheDescriptionsLevels)
{
    PutPlain();
    PutAsset("scripts/game_logic/stall/stall_0.lua", Description(0, "", "{10, 20}"));
    PutLevel(1, "Trade = {{}}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nMonsters = {}\nCustomer = { prob = {} }\n",
             "Entry = { customer = {}, monster = {} }\nLandElement = {}\n"
             "Slot = { {200, 200, \"x\", \"y\", 0, 1, 0, 2000000000, 0} }\nResources = {}\n");
    Start(1);
    ASSERT_EQ(factory_->stalls.size(), 1u);
    EXPECT_EQ(factory_->stalls[0]->addedLevels, 1);
    EXPECT_EQ(LogCount("2000000000 upgrades asked"), 1);
}

// A slot row's entry of the wrong type is read as its reader takes it (0,
// the number's text) and named once: file, table, row and entry.
TEST_F(LevelDataTest, WrongTypedSlotEntriesAreLoggedNamingTheFileTableAndEntry)
{
    PutPlain();
    PutAsset("scripts/game_logic/stall/stall_0.lua", Description(0, ""));
    struct Case
    {
        // A whole Slot row, entries 1 to 10 in order.
        const char* row;
        const char* logged;  // nullptr: nothing logged
    } const cases[] = {
        {"{200, 200, \"x\", \"y\", 0}", nullptr},
        {"{200, 200, \"x\", \"y\", 1, 1, 0, 0, 0, \"enemy\"}", nullptr},  // the tenth counts by being there
        {"{\"abc\", 200, \"x\", \"y\", 0}", "level_1_gr.lua: Slot[1][1] (x) is a string, not a number; read as 0"},
        {"{200, \"12\", \"x\", \"y\", 0}", "level_1_gr.lua: Slot[1][2] (y) is a string, not a number; read as 12"},
        {"{200, 200, 5, \"y\", 0}", "level_1_gr.lua: Slot[1][3] (picture for sale) is a number, not a text"},
        {"{200, 200, \"x\", {}, 0}", "level_1_gr.lua: Slot[1][4] (picture once bought) is a table, not a text"},
        {"{200, 200, \"x\", \"y\", true}", "level_1_gr.lua: Slot[1][5] (open) is a boolean, not a number; read as 0"},
        {"{200, 200, \"x\", \"y\", 1, \"trade\", 0, 0, 0}",
         "level_1_gr.lua: Slot[1][6] (stall kind) is a string, not a number; read as 0"},
        {"{200, 200, \"x\", \"y\", 1, 1, 0, {}, 0}",
         "level_1_gr.lua: Slot[1][8] (upgrades) is a table, not a number; read as 0"},
        {"{200, 200, \"x\", \"y\", 1, 1, 0, 0, false}",
         "level_1_gr.lua: Slot[1][9] (broken) is a boolean, not a number; read as 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        PutLevel(1, "Trade = {{}}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nMonsters = {}\n"
                    "Customer = { prob = {} }\n",
                 std::string("Entry = { customer = {}, monster = {} }\nLandElement = {}\nSlot = { ") + c.row +
                     " }\nResources = {}\n");
        // Counted before Start, so earlier cases' lines do not count for this one.
        const int before = LogCount("level_1_gr.lua: Slot[");
        const int beforeLine = c.logged ? LogCount(c.logged) : 0;
        // Make before Start gives each case a fresh logic.
        Make();
        Start(1);
        // The slot is still made whatever the wrong entry.
        EXPECT_EQ(level_->GetSlotCount(), 1);
        // Each bad row logs exactly one Slot line, and a good row none.
        EXPECT_EQ(LogCount("level_1_gr.lua: Slot["), before + (c.logged ? 1 : 0));
        if (c.logged) { EXPECT_EQ(LogCount(c.logged), beforeLine + 1); }
    }
}

// Entry points off the walk grid are kept (walkers come in by them as
// before) and named once per list.
TEST_F(LevelDataTest, EntryPointsOutsideTheWalkGridAreLoggedOncePerList)
{
    PutPlain();
    struct Case
    {
        // Flat x, y lists: 800 is outside an 800-wide grid, while 799, 599 is inside; -1, 5, then
        // 5, 600 and -2147483648, 0 make the monster list's 3 of 3, the first of them named.
        const char* entry;
        std::vector<const char*> logged;
    } const cases[] = {
        {"customer = {0, 0, 799, 599}, monster = {400, 300}", {}},
        {"customer = {800, 10, 10, 10}, monster = {}",
         {"level_1_gr.lua: Entry.customer: 1 of 2 entries outside the 800x600 walk grid (the first at 800, 10); kept"}},
        {"customer = {10, 10}, monster = {-1, 5, 5, 600, -2147483648, 0}",
         {"level_1_gr.lua: Entry.monster: 3 of 3 entries outside the 800x600 walk grid (the first at -1, 5); kept"}},
        {"customer = {5, -20}, monster = {900, 900}",
         {"Entry.customer: 1 of 1 entries outside", "Entry.monster: 1 of 1 entries outside"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        PutLevel(1, "Trade = {}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nMonsters = {}\nCustomer = { prob = {} }\n",
                 std::string("Entry = { ") + c.entry + " }\nLandElement = {}\nSlot = {}\nResources = {}\n");
        // Counted before Start, as the log runs on across cases.
        const int before = LogCount("entries outside the");
        std::vector<int> beforeEach;
        for (const char* line : c.logged) beforeEach.push_back(LogCount(line));
        Make();
        Start(1);
        // One line per list with a point outside, however many of its points are.
        EXPECT_EQ(LogCount("entries outside the"), before + static_cast<int>(c.logged.size()));
        for (size_t i = 0; i < c.logged.size(); ++i) EXPECT_EQ(LogCount(c.logged[i]), beforeEach[i] + 1) << c.logged[i];
        // Points outside are kept, so the customer list is never empty here.
        EXPECT_FALSE(level_->GetCustomerEntries().empty());
    }
}

TEST_F(LevelDataTest, ASixValueSlotBuildsItsStallAndAMissingLabelLogs)
{
    PutPlain();
    // name is a label the string table lacks.
    PutAsset("scripts/game_logic/stall/stall_0.lua", Description(0, "Main.name = \"no_such_label\"\n"));
    PutLevel(1, "Trade = {{}}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nMonsters = {}\nCustomer = { prob = {} }\n"
                "Story = { start_text = \"no_story_label\" }\n",
             "Entry = { customer = {}, monster = {} }\nLandElement = {}\n"
             "Slot = { {200, 200, \"x\", \"y\", 0, 1} }\nResources = {}\n");
    Start(1);
    // Six values: a trade stall of id 0, not upgraded, running, on an opened slot.
    ASSERT_EQ(factory_->stalls.size(), 1u);
    EXPECT_EQ(factory_->stalls[0]->kind, kStallTrade);
    EXPECT_EQ(factory_->stalls[0]->addedLevels, 0);
    EXPECT_EQ(factory_->stalls[0]->state, kStateWorking);
    // Its fifth value 0 left the five-value slot for sale; this slot, with a stall on it, is not.
    EXPECT_FALSE(level_->GetSlot(0)->forSale);
    // Labels the string table lacks: looked up, logged, stored as it answers.
    EXPECT_EQ(level_->GetDescriptions(kStallTrade)[0]->name, TString("#####"));
    EXPECT_EQ(level_->GetStory().startText, TString("#####"));
    EXPECT_GE(LogCount("no_such_label"), 1);
    EXPECT_GE(LogCount("no_story_label"), 1);
}

TEST_F(LevelDataTest, TheLayoutsTablesMissingAreLoggedAndSkipped)
{
    PutPlain();
    const std::string info = "Trade = {}\nBonus = {}\nAttr = {}\nMain = { task = {} }\nMonsters = {}\n"
                             "Customer = { prob = {} }\n";
    // Level 1 has no Entry and no Slot table.
    PutLevel(1, info, "LandElement = { {2, \"a:images/l\", 1, 1} }\nResources = {}\n");
    Start(1);
    EXPECT_EQ(LogCount("level_1_gr.lua: no table Entry"), 1);
    EXPECT_EQ(LogCount("level_1_gr.lua: no table Slot"), 2);  // the listing and the load
    EXPECT_EQ(level_->GetLandElementCount(), 1);
    // Level 2 has Entry without its monster list, and no Resources.
    PutLevel(2, info, "Entry = { customer = {} }\nLandElement = {}\nSlot = {}\n");
    Start(2);
    EXPECT_EQ(LogCount("level_2_gr.lua: no list Entry.monster"), 1);
    // No slot to build on: nothing that asks for a stall can be met.
    EXPECT_EQ(LogCount("level_1_gr.lua: no building slots; the level cannot be won"), 1);
    EXPECT_EQ(LogCount("level_2_gr.lua: no building slots; the level cannot be won"), 1);
    // An empty or missing Resources: location 0; a first entry without a digit too.
    EXPECT_EQ(level_->GetLevelLocation(), 0);
    PutLevel(3, info, "Entry = { customer = {}, monster = {} }\nLandElement = {}\nSlot = {}\nResources = {}\n");
    Start(3);
    EXPECT_EQ(level_->GetLevelLocation(), 0);
    // "loc" has no digit, so location 0; "other_7" still becomes the last group.
    PutLevel(4, info, "Entry = { customer = {}, monster = {} }\nLandElement = {}\nSlot = {}\n"
                      "Resources = { \"loc\", \"other_7\" }\n");
    Start(4);
    EXPECT_EQ(level_->GetLevelLocation(), 0);
    EXPECT_EQ(Groups().back(), "other_7");
}

TEST_F(LevelDataTest, ResourcesOfPrebuiltStallsAreListedAgain)
{
    PutPlain();
    // Trade entries: plain, draft, draft with access; the three slots build ids 1, 0 and -1.
    PutLevel(1, "Trade = { {}, {is_draft = 1}, {is_draft = 1, is_draft_access = 1} }\nBonus = {}\nAttr = {}\n"
                "Main = { task = {} }\nMonsters = {}\nCustomer = { prob = {} }\n",
             "Entry = { customer = {}, monster = {} }\nLandElement = {}\n"
             "Slot = { {1, 1, \"x\", \"y\", 0, 1, 1, 0, 0}, {1, 1, \"x\", \"y\", 0, 1, 0, 0, 0},"
             " {1, 1, \"x\", \"y\", 0, 1, -1, 0, 0} }\nResources = {}\n");
    // Only the logic is made; the listing is called directly, with no Start.
    Make();
    std::vector<TString> groups;
    level_->ListLevelResources(1, groups);
    // Hands the list to the fixture so Groups() reads it.
    groups_ = groups;
    const std::vector<std::string> all = Groups();
    // Groups 8 and 9 are the offered stalls 0 and 2; the draft without access, id 1, is not among
    // them.
    const std::vector<std::string> stalls(all.begin() + 8, all.begin() + 10);
    EXPECT_EQ(stalls, (std::vector<std::string>{"trade_stall_0", "trade_stall_2"}));
    // The slots' stalls follow at the end in slot order, id 1 then 0, with -1 left out.
    EXPECT_EQ(all.back(), "trade_stall_0");
    EXPECT_EQ(all[all.size() - 2], "trade_stall_1");
    // After the listing every trade id counts as used.
    EXPECT_EQ(level_->GetStallUse(kStallTrade), (std::vector<int32_t>{1, 1, 1}));
    // The slot's id -1 is logged as not offered.
    EXPECT_EQ(LogCount("the stall of kind 1 and id -1 is not offered"), 1);
}

// --- Runaway level scripts ---

// A level whose info or layout did not run, or was stopped while it was
// read, does not load: it would start with no tasks, no money or no map, a
// level that can never be won. The log names the level, the file and the
// place of the error; a runaway costs one budget, and the layout after a
// failed info is not run at all.
TEST_F(LevelDataTest, ALevelWhoseScriptsFailedDoesNotLoad)
{
    // A budget of 0.05 s per script run.
    SetSetting(kSettingScriptTimeBudget, "0.05");
    PutPlain();
    // Level tables without Main, so a row can put its own Main after them.
    const std::string tables = "Trade = {}\nBonus = {}\nAttr = {}\nMonsters = {}\nCustomer = { prob = {} }\n";
    const std::string info = tables + "Main = { task = {}, start_gold = 100 }\n";
    const std::string layout = "Entry = { customer = {}, monster = {} }\nLandElement = {}\n"
                               "Slot = { {45, 33, \"x\", \"y\", 0} }\nResources = {}\n";
    struct Row
    {
        const char* what;
        std::string info;
        std::string layout;
        const char* file;   // the file that failed
        const char* where;  // the place and error the log names
    } const rows[] = {
        {"a loop at the top of the info", "while true do end\n" + info, layout, "info",
         ":1: script ran longer than 0.05 s"},
        {"a loop of protected calls in the info",
         "while true do pcall(function() while true do end end) end\n" + info, layout, "info",
         ":1: script ran longer than 0.05 s"},
        {"a slow pattern match in the info",
         "local x = string.find(string.rep(\"a\", 5000), \"(.-)(.-)(.-)b\")\n" + info, layout,
         "info", ":1: script ran longer than 0.05 s"},
        {"a looping handler on the Main table",
         tables + "Main = setmetatable({ task = {} }, { __index = function(t, k)\n  while true do "
                  "end\nend })\n",
         layout, "info", ":7: script "},
        {"a runaway coroutine whose error the info would keep",
         "local co = coroutine.create(function()\n  while true do "
         "end\nend)\ncoroutine.resume(co)\n" +
             info,
         layout, "info", ":2: script ran longer than 0.05 s"},
        {"an error in the info", "local x = 1\nerror(\"broken\")\n" + info, layout, "info",
         ":2: broken"},
        {"an error in the layout", info, "local x = 1\nerror(\"broken\")\n" + layout, "gr",
         ":2: broken"},
        {"a loop in the layout", info, layout + "while true do end\n", "gr",
         ":5: script ran longer than 0.05 s"},
    };
    // Levels 21 on, one per row.
    int n = 20;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        PutLevel(++n, row.info, row.layout);
        const std::string file = "level_" + std::to_string(n) + "_" + row.file + ".lua";
        // The stop count before this level's load.
        const int stops = GetRunawayStopCount();
        const int before = LogCount("not started");
        // As the level screen loads a level: the stops forgotten, the groups
        // listed, then the start.
        ForgetRunawayStops();
        std::vector<TString> groups;
        Make();
        level_->ListLevelResources(n, groups);
        // Start fails for every row.
        EXPECT_FALSE(Start(n));
        // One budget for a runaway, however often the load reads the file.
        const bool runaway = std::string(row.where).find("script") != std::string::npos;
        // One stop per runaway, however many times the file is read.
        EXPECT_EQ(GetRunawayStopCount(), stops + (runaway ? 1 : 0));
        EXPECT_EQ(LogCount("not started"), before + 1) << Log();
        const std::string line = "level " + std::to_string(n) + " not started: ";
        // The last "not started" line, which belongs to this level.
        const size_t at = Log().rfind(line);
        ASSERT_NE(at, std::string::npos) << Log();
        const std::string said = Log().substr(at, Log().find('\n', at) - at);
        EXPECT_NE(said.find(file + " failed: "), std::string::npos) << said;
        EXPECT_NE(said.find(file + row.where), std::string::npos) << said;
        // No slots: nothing of the layout was kept.
        EXPECT_EQ(level_->GetSlotCount(), 0);
    }
    // The same files, mended, load.
    PutLevel(++n, info, layout);
    Make();
    EXPECT_TRUE(Start(n)) << Log();
    EXPECT_EQ(level_->GetSlotCount(), 1);
    // start_gold 100 reaches the economy.
    EXPECT_EQ(level_->GetEconomic().GetMoney(), 100);
}

}  // namespace

namespace
{

// A level script that fails says where and why in every line about it: a
// memory bomb, a runaway and an error each name the file, the line and the
// cause, in the failed run's line as in the level's; no status number.
TEST_F(LevelDataTest, AFailedLevelScriptSaysWhereAndWhy)
{
    // A memory ceiling of 8, the MB the expected lines name.
    SetSetting(kSettingScriptMemoryCeiling, "8");
    PutPlain();
    const std::string info = "Trade = {}\nBonus = {}\nAttr = {}\nMonsters = {}\nCustomer = { prob = {} }\n"
                             "Main = { task = {}, start_gold = 100 }\n";
    struct Row
    {
        const char* what;
        std::string info;
        const char* failed;  // the run's failure in words
        const char* where;   // after the file's name
        // The time budget: short only where the row is the runaway, so a
        // loaded machine cannot turn a memory bomb into a stop for time.
        const char* budget = "60";
    } const rows[] = {
        {"a table.concat memory bomb",
         "local t, s = {}, string.rep(\"x\", 65536)\nfor i = 1, 4096 do t[i] = s end\n"
         "local all = table.concat(t)\n" + info,
         "stopped", ":3: script stopped: it needed more memory than the 8 MB its state may hold"},
        {"a string doubling", "local s = \"x\" while true do s = s .. s end\n" + info, "stopped",
         ":1: script stopped: it needed more memory than the 8 MB"},
        {"a loop", "local n = 0\nwhile true do n = n + 1 end\n" + info, "stopped",
         ":2: script ran longer than 0.05 s", "0.05"},
        {"an error", "local x = 1\nerror(\"broken\")\n" + info, "a run-time error", ":2: broken"},
    };
    // Levels 41 to 44, one per row.
    int n = 40;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row sets its own budget: "60" unless the row gives one.
        SetSetting(kSettingScriptTimeBudget, row.budget);
        PutLevel(++n, row.info);
        const std::string file = "level_" + std::to_string(n) + "_info.lua";
        ForgetRunawayStops();
        Make();
        EXPECT_FALSE(Start(n));
        const std::string log = Log();
        // The run's own failure line, the last of its kind in the log.
        const size_t failedAt = log.rfind("Failed to run script ");
        ASSERT_NE(failedAt, std::string::npos) << log;
        const std::string failed = log.substr(failedAt, log.find('\n', failedAt) - failedAt);
        // Names the file, then the failure in words, then a colon.
        EXPECT_NE(failed.find(file + ": " + row.failed + ": "), std::string::npos) << failed;
        EXPECT_NE(failed.find(file + row.where), std::string::npos) << failed;
        const size_t notStartedAt = log.rfind("level " + std::to_string(n) + " not started: ");
        ASSERT_NE(notStartedAt, std::string::npos) << log;
        const std::string said = log.substr(notStartedAt, log.find('\n', notStartedAt) - notStartedAt);
        // The level's own line carries the same place and cause.
        EXPECT_NE(said.find(file + row.where), std::string::npos) << said;
        // The text "memory allocation error" appears in no line.
        EXPECT_EQ(log.find("memory allocation error"), std::string::npos) << log;
    }
}

// A level's scripts are judged by their own result: another script stopped
// while the level's files are read does not fail the level (nor does its
// line stand in the level's message); the level's own stop does.
TEST_F(LevelDataTest, ALevelIsJudgedByItsOwnScriptsNotByAnotherScriptsStop)
{
    // A budget of 0.05 s per script run.
    SetSetting(kSettingScriptTimeBudget, "0.05");
    PutAsset("scripts/levels/level_30_info.lua",
             "Main = setmetatable({ task = {} }, { __index = function(t, k)\n"
             "  if k == \"spin\" then while true do end end\nend })\n");
    // Reads the level's file as it is made; its Main handler loops only when asked for "spin".
    TLevelScript level(TString("scripts/levels/level_30_info.lua"));
    TScript other;
    // Another script's runaway returns nonzero.
    EXPECT_NE(other.DoLuaString("local n = 0\nwhile true do n = n + 1 end"), 0);
    TString why;
    // That stop is not counted against the level.
    EXPECT_FALSE(level.Failed(&why)) << why.CStr();

    std::unique_ptr<TLuaTable> main = level.Table("Main");
    ASSERT_NE(main, nullptr);
    // Reading "spin" runs the looping handler; it is stopped and the default comes back.
    EXPECT_EQ(main->GetString("spin", "fallback"), TString("fallback"));
    ASSERT_TRUE(level.Failed(&why));
    const std::string said = why.CStr();
    EXPECT_NE(said.find("level_30_info.lua:2: script ran longer than 0.05 s"), std::string::npos) << said;
}

// A level's info script that leaves 20,000 looping "__gc" handlers: its
// state's close, as the reader goes, gives them one short budget together,
// the first is stopped there and the rest are freed unrun (a level once
// waited a minute for them, and a signal in that time was not taken).
TEST_F(LevelDataTest, ALevelScriptsLoopingFinalisersCostItsCloseOneShortBudget)
{
    // A 120 s deadline fails the test with its message if the close costs one budget per handler.
    const testdeadline::TTestDeadline deadline(120, "the level script's handlers ran one budget each");
    // A 1 s budget: 20000 handlers at one budget each would run far past the deadline.
    SetSetting(kSettingScriptTimeBudget, "1");
    PutAsset("scripts/levels/level_31_info.lua",
             "local spin = function()\n  local n = 0 while true do n = n + 1 end\nend\n"
             "kept = {}\nfor i = 1, 20000 do\n"
             "  local p = newproxy(true) getmetatable(p).__gc = spin kept[i] = p\nend\n"
             "Main = { task = {} }\n");
    {
        // The level script lives in its own block, so its state closes at the brace.
        TLevelScript level(TString("scripts/levels/level_31_info.lua"));
        // Making the proxies and their handlers is not a failure.
        EXPECT_FALSE(level.Failed());
    }
    // One guard line for the whole close.
    EXPECT_EQ(LogCount("runaway guard: "), 1) << Log();
    EXPECT_EQ(LogCount("level_31_info.lua:2: script stopped: its state is closing"), 1) << Log();
    // Clears the budget setting for the tests that follow.
    SetSetting(kSettingScriptTimeBudget, "");
}

}  // namespace
