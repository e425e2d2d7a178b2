// The task window and the info windows over the small HUD scene: task lines
// of five texts, their icons and stars, the info bubbles, and a layout and
// labels for them.
#pragma once

#include <string>

#include "game/hud/support/HudScene.h"

namespace hudtasks
{

// Adds the task window's pictures to the base scene's: two task icons, the star, four task
// windows, the info bubble with its three arrows, the task bubble and four small bubbles. Each
// picture gets a size, a source rectangle over all of it and one fill colour.
inline void PutPictures(HudFixture& f)
{
    // Puts the base scene's pictures first, so these add to that set rather than standing alone.
    hudscene::PutPictures(f);
    const std::string hud = "images/game_logic/hud/";
    f.PutPicture(hud + "ico/ico_task_0", 20, 20, TRect(0, 0, 20, 20), 0xFF909090u);
    f.PutPicture(hud + "ico/ico_task_1", 20, 20, TRect(0, 0, 20, 20), 0xFF30C030u);
    f.PutPicture(hud + "task_star", 16, 16, TRect(0, 0, 16, 16), 0xFFE0C020u);
    // Each window is 26 pixels taller per task line, the same step as the line rows in Layout. So
    // n = 1 gives 200×66 and n = 4 gives 200×144.
    for (int n = 1; n <= 4; ++n)
        f.PutPicture(hud + "task_window_" + std::to_string(n), 200, 40 + 26 * n, TRect(0, 0, 200, 40 + 26 * n),
                     0xFFE8D8B0u);
    f.PutPicture(hud + "window_info/babl", 220, 120, TRect(0, 0, 220, 120), 0xFFF0E0C0u);
    f.PutPicture(hud + "window_info/arrow_2", 20, 14, TRect(0, 0, 20, 14), 0xFFF0E0C0u);
    f.PutPicture(hud + "window_info/arrow", 14, 10, TRect(0, 0, 14, 10), 0xFFF0E0C0u);
    f.PutPicture(hud + "window_info/arrow_3", 16, 12, TRect(0, 0, 16, 12), 0xFFF0E0C0u);
    f.PutPicture(hud + "window_info/babl_task", 200, 90, TRect(0, 0, 200, 90), 0xFFF0E0C0u);
    // Widths of babl_small_1 to babl_small_4, read at index n - 1. Every small bubble is 34 high.
    const int widths[4] = {80, 110, 140, 170};
    for (int n = 1; n <= 4; ++n)
        f.PutPicture(hud + "window_info/babl_small_" + std::to_string(n), widths[n - 1], 34,
                     TRect(0, 0, widths[n - 1], 34), 0xFFF0E0C0u);
}

// One task line at y: the label, progress, "/", target and the row under it.
inline std::string TaskLine(int y)
{
    // The y value is written into every entry's rectangle as text, so the result is Lua source and
    // not data.
    const std::string ys = std::to_string(y);
    // The row under the line sits 12 pixels lower: a line at y = 118 puts it at 130, with height
    // 12.
    const std::string under = std::to_string(y + 12);
    // Shared tail of each entry, following its rectangle: two colours, size 13 and the font. It
    // starts with a comma so it can be glued straight after the closing brace.
    const std::string style = R"(, { 0.2, 0.2, 0.3, 1 }, { 0.3, 0.6, 0.2, 1 }, 13, "fonts/default.mvec", )";
    // Five entries at fixed x positions: an empty label at 110, a '%d' at 176, a '/' at 194, a
    // '%d' at 214, and the empty row under them.
    return "{ 4, '', { 110, " + ys + ", 150, 22 }" + style + "'' },\n" + "{ 6, '', { 176, " + ys + ", 40, 22 }" +
           style + "'%d' },\n" + "{ 5, '', { 194, " + ys + ", 10, 22 }" + style + "'/' },\n" + "{ 4, '', { 214, " +
           ys + ", 40, 22 }" + style + "'%d' },\n" + "{ 4, '', { 110, " + under + ", 150, 12 }" + style + "'' },\n";
}

inline std::string Layout()
{
    // Starts from the base scene's Lua and appends the task tables, so both sets of globals come
    // out in one text.
    std::string lua = hudscene::Layout();
    // Four task lines at y = 118, 144, 170 and 196. These match the four task_ico rows below,
    // which share the same y values.
    lua += "gTabInfo = { task_text = {\n" + TaskLine(118) + TaskLine(144) + TaskLine(170) + TaskLine(196) + "},\n";
    // The pattern list has 26 labels, two for each k from 0 to 12 (h0a, h0b … h12a, h12b). Strings
    // builds exactly these keys.
    lua += R"(  task_ico = { { "hud:images/game_logic/hud/ico/ico_task_0", 20, 118 },
               { "hud:images/game_logic/hud/ico/ico_task_0", 20, 144 },
               { "hud:images/game_logic/hud/ico/ico_task_0", 20, 170 },
               { "hud:images/game_logic/hud/ico/ico_task_0", 20, 196 } },
  task_pattern = { "t0", "", "t1", "", "t2", "", "t3", "", "t4", "", "", "", "", "", "", "", "", "", "t9", "",
                   "", "", "", "", "", "t12" },
  monster_name = { "m0", "m1", "m2" } }
