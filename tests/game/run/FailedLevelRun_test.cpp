// A level whose scripts fail, in a whole-game run on the shipped content with
// level 1's info script replaced by a runaway that keeps its own errors (a
// loop of protected calls): it is stopped all the same, and Play on the level
// brings the player back to the map with a message that closes with its
// button; the log names the level, the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/AssetIndex.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/app/Player.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/ScreenReads.h"
#include "ui/WindowManager.h"

using gametest::MapShown;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;

namespace
{

// Level 1's info script as the file at path (written with text): found in
// its place from now on.
void ReplaceLevelOneInfo(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    TResolvedName file;
    file.text = path.c_str();
    file.kind = TFileKind::kDisk;
    GetFileNameIndex()[LowerCaseName("scripts/levels/level_1_info.lua")] = file;
}

TEST(FailedLevelRun, ALevelWhoseInfoFailsGivesTheMapWithAMessage)
{
    struct Case
    {
        const char* what;
        const char* info;
        const char* logged;  // after "level_1_info.lua" in the level's line
    } const cases[] = {
        // (The other ways a level's scripts fail are the level data tests'.)
        {"a loop of protected calls", "while true do pcall(function() while true do end end) end\n",
         ":1: script ran longer than 0.3 s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TGameRun run;
        StartFromKeptOpening(run)
            .Step(
                "the main menu", [] { return TGameRun::IsTop("main_menu"); },
                [&]
                {
                    SetSetting(kSettingScriptTimeBudget, "0.3");
                    ReplaceLevelOneInfo(run.UserData() / "level_1_info.lua", c.info);
                    // What the map's Play does: level 1, the level screen
                    // (the first comics seen, as before any Play).
                    TPlayer* player = TPlayer::GetIfMade();
                    player->NoteComicsSeen(0);
                    player->SetLevelToPlay(1);
                    TWindowManager* wm = GetWindowManager();
                    ASSERT_TRUE(wm->RunScriptForWindow(
                        wm->GetTopModal(), "SwapToModal(\"scripts/core/screen/game_logic.lua\")"));
                })
            .Step(
                "the map with the message", [] { return TGameRun::IsTop("level_not_started"); },
                [&]
                {
                    EXPECT_NE(TGameRun::FindBelowTop("message"), nullptr);
                    const std::string log = run.Log();
                    const size_t at = log.find("level 1 not started: ");
                    ASSERT_NE(at, std::string::npos) << log;
                    const std::string line = log.substr(at, log.find('\n', at) - at);
                    EXPECT_NE(line.find(std::string("level_1_info.lua") + c.logged),
                              std::string::npos)
                        << line;
                    ASSERT_TRUE(TGameRun::Click("ok"));
                })
            .Step("the map again", [] { return MapShown(); })
            .Do("quit", [] { TGameRun::TerminateFromOutside(); });
        EXPECT_EQ(run.Run(), 0);
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText();
        SetSetting(kSettingScriptTimeBudget, "");
    }
}

}  // namespace
