// The player's clicks on a level while a monster attacks: the game's own
// monster (its click mask a real picture on the offscreen display) in a
// level logic with fake stalls and a plot. A click beside the monster goes
// on to the stalls and plots as at any other time; a click on it is taken
// and does it no harm, and its attack goes on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AssetManager.h"
#include "core/support/FakeClock.h"
#include "game/app/Res.h"
#include "game/app/Singleton.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelObjects.h"
#include "game/level/Monster.h"
#include "game/level/support/LevelFakes.h"
#include "game/level/support/LevelScripts.h"
#include "graphics/support/ImageDisplay.h"
#include "graphics/support/ImageFixtures.h"

namespace
{

// The click mask: 40 x 60, opaque, anchored at its bottom centre (the
// monster's feet); the plot's hit picture: 40 x 40, opaque.
constexpr int kMaskWidth = 40;
constexpr int kMaskHeight = 60;

std::string ClickMonsterScript(int moveType)
{
    return "Main = { image_pattern = 'm:images/m/%s%d', click_mask = 'm:images/m/click_mask', move_type = " +
           std::to_string(moveType) +
           ", speed = 100,\n"
           "         action_id = 1, action_time = 1500, post_action_time = 500 }\n"
           "BubbleInfo = { name = 'monster_name_0' }\n";
}

class MonsterClicksTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kFrameMs = 16;

