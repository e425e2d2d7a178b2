// The level start on the shipped level 1: the helper begun after the load
// and told of a restore only for the saved level's own number, a second
// start leaving nothing of the first, the grid overlay and caption made
// afresh, and the location's two music pieces chosen at random.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/app/Player.h"
#include "game/app/Singleton.h"
#include "game/app/support/ProfileFolder.h"
#include "game/level/GameLogic.h"
#include "game/level/support/LevelDataFixture.h"
#include "graphics/TextGraphic.h"

namespace
{

class LevelStartTest : public LevelDataFixture
{
protected:
    LevelStartTest() { UseShippedAssets(); }
    ~LevelStartTest() override
    {
        level_.reset();
        DestroySingletons();
    }

    gameapptest::ProfileFolder profile_;
};

TEST_F(LevelStartTest, TheHelperHearsOfARestoreOnlyForTheSavedLevel)
{
    TPlayer* player = TPlayer::GetInstance();
    player->CreateNewUser("tester");
    player->SetCurrentUser(0);
    LevelSnapshot saved;
    saved.level = 1;
    saved.valid = true;
    saved.levelTime = 1000;
    player->SaveLevelState(saved);
    Make();
    level_->StartLevel(2);
    level_->StartLevel(1);
    EXPECT_EQ(helper_.begun, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(helper_.begunRestoring, (std::vector<bool>{false, true}));
    EXPECT_FALSE(level_->IsRestoring()) << "cleared once the helper has begun";
    EXPECT_FALSE(player->GetSavedLevel().valid) << "level 1 took it back";
}

TEST_F(LevelStartTest, ASecondStartLeavesNothingOfTheFirst)
{
    Make();
    level_->StartLevel(1);
    const int32_t stalls = level_->GetStallCount();
    const int32_t slots = level_->GetSlotCount();
    ASSERT_GT(stalls, 0);
    TMySprite* net = level_->GetPassNet();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->GetPosition().x, 400.0f);
    EXPECT_EQ(net->GetPosition().y, 300.0f);
    ASSERT_NE(level_->GetCaption(), nullptr);
    EXPECT_STREQ(level_->GetCaption()->GetText().CStr(), "level 1");
    EXPECT_FALSE(level_->IsDebugGridOn());
    const FakeLightning* lightning = factory_->lightning;
    level_->StartLevel(1);
    EXPECT_EQ(level_->GetStallCount(), stalls);
    EXPECT_EQ(level_->GetSlotCount(), slots);
    EXPECT_EQ(factory_->stallDeaths, stalls) << "every stall of the first start went";
    EXPECT_NE(factory_->lightning, lightning);
    EXPECT_EQ(helper_.releases, 2) << "each start clears the level first";
    EXPECT_EQ(helper_.begun, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(hud_->updates, 1) << "one first update of the new HUD";
    level_->ClearLevel();
    EXPECT_EQ(level_->GetPassNet(), nullptr);
    EXPECT_EQ(level_->GetCaption(), nullptr);
}

TEST_F(LevelStartTest, EachStartPicksOneOfTheLocationsTwoPieces)
{
    std::set<std::string> heard;
    Make();
    for (int start = 0; start < 16; ++start)
    {
        level_->StartLevel(1);
        heard.insert(level_->GetMusic().CStr());
    }
    EXPECT_EQ(heard, (std::set<std::string>{"game_logic_audio:audio/music/locat_0_0",
                                            "game_logic_audio:audio/music/locat_0_1"}));
    // A location the list does not reach plays nothing: the game's info
    // with an empty list.
    const std::string info = "scripts/game_logic/game_logic_info.lua";
    PutAsset(info, ShippedAsset(info) + "\ngGameObjectCommon.locat = {}\n");
    Make();
    level_->StartLevel(1);
    EXPECT_TRUE(level_->GetMusic().IsEmpty());
    EXPECT_EQ(LogCount("has no music in locat"), 1);
}

}  // namespace
