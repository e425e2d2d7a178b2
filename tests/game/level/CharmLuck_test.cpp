// A charm's luck need, however the charm came onto the level: built and
// upgraded in play, standing there from the level's start (open or put up
// for sale and then bought), brought back by a saved level (placed or for
// sale), or resumed after it was built in play. Each of the game's charms on
// a level of the game's own stalls: the economy holds its need once, at the
// amount of its level; broken as a monster breaks it, it works again once the
// Rides give enough luck, and its words say its need; cleared away, sold or
// destroyed by a monster, its need goes with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/AssetManager.h"
#include "core/support/FakeClock.h"
#include "game/app/Player.h"
#include "game/app/Res.h"
#include "game/app/Singleton.h"
#include "game/app/support/ProfileFolder.h"
#include "game/level/BonusStall.h"
#include "game/level/Economic.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelFactory.h"
#include "game/level/LevelRecords.h"
#include "game/level/support/LevelDataFixture.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageDisplay.h"

namespace
{

// A level of the game's: every charm kind and the meadow's slots.
constexpr int32_t kCharmLuckLevel = 51;
// The charm's plot and the Rides' plots (at the level's own slot places,
// none of them in the charm's area), each Ride at its top level.
constexpr int32_t kCharmLuckSlot = 0;
constexpr int32_t kCharmLuckRides = 9;
constexpr int32_t kCharmLuckRideLevel = 3;

class CharmLuckFactory : public FakeFactory
{
public:
    std::unique_ptr<TLevelStall> MakeStall(ILevelContext& level, int32_t kind, const SStallDesc& desc) override
    {
        return real_.MakeStall(level, kind, desc);
    }

private:
    TLevelFactory real_;
};

enum class TCharmLuckWay
{
    kBuiltInPlay,
    kAtStart,
    kAtStartForSale,
    kRestored,
    kRestoredForSale,
    kResumedAfterPlay,
};

enum class TCharmLuckEnd
{
    kCleared,
    kSold,
    kDestroyed,
};

class CharmLuckTest : public LevelDataFixture
{
protected:
    CharmLuckTest() : display_(800, 600)
    {
        UseShippedAssets();
        SetGlobalAssetManager(&manager_);
        RegisterTextureAssetLoader();
        player_ = TPlayer::GetInstance();
        player_->CreateNewUser("tester");
        player_->SetCurrentUser(0);
    }
    ~CharmLuckTest() override
    {
        level_.reset();
        DestroySingletons();
        ClearAssetLoaders();
        SetGlobalAssetManager(nullptr);
    }