    MonsterClicksTest()
    {
        fake_clock::gNow = 0;
        SetClockTimeSource(&fake_clock::FakeNow);
        SetGlobalAssetManager(&manager_);
        RegisterTextureAssetLoader();
        SetLevelHudMaker([this](TGameLogic&) {
            auto hud = std::make_unique<FakeHud>();
            hud_ = hud.get();
            return hud;
        });
        SetLevelHelper(&helper_);
        scripts_.Put("images/m/click_mask.png",
                     imagefx::PngFromArgb(kMaskWidth, kMaskHeight,
                                          std::vector<uint32_t>(kMaskWidth * kMaskHeight, 0xFFFF0000u)));
        scripts_.Put("images/game_logic/slot.png", imagefx::PngFromArgb(40, 40, std::vector<uint32_t>(1600, 0xFF808080u)));
        scripts_.Put("resources.lua", "m = { 'images/m/click_mask' }\ngame_logic_common = { 'images/game_logic/slot' }\n");
        scripts_.Put("scripts/game_logic/monsters/monster_0.lua", ClickMonsterScript(0));
        scripts_.Put("scripts/game_logic/monsters/monster_1.lua", ClickMonsterScript(1));
        scripts_.PutGameInfo(leveltest::MonsterManaScript(TFloatPoint(700, 580), 500));
        scripts_.PutLayout(1, leveltest::EntryScript({Centre(2, 50)}, {Centre(30, 32)}));
        loaded_ = display_.Ready();
        if (loaded_)
        {
            TRes::GetInstance()->LoadGroupNow("m");
            TRes::GetInstance()->LoadGroupNow("game_logic_common");
        }
        level_ = std::make_unique<TGameLogic>(std::make_unique<RealWalkersFactory>(), 1234);
        level_->BeginLevel(1, 0);
        level_->LoadLevel();
    }
    ~MonsterClicksTest() override
    {
        level_.reset();
        DestroySingletons();
        ClearAssetLoaders();
        SetGlobalAssetManager(nullptr);
        SetLevelHelper(nullptr);
        SetLevelHudMaker(nullptr);
        SetClockTimeSource(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }

    static TPoint Centre(int column, int row) { return TPoint(column * 20 + 10, row * 10 + 5); }
    // A working fake stall at (x, y) with its anchor on the cell.
    FakeStall& Stall(int32_t id, TPoint at, TPoint anchor)
    {
        auto stall = std::make_unique<FakeStall>(id, kStallTrade);
        FakeStall& s = *stall;
        level_->AddGameObject(std::move(stall), -1, false);
        s.SetPosition(at.x, at.y);
        s.placeOffsetX = anchor.x;
        s.placeOffsetY = anchor.y;
        s.state = kStateWorking;
        s.active = true;
        return s;
    }
    // Frames of 16 ms until done holds; false when it never did.
    bool FramesUntil(int most, const std::function<bool()>& done)
    {
        for (int i = 0; i < most; ++i)
        {
            if (done()) return true;
            fake_clock::gNow += kFrameMs;
            level_->Update();
        }
        return done();
    }
    Monster* SpawnedMonster(int32_t type)
    {
        SpawnEvent wave;
        wave.type = type;
        wave.entryIndex = 0;
        wave.manaReward = 40;
        wave.health = 100;
        wave.damage = 10;
        wave.value = 1000;
        level_->SpawnMonster(wave);
        return level_->GetMonsterCount() == 1 ? dynamic_cast<Monster*>(level_->GetMonsterAt(0)) : nullptr;
    }

    leveltest::LevelScriptFolder scripts_;
    TAssetManager manager_;
    ImageDisplay display_{800, 600};
    bool loaded_ = false;
    FakeHud* hud_ = nullptr;
    FakeHelper helper_;
    std::unique_ptr<TGameLogic> level_;
};

TEST_F(MonsterClicksTest, ClicksBesideAnAttackingMonsterReachTheMapAndOneOnItIsTakenWithoutHarm)
{
    for (const int32_t type : {0, 1})
    {
        SCOPED_TRACE(type == 0 ? "walker" : "flyer");
        level_->ClearLevel();
        level_->BeginLevel(1, 0);
        level_->LoadLevel();
        // The monster's stall, another one it leaves alone, and a plot for sale.
        FakeStall& attacked = Stall(7, {300, 300}, {15, 32});
        FakeStall& other = Stall(8, {600, 120}, {30, 14});
        other.serviceable = false;
        SSlot* plot = level_->AddSlot(120, 150, 5, 1);
        plot->forSale = true;
        const TPoint onPlot(plot->x + 1, plot->y + 1);
        ASSERT_TRUE(plot->HitTest(onPlot.x, onPlot.y));

        Monster* m = SpawnedMonster(type);
        ASSERT_NE(m, nullptr);
        // A flyer aims at any stall: its attack comes on a flight to the
        // stall it can harm.
        ASSERT_TRUE(FramesUntil(6000, [&] { return m->IsInAction(); }));
        ASSERT_EQ(attacked.outOfService, 1);
        const TFloatPoint at = m->GetPosition();
        const TPoint onMonster(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y) - kMaskHeight / 2);
        ASSERT_TRUE(m->HitTest(onMonster.x, onMonster.y));
        const float health = m->GetHealth();

        struct Case
        {
            const char* what;
            TPoint at;
            bool taken;
            int32_t stall;  // selected after it; -1 none
            int32_t slot;   // selected after it; -1 none
            int32_t tab;    // open after it
        };
        const Case cases[] = {
            {"another stall", {other.x, other.y}, true, 8, -1, kTabServices},
            {"a plot", onPlot, true, -1, 0, kTabLand},
            {"the attacked stall beside it", {attacked.x - 25, attacked.y}, true, 7, -1, kTabServices},
            // Taken by the monster: the selection stays, the mana shop opens.
            {"the monster itself", onMonster, true, 7, -1, kTabMana},
            {"the grass", {760, 40}, false, 7, -1, kTabMana},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const bool onIt = m->HitTest(c.at.x, c.at.y);
            ASSERT_EQ(onIt, std::string(c.what) == "the monster itself") << "the point is placed as named";
            ASSERT_TRUE(m->IsInAction());
            EXPECT_EQ(level_->OnMouseDown(c.at.x, c.at.y), c.taken);
            EXPECT_EQ(level_->GetSelectedStallId(), c.stall);
            EXPECT_EQ(level_->GetSelectedSlot(), c.slot);
            EXPECT_EQ(hud_->tab, c.tab);
            EXPECT_FLOAT_EQ(m->GetHealth(), health);
        }
        // The attack was not cut short: the stall is broken.
        ASSERT_TRUE(FramesUntil(600, [&] { return attacked.state == kStateBroken; }));
        EXPECT_EQ(attacked.outOfService, 0);
        EXPECT_FLOAT_EQ(m->GetHealth(), health);
        for (const std::string& call : hud_->calls) EXPECT_NE(call.rfind("kill", 0), 0u) << call;
    }
}

}  // namespace