gTaskInfoWindow = { show_time = 300, babl_x = 110, babl_y = -60, text_rect_size_x = 180, text_rect_size_y = 70,
  font = "fonts/default.mvec", font_size = 12, color_1 = { 0.2, 0.2, 0.3, 1 },
  select_task_color = { 1, 0.7, 0.2, 1 }, select_task_color_dop = { 0.8, 0.5, 0.1, 1 },
  pattern = { "h0a", "h0b", "h1a", "h1b", "h2a", "h2b", "h3a", "h3b", "h4a", "h4b", "h5a", "h5b", "h6a", "h6b",
              "h7a", "h7b", "h8a", "h8b", "h9a", "h9b", "h10a", "h10b", "h11a", "h11b", "h12a", "h12b" },
  task_complete_pattern = "hdone" }
gInfoWindow = { show_time = 800, babl_y = -70, stall_y = -40, arrow_y = -10, text_rect_size_x = 100,
  text_rect_size_y = 18, big_text_rect_size_x = 200, big_text_rect_size_y = 40, font = "fonts/default.mvec",
  font_size = 13, font_big_size = 13, color_1 = { 0.2, 0.1, 0.3, 1 }, color_1_2 = { 0.8, 0.3, 0.4, 1 },
  color_2 = { 0.2, 0.1, 0.3, 1 }, color_3 = { 0.5, 0.3, 0.1, 1 }, color_4 = { 0.9, 0.1, 0.1, 1 },
  text_disp = { -100, -120, -100, -100, 0, -100, -100, -80, 0, -80, -100, -60, 0, -60 },
  profit = "i_profit", price = "i_price", store = "i_store", lucky = "i_lucky", mana = "i_mana",
  worker = "i_worker", count = "i_count", repair = "i_repair", upgrade = "i_upgrade", crash = "i_crash",
  sell = "i_sell", good = "i_good", good_max = "i_good_max", good_need = "i_good_need",
  good_courier = "i_good_courier", land = "i_land", buy = "i_buy", buy_with_risk = "i_buy_risk",
  accept = "i_accept", reject = "i_reject", cancel = "i_cancel", repair_disc = "i_repair_disc",
  crash_disc = "i_crash_disc", sell_disc = "i_sell_disc", upgrade_max = "i_upgrade_max", land_disc = "i_land_disc",
  buy_disc = "i_buy_disc", buy_wr_disc = "i_buy_wr_disc", accepr_disc = "i_accept_disc",
  reject_disc = "i_reject_disc", cancel_disc = "i_cancel_disc", breake = "i_broken", no_lucky = "i_no_lucky",
  no_good = "i_no_good" }
gMiddleInfoWindow = { show_time = 600, babl_y = -40, arrow_y = -20, slot_y = -30, text_rect_size_x = 110,
  text_rect_size_y = 24, text_rect_disp_x = -55, text_rect_disp_y = -52, font = "fonts/default.mvec",
  font_size = 13, color_1 = { 0.2, 0.1, 0.3, 1 }, color_2 = { 0.8, 0.3, 0.4, 1 }, color_3 = { 0.3, 0.6, 0.2, 1 },
  text_slot_breake = "s_broken", text_slot_free = "s_free" }
)";
    // Returns the text; nothing here runs it.
    return lua;
}

// Every label the layout names, shown as itself but for a few with numbers.
inline std::vector<std::pair<std::string, std::string>> Strings()
{
    // Labels with their own display text. The percent signs are kept doubled exactly as written.
    std::vector<std::pair<std::string, std::string>> rows = {{"lvl", "Level %%d"}, {"hdone", "Done!"},
                                                             {"is_prefix_first", "first"},
                                                             {"is_prefix_second", "second"},
                                                             {"is_prefix_third", "third"}};
    // Task, monster and slot labels that Layout names, each shown as its own key.
    for (const char* l : {"t0", "t1", "t2", "t3", "t4", "t9", "t12", "m0", "m1", "m2", "s_broken", "s_free"})
        rows.emplace_back(l, l);
    // k runs from 0 to 12, giving the 26 h-labels. Only h8a takes a single %s; every other "a"
    // text takes %d %s %d %s, and every "b" text takes one %d.
    for (int k = 0; k <= 12; ++k)
    {
        rows.emplace_back("h" + std::to_string(k) + "a",
                          k == 8 ? std::string("main8 %%s") : "main" + std::to_string(k) + " %%d %%s %%d %%s");
        rows.emplace_back("h" + std::to_string(k) + "b", "rest %%d");
    }
    // Every i_ value that gInfoWindow names, each shown as itself.
    for (const char* l : {"i_profit", "i_price", "i_store", "i_lucky", "i_mana", "i_worker", "i_count", "i_repair",
                          "i_upgrade", "i_crash", "i_sell", "i_good", "i_good_max", "i_good_need", "i_good_courier",
                          "i_land", "i_buy", "i_buy_risk", "i_accept", "i_reject", "i_cancel", "i_repair_disc",
                          "i_crash_disc", "i_sell_disc", "i_upgrade_max", "i_land_disc", "i_buy_disc", "i_buy_wr_disc",
                          "i_accept_disc", "i_reject_disc", "i_cancel_disc", "i_broken", "i_no_lucky", "i_no_good"})
        rows.emplace_back(l, l);
    // The rows come in insertion order: the fixed five first, then the loops in turn.
    return rows;
}

}  // namespace hudtasks
