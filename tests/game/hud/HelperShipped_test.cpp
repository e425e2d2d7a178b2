// The helper's and the help's shipped texts in their boxes: every message,
// hint and tutorial step that helper.lua names, and every paragraph of the
// help, laid out with the game's font at the size and box it is shown in,
// stays inside that box (a text that says what to do is no use cut off).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/TextFormat.h"
#include "game/hud/HudButton.h"
#include "game/hud/HudText.h"
#include "game/hud/support/HudFixture.h"
#include "graphics/FontRegistry.h"
#include "graphics/TextGraphic.h"
#include "graphics/VecDraw.h"
#include "script/LuaTable.h"
#include "script/Script.h"

namespace
{

// A long player name, as a tutorial step shows it.
const char* const kHelperShippedName = "Maximiliane";

struct SHelperShippedBox
{
    int w = 0;
    int h = 0;
    int flags = 0;
    int size = 0;
};

class HelperShippedTest : public HudFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UseShippedAssets());
        vectors_.CalibrateRendering();
        SetVecDraw(&vectors_);
    }
    void TearDown() override
    {
        SetVecDraw(nullptr);
        GetFontRegistry().Clear();
    }

    // The label's text, laid out in the box, lies inside it.
    // With words, the text as they fill it.
    void ExpectFits(const std::string& label, const SHelperShippedBox& box, const std::vector<TDataArg>& words = {})
    {
        const TString raw = LookUpLabel(TString(label.c_str()));
        std::string text = (words.empty() ? raw : FormatDataAmounts(raw, words)).CStr();
        for (size_t at = text.find("#Plr#"); at != std::string::npos; at = text.find("#Plr#"))
            text.replace(at, 5, kHelperShippedName);
        const auto graphic = TTextGraphic::Create(TString(text.c_str()), box.w, box.h, box.flags,
                                                  TString("fonts/default.mvec"), box.size,
                                                  TFloatVector4(0.0f, 0.0f, 0.0f, 1.0f));
        ASSERT_NE(graphic, nullptr) << label;
        const TRect b = graphic->GetTextBounds(1.0f);
        SCOPED_TRACE(label + " \"" + text + "\": " + std::to_string(graphic->GetLineCount()) + " lines at " +
                     std::to_string(b.left) + "," + std::to_string(b.top) + ".." + std::to_string(b.right) + "," +
                     std::to_string(b.bottom) + " in " + std::to_string(box.w) + " x " + std::to_string(box.h));
        EXPECT_NE(text, "#####");
        EXPECT_GE(b.top, 0);
        EXPECT_LE(b.bottom, box.h);
        EXPECT_GE(b.left, 0);
        EXPECT_LE(b.right, box.w);
        ++checked_;
    }
    static SHelperShippedBox BoxOf(const TLuaTable& t, const SHelperShippedBox& base)
    {
        SHelperShippedBox box = base;
        box.w = t.GetInt("w", base.w);
        box.h = t.GetInt("h", base.h);
        box.flags = t.GetInt("flag", base.flags);
        box.size = t.GetInt("size", base.size);
        return box;
    }

    TQvMiniVecDraw vectors_;
    int checked_ = 0;
};

TEST_F(HelperShippedTest, EveryHelperAndHelpTextFitsTheBoxItIsShownIn)
{
    TScript script;
    ASSERT_TRUE(script.RunScript("scripts/game_logic/helper.lua"));
    const auto helper = script.GetGlobalTable("Helper");
    ASSERT_TRUE(helper);
    const auto textInfo = helper->GetTable("text_info");
    const auto tutor = helper->GetTable("tutor");
    ASSERT_TRUE(textInfo && tutor);
    const SHelperShippedBox panel = BoxOf(*textInfo, {});
    // The tutorial's panel takes the hint panel's style with its own size.
    const SHelperShippedBox tutorial = BoxOf(*tutor, panel);
    ASSERT_GT(panel.size, 0);

    // Messages: label, face number, ...
    const auto messages = helper->GetTable("text");
    ASSERT_TRUE(messages);
    for (int i = 1; i <= messages->GetCount(); i += 2) ExpectFits(messages->GetStringAt(i).CStr(), panel);
    // The words about a broken charm, filled with each shipped charm's name
    // and amounts of five digits.
    namespace fs = std::filesystem;
    int charms = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ORVELLE_SOURCE_DIR) / "assets/scripts/game_logic/bonus"))
    {
        (void)entry;
        const TString name = LookUpLabel(TString(("bonus_stall_name_" + std::to_string(charms++)).c_str()));
        const std::vector<TDataArg> words = {name, 10000, 10000, 10000};
        for (const char* label : {"helper_msg_bonus_broken", "helper_msg_bonus_broken_free", "helper_hint_bonus_broken"})
            ExpectFits(label, panel, words);
    }
    EXPECT_GE(charms, 7);
    const auto events = script.GetGlobalTable("Events");
    ASSERT_TRUE(events);
    for (int i = 1; i <= events->GetCount(); ++i)
        ExpectFits(events->GetTableAt(i)->GetString("text").CStr(), panel);
    for (int level = 1; level <= 60; ++level)
    {
        const auto lesson = script.GetGlobalTable(("Tutorial_" + std::to_string(level)).c_str());
        if (!lesson) continue;
        for (int part = 0; part < 5; ++part)
        {
            const auto steps = lesson->GetTable(("part_" + std::to_string(part)).c_str());
            if (!steps) break;
            for (int s = 1; s <= steps->GetCount(); ++s)
                for (const char* key : {"text", "text_wait"})
                    if (const TString label = steps->GetTableAt(s)->GetString(key); !label.IsEmpty())
                        ExpectFits(label.CStr(), tutorial);
        }
    }
    // The help's paragraphs, as help.lua lays them out: 540 x 88 at 20.
    for (int page = 1; page <= 3; ++page)
        for (int k = 1; k <= 3; ++k)
            ExpectFits("help_text_" + std::to_string(page) + "_" + std::to_string(k), {540, 88, 0, 20});
    EXPECT_GT(checked_, 60);
}

