// Every shipped level, 1 to 60, loaded as the level start loads it: no
// error line from any loader, the location its layout names, and every
// group its resource list names queued from the game's resource script
// without a missing file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/app/Res.h"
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

}  // namespace
