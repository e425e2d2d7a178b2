// The close of a whole-game run: Quit and Yes on the main menu with "__gc"
// handlers that never return, each from a chunk of its own (so that no stop
// of one refuses the next), held by the menu's script state. The player's
// Yes ends the game as promptly as a termination from outside: everything
// that runs after it shares one short budget, after which the handlers left
// are not run at all.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "common/TestDeadline.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "game/run/support/GameRun.h"
#include "game/run/support/KeptOpening.h"
#include "game/run/support/ScreenReads.h"
#include "script/Script.h"
#include "ui/WindowManager.h"

using gametest::ClosedMenu;
using gametest::MenuOpen;
using gametest::StartFromKeptOpening;
using gametest::TGameRun;

namespace
{

int CloseRunCount(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(CloseRun, QuitAndYesWithLoopingHandlersFromManyChunksEndsWithinOneBudget)
{
    // Without one budget for the close, each handler takes one of its own.
    const testdeadline::TTestDeadline deadline(
        200, "the close ran its looping \"__gc\" handlers one budget each");
    // The same folders for both runs: the second starts with the first's
    // player, on the closed menu.
    TGameRun run;
    bool first = true;
    for (const int handlers : {20, 1000})
    {
        SCOPED_TRACE(std::to_string(handlers) + " handlers");
        auto yesAt = std::make_shared<std::chrono::steady_clock::time_point>();
        if (first) StartFromKeptOpening(run);
        first = false;
        run.Await("the closed menu", [] { return ClosedMenu(); }, [] { TGameRun::PressKey('A'); })
            .Step(
                "the open menu", [] { return MenuOpen(); },
                [handlers]
                {
                    // A budget short enough that a close that gave each
                    // handler its own would fail in a minute, not hang for
                    // hours; the close's own budget is far shorter still.
                    SetSetting(kSettingScriptTimeBudget, "3");
                    TScript* script = GetWindowManagerScript();
                    ASSERT_NE(script, nullptr);
                    ASSERT_EQ(script->DoLuaString(
                                  ("gClosingProxies = {}\n"
                                   "for i = 1, " +
                                   std::to_string(handlers) +
                                   " do\n"
                                   "  local p = newproxy(true)\n"
                                   "  getmetatable(p).__gc = assert(loadstring('-- handler ' .. i .. "
                                   "'\\nlocal n = 0 while true do n = n + 1 end'))\n"
                                   "  gClosingProxies[i] = p\n"
                                   "end")
                                      .c_str()),
                              0);
                    EXPECT_TRUE(TGameRun::Click("quit"));
                })
            .Step("the quit question", [] { return TGameRun::IsTop("quit"); },
                  [yesAt]
                  {
                      *yesAt = std::chrono::steady_clock::now();
                      EXPECT_TRUE(TGameRun::Click("yes"));
                  });
        EXPECT_EQ(run.Run(), 0);
        const auto afterYes = std::chrono::steady_clock::now() - *yesAt;
        SetSetting(kSettingScriptTimeBudget, "");
        EXPECT_TRUE(run.Failures().empty()) << run.FailureText() << run.Log();
        const std::string log = run.Log();
        // At most the handler that ran when the budget ran out was stopped
        // (a stop names its chunk); the others never ran, none for a budget
        // of its own.
        EXPECT_EQ(CloseRunCount(log, "the \"__gc\" handlers left are not run: the program is ending"), 1)
            << log;
        EXPECT_LE(CloseRunCount(log, "-- handler "), 1) << log;
        EXPECT_EQ(log.find("ran longer than"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        // Only a guard against a hang: one budget for each handler took
        // minutes.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(afterYes).count(), 30) << log;
    }
}

}  // namespace