    // The level's layout with its slots all open: the Rides on theirs and,
    // with a charm row, the charm on the first ("" leaves it empty).
    void PutLayout(const std::string& charmRow)
    {
        std::string text = ShippedAsset("scripts/levels/level_" + std::to_string(kCharmLuckLevel) + "_gr.lua");
        size_t at = text.find("Slot=");
        ASSERT_NE(at, std::string::npos);
        for (int32_t slot = 0; slot <= kCharmLuckRides; ++slot)
        {
            at = text.find("\",", text.find("fun_slot_", at));
            ASSERT_NE(at, std::string::npos);
            at += 2;
            const size_t end = text.find('}', at);
            const std::string tail =
                slot == kCharmLuckSlot ? (charmRow.empty() ? "1" : charmRow)
                                       : "1,0,0," + std::to_string(kCharmLuckRideLevel) + ",0";
            text.replace(at, end - at, tail);
        }
        PutAsset("scripts/levels/level_" + std::to_string(kCharmLuckLevel) + "_gr.lua", text);
    }
    void Start()
    {
        level_.reset();
        level_ = std::make_unique<TGameLogic>(std::make_unique<CharmLuckFactory>(), kSeed);
        if (!loaded_)
        {
            std::vector<TString> groups;
            level_->ListLevelResources(kCharmLuckLevel, groups);
            for (const TString& group : groups) TRes::GetInstance()->LoadGroupNow(group);
            loaded_ = true;
        }
        ASSERT_TRUE(level_->StartLevel(kCharmLuckLevel));
    }
    Economic& Eco() { return level_->GetEconomic(); }
    // Frames of 50 ms until done holds (at most a minute of play).
    bool Play(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1200; ++i)
        {
            if (done()) return true;
            fake_clock::gNow += 50;
            level_->Update();
        }
        return done();
    }
    TLevelStall* Charm()
    {
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
            if (level_->GetStallAt(i)->kind == kStallBonus) return level_->GetStallAt(i);
        return nullptr;
    }
    std::vector<TLevelStall*> Rides()
    {
        std::vector<TLevelStall*> rides;
        for (int32_t i = 0; i < level_->GetStallCount(); ++i)
            if (level_->GetStallAt(i)->kind == kStallAttraction) rides.push_back(level_->GetStallAt(i));
        return rides;
    }
    static bool Works(const TLevelStall* s) { return s != nullptr && s->active && s->state == kStateWorking; }
    // Built on its plot as the player builds it, and upgraded so often.
    void BuildInPlay(int32_t description, int32_t upgrades)
    {
        PutLayout("");
        Start();
        level_->StartStallDrag(true, kStallBonus, description, 0, 0);
        for (int i = 0; i < 6; ++i) level_->Update();
        const SSlot* slot = level_->GetSlot(kCharmLuckSlot);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(level_->OnMouseDown(slot->x + 1, slot->y + 1));
        ASSERT_NE(Charm(), nullptr);
        ASSERT_TRUE(Play([&] { return Charm()->state != kStateBuilding; }));
        for (int32_t i = 0; i < upgrades; ++i)
        {
            const int32_t before = Charm()->level;
            Charm()->Upgrade(true);
            ASSERT_TRUE(Play([&] { return Charm()->level > before && Charm()->state != kStateUpgrading; }));
        }
    }
    // The level resumed from the saved charm record and its Rides.
    void Restore(int32_t description, int32_t upgrades, bool placed)
    {
        PutLayout("");
        LevelSnapshot s;
        s.level = kCharmLuckLevel;
        s.valid = true;
        s.levelTime = 30000;
        s.money = 5000;
        s.mana = 500;
        s.workers = 10;
        s.gameObjects = {{kStallBonus, description, kCharmLuckSlot, placed, upgrades, false, 0}};
        for (int32_t slot = 1; slot <= kCharmLuckRides; ++slot)
            s.gameObjects.push_back({kStallAttraction, 0, slot, true, kCharmLuckRideLevel, false, 0});
        ASSERT_TRUE(player_->SaveLevelState(s));
        Start();
    }
    void Buy()
    {
        TLevelStall* charm = Charm();
        ASSERT_FALSE(charm->active);
        charm->Purchase(true);
        ASSERT_TRUE(Play([&] { return Works(Charm()); }));
    }

    gameapptest::ProfileFolder profile_;
    TPlayer* player_ = nullptr;
    ImageDisplay display_;
    TAssetManager manager_;
    bool loaded_ = false;
};

