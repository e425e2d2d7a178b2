// Every shipped level, 1 to 60, loaded as the level start loads it: no
// error line from any loader nor a complaint of the string table, the location its layout names, and every
// group its resource list names queued from the game's resource script
// without a missing file; the story's money text names the level's own
// money target, grouped as every number a player reads; a full trade stall
// sells longer than a courier walks to it from any entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>

#include "game/app/Res.h"
#include "game/app/TextFormat.h"
#include "game/level/Courier.h"
#include "game/level/Economic.h"
#include "game/level/LevelObjects.h"
#include "game/level/support/LevelDataFixture.h"
#include "script/LuaTable.h"
#include "script/Script.h"

namespace
{

class ShippedLevelsTest : public LevelDataFixture
{
protected:
    void SetUp() override { UseShippedAssets(); }
};

TEST_F(ShippedLevelsTest, EveryLevelLoadsWithoutAnErrorAndItsGroupsResolve)
{
    TRes* res = TRes::GetInstance();
    ASSERT_NE(res, nullptr);
    std::set<std::string> queued;
    for (int n = 1; n <= 60; ++n)
    {
        SCOPED_TRACE("level " + std::to_string(n));
        const size_t logBefore = Log().size();
        level_.reset();
        Start(n);
        const std::string log = Log().substr(logBefore);
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        // The story's texts are written in the string table's own escapes.
        EXPECT_EQ(log.find("Non-matched percent"), std::string::npos) << log;
        EXPECT_EQ(WithoutBackgroundLines(log).find("level data"), std::string::npos) << log;
        // Story levels walk the five locations ten at a time; sandbox and
        // defender levels one each.
        const int location = n <= 50 ? (n - 1) / 10 : (n - 51) % 5;
        EXPECT_EQ(level_->GetLevelLocation(), location);
        EXPECT_GT(level_->GetSlotCount(), 0);
        EXPECT_FALSE(level_->GetCustomerEntries().empty());
        EXPECT_FALSE(hud_->conditions.empty());
        // The groups past the eight every level loads are the level's own.
        ASSERT_GT(groups_.size(), 8u);
        for (size_t i = 8; i < groups_.size(); ++i)
        {
            const std::string group = groups_[i].CStr();
            std::unique_ptr<TLuaTable> table(res->GetScript()->GetGlobalTable(group.c_str()));
            EXPECT_NE(table, nullptr) << group;
            if (queued.insert(group).second) res->QueueGroup(groups_[i]);
        }
    }
    DestroySingletons();
    EXPECT_EQ(Log().find("LoadRes"), std::string::npos) << Log();
}

TEST_F(ShippedLevelsTest, TheMoneyTextTakesItsNumberFromTheLevelsMoneyTask)
{
    // One rule for the number: the string table's texts carry no digits, the
    // level's target is grouped into their "%d".
    int withNumber = 0;
    for (int n = 1; n <= 60; ++n)
    {
        SCOPED_TRACE("level " + std::to_string(n));
        const TString label = TString::Format("level_%d_story_money", n);
        const std::string written = LookUpLabel(label).CStr();
        EXPECT_EQ(written.find_first_of("0123456789"), std::string::npos) << written;
        level_.reset();
        Start(n);
        const std::string shown = level_->GetStory().moneyText.CStr();
        EXPECT_EQ(shown.find('%'), std::string::npos) << shown;
        int32_t target = -1;
        for (const auto& c : hud_->conditions)
            if (c.kind == kTaskMoney)
            {
                target = c.value;
                break;
            }
        if (written.find("%d") == std::string::npos) continue;
        ++withNumber;
        ASSERT_GE(target, 0) << "a text with a number needs a money task";
        std::string expected = written;
        expected.replace(expected.find("%d"), 2, FormatThousands(target, "%d").CStr());
        EXPECT_EQ(shown, expected);
    }
    EXPECT_GT(withNumber, 50);
}

TEST_F(ShippedLevelsTest, AFullStallOutlastsACouriersTripOnEveryLevel)
{
    // A full trade stall, at any upgrade level of any trade stall a level
    // offers, sells out after a whole number of sale ticks: the first may
    // come at once. A courier walks from a customer entry to the entrance of
    // a stall on a plot (either side, as the stall faces), walked as the
    // game walks it, in 16 ms frames.
    for (int n = 1; n <= 60; ++n)
    {
        SCOPED_TRACE("level " + std::to_string(n));
        level_.reset();
        ASSERT_TRUE(Start(n));
        const int32_t tick = level_->GetEconomic().GetPayoutInterval();
        int32_t sellOut = INT32_MAX;
        for (const auto& d : level_->GetDescriptions(kStallTrade))
        {
            const auto& trade = static_cast<const STradeStallDesc&>(*d);
            for (int32_t up = 0; up < static_cast<int32_t>(trade.goodStore.size()); ++up)
            {
                const int32_t sub = std::max(1, LevelValue(trade.goodSub, up));
                const int32_t ticks = (LevelValue(trade.goodStore, up) + sub - 1) / sub;
                sellOut = std::min(sellOut, (ticks - 1) * tick);
            }
        }
        ASSERT_NE(sellOut, INT32_MAX) << "no trade stall offered";

        Courier courier(*level_, 0, -1);
        courier.CreateSprites(1, -100, -100);
        int32_t longest = 0;
        std::string where;
        const SGameObjectCommon& common = level_->GetCommon();
        for (int32_t i = 0; i < level_->GetSlotCount(); ++i)
        {
            const SSlot& slot = *level_->GetSlot(i);
            const TGridCell cell = WalkGrid::PixelToCell(slot.x, slot.y);
            for (const TPoint side : {common.rightEntry, common.leftEntry})
                for (const TPoint entry : level_->GetCustomerEntries())
                {
                    courier.SetPositionInt(entry.x, entry.y);
                    ASSERT_TRUE(courier.WalkTo(cell.column + side.x, cell.row + side.y, true));
                    int32_t ms = 0;
                    while (courier.IsWalking() && ms < 600000)
                    {
                        fake_clock::gNow += 16;
                        ms += 16;
                        courier.Update();
                    }
                    if (ms > longest)
                    {
                        longest = ms;
                        where = "plot " + std::to_string(i) + " from (" + std::to_string(entry.x) + ", " +
                                std::to_string(entry.y) + ")";
                    }
                }
        }
        EXPECT_GT(sellOut, longest) << "a full stall sells out in " << sellOut << " ms, a courier walks " << longest
                                    << " ms to " << where << " (" << courier.GetSpeed() << " ms a step)";
    }
}

}  // namespace