// Level 1's mana step ("Buy mana in the shop: use one of the buttons
// below.") points at the mana shop's buttons, the tab open as it shows, and
// its arrow lies on no tab's label (it hid the Shops tab's "New!").
TEST_F(HelperShippedTest, TheTutorialsManaStepPointsAtTheManaButtonsAndHidesNoTab)
{
    TScript script;
    ASSERT_TRUE(script.RunScript("scripts/game_logic/helper.lua"));
    const auto arrowStyle = script.GetGlobalTable("Helper")->GetTable("arrow");
    ASSERT_TRUE(arrowStyle);
    const double length = arrowStyle->GetInt("off_y", 0);
    const double half = arrowStyle->GetInt("off_x", 0);
    ASSERT_GT(length, 0.0);
    const auto steps = script.GetGlobalTable("Tutorial_1")->GetTable("part_0");
    ASSERT_TRUE(steps);
    HUD& hud = Start(1);
    ASSERT_EQ(hud.GetOpenTab(), static_cast<uint32_t>(kTabMana));
    ASSERT_FALSE(hud.GetButtons().empty());
    int checked = 0;
    for (int s = 1; s <= steps->GetCount(); ++s)
    {
        const auto step = steps->GetTableAt(s);
        if (std::string(step->GetString("text").CStr()) != "tutor_1_shop") continue;
        for (const char* list : {"arrow", "arrow_wait"})
        {
            const auto arrows = step->GetTable(list);
            ASSERT_TRUE(arrows) << list;
            for (int a = 1; a <= arrows->GetCount(); ++a)
            {
                const auto arrow = arrows->GetTableAt(a);
                const double x = arrow->GetIntAt(4, 0);
                const double y = arrow->GetIntAt(5, 0);
                const double angle = arrow->GetNumberAt(6, 0.0) * 3.14159265358979 / 180.0;
                SCOPED_TRACE(std::string(list) + " at " + std::to_string(x) + ", " + std::to_string(y));
                // The tip is at (x, y); the body runs back from it, upward
                // at angle 0, turned by the angle.
                const double dx = std::sin(angle);
                const double dy = -std::cos(angle);
                bool atAButton = false;
                for (const auto& b : hud.GetButtons())
                {
                    int32_t w = 0;
                    int32_t h = 0;
                    b->GetSize(&w, &h);
                    const TPoint c = b->GetPosition();
                    atAButton = atAButton || (std::abs(x - c.x) <= w / 2 + 6 && std::abs(y - c.y) <= h / 2 + 6);
                }
                EXPECT_TRUE(atAButton) << "the tip is at no mana button";
                for (const auto& label : hud.GetTabTexts())
                    for (double t = 0.0; t <= length; t += 2.0)
                        for (double side : {-half / 2, 0.0, half / 2})
                        {
                            const double px = x + dx * t - dy * side;
                            const double py = y + dy * t + dx * side;
                            EXPECT_FALSE(label->rect.Contains(static_cast<int32_t>(px), static_cast<int32_t>(py)))
                                << "over the tab label \"" << label->text.CStr() << "\" at " << px << ", " << py;
                        }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 2);
    level_.reset();
}

}  // namespace
