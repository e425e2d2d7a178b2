// A level logic for the level data tests: the fake factory, HUD and helper,
// the clock stepped by hand, a fixed seed, a string table the loaders look
// their labels up in, and either a private asset folder the test writes
// scripts into or the game's own assets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/AssetIndex.h"
#include "core/FileTestSupport.h"
#include "core/StringTable.h"
#include "core/support/FakeClock.h"
#include "game/level/GameLogic.h"
#include "game/level/support/LevelFakes.h"
#include "ui/WindowAppLink.h"

class LevelDataFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t kSeed = 1234;

    class TStringsLink : public TWindowAppLink
    {
    public:
        TStringTable* GetStringTable() const override { return const_cast<TStringTable*>(&strings); }
        TStringTable strings;
    };

    LevelDataFixture()
    {
        fake_clock::gNow = 0;
        SetClockTimeSource(&fake_clock::FakeNow);
        SetLevelHudMaker([this](TGameLogic&) {
            auto hud = std::make_unique<FakeHud>();
            hud_ = hud.get();
            return hud;
        });
        SetLevelHelper(&helper_);
        SetWindowAppLink(&link_);
        PutAsset("resources.lua", "");
    }
    ~LevelDataFixture() override
    {
        level_.reset();
        SetWindowAppLink(nullptr);
        SetLevelHelper(nullptr);
        SetLevelHudMaker(nullptr);
        SetClockTimeSource(nullptr);
        std::filesystem::current_path(tree_.Root());
    }

    // Writes assets/<name> and makes it resolvable; over the game's assets,
    // it stands in for the game's file of that name.
    void PutAsset(const std::string& name, const std::string& text)
    {
        tree_.Write("assets/" + name, text);
        if (shipped_)
        {
            TResolvedName file;
            file.text = (tree_ / ("assets/" + name)).c_str();
            file.kind = TFileKind::kDisk;
            GetFileNameIndex()[LowerCaseName(name.c_str())] = file;
            return;
        }
        ClearAssetIndex();
        ScanAssetFolder("assets", "");
    }
    // The text of one of the game's own asset files (after UseShippedAssets).
    static std::string ShippedAsset(const std::string& name)
    {
        return filetest::ReadAll(std::filesystem::path(ORVELLE_SOURCE_DIR) / "assets" / name);
    }
    // The label rows of a string table.
    void PutStrings(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::string sheet = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n";
        for (const auto& [label, text] : rows)
            sheet += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>\n";
        sheet += "</Table></Worksheet></Workbook>\n";
        link_.strings.AddBuffer(sheet.data(), sheet.size());
    }
    // The game's assets and strings, found as the game finds them.
    void UseShippedAssets()
    {
        std::filesystem::current_path(ORVELLE_SOURCE_DIR);
        ClearAssetIndex();
        ScanAssetFolder("assets", "");
        shipped_ = true;
        ASSERT_TRUE(link_.strings.LoadFile("strings.xml"));
    }
    // After UseShippedAssets: level 1 as the fair first opened it (three
    // shops, one a plan; three charms, one standing; two Rides, one broken;
    // two kinds of monster) in place of the shipped one, which now brings
    // only what its tutorial shows round. For the tests that need every
    // kind of stall, plan and monster in one level.
    void UseFullFairLevel()
    {
        const std::filesystem::path data = std::filesystem::path(ORVELLE_SOURCE_DIR) / "tests/data/game/levels";
        PutAsset("scripts/levels/level_1_info.lua", filetest::ReadAll(data / "full_fair_level_1_info.lua"));
        PutAsset("scripts/levels/level_1_gr.lua", filetest::ReadAll(data / "full_fair_level_1_gr.lua"));
    }
    // A level logic made now (it reads the game's info script).
    void Make()
    {
        level_.reset();
        auto factory = std::make_unique<FakeFactory>();
        factory_ = factory.get();
        level_ = std::make_unique<TGameLogic>(std::move(factory), kSeed);
    }
    // What the level start does with the data: groups, a begun level, the
    // load (false when the level's scripts failed).
    bool Start(int32_t level, bool restoring = false)
    {
        if (!level_) Make();
        groups_.clear();
        level_->ListLevelResources(level, groups_);
        level_->BeginLevel(level, level_->GetLevelLocation());
        level_->SetRestoring(restoring);
        return level_->LoadLevel();
    }
    std::string Log() const { return tree_.Log(); }
    // The log without its background lines (these tests load no picture
    // group, so every level's background reads as missing) and without the
    // lines holding any of the texts named.
    static std::string WithoutBackgroundLines(const std::string& log, std::initializer_list<const char*> also = {})
    {
        std::string kept;
        size_t at = 0;
        while (at < log.size())
        {
            size_t end = log.find('\n', at);
            end = end == std::string::npos ? log.size() : end + 1;
            const std::string line = log.substr(at, end - at);
            bool drop = line.find("the background stays black") != std::string::npos;
            for (const char* text : also) drop = drop || line.find(text) != std::string::npos;
            if (!drop) kept += line;
            at = end;
        }
        return kept;
    }
    int LogCount(const std::string& text) const
    {
        const std::string log = Log();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    std::vector<std::string> Groups() const
    {
        std::vector<std::string> names;
        for (const TString& g : groups_) names.emplace_back(g.CStr());
        return names;
    }

    filetest::TempTree tree_;
    bool shipped_ = false;
    TStringsLink link_;
    FakeFactory* factory_ = nullptr;
    FakeHud* hud_ = nullptr;
    FakeHelper helper_;
    std::unique_ptr<TGameLogic> level_;
    std::vector<TString> groups_;
};
