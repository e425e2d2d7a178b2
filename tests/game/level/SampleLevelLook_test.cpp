// A look at the shipped level 1: its groups loaded, the level drawn once on
// the headless display, the frame saved beside the test's log for a person
// to look at, and a few of its pixels checked (the background's grass, a
// tree, a slot for sale); the stalls of level 1 as the fair first opened it
// (a charm among them) on their slots; the selection ring round a plot and
// a stall.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/AssetManager.h"
#include "game/app/Res.h"
#include "game/app/Singleton.h"
#include "game/level/LevelFactory.h"
#include "game/level/support/LevelDataFixture.h"
#include "graphics/Texture.h"
#include "graphics/support/ImageDisplay.h"
#include "graphics/support/ImageFixtures.h"

namespace
{

class SampleLevelLookTest : public LevelDataFixture
{
protected:
    ~SampleLevelLookTest() override
    {
        level_.reset();
        DestroySingletons();
        ClearAssetLoaders();
        SetGlobalAssetManager(nullptr);
    }

    // The shipped assets, their string table and the level's own groups
    // loaded; the level logic made with the given factory. fullFair: level
    // 1 as the fair first opened it (UseFullFairLevel) in place of the
    // shipped one.
    bool LoadGroups(std::unique_ptr<ILevelFactory> factory, int level = 1, bool fullFair = false)
    {
        UseShippedAssets();
        if (fullFair) UseFullFairLevel();
        SetGlobalAssetManager(&manager_);
        RegisterTextureAssetLoader();
        level_ = std::make_unique<TGameLogic>(std::move(factory), kSeed);
        std::vector<TString> groups;
        level_->ListLevelResources(level, groups);
        // The level's own groups (the HUD's and the helper's come with them).
        for (const TString& group : groups)
        {
            const std::string name = group.CStr();
            if (name.rfind("location_", 0) == 0 || name.find("_stall_") != std::string::npos ||
                name == "game_logic_common" || name == "effect")
                TRes::GetInstance()->LoadGroupNow(group);
        }
        return TRes::GetInstance()->IsGroupLoaded(TString::Format("location_%d", level_->GetLevelLocation()));
    }
    void DrawOnce(ImageDisplay& display)
    {
        display.Clear();
        ASSERT_TRUE(display.dc->BeginDraw(false));
        ASSERT_TRUE(display.dc->Begin2d());
        level_->Draw();
        display.dc->End2d();
        display.dc->EndDraw(false);
    }
    // The frame as a picture in the test's folder (and where
    // ORVELLE_KEEP_FRAME names, for a person to look at).
    void SaveFrame(ImageDisplay& display, const std::string& name)
    {
        std::vector<uint32_t> frame = display.Frame();
        for (uint32_t& p : frame) p |= 0xFF000000u;
        const std::filesystem::path saved = tree_.Root() / name;
        std::ofstream(saved, std::ios::binary) << imagefx::PngFromArgb(800, 600, frame);
        if (const char* keep = std::getenv("ORVELLE_KEEP_FRAME"))
            std::filesystem::copy_file(saved, std::string(keep) + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    TAssetManager manager_;
};

TEST_F(SampleLevelLookTest, TheLevelIsDrawnWithItsPictures)
{
    ImageDisplay display(800, 600);
    ASSERT_TRUE(display.Ready());
    ASSERT_TRUE(LoadGroups(std::make_unique<FakeFactory>()));
    level_->BeginLevel(1, level_->GetLevelLocation());
    level_->LoadLevel();
    DrawOnce(display);
    SaveFrame(display, "level_1.png");

    // The meadow's grass, off the path and the elements.
    EXPECT_TRUE(RgbNear(display.Pixel(450, 560), 0x7CC35A, 12));
    // The sky band along the top.
    EXPECT_TRUE(RgbNear(display.Pixel(300, 20), 0x8FE3DA, 12));
    // Above a tree's foot (100, 150): its crown, not the grass.
    EXPECT_FALSE(RgbNear(display.Pixel(100, 86), 0x7CC35A, 12));
    // The slot for sale at (340, 160): its dark plot above its centre.
    EXPECT_TRUE(RgbNear(display.Pixel(340, 148), 0x5A9A3E, 12));
}

TEST_F(SampleLevelLookTest, TheGamesStallsStandOnTheirSlots)
{
    ImageDisplay display(800, 600);
    ASSERT_TRUE(display.Ready());
    ASSERT_TRUE(LoadGroups(std::make_unique<TLevelFactory>(), 1, true));
    level_->BeginLevel(1, level_->GetLevelLocation());
    level_->LoadLevel();
    ASSERT_EQ(level_->GetStallCount(), 3);
    EXPECT_EQ(level_->GetStallAt(0)->state, kStateWorking);
    EXPECT_EQ(level_->GetStallAt(1)->state, kStateBroken);
    EXPECT_FALSE(level_->GetStallAt(2)->active);
    DrawOnce(display);
    SaveFrame(display, "level_1_stalls.png");
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}

// A level of every location with the game's stalls: the location's art and
// slots drawn without a missing picture, each frame saved for a look.
TEST_F(SampleLevelLookTest, ALevelOfEveryLocationIsDrawn)
{
    ImageDisplay display(800, 600);
    ASSERT_TRUE(display.Ready());
    for (const int level : {12, 23, 34, 45, 60})
    {
        SCOPED_TRACE("level " + std::to_string(level));
        level_.reset();
        DestroySingletons();
        ASSERT_TRUE(LoadGroups(std::make_unique<TLevelFactory>(), level));
        level_->BeginLevel(level, level_->GetLevelLocation());
        level_->LoadLevel();
        EXPECT_GT(level_->GetSlotCount(), 6);
        DrawOnce(display);
        SaveFrame(display, "level_" + std::to_string(level) + ".png");
        // The sky band along the top is the location's, not the clear colour.
        EXPECT_FALSE(RgbNear(display.Pixel(300, 20), 0x000000, 12));
    }
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}

// The ring is found as what a selection adds to the frame: round an empty
// plot it is centred on the plot's place, round a stall on the ground where
// the stall's feet stand, 40 pixels lower.
TEST_F(SampleLevelLookTest, TheSelectionRingLiesRoundThePlotOrTheStallsFeet)
{
    ImageDisplay display(800, 600);
    ASSERT_TRUE(display.Ready());
    ASSERT_TRUE(LoadGroups(std::make_unique<TLevelFactory>()));
    level_->BeginLevel(1, level_->GetLevelLocation());
    level_->LoadLevel();
    auto frame = [&] {
        DrawOnce(display);
        return display.Frame();
    };
    const std::vector<uint32_t> plain = frame();

    // Slot 0 is free, at (200, 240).
    level_->SelectSlot(0);
    const TRect plot = ChangedBox(plain, frame(), 800);
    SaveFrame(display, "level_1_selected_plot.png");
    level_->SelectSlot(-1);
    ASSERT_LT(plot.left, plot.right) << "the ring shows";
    EXPECT_NEAR((plot.left + plot.right) / 2, 200, 3);
    EXPECT_NEAR((plot.top + plot.bottom) / 2, 240, 6) << plot.top << ".." << plot.bottom;
    EXPECT_GT(plot.right - plot.left, 100) << "wider than the plot";

    // The working stall, standing on its slot.
    const TLevelStall* stall = level_->GetStallAt(0);
    ASSERT_NE(stall, nullptr);
    level_->SelectGameObject(0);
    const TRect feet = ChangedBox(plain, frame(), 800);
    SaveFrame(display, "level_1_selected_stall.png");
    ASSERT_LT(feet.left, feet.right);
    EXPECT_NEAR((feet.left + feet.right) / 2, stall->x, 3);
    EXPECT_GT((feet.top + feet.bottom) / 2, stall->y + 20) << feet.top << ".." << feet.bottom;
}

}  // namespace
