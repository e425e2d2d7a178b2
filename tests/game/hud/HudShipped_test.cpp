// The layout and pictures the game ships: every key the reader looks for is
// in hud.lua as it is spelt there, every label it names is in the string
// table, every picture the HUD completes from a pattern is listed in the
// "hud" group with its file; and the HUD built from them, drawn once on the
// hidden display (the frame is written to HUD_FRAME_PNG when that is set);
// what the HUD draws of a task window and a shop button's progress stays
// inside their pictures, the bubbles over the map keep clear of the Tasks
// panel, the luck read-out's parts stand apart, and the small bubbles' texts
// keep off their outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/app/MySprite.h"
#include "game/hud/HudButton.h"
#include "game/level/Economic.h"
#include "game/level/GameObject.h"
#include "game/level/LevelRecords.h"
#include "game/app/TextFormat.h"
#include "game/hud/support/HudFixture.h"
#include "game/level/support/FakeLevel.h"
#include "graphics/FontRegistry.h"
#include "graphics/TextGraphic.h"
#include "graphics/VecDraw.h"
#include "script/LuaTable.h"
#include "script/Script.h"

namespace
{

namespace fs = std::filesystem;

// Every key the reader reads, by table; "*" marks the read-out prefixes.
const std::map<std::string, std::vector<std::string>>& Keys()
{
    static const std::map<std::string, std::vector<std::string>> keys = {
        {"gTab",
         {"y", "x", "y_disp", "limit_y", "menu_y", "menu_x", "menu_color", "menu_rect", "menu_size", "menu_font",
          "menu_flag", "menu_pattern", "help_y", "help_x", "help_color", "help_rect", "help_size", "help_font",
          "help_flag", "tab_text", "stall_tab_text", "tab_text_time", "tab_text_acc", "task_window_y", "task_window_x",
          "param_fun_customer", "param_needed_good"}},
        {"gClock",
         {"y", "x", "arrow_off_y", "arrow_off_x", "pea_off_y", "pea_off_x", "ramca_off_y", "ramca_off_x", "pea_cnt",
          "move_time"}},
        {"gButton", {"button_y", "button_w", "button_disp", "row_left", "row_right", "text_x_disp", "text_y_disp", "main_color"}},
        {"gInfoWindow",
         {"show_time", "babl_y", "babl_x", "stall_y", "stall_x", "arrow_y", "arrow_x", "text_rect_size_y",
          "text_rect_size_x", "big_text_rect_size_y", "big_text_rect_size_x", "font", "font_size", "font_big_size",
          "color_1", "color_1_2", "color_2", "color_3", "color_4", "text_disp", "profit", "price", "store", "lucky",
          "mana", "worker", "count", "repair", "upgrade", "crash", "sell", "good", "good_max", "good_need",
          "good_courier", "land", "buy", "buy_with_risk", "accept", "reject", "cancel", "repair_disc", "crash_disc",
          "sell_disc", "upgrade_max", "land_disc", "buy_disc", "buy_wr_disc", "accepr_disc", "reject_disc",
          "cancel_disc", "breake", "no_lucky", "no_good"}},
        {"gMiddleInfoWindow",
         {"show_time", "babl_y", "babl_x", "arrow_y", "arrow_x", "slot_y", "slot_x", "monster_y", "monster_x",
          "text_rect_size_y", "text_rect_size_x", "text_rect_disp_y", "text_rect_disp_x", "font", "font_size",
          "color_1", "color_2", "color_3", "text_slot_breake", "text_slot_free"}},
        {"gLittleInfoWindow",
         {"show_time", "text_size_h", "text_size_w", "text_disp_y", "text_disp_x", "text_font", "text_font_size",
          "text_color", "lock_elem", "bubble_width", "item"}},
        {"gTaskInfoWindow",
         {"show_time", "babl_y", "babl_x", "arrow_y", "arrow_x", "text_rect_size_y", "text_rect_size_x",
          "text_rect_disp_y", "text_rect_disp_x", "font", "font_size", "color_1", "select_task_color",
          "select_task_color_dop", "pattern", "task_complete_pattern"}},
        {"gLuckyProgressBar", {"line_1_y", "line_1_x", "line_2_y", "line_2_x"}},
        {"gDefInfo",
         {"image_y", "image_x", "zl_place_y", "zl_place_x", "zg_place_y", "zg_place_x", "zl_level", "zg_level",
          "fun_customer_x", "ico", "static_text", "time_bar_fon_y", "time_bar_fon_x", "time_bar_line_y",
          "time_bar_line_x", "profit_bar_y", "profit_bar_x", "profit_bar_line_y", "profit_bar_line_x", "*"}},
        {"gTabInfo",
         {"task_text", "dop_pattern", "task_ico", "task_pattern", "monster_name", "static_text",
          "progress_bar_fon_y", "progress_bar_fon_x", "progress_bar_line_y", "progress_bar_line_x"}},
        {"gTabMana", {"shop"}},
        {"gTabWorker", {"shop"}},
    };
    return keys;
}

const char* const kReadOuts[] = {"money",        "profit",         "mana",           "worker", "worker_2",
                                 "worker_dop",   "good",           "fun_customer",   "fun_customer_2",
                                 "fun_customer_dop", "task",       "task_2",         "level",  "time"};

const char* const kItemKeys[] = {"babl_y", "babl_x", "arrow_y", "arrow_x", "arrow_rotate", "click_h",
                                 "click_y", "click_w", "click_x", "text"};

class HudShippedTest : public HudFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(UseShippedAssets()); }

    // A trade stall, the "Lemonade Stand", its description added to the
    // level; the stall is not yet placed.
    std::unique_ptr<FakeStall> LemonadeStand(std::vector<int32_t> goodCost = {})
    {
        auto desc = std::make_unique<STradeStallDesc>();
        desc->name = "Lemonade Stand";
        desc->levelCount = 1;
        desc->goodCost = std::move(goodCost);
        const SStallDesc& lemonade = *desc;
        level_->AddDescription(std::move(desc));
        auto made = std::make_unique<FakeStall>(1, kStallTrade, 300, 300);
        made->description = &lemonade;
        made->descriptionId = 0;
        return made;
    }

    // The HUD drawn once on the hidden display, its pixels read back.
    std::vector<uint32_t> DrawFrame(HUD& hud)
    {
        display_->Clear();
        if (!display_->dc->BeginDraw(false) || !display_->dc->Begin2d()) return {};
        hud.Draw();
        display_->dc->End2d();
        display_->dc->EndDraw(false);
        return ReadFrame();
    }
    // Where a sprite's picture is drawn: about its origin, or its centre.
    static TRect SpriteBox(TMySprite& sprite)
    {
        int32_t w = 0;
        int32_t h = 0;
        sprite.GetSize(&w, &h);
        const TPoint origin = sprite.IsOriginEnabled() ? sprite.GetOrigin() : TPoint(w / 2, h / 2);
        const TFloatPoint at = sprite.GetPosition();
        const int left = static_cast<int>(at.x) - origin.x;
        const int top = static_cast<int>(at.y) - origin.y;
        return TRect(left, top, left + w, top + h);
    }
    // Where a text is drawn.
    static TRect TextBox(const HudText& t)
    {
        return TRect(t.rect.left + t.bounds.left, t.rect.top + t.bounds.top, t.rect.left + t.bounds.right,
                     t.rect.top + t.bounds.bottom);
    }
    static bool Apart(const TRect& a, const TRect& b)
    {
        return a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom;
    }
    static std::string Text(const TRect& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

    bool Has(const TLuaTable& t, const std::string& key)
    {
        const TString missing("\x01missing");
        return t.GetString(key.c_str(), missing) != missing;
    }
    void ExpectLabel(const TString& text, const std::string& what)
    {
        EXPECT_NE(text, TString("#####")) << what;
    }
    // "group:path" is listed in its group and its picture is there.
    void ExpectListed(const TString& name)
    {
        const std::string text = name.CStr();
        const std::string path = text.substr(text.find(':') + 1);
        ASSERT_EQ(text.rfind("hud:", 0), 0u) << text;
        const std::unique_ptr<TLuaTable> list = resources_.GetGlobalTable("hud");
        ASSERT_TRUE(list);
        bool listed = false;
        for (int i = 1; i <= list->GetCount(); ++i) listed = listed || path == list->GetStringAt(i).CStr();
        EXPECT_TRUE(listed) << text << " not listed";
        EXPECT_TRUE(fs::exists(fs::path("assets") / (path + ".png")) || fs::exists(fs::path("assets") / (path + ".xml")))
            << text;
    }

    TScript resources_;
};