TEST_F(CharmLuckTest, EveryCharmHoweverItCameNeedsItsLuckOnceAndComesBackOnceTheRidesGiveIt)
{
    ASSERT_TRUE(display_.Ready());
    const struct
    {
        TCharmLuckWay way;
        const char* what;
    } ways[] = {
        {TCharmLuckWay::kBuiltInPlay, "built in play"},
        {TCharmLuckWay::kAtStart, "there from the start"},
        {TCharmLuckWay::kAtStartForSale, "for sale from the start, bought"},
        {TCharmLuckWay::kRestored, "restored"},
        {TCharmLuckWay::kRestoredForSale, "restored for sale, bought"},
        {TCharmLuckWay::kResumedAfterPlay, "built in play, resumed"},
    };
    // The level offers every charm the game has.
    PutLayout("");
    Start();
    const int32_t charms = static_cast<int32_t>(level_->GetDescriptions(kStallBonus).size());
    int32_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ORVELLE_SOURCE_DIR) / "assets/scripts/game_logic/bonus"))
        files += entry.path().extension() == ".lua" ? 1 : 0;
    ASSERT_EQ(charms, files);
    int32_t lucky = 0;
    int32_t n = 0;
    for (int32_t description = 0; description < charms; ++description)
    {
        for (const auto& way : ways)
            for (const int32_t asked : {0, 2})
            {
                // Every way of clearing a charm away, in turn.
                const TCharmLuckEnd end = static_cast<TCharmLuckEnd>(n++ % 3);
                const std::string row = "1,2," + std::to_string(description) + "," + std::to_string(asked) + ",0";
                switch (way.way)
                {
                    case TCharmLuckWay::kBuiltInPlay: BuildInPlay(description, asked); break;
                    case TCharmLuckWay::kAtStart:
                        PutLayout(row);
                        Start();
                        break;
                    case TCharmLuckWay::kAtStartForSale:
                        PutLayout(row + ",1");
                        Start();
                        break;
                    case TCharmLuckWay::kRestored: Restore(description, asked, true); break;
                    case TCharmLuckWay::kRestoredForSale: Restore(description, asked, false); break;
                    case TCharmLuckWay::kResumedAfterPlay:
                        BuildInPlay(description, asked);
                        level_->SaveLevelState();
                        ASSERT_TRUE(player_->GetSavedLevel().valid);
                        Start();
                        break;
                }
                if (HasFatalFailure()) return;
                ASSERT_NE(Charm(), nullptr);
                if (way.way == TCharmLuckWay::kAtStartForSale || way.way == TCharmLuckWay::kRestoredForSale) Buy();
                if (HasFatalFailure()) return;
                TLevelStall* charm = Charm();
                const SStallDesc& desc = *charm->description;
                const std::string what = std::string(desc.name.CStr()) + ", " + way.what + ", " +
                                         std::to_string(asked) + " upgrades";
                SCOPED_TRACE(what);
                ASSERT_EQ(Rides().size(), static_cast<size_t>(kCharmLuckRides));
                ASSERT_TRUE(Play([&] { return Works(Charm()); }));
                // No discount charm stands near it: it needs its level's luck.
                const int32_t need = desc.lucky.empty() ? 0 : LevelValue(desc.lucky, charm->level);
                EXPECT_EQ(charm->level, std::min(asked, desc.levelCount - 1));
                EXPECT_EQ(Eco().GetNeedTotal(), need);
                EXPECT_EQ(charm->coverageNeed, need);
                ASSERT_GE(Eco().GetCoverage(), need) << "the Rides give enough";

                // A monster breaks it as the Rides fall short: it stays
                // broken and says what it needs, what they give and what
                // brings it back.
                charm->Break(true, false);
                std::vector<TLevelStall*> broken;
                for (TLevelStall* ride : Rides())
                {
                    if (need == 0 || Eco().GetCoverage() < need) break;
                    ride->Break(true, false);
                    broken.push_back(ride);
                }
                for (int i = 0; i < 10; ++i) level_->Update();
                if (need > 0)
                {
                    ++lucky;
                    EXPECT_EQ(charm->state, kStateBroken);
                    const std::vector<TDataArg> words = BrokenCharmWords(*charm, Eco());
                    ASSERT_EQ(words.size(), 4u);
                    EXPECT_STREQ(words[0].text.CStr(), desc.name.CStr());
                    EXPECT_EQ(words[1].number, need);
                    EXPECT_EQ(words[2].number, Eco().GetCoverage());
                    EXPECT_LT(words[2].number, need);
                    EXPECT_EQ(words[3].number, need);
                }
                else
                {
                    EXPECT_TRUE(broken.empty());
                    EXPECT_TRUE(Works(charm)) << "a charm that needs no luck is back at once";
                }
                for (TLevelStall* ride : broken) ride->Repair(true);
                EXPECT_TRUE(Play([&] { return Works(Charm()); })) << "back once the Rides give enough";
                EXPECT_EQ(Eco().GetNeedTotal(), need);

                // Cleared away, sold or destroyed: its need goes with it.
                const int32_t id = charm->id;
                switch (end)
                {
                    case TCharmLuckEnd::kCleared:
                        charm->Crash(true);
                        EXPECT_TRUE(Play([&] { return level_->FindStall(id) == nullptr; }));
                        break;
                    case TCharmLuckEnd::kSold:
                        charm->FindBuyer(true);
                        ASSERT_TRUE(Play([&] { return charm->buyerWaiting; }));
                        charm->Sell(true);
                        EXPECT_TRUE(Play([&] { return !charm->active; }));
                        break;
                    case TCharmLuckEnd::kDestroyed:
                        // As a monster's destroying action does.
                        charm->Destroy();
                        level_->FreeSlot(charm->slotIndex);
                        EXPECT_TRUE(Play([&] { return level_->FindStall(id) == nullptr; }));
                        break;
                }
                EXPECT_EQ(Eco().GetNeedTotal(), 0) << "cleared " << static_cast<int>(end);
                EXPECT_FALSE(Eco().IsNeedSatisfied(id));
            }
    }
    EXPECT_GT(lucky, 0) << "no charm needs luck";
}

}  // namespace
