// What the tests that play every shipped level share: the levels' numbers,
// a window link whose string table the test fills, and the fixture that
// starts a shipped level as the level screen starts it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/AssetIndex.h"
#include "core/AssetManager.h"
#include "core/AssetMap.h"
#include "core/Clock.h"
#include "core/FileTestSupport.h"
#include "core/StringTable.h"
#include "core/support/FakeClock.h"
#include "game/app/Res.h"
#include "game/app/Singleton.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "game/level/LevelFactory.h"
#include "game/level/LevelHud.h"
#include "game/wiring/GameWiring.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageDisplay.h"
#include "ui/WindowAppLink.h"

namespace levelstest
{

class TStringsLink : public TWindowAppLink
{
public:
    TStringTable* GetStringTable() const override { return const_cast<TStringTable*>(&strings); }
    TStringTable strings;
};

// The shipped levels, 1 to 60.
inline std::vector<int> AllLevels()
{
    std::vector<int> levels;
    for (int n = 1; n <= 60; ++n) levels.push_back(n);
    return levels;
}

// A shipped level on an 800 x 600 hidden display (so hit tests read the
// pictures a player sees), with the game's own factory and the HUD and
// helper the game's wiring installs, on a stepped clock; the parameter is
// the level's number.
class TEveryLevelTest : public ::testing::TestWithParam<int>
{
protected:
    TEveryLevelTest() : display_(800, 600)
    {
        fake_clock::gNow = 1000;
        SetClockTimeSource(&fake_clock::FakeNow);
        SetGlobalAssetManager(&manager_);
        RegisterTextureAssetLoader();
        RegisterAnimatedTextureAssetLoader();
        SetWindowAppLink(&link_);
        TGameSetup setup;
        WireGame(setup);
    }
    ~TEveryLevelTest() override
    {
        level_.reset();
        DestroySingletons();
        kept_.clear();
        std::filesystem::current_path(tree_.Root());
        ClearAssetLoaders();
        SetGlobalAssetManager(nullptr);
        SetLevelHudMaker(nullptr);
        SetWindowAppLink(nullptr);
        SetClockTimeSource(nullptr);
    }

    // Level n started as the level screen starts it, from the shipped
    // assets, its groups loaded (but for the sounds); its intro is still
    // open. OnLevelMade runs between the level's making and its start.
    //
    // Called again in the same test, it starts the level afresh for another
    // check: what the last start left (the level, its HUD, the helper and
    // every other one-of-a-kind object) is ended as at the test's end and
    // the game wired again as at its beginning, but the pictures the groups
    // loaded are kept, so the groups find them decoded (decoding a level's
    // pictures costs seconds, far more than starting it).
    void StartShippedLevel(int n, uint32_t seed)
    {
        if (started_)
        {
            level_.reset();
            hud_ = nullptr;
            DestroySingletons();
            SetLevelHudMaker(nullptr);
            fake_clock::gNow = 1000;
            TGameSetup setup;
            WireGame(setup);
        }
        started_ = true;
        ASSERT_TRUE(display_.Ready());
        std::filesystem::current_path(ORVELLE_SOURCE_DIR);
        ClearAssetIndex();
        ScanAssetFolder("assets", "");
        ASSERT_TRUE(link_.strings.LoadFile("strings.xml"));
        level_ = std::make_unique<TGameLogic>(std::make_unique<TLevelFactory>(), seed);
        level_->SetSoundSink([](const TString&, bool, bool) {});
        OnLevelMade();
        std::vector<TString> groups;
        level_->ListLevelResources(n, groups);
        for (const char* more : {"game_logic_common", "effect"}) groups.emplace_back(more);
        for (const TString& group : groups)
            if (!IsAudioGroup(group))
            {
                TRes::GetInstance()->LoadGroupNow(group);
                TAssetMap& map = TRes::GetInstance()->GetGroupMap(group);
                for (int i = 0; i < map.GetAssetCount(); ++i)
                    kept_.push_back(map.Lookup(map.GetAssetName(i), TAssetKind::kTexture));
            }
        level_->StartLevel(n);
        hud_ = dynamic_cast<HUD*>(&level_->GetHud());
        ASSERT_NE(hud_, nullptr) << "the wiring installs the game's HUD";
    }
    virtual void OnLevelMade() {}

    filetest::TempTree tree_;
    ImageDisplay display_;
    TAssetManager manager_;
    TStringsLink link_;
    std::unique_ptr<TGameLogic> level_;
    HUD* hud_ = nullptr;

private:
    // The level was started in this test.
    bool started_ = false;
    // The pictures the starts loaded, kept for the next start: the asset
    // manager hands out the ones still held.
    std::vector<std::shared_ptr<TAsset>> kept_;
};

}  // namespace levelstest