TEST_F(HudShippedTest, EveryKeyTheReaderReadsIsThere)
{
    TScript script;
    ASSERT_TRUE(script.RunScript("scripts/game_logic/hud.lua"));
    for (const auto& [table, keys] : Keys())
    {
        const std::unique_ptr<TLuaTable> t = script.GetGlobalTable(table.c_str());
        ASSERT_TRUE(t) << table;
        for (const std::string& key : keys)
        {
            if (key != "*")
            {
                EXPECT_TRUE(Has(*t, key)) << table << "." << key;
                continue;
            }
            for (int i = 0; i < 14; ++i)
            {
                const std::string p = kReadOuts[i];
                std::vector<std::string> suffixes = {"_flag", "_rect", "_color", "_size", "_font", "_pattern"};
                if (i <= 5) suffixes.push_back("_color_dop");
                for (const std::string& s : suffixes) EXPECT_TRUE(Has(*t, p + s)) << table << "." << p + s;
            }
        }
    }
    // Every little window item has every key; some open a tab.
    const auto little = script.GetGlobalTable("gLittleInfoWindow");
    const auto items = little->GetTable("item");
    ASSERT_TRUE(items);
    ASSERT_GE(items->GetCount(), 5);
    int opening = 0;
    for (int i = 1; i <= items->GetCount(); ++i)
    {
        const auto item = items->GetTableAt(i);
        ASSERT_TRUE(item) << i;
        for (const char* key : kItemKeys) EXPECT_TRUE(Has(*item, key)) << "item " << i << "." << key;
        opening += Has(*item, "open_tab") ? 1 : 0;
    }
    EXPECT_GE(opening, 1);
}

TEST_F(HudShippedTest, TheLayoutIsReadWithEveryLabelResolved)
{
    HUD& hud = Start(1);
    const HUD::SLayout& l = hud.GetLayout();
    ExpectLabel(l.paramFunCustomer, "param_fun_customer");
    ExpectLabel(l.paramNeededGood, "param_needed_good");
    ExpectLabel(l.dopPattern, "dop_pattern");
    ASSERT_EQ(hud.GetLayoutTexts().size(), 34u);
    for (size_t i = 0; i < 34; ++i) ExpectLabel(hud.GetLayoutTexts()[i], "layout text " + std::to_string(i));
    for (const TString& t : hud.GetTaskPrefixTexts()) ExpectLabel(t, "task prefix");
    ASSERT_EQ(hud.GetTabTexts().size(), 8u);
    for (const auto& t : hud.GetTabTexts()) ExpectLabel(t->text, "tab text");
    for (const auto& t : hud.GetDefStaticTexts()) ExpectLabel(t->text, "panel text");
    for (const auto& t : hud.GetTabStaticTexts()) ExpectLabel(t->text, "tab info text");
    ExpectLabel(hud.GetReadOut(HUD::kLevel).text, "level_pattern");
    EXPECT_STREQ(hud.GetReadOut(HUD::kLevel).graphic->GetText().CStr(), "Level 1");
    ExpectLabel(hud.GetMiddleInfo().textSlotBreake, "text_slot_breake");
    ExpectLabel(hud.GetMiddleInfo().textSlotFree, "text_slot_free");
    ExpectLabel(hud.GetLittleInfo().lockText, "lock_elem");
    ASSERT_GE(hud.GetLittleInfo().items.size(), 5u);
    for (const auto& item : hud.GetLittleInfo().items) ExpectLabel(item.text, "little item");
    ASSERT_EQ(hud.GetTaskHint().patterns.size(), 26u) << "a pair per condition kind 0 to 12";
    for (const TString& t : hud.GetTaskHint().patterns) ExpectLabel(t, "task hint pattern");
    ExpectLabel(hud.GetTaskHint().completePattern, "task_complete_pattern");
    ASSERT_EQ(hud.GetTaskPatterns(0).size(), 13u);
    ASSERT_EQ(hud.GetTaskPatterns(1).size(), 13u);
    for (int k = 0; k < 2; ++k)
        for (const TString& t : hud.GetTaskPatterns(k)) ExpectLabel(t, "task pattern");
    ASSERT_EQ(hud.GetTaskTextGroups().size(), 4u);
    ASSERT_EQ(hud.GetTaskIconNames().size(), 4u);
    ASSERT_EQ(hud.GetMonsterNames().size(), 3u) << "one per monster script";
    for (const TString& t : hud.GetMonsterNames()) ExpectLabel(t, "monster name");
    EXPECT_EQ(hud.GetManaOffers().size(), 3u);
    EXPECT_EQ(hud.GetWorkerOffers().size(), 3u);
    EXPECT_STREQ(hud.GetMenuButton().GetCaption()->GetText().CStr(), "Menu");
    // The plates are up in level 1, and their items tell so.
    EXPECT_TRUE(hud.GetPlate(0).visible);
    EXPECT_TRUE(hud.GetPlate(1).visible);
    EXPECT_EQ(hud.GetLittleInfo().items[1].text, hud.GetLittleInfo().lockText);
    EXPECT_EQ(hud.GetLittleInfo().items[4].text, hud.GetLittleInfo().lockText);
    EXPECT_NE(hud.GetLittleInfo().items[0].text, hud.GetLittleInfo().lockText);
    // Every value has the type its reader takes.
    EXPECT_EQ(assets_.Log().find("hud layout "), std::string::npos) << assets_.Log();
}

TEST_F(HudShippedTest, EveryPictureCompletedFromAPatternIsListed)
{
    ASSERT_TRUE(resources_.RunScript("resources.lua"));
    HUD& hud = Start(1);
    auto each = [&](const char* pattern, int from, int to) {
        for (int i = from; i <= to; ++i) ExpectListed(FormatDataText(pattern, {i}));
    };
    each("hud:images/game_logic/hud/tab_%d", 0, 8);
    const int mana = static_cast<int>(hud.GetManaOffers().size()) - 1;
    const int workers = static_cast<int>(hud.GetWorkerOffers().size()) - 1;
    each("hud:images/game_logic/hud/ico/mana_%d", 0, mana);
    each("hud:images/game_logic/hud/ico/mana_d_%d", 0, mana);
    each("hud:images/game_logic/hud/ico/worker_%d", 0, workers);
    each("hud:images/game_logic/hud/ico/worker_d_%d", 0, workers);
    each("hud:images/game_logic/hud/ico/service_%d", 0, 4);
    each("hud:images/game_logic/hud/ico/service_d_%d", 0, 4);
    each("hud:images/game_logic/hud/ico/pay_%d", 0, 1);
    each("hud:images/game_logic/hud/ico/pay_d_%d", 0, 1);
    each("hud:images/game_logic/hud/ico/buy_%d", 0, 2);
    each("hud:images/game_logic/hud/ico/buy_d_%d", 0, 2);
    each("hud:images/game_logic/hud/task_window_%d", 1, 4);
    const int bubbles = static_cast<int>(hud.GetLittleInfo().bubbleWidths.size());
    EXPECT_GE(bubbles, 3);
    each("hud:images/game_logic/hud/window_info/babl_small_%d", 1, bubbles);
    // The names the layout itself gives.
    for (const TString& name : hud.GetIconNames()) ExpectListed(name);
    for (const TString& name : hud.GetTaskIconNames()) ExpectListed(name);
    // Every tab, backdrop and clock picture loaded.
    for (uint32_t i = 0; i < HUD::kTabCount; ++i) EXPECT_TRUE(hud.GetTabSprite(i)->GetTexture()) << i;
    for (const auto& b : hud.GetBackdrops()) EXPECT_TRUE(b->GetTexture());
    EXPECT_EQ(hud.GetIndicators().size(), 3u);
    int32_t w = 0, h = 0;
    hud.GetIndicators()[0]->GetSize(&w, &h);
    EXPECT_GT(w, 0) << "the indicator's animation loaded";
}

TEST_F(HudShippedTest, DrawnOnceHeadless)
{
    // The texts need the vector drawer.
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    level_->GetEconomic().SetMoney(12500);
    hud.StartClock(3, 0);
    hud.SetExpertTime(2, 0);
    hud.SetProfitBarComplete(false);
    Advance(50000);
    level_->Update();
    hud.OnMouseMove(355, 560);

    ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));

    ReadFrame();
    // The tray's wood under the buttons' row ends, its cream wells, the
    // dial's face, and black above the tray where the level would show.
    EXPECT_TRUE(RgbNear(display_->Pixel(200, 560), 0xB9763F, 24)) << "tray";
    EXPECT_TRUE(RgbNear(display_->Pixel(600, 560), 0xB9763F, 24)) << "tray";
    EXPECT_TRUE(RgbNear(display_->Pixel(20, 590), 0xFFF4DE, 24)) << "left well";
    EXPECT_TRUE(RgbNear(display_->Pixel(735, 40), 0xFFF4DE, 24)) << "dial";
    EXPECT_TRUE(RgbNear(display_->Pixel(400, 300), 0x000000, 8)) << "the level shows through";
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

TEST_F(HudShippedTest, ReadOutsFitTheLargestNumberTheyShow)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    struct Case
    {
        const char* what;
        int32_t value;
        bool smaller;  // drawn below the layout's size
    };
    const Case cases[] = {{"an everyday amount", 12500, false}, {"the largest", INT_MAX, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level_->GetEconomic().SetMoney(c.value);
        level_->GetEconomic().SetMana(c.value);
        level_->SetGoodsSold(c.value);
        hud.UpdateResourceTexts();
        for (int32_t which : {HUD::kMoney, HUD::kMana, HUD::kGood})
        {
            const HudText& text = hud.GetReadOut(which);
            ASSERT_NE(text.graphic, nullptr);
            EXPECT_NE(std::string(text.graphic->GetText().CStr()).find(FormatThousands(c.value, "%d").CStr()),
                      std::string::npos)
                << which;
            EXPECT_EQ(text.graphic->GetLineCount(), 1) << which;
            EXPECT_GE(text.bounds.left, 0) << which;
            EXPECT_LE(text.bounds.right, text.width) << which << ": " << text.graphic->GetText().CStr();
            // An everyday amount keeps the layout's look.
            if (!c.smaller)
            {
                EXPECT_EQ(text.ShownFontSize(), text.fontSize) << which;
            }
        }
        // The largest money would spill out of its box at the layout's size.
        if (c.smaller)
        {
            EXPECT_LT(hud.GetReadOut(HUD::kMoney).ShownFontSize(), hud.GetReadOut(HUD::kMoney).fontSize);
        }
    }
    // The frame, for a person to look at.
    ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
    ReadFrame();
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

TEST_F(HudShippedTest, AShopButtonsProgressFillStaysInsideTheButtonsFace)
{
    HUD& hud = Start(1);
    ASSERT_FALSE(hud.GetButtons().empty());
    HudButton& button = *hud.GetButtons()[0];
    const std::vector<uint32_t> plain = DrawFrame(hud);
    // The face's outline ends 62 pixels below the button's top; its base
    // under it is not the face.
    const TRect face = SpriteBox(button.Frame());
    for (const float fraction : {0.25f, 0.5f, 1.0f})
    {
        button.SetProgress(fraction);
        const TRect fill = ChangedBox(plain, DrawFrame(hud), 800);
        SCOPED_TRACE(std::to_string(fraction) + ": fill " + Text(fill) + ", button " + Text(face));
        ASSERT_LT(fill.left, fill.right) << "the fill shows";
        EXPECT_GE(fill.top, face.top);
        EXPECT_LE(fill.bottom, face.top + 62) << "the fill spills below the face";
        EXPECT_GE(fill.left, face.left);
        EXPECT_LE(fill.right, face.right);
        // It rises from the face's bottom.
        EXPECT_GE(fill.bottom, face.top + 56);
    }
    level_.reset();
}

// The task window at its fullest: a seven-digit target and its progress on
// one line in their boxes, the stars of an upgrade task clear of its label
// and inside the window's border.
TEST_F(HudShippedTest, TaskLinesKeepTheirNumbersAndStarsInsideTheWindow)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    hud.AddTaskCondition(0, 1000000, "1-1", -1, -1, -1);
    hud.AddTaskCondition(2, 2000000, "1-2", -1, -1, -1);
    // Upgrade tasks on a stall with a long name: two stars and three.
    auto desc = std::make_unique<SAttrStallDesc>();
    desc->name = "Lemonade Stand";
    desc->id = 0;
    level_->AddDescription(std::move(desc));
    hud.AddTaskCondition(6, 1, "1-3", 0, 0, 2);
    hud.AddTaskCondition(6, 2, "1-4", 0, 0, 3);
    hud.SortTasks();
    ASSERT_EQ(hud.GetTaskLines().size(), 4u);
    level_->GetEconomic().SetMoney(1234567);
    hud.RefreshTasks(true);
    for (size_t i = 0; i < 2; ++i)
        for (size_t k : {size_t{1}, size_t{3}})
        {
            const HudText& t = *hud.GetTaskLines()[i].texts[k];
            ASSERT_NE(t.graphic, nullptr);
            SCOPED_TRACE(std::string("line ") + std::to_string(i) + ": " + t.graphic->GetText().CStr());
            EXPECT_EQ(t.graphic->GetLineCount(), 1);
            EXPECT_LE(t.MeasuredWidth(), t.width);
        }
    EXPECT_EQ(std::string(hud.GetTaskLines()[0].texts[3]->graphic->GetText().CStr()), "1,000,000");

    // The stars: each drawn box clear of its line's label and target as
    // drawn and clear of the window's outline.
    ASSERT_EQ(hud.GetTaskStars().size(), 5u);
    const TRect window = SpriteBox(*hud.GetTaskWindow());
    for (size_t s = 0; s < hud.GetTaskStars().size(); ++s)
    {
        const HUD::STaskLine& line = hud.GetTaskLines()[s < 2 ? 2 : 3];
        const TRect box = SpriteBox(*hud.GetTaskStars()[s]);
        SCOPED_TRACE("star " + std::to_string(s) + " at " + Text(box) + "; label " + Text(TextBox(*line.texts[0])) +
                     ", target " + Text(TextBox(*line.texts[3])) + ", window " + Text(window));
        EXPECT_TRUE(Apart(box, TextBox(*line.texts[0]))) << "over the label";
        EXPECT_TRUE(Apart(box, TextBox(*line.texts[3]))) << "over the target";
        // The window's outline is 2 pixels wide, 2.5 pixels in from its
        // picture's edges.
        EXPECT_GE(box.left, window.left + 6);
        EXPECT_LE(box.right, window.right - 6) << "on the window's border";
        EXPECT_LE(box.bottom, window.bottom - 6) << "on the window's border";
    }
    // The frame, for a person to look at.
    DrawFrame(hud);
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

// A stall's bubble and a plot's, each with its arrow, stay clear of the
// Tasks panel wherever on the map the stall or plot stands, the arrow still
// hanging from its bubble.
TEST_F(HudShippedTest, BubblesOverTheMapKeepClearOfTheTasksPanel)
{
    HUD& hud = Start(1);
    for (int n = 0; n < 4; ++n) hud.AddTaskCondition(0, 1000, "1-1", -1, -1, -1);
    hud.SortTasks();
    ASSERT_TRUE(hud.IsTaskListOpen());
    const TRect window = SpriteBox(*hud.GetTaskWindow());
    auto stall = std::make_unique<FakeStall>(7, kStallAttraction, 0, 0);
    FakeStall& s = *stall;
    level_->AddGameObject(std::move(stall), -1, false);
    HudInfoWindow& w = hud.GetStallInfo();
    // Under the panel, by its right edge, below it, and in the open.
    const TPoint points[] = {{60, 200}, {150, 330}, {240, 260}, {300, 380}, {120, 420}, {500, 250}};
    for (const TPoint& p : points)
    {
        s.SetPosition(p.x, p.y);
        hud.ClearStallInfo();
        hud.ShowStallInfo(s.id, p.x, p.y);
        Advance(1000);
        hud.Update();
        ASSERT_TRUE(w.shown);
        const TRect bubble = SpriteBox(*w.bubble);
        const TRect arrow = SpriteBox(*w.arrow);
        const std::vector<uint32_t> with = DrawFrame(hud);
        w.shown = false;
        const std::vector<uint32_t> without = DrawFrame(hud);
        const TRect drawn = ChangedBox(without, with, 800);
        SCOPED_TRACE("stall at " + std::to_string(p.x) + "," + std::to_string(p.y) + ": bubble " + Text(bubble) +
                     ", arrow " + Text(arrow) + ", drawn " + Text(drawn) + ", panel " + Text(window));
        EXPECT_TRUE(Apart(bubble, window));
        EXPECT_TRUE(Apart(arrow, window));
        // Not a pixel of the panel drawn over.
        int over = 0;
        for (int y = std::max(window.top, 0); y < window.bottom; ++y)
            for (int x = std::max(window.left, 0); x < window.right; ++x)
                over += with[static_cast<size_t>(y * 800 + x)] != without[static_cast<size_t>(y * 800 + x)] ? 1 : 0;
        EXPECT_EQ(over, 0);
        // Nothing of the bubble drawn outside its pictures.
        EXPECT_GE(drawn.left, std::min(bubble.left, arrow.left));
        EXPECT_LE(drawn.right, std::max(bubble.right, arrow.right));
        // The arrow hangs from the bubble.
        EXPECT_GE(arrow.left, bubble.left);
        EXPECT_LE(arrow.right, bubble.right);
        // The lines sit inside the bubble.
        for (const TRect& r : w.lineRects)
        {
            EXPECT_GE(r.left, bubble.left);
            EXPECT_LE(r.right, bubble.right);
        }
    }
    hud.ClearStallInfo();
    // A free plot's bubble, by the same points.
    HudMiddleInfoWindow& m = hud.GetMiddleInfo();
    for (const TPoint& p : points)
    {
        const int32_t slot = level_->GetSlotCount();
        level_->AddSlot(p.x, p.y, 0, 0)->free = true;
        hud.ResetMiddleInfo();
        hud.ShowSlotInfo(slot, p.x, p.y);
        Advance(1000);
        hud.Update();
        ASSERT_TRUE(m.shown);
        const TRect frame = SpriteBox(*m.frame);
        const TRect arrow = SpriteBox(*m.arrow);
        SCOPED_TRACE("plot at " + std::to_string(p.x) + "," + std::to_string(p.y) + ": bubble " + Text(frame) +
                     ", arrow " + Text(arrow) + ", panel " + Text(window));
        EXPECT_TRUE(Apart(frame, window));
        EXPECT_TRUE(Apart(arrow, window));
        EXPECT_GE(arrow.left, frame.left);
        EXPECT_LE(arrow.right, frame.right);
        EXPECT_GE(m.textRect.left, frame.left);
    }
    level_.reset();
}

// The two "left / in all" read-outs' parts stand apart as drawn, in their
// order: icon (luck only), left, separator, total, from the row a level
// starts with to a long one. The separator keeps its spaces on one line.
// What a running purchase brings stands on the read-out's line, inside its
// box, for the dearest offer of each shop.
// Monsters and couriers walk under the Tasks panel, which stands over the
// map: one there was hidden (on level 7 a monster showed only its feet).
// The panel lets a walker under it show through, and takes no click, so a
// click on the monster there reaches it.
TEST_F(HudShippedTest, AMonsterOrCourierUnderTheTasksPanelShowsThroughItAndTakesTheClick)
{
    // The lines' texts need the vector drawer.
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    for (int n = 0; n < 2; ++n) hud.AddTaskCondition(0, 1000, "1-1", -1, -1, -1);
    hud.SortTasks();
    ASSERT_TRUE(hud.IsTaskListOpen());
    const TRect panel = hud.TaskPanelBox();
    ASSERT_GT(panel.right, panel.left);
    const TPoint inside((panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2);
    const std::vector<uint32_t> clear = DrawFrame(hud);
    ASSERT_FALSE(hud.IsWalkerUnderTaskPanel());
    auto stall = std::make_unique<FakeStall>(7, kStallTrade, 500, 300);
    const int32_t stallId = stall->id;
    level_->AddGameObject(std::move(stall), -1, false);
    SpawnEvent wave;
    wave.type = 0;
    level_->SpawnMonster(wave);
    level_->SpawnCourier(0, stallId, 5, -100, -100);
    ASSERT_EQ(level_->GetMonsterCount(), 1);
    ASSERT_EQ(level_->GetCourierCount(), 1);
    auto* monster = dynamic_cast<FakeWalker*>(level_->GetMonsterAt(0));
    auto* courier = dynamic_cast<FakeWalker*>(level_->GetCourierAt(0));
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(courier, nullptr);
    const TFloatPoint away(600.0f, 400.0f);
    courier->position = away;
    struct Case
    {
        const char* what;
        FakeWalker* walker;
        TFloatPoint feet;
        bool under;
    };
    const float bottom = static_cast<float>(panel.bottom);
    const float middle = static_cast<float>(inside.x);
    const Case cases[] = {
        {"a monster in the middle", monster, TFloatPoint(middle, bottom - 10.0f), true},
        {"its feet showing below", monster, TFloatPoint(middle, bottom + 20.0f), true},
        {"by the right edge", monster, TFloatPoint(static_cast<float>(panel.right) + 10.0f, bottom), true},
        {"clear below", monster, TFloatPoint(middle, bottom + 49.0f), false},
        {"clear to the right", monster, TFloatPoint(static_cast<float>(panel.right) + 21.0f, bottom), false},
        {"a courier", courier, TFloatPoint(middle, bottom), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        monster->position = away;
        courier->position = away;
        c.walker->position = c.feet;
        EXPECT_EQ(hud.IsWalkerUnderTaskPanel(), c.under);
        const std::vector<uint32_t> frame = DrawFrame(hud);
        const size_t at = size_t(inside.y) * 800 + size_t(inside.x);
        if (c.under)
            EXPECT_NE(frame[at], clear[at]) << "the panel is drawn as if nothing were under it";
        else
            EXPECT_EQ(frame[at], clear[at]);
    }
    // The lines' words show through at their size and place: where the
    // texts' ink lies, drawn plain and drawn see-through.
    const auto inkBox = [&] {
        const std::vector<uint32_t> with = DrawFrame(hud);
        for (const auto& line : hud.GetTaskLines())
            for (const auto& t : line.texts) t->visible = false;
        const std::vector<uint32_t> without = DrawFrame(hud);
        for (const auto& line : hud.GetTaskLines())
            for (const auto& t : line.texts) t->visible = true;
        TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = std::max(panel.top, 0); y < std::min(panel.bottom, 600); ++y)
            for (int x = std::max(panel.left, 0); x < std::min(panel.right, 800); ++x)
                if (with[size_t(y) * 800 + size_t(x)] != without[size_t(y) * 800 + size_t(x)])
                    box = TRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                std::max(box.bottom, y + 1));
        return box;
    };
    monster->position = away;
    courier->position = away;
    ASSERT_FALSE(hud.IsWalkerUnderTaskPanel());
    const TRect plain = inkBox();
    ASSERT_GT(plain.right, plain.left) << "no words drawn";
    monster->position = TFloatPoint(middle, bottom);
    ASSERT_TRUE(hud.IsWalkerUnderTaskPanel());
    const TRect seeThrough = inkBox();
    EXPECT_NEAR(seeThrough.left, plain.left, 1) << Text(plain) << " / " << Text(seeThrough);
    EXPECT_NEAR(seeThrough.right, plain.right, 1) << Text(plain) << " / " << Text(seeThrough);
    EXPECT_NEAR(seeThrough.top, plain.top, 1) << Text(plain) << " / " << Text(seeThrough);
    EXPECT_NEAR(seeThrough.bottom, plain.bottom, 1) << Text(plain) << " / " << Text(seeThrough);
    // A monster dying or gone through its portal is no longer there.
    courier->position = away;
    monster->position = TFloatPoint(middle, bottom);
    monster->dying = true;
    EXPECT_FALSE(hud.IsWalkerUnderTaskPanel());
    monster->dying = false;
    // A press on the panel is not the HUD's: the level hands it to the
    // monster under it.
    EXPECT_FALSE(hud.OnMouseDown(inside.x, inside.y));
    monster->clickable = true;
    const int32_t clicks = monster->clicks;
    level_->OnMouseDown(inside.x, inside.y);
    EXPECT_EQ(monster->clicks, clicks + 1);
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

// A task met by buying a stall's plan (the tasks of levels 8 to 49) named
// the stall alone, as a task to run one does, and ticked while no stall of
// it stood: its line says it is the plan.
TEST_F(HudShippedTest, APlanTasksLineSaysItIsThePlan)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    auto desc = std::make_unique<STradeStallDesc>();
    desc->name = "Toy Stall";
    desc->levelCount = 1;
    desc->draft = true;
    desc->draftAccess = true;
    level_->AddDescription(std::move(desc));
    hud.AddTaskCondition(8, 1, "1-0", kStallTrade, 0, -1);
    hud.AddTaskCondition(5, 1, "1-1", kStallTrade, 0, -1);
    hud.SortTasks();
    ASSERT_EQ(hud.GetTaskLines().size(), 2u);
    const auto label = [&](size_t line) {
        const HudText& t = *hud.GetTaskLines()[line].texts[0];
        return t.graphic ? std::string(t.graphic->GetText().CStr()) : std::string();
    };
    EXPECT_EQ(label(0), "Toy Stall plan");
    EXPECT_EQ(label(1), "Toy Stall");
    // Its hint says what to do.
    const TRect& r = hud.GetTaskLines()[0].texts[0]->rect;
    hud.UpdateInfoHover((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Advance(2000);
    hud.Update();
    ASSERT_TRUE(hud.GetTaskHint().text);
    EXPECT_EQ(std::string(hud.GetTaskHint().text->GetText().CStr()), "Buy the plan of Toy Stall.");
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

TEST_F(HudShippedTest, ARunningPurchaseFitsBesideItsReadOut)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    ASSERT_FALSE(hud.GetManaOffers().empty());
    ASSERT_FALSE(hud.GetWorkerOffers().empty());
    level_->GetGameInfo().shopMana = 20000;
    level_->GetGameInfo().shopMagic = 20000;
    level_->GetEconomic().SetMoney(1000000);
    level_->GetEconomic().SetMana(12500);
    level_->GetEconomic().SetWorkers(10, true);
    hud.Pay(HUD::kPurchaseMana, static_cast<int32_t>(hud.GetManaOffers().size()) - 1);
    hud.Pay(HUD::kPurchaseWorkers, static_cast<int32_t>(hud.GetWorkerOffers().size()) - 1);
    hud.Update();
    struct Case
    {
        const char* what;
        int32_t which;
        int32_t amount;
    };
    const Case cases[] = {{"mana", HUD::kMana, hud.GetManaOffers().back().first},
                          {"workers", HUD::kWorker2, hud.GetWorkerOffers().back().first}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const HudText& text = hud.GetReadOut(c.which);
        ASSERT_NE(text.graphic, nullptr);
        const std::string shown = text.graphic->GetText().CStr();
        EXPECT_NE(shown.find(std::string(" +") + FormatThousands(c.amount, "%d").CStr()), std::string::npos)
            << shown;
        EXPECT_EQ(text.graphic->GetLineCount(), 1) << shown;
        EXPECT_LE(text.bounds.right, text.width) << shown;
        EXPECT_LE(text.rect.left + text.bounds.right, 800) << shown;
    }
    // The frame, for a person to look at.
    ASSERT_TRUE(display_->DrawFrame([&] { hud.Draw(); }));
    ReadFrame();
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

// The words of the service buttons that cost nothing are the shipped ones
// and stand inside their buttons, on the cost row's line.
TEST_F(HudShippedTest, AServiceButtonsNoCostWordFitsItsButton)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    // A full trade stall, selected.
    auto made = LemonadeStand({10});
    made->CreateSprites(1, 300, 300);
    made->state = kStateWorking;
    made->goodsLimit = 20;
    made->goods = 20;
    level_->AddGameObject(std::move(made), -1, false);
    level_->SelectGameObject(0);
    hud.Update();
    ASSERT_EQ(hud.GetButtons().size(), 5u);
    struct Case
    {
        size_t button;
        const char* word;
    };
    // The stall put up for sale: the sale panel's Accept button while no
    // offer has come.
    const auto salePanel = [&] {
        static_cast<FakeStall*>(level_->GetStallAt(0))->state = kStateFindBuyer;
        hud.SelectTab(kTabServices, true);
        hud.Update();
        EXPECT_EQ(hud.GetCurrentTab(), uint32_t{kTabStallPanel});
    };
    for (const Case& c : {Case{3, "Get offer"}, Case{4, "Full"}, Case{0, "Waiting"}})
    {
        if (c.button == 0) salePanel();
        const HudButton& b = *hud.GetButtons()[c.button];
        SCOPED_TRACE(c.word);
        EXPECT_EQ(b.GetCostCount(), 0);
        EXPECT_EQ(std::string(b.GetCostNote().CStr()), c.word);
        int32_t w = 0;
        int32_t h = 0;
        b.GetSize(&w, &h);
        const TPoint at = b.GetPosition();
        const TRect note = b.GetCostNoteRect();
        EXPECT_GT(note.right, note.left);
        EXPECT_GE(note.left, at.x - w / 2 + 4) << Text(note);
        EXPECT_LE(note.right, at.x + w / 2 - 4) << Text(note);
        EXPECT_GT(note.top, at.y) << Text(note);
        EXPECT_LE(note.bottom, at.y + h / 2) << Text(note);
    }
    // The frame, for a person to look at.
    DrawFrame(hud);
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

TEST_F(HudShippedTest, TheSlashedReadOutsPartsStandApart)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(3);
    ASSERT_GT(hud.GetBackdrops().size(), 2u);
    Economic& eco = level_->GetEconomic();
    struct Row
    {
        const char* name;
        int32_t left;
        int32_t dop;
        int32_t total;
        bool icon;
    };
    struct Case
    {
        int32_t left;
        int32_t total;
    };
    for (const Row& row : {Row{"luck", HUD::kFunCustomer, HUD::kFunCustomerDop, HUD::kFunCustomer2, true},
                           Row{"workers", HUD::kWorker, HUD::kWorkerDop, HUD::kWorker2, false}})
    {
        HudText& left = hud.GetReadOut(row.left);
        HudText& dop = hud.GetReadOut(row.dop);
        HudText& total = hud.GetReadOut(row.total);
        TMySprite& icon = *hud.GetBackdrops()[2];
        HudText* const parts[] = {&left, &dop, &total};
        // Where one part alone is drawn, against the row with none.
        auto drawnBox = [&](HudText* only) {
            for (HudText* p : parts) p->visible = false;
            const std::vector<uint32_t> none = DrawFrame(hud);
            only->visible = true;
            const TRect box = ChangedBox(none, DrawFrame(hud), 800);
            for (HudText* p : parts) p->visible = true;
            return box;
        };
        // The row as the level starts it first.
        hud.UpdateResourceTexts();
        for (const Case& c : {Case{-1, -1}, Case{0, 40}, Case{3, 5}, Case{7, 10}, Case{1234, 5000}})
        {
            if (c.left >= 0 && row.icon)
            {
                left.SetText(FormatThousands(c.left, left.text));
                total.SetText(FormatThousands(c.total, total.text));
                hud.LayoutCoverageRow(&icon, left, dop, total);
            }
            else if (c.left >= 0)
            {
                eco.SetWorkers(c.total, false);
                eco.SubFreeWorkers(c.total - c.left);
                hud.UpdateResourceTexts();
            }
            ASSERT_NE(left.graphic, nullptr);
            ASSERT_NE(dop.graphic, nullptr);
            ASSERT_NE(total.graphic, nullptr);
            const TRect l = drawnBox(&left);
            const TRect d = drawnBox(&dop);
            const TRect t = drawnBox(&total);
            const TRect i = SpriteBox(icon);
            SCOPED_TRACE(std::string(row.name) + " " + left.graphic->GetText().CStr() + dop.graphic->GetText().CStr() +
                         total.graphic->GetText().CStr() + ": icon " + Text(i) + ", left " + Text(l) +
                         ", separator " + Text(d) + ", total " + Text(t));
            EXPECT_EQ(dop.graphic->GetLineCount(), 1);
            ASSERT_LT(d.left, d.right) << "the separator shows";
            // A column of air at least between neighbours.
            EXPECT_LT(l.right, d.left) << "the left number runs into the separator";
            EXPECT_LT(d.right, t.left) << "the separator is drawn over the total";
            if (row.icon)
            {
                EXPECT_LE(i.left, l.left);
            }
        }
    }
    // The frame, for a person to look at.
    DrawFrame(hud);
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

// A shop button's bubble points at the button's middle (the button's
// position is its centre) and stands over it, in both shops.
TEST_F(HudShippedTest, AShopButtonsBubblePointsAtTheButtonsMiddle)
{
    HUD& hud = Start(1);
    HudInfoWindow& w = hud.GetButtonInfo();
    for (int32_t tab : {kTabMana, kTabWorkers})
    {
        hud.SelectTab(tab, false);
        ASSERT_FALSE(hud.GetButtons().empty());
        for (size_t i = 0; i < hud.GetButtons().size(); ++i)
        {
            const HudButton& b = *hud.GetButtons()[i];
            int32_t bw = 0;
            int32_t bh = 0;
            b.GetSize(&bw, &bh);
            hud.ShowButtonInfo(i);
            const TRect bubble = SpriteBox(*w.bubble);
            const TRect arrow = SpriteBox(*w.arrow);
            const int32_t middle = b.GetPosition().x;
            SCOPED_TRACE("tab " + std::to_string(tab) + " button " + std::to_string(i) + " at " +
                         std::to_string(middle) + ", " + std::to_string(bw) + " wide: bubble " + Text(bubble) +
                         ", arrow " + Text(arrow));
            EXPECT_NEAR((arrow.left + arrow.right) / 2, middle, 1) << "the arrow points beside the button";
            EXPECT_LT(bubble.left, middle);
            EXPECT_GT(bubble.right, middle);
        }
    }
    level_.reset();
}

// Where a read-out's hover area in the tray reaches under a button (the
// first buttons of a row of seven charm stalls did, when such a row ran into
// the wells; here the first button stands over the left well's hover area):
// over such a point only the button's bubble shows, never a read-out's
// beside it.
TEST_F(HudShippedTest, OnlyTheButtonsBubbleShowsWhereAReadOutsHoverAreaReachesUnderIt)
{
    HUD& hud = Start(45);
    for (int i = 0; i < 7; ++i)
    {
        auto desc = std::make_unique<SBonusStallDesc>();
        desc->name = TString::Format("Charm %d", i);
        desc->levelCount = 1;
        level_->AddDescription(std::move(desc));
    }
    hud.SelectTab(kTabBuildBonus, true);
    ASSERT_EQ(hud.GetButtons().size(), 7u);
    HudLittleInfoWindow& l = hud.GetLittleInfo();
    // The points of the first button that a read-out's hover area holds,
    // the button moved onto the hover areas' left end in the tray.
    HudButton& first = *hud.GetButtons()[0];
    int32_t reach = 800;
    for (const HudLittleInfoWindow::SItem& item : l.items)
        if (item.click.top >= 526 && item.click.left < 400) reach = std::min(reach, item.click.right);
    ASSERT_LT(reach, 400) << "no hover area in the tray's left part";
    first.SetPosition(reach - 10, first.GetPosition().y);
    std::vector<TPoint> shared;
    for (const HudLittleInfoWindow::SItem& item : l.items)
        for (int32_t y = item.click.top; y < item.click.bottom; y += 3)
            for (int32_t x = item.click.left; x < item.click.right; x += 3)
                if (first.HitTest(x, y)) shared.emplace_back(x, y);
    ASSERT_FALSE(shared.empty()) << "no hover area reaches under the first button";
    for (const TPoint& p : {shared.front(), shared[shared.size() / 2], shared.back()})
    {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        level_->OnMouseMove(p.x, p.y);
        Advance(2000);
        hud.Update();
        EXPECT_TRUE(hud.GetButtonInfo().shown);
        EXPECT_FALSE(l.IsShown()) << "a read-out's bubble beside the button's";
        EXPECT_EQ(hud.ArrangeBubbles(), HUD::Bubble::kButton);
        level_->OnMouseMove(400, 200);
    }
    level_.reset();
}

TEST_F(HudShippedTest, EverySmallBubbleKeepsItsTextOffItsOutline)
{
    HUD& hud = Start(1);
    HudLittleInfoWindow& l = hud.GetLittleInfo();
    ASSERT_FALSE(l.items.empty());
    for (size_t i = 0; i < l.items.size(); ++i)
    {
        l.Select(static_cast<int32_t>(i));
        ASSERT_NE(l.text, nullptr);
        const TRect b = l.text->GetTextBounds(1.0f);
        int32_t w = 0;
        int32_t h = 0;
        l.bubble->GetSize(&w, &h);
        w = static_cast<int32_t>(static_cast<float>(w) * l.bubble->GetScale().x + 0.5f);
        SCOPED_TRACE(std::string(l.items[i].text.CStr()) + ": text " + std::to_string(b.right - b.left) +
                     " wide, bubble " + std::to_string(w));
        // Centred in the bubble, 8 pixels clear of each side at least.
        EXPECT_LE(b.right - b.left + 16, w);
    }
    level_.reset();
}

// Every small bubble, at the first level and at one where the luck and goods
// rows are open (their own words, not the lock's), stands inside the window
// with all of its text on it: the clover's words, wider than the layout's
// text box, were centred past the window's left edge and cut there.
TEST_F(HudShippedTest, EverySmallBubbleAndItsWholeTextStandInsideTheWindow)
{
    for (const int32_t levelNumber : {1, 21})
    {
        HUD& hud = Start(levelNumber);
        HudLittleInfoWindow& l = hud.GetLittleInfo();
        ASSERT_FALSE(l.items.empty());
        for (size_t i = 0; i < l.items.size(); ++i)
        {
            l.Select(static_cast<int32_t>(i));
            ASSERT_NE(l.text, nullptr);
            ASSERT_NE(l.bubble, nullptr);
            const TRect b = l.text->GetTextBounds(1.0f);
            const TRect drawn(l.textRect.left + b.left, l.textRect.top + b.top, l.textRect.left + b.right,
                              l.textRect.top + b.bottom);
            int32_t w = 0;
            int32_t h = 0;
            l.bubble->GetSize(&w, &h);
            const int32_t width = static_cast<int32_t>(static_cast<float>(w) * l.bubble->GetScale().x + 0.5f);
            const int32_t centre = static_cast<int32_t>(l.bubble->GetPosition().x);
            const TRect bubble(centre - width / 2, 0, centre - width / 2 + width, 0);
            SCOPED_TRACE("level " + std::to_string(levelNumber) + ", " + l.items[i].text.CStr() + ": text at " +
                         Text(drawn) + ", bubble " + std::to_string(bubble.left) + ".." +
                         std::to_string(bubble.right));
            // One line, the whole text laid out.
            EXPECT_EQ(l.text->GetLineCount(), 1);
            EXPECT_GE(drawn.left, 0);
            EXPECT_LE(drawn.right, 800);
            EXPECT_GE(bubble.left, 0);
            EXPECT_LE(bubble.right, 800);
            EXPECT_GE(drawn.left, bubble.left);
            EXPECT_LE(drawn.right, bubble.right);
        }
        level_.reset();
    }
}

}  // namespace

namespace
{

// The selected stall's tab says what it holds: its label stands on its own
// tab (tabs 5 to 8 share one place, x 466 to 549 of the strip) and rises
// with it, the land panel has its own label, and the tab opened with no
// stall tells how to fill it. Before, the tab was a blank pink shape and its
// row stayed empty.
TEST_F(HudShippedTest, TheSelectedStallsTabSaysWhatItHolds)
{
    // The texts need the vector drawer.
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(1);
    ASSERT_EQ(hud.GetStallTabTexts().size(), size_t{HUD::kStallTabTextCount});
    for (const auto& t : hud.GetStallTabTexts()) ExpectLabel(t->text, "stall tab text");
    // A working stall to select.
    auto made = LemonadeStand();
    made->CreateSprites(1, 300, 300);
    made->state = kStateWorking;
    level_->AddGameObject(std::move(made), -1, false);
    ASSERT_EQ(level_->GetStallCount(), 1);
    const HudText* stall = hud.GetStallTabTexts()[HUD::kStallTabLabel].get();
    const HudText* land = hud.GetStallTabTexts()[HUD::kLandTabLabel].get();
    const HudText* words = hud.GetStallTabTexts()[HUD::kNoStallWords].get();
    EXPECT_EQ(std::string(stall->text.CStr()), "Stall");
    EXPECT_EQ(std::string(land->text.CStr()), "Land");

    struct Case
    {
        const char* what;
        std::function<void()> act;
        uint32_t tab;  // the tab whose picture the label stands on
        std::vector<const HudText*> shown;
    };
    const Case cases[] = {
        {"another tab open", [&] { hud.SelectTab(kTabMana, true); }, kTabServices, {stall}},
        {"opened with no stall",
         [&] {
             level_->ClearSelectedStall();
             hud.SelectTab(kTabServices, true);
         },
         kTabServices, {stall, words}},
        {"a stall selected",
         [&] {
             level_->SelectGameObject(0);
             EXPECT_EQ(hud.GetOpenTab(), uint32_t{kTabServices});
             EXPECT_FALSE(hud.GetButtons().empty());
         },
         kTabServices, {stall}},
        {"a plot's land", [&] { hud.SelectTab(kTabLand, true); }, kTabLand, {land}},
        {"closed again", [&] { hud.SelectTab(kTabBuildTrade, true); }, kTabServices, {stall}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(hud.ShownStallTabTexts(), c.shown);
        const std::vector<uint32_t> frame = DrawFrame(hud);
        ASSERT_EQ(frame.size(), 800u * 600u);
        // The label lies on its tab's shape, raised with it when open.
        const TRect tab = SpriteBox(*hud.GetTabSprite(c.tab));
        const TRect label = TextBox(*c.shown[0]);
        EXPECT_GE(label.left, 466) << Text(label);
        EXPECT_LE(label.right, 550) << Text(label);
        EXPECT_GE(label.top, tab.top + 4) << Text(label) << " on " << Text(tab);
        EXPECT_LE(label.bottom, tab.top + 46) << Text(label) << " on " << Text(tab);
        // And it is drawn: ink on the tab's colour.
        int ink = 0;
        for (int y = std::max(label.top, 0); y < std::min(label.bottom, 600); ++y)
            for (int x = std::max(label.left, 0); x < std::min(label.right, 800); ++x)
            {
                const uint32_t p = frame[size_t(y) * 800 + size_t(x)];
                const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                ink += (r < 0x70 && g < 0x60 && b < 0x80) ? 1 : 0;
            }
        EXPECT_GT(ink, 15) << "the label is not drawn";
        if (c.shown.size() > 1)
        {
            // The words stand in the row, clear of the read-out wells.
            const TRect box = TextBox(*c.shown[1]);
            EXPECT_GE(box.left, 150) << Text(box);
            EXPECT_LE(box.right, 650) << Text(box);
            EXPECT_GE(box.top, 526) << Text(box);
            EXPECT_LE(box.bottom, 600) << Text(box);
        }
    }
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

}  // namespace

namespace
{

// The tray's side wells end at x 150 and start at 650 (their outlines in the
// tray's picture); the read-outs stand in them.
constexpr int kWellLeftEnd = 150;
constexpr int kWellRightStart = 650;

// Every row of the open tab stands centred between the tray's side wells:
// the selected stall's services (its Repair button first), the land button
// and the build rows. A button is placed by its centre; the row used to be
// laid out as if by its left edge, half a button left of the middle, so the
// Repair button covered the left well by 18 pixels. A build row too long
// for the room with the layout's gap closes up (six fit, neighbours sharing
// their outline); seven did not fit at this size even so, and reached 38
// pixels into both wells, over the money, mana and workers icons: a row
// longer still shrinks its buttons until it fits.
TEST_F(HudShippedTest, EveryButtonRowStandsBetweenTheSideWells)
{
    struct Case
    {
        const char* what;
        uint32_t tab;
        int builds;     // build descriptions offered (for a build tab)
        bool shrunk;    // the buttons are drawn smaller than their pictures
    };
    const Case cases[] = {
        {"a trade stall's services", kTabServices, 0, false},
        {"the land button", kTabLand, 0, false},
        {"one build button", kTabBuildBonus, 1, false},
        {"four build buttons", kTabBuildBonus, 4, false},
        {"five build buttons", kTabBuildBonus, 5, false},
        {"six build buttons", kTabBuildBonus, 6, false},
        {"seven build buttons", kTabBuildBonus, 7, true},
        {"eight build buttons", kTabBuildBonus, 8, true},
        {"twelve build buttons", kTabBuildBonus, 12, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HUD& hud = Start(45);
        for (int i = 0; i < c.builds; ++i)
        {
            auto desc = std::make_unique<SBonusStallDesc>();
            desc->name = TString::Format("Charm %d", i);
            desc->levelCount = 1;
            level_->AddDescription(std::move(desc));
        }
        if (c.tab == kTabServices)
        {
            auto made = LemonadeStand();
            made->state = kStateWorking;
            level_->AddGameObject(std::move(made), -1, false);
            level_->SelectGameObject(0);
            ASSERT_EQ(hud.GetOpenTab(), uint32_t{kTabServices});
        }
        else if (c.tab == kTabLand)
        {
            SSlot* slot = level_->AddSlot(300, 300, 5, 2);
            slot->forSale = true;
            level_->SelectSlot(0);
            hud.SelectTab(kTabLand, true);
        }
        else
        {
            hud.SelectTab(c.tab, true);
            ASSERT_EQ(hud.GetButtons().size(), size_t(c.builds));
        }
        const auto& buttons = hud.GetButtons();
        ASSERT_FALSE(buttons.empty());
        std::vector<TRect> faces;
        for (const auto& b : buttons)
        {
            // The frame as drawn, at the button's scale.
            int32_t w = 0;
            int32_t h = 0;
            b->GetSize(&w, &h);
            const TPoint at = b->GetPosition();
            faces.emplace_back(at.x - w / 2, at.y - h / 2, at.x - w / 2 + w, at.y - h / 2 + h);
            EXPECT_EQ(b->GetScale() < 1.0f, c.shrunk) << "scale " << b->GetScale();
            const TRect drawn = b->GetDrawnRect();
            EXPECT_GE(drawn.left, kWellLeftEnd) << "a button's costs cover the left well";
            EXPECT_LE(drawn.right, kWellRightStart) << "a button's costs cover the right well";
        }
        const int left = faces.front().left;
        const int right = faces.back().right;
        SCOPED_TRACE("row " + std::to_string(left) + " to " + std::to_string(right));
        EXPECT_NEAR((left + right) / 2.0, 400.0, 1.0) << "the row is centred on the tray";
        EXPECT_GE(left, kWellLeftEnd) << "the first button covers the left well";
        EXPECT_LE(right, kWellRightStart) << "the last button covers the right well";
        if (c.shrunk)
        {
            EXPECT_GE(right - left, kWellRightStart - kWellLeftEnd - 4) << "a shrunk row fills its room";
        }
        for (size_t i = 1; i < faces.size(); ++i)
            EXPECT_LE(faces[i - 1].right - faces[i].left, 2) << "button " << i << " covers its neighbour's face";
        level_.reset();
    }
}

}  // namespace

namespace
{

bool Overlap(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The goods-sold counter (shown from level 5 on) and its icon stand below
// the tabs over the left well, open or closed, and clear of the luck row
// under them. It stood half under the Mana tab.
TEST_F(HudShippedTest, TheGoodsCounterStandsClearOfTheTabsAndTheLuckRow)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    HUD& hud = Start(5);
    level_->GetEconomic().SetMoney(12500);
    level_->SetGoodsSold(1234);
    hud.UpdateResourceTexts();
    const HudText& goods = hud.GetReadOut(HUD::kGood);
    ASSERT_NE(std::string(goods.graphic->GetText().CStr()).find("1,234"), std::string::npos);
    for (uint32_t open : {uint32_t{kTabMana}, uint32_t{kTabWorkers}, uint32_t{kTabBuildBonus}})
    {
        hud.SelectTab(open, true);
        const TRect text = TextBox(goods);
        // The goods icon's picture keeps a clear margin of 2 pixels.
        TRect icon = SpriteBox(*hud.GetBackdrops()[1]);
        icon = TRect(icon.left + 2, icon.top + 2, icon.right - 2, icon.bottom - 2);
        SCOPED_TRACE("tab " + std::to_string(open) + " open; counter " + Text(text) + ", icon " + Text(icon));
        for (uint32_t tab = 0; tab < 5; ++tab)
        {
            // A tab's shape: its label's width, from 3 pixels below the top
            // of its picture to the picture's foot.
            const TRect picture = SpriteBox(*hud.GetTabSprite(tab));
            const TRect& label = hud.GetTabTexts()[tab]->rect;
            const TRect shape(label.left, picture.top + 3, label.right, picture.bottom);
            SCOPED_TRACE("tab " + std::to_string(tab) + " " + Text(shape));
            EXPECT_FALSE(Overlap(text, shape)) << "the counter under a tab";
            EXPECT_FALSE(Overlap(icon, shape)) << "the icon under a tab";
        }
        for (int32_t part : {HUD::kFunCustomer, HUD::kFunCustomer2, HUD::kFunCustomerDop})
            EXPECT_FALSE(Overlap(text, TextBox(hud.GetReadOut(part)))) << "the counter on the luck row";
        EXPECT_FALSE(Overlap(icon, SpriteBox(*hud.GetBackdrops()[2]))) << "the icon on the luck row's";
    }
    level_.reset();
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

}  // namespace

namespace
{

// The risky purchase draws the stall's price anywhere from half its price
// to half as much again (the stall's price draws). Its button shows the
// most the draw can come to, and its words say what the number is. They
// said "Bid less and hope the owner agrees" over a number above the plain
// price (20 and ~30 for the Lemonade Stand), and the button showed 1.5
// times the price where the draw's rounding stops short of it (~45 for a
// price of 30, which comes to 40 at most).
TEST_F(HudShippedTest, TheRiskyPurchaseSaysWhatItsNumberIs)
{
    TQvMiniVecDraw vectors;
    vectors.CalibrateRendering();
    SetVecDraw(&vectors);
    for (const int32_t price : {20, 30, 50, 70, 160})
    {
        SCOPED_TRACE("a stall priced " + std::to_string(price));
        HUD& hud = Start(4);
        auto made = LemonadeStand();
        made->active = false;
        made->offerOn = true;
        made->buyCost = price;
        level_->AddGameObject(std::move(made), -1, false);
        level_->SelectGameObject(0);
        ASSERT_EQ(hud.GetOpenTab(), uint32_t{kTabBuyPanel});
        hud.Update();
        const auto& buttons = hud.GetButtons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->GetCostAmount(0), price) << "the plain purchase";
        int32_t least = INT32_MAX;
        int32_t most = 0;
        for (int32_t draw = 0; draw < GameObject::kPriceDraws; ++draw)
        {
            least = std::min(least, GameObject::PriceFromDraw(price, draw));
            most = std::max(most, GameObject::PriceFromDraw(price, draw));
        }
        ASSERT_LT(least, price);
        ASSERT_GT(most, price);
        EXPECT_EQ(std::string(buttons[1]->GetCostText(0).CStr()), "~" + std::to_string(most))
            << "the risky number is the most the price can come to";
        // What the risky button says of itself.
        const TPoint at = buttons[1]->GetPosition();
        hud.OnMouseMove(at.x, at.y);
        HudInfoWindow& info = hud.GetButtonInfo();
        ASSERT_TRUE(info.title);
        std::string words = info.title->GetText().CStr();
        std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        SCOPED_TRACE("\"" + words + "\"");
        EXPECT_EQ(words.find("less"), std::string::npos) << "says the number is a smaller bid";
        EXPECT_NE(words.find("chance"), std::string::npos) << "says the price is drawn";
        EXPECT_NE(words.find("half"), std::string::npos) << "says how low it may come";
        EXPECT_NE(words.find("up to the amount shown"), std::string::npos) << "says the number is the most";
        level_.reset();
    }
    SetVecDraw(nullptr);
    GetFontRegistry().Clear();
}

}  // namespace
