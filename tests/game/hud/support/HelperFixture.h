// The helper on the HUD's fixture: the small HUD scene, the helper's own
// pictures in a "helper" group (a panel with a transparent border, two faces,
// the close button, the arrow and the tooltip), a slot picture, the helper
// script the test writes, and the helper installed for the level through its
// link. The level's main clock is the helper's clock.
#pragma once

#include <string>

#include "game/hud/Helper.h"
#include "game/hud/HelperLink.h"
#include "game/hud/support/HudScene.h"
#include "game/level/LevelRecords.h"
#include "game/level/support/FakeLevel.h"

class HelperFixture : public HudFixture
{
public:
    HelperFixture()
    {
        hudscene::PutPictures(*this);
        PutLayout(hudscene::Layout());
        PutStrings({{"lvl", "Level %%d"},
                    {"welcome", "Hello #Plr#, and #Plr# again"},
                    {"h0", "hint zero #Plr#"},
                    {"m0", "message zero"},
                    {"a0", "click anywhere"},
                    {"a2", "use the buttons"},
                    {"t1", "t1"},
                    {"t2", "t2"},
                    {"map1", "map1"}});
        const std::string dir = "images/game_logic/helper/";
        // The panel: opaque but for a 10-pixel border.
        PutHelperPicture(dir + "fon", 100, 60, TRect(10, 10, 80, 40));
        PutHelperPicture(dir + "face_0", 40, 40, TRect(0, 0, 40, 40));
        PutHelperPicture(dir + "face_1", 40, 40, TRect(0, 0, 40, 40));
        for (const char* b : {"helper_btn_normal", "helper_btn_select", "helper_btn_down"})
            PutHelperPicture(dir + b, 30, 30, TRect(0, 0, 30, 30));
        PutHelperPicture(dir + "arrow", 10, 20, TRect(0, 0, 10, 20));
        PutHelperPicture("images/game_logic/hud/window_info/babl_small_3", 140, 34, TRect(0, 0, 140, 34));
        PutHelperPicture("images/game_logic/hud/window_info/arrow", 14, 10, TRect(0, 0, 14, 10));
        assets_.Put("images/game_logic/slot.png",
                    imagefx::PngFromArgb(40, 40, std::vector<uint32_t>(40 * 40, 0xFF808080u)));
        SetLevelHelper(&link_);
    }
    ~HelperFixture() override { SetLevelHelper(nullptr); }

    // The "hud", "helper" and slot groups, loaded.
    bool LoadGroups()
    {
        if (display_ ? !display_->Ready() : !scene_->Ready()) return false;
        std::string lua = "hud = {\n";
        for (const std::string& p : pictures_) lua += "  '" + p + "',\n";
        lua += "}\nhelper = {\n";
        for (const std::string& p : helperPictures_) lua += "  '" + p + "',\n";
        lua += "}\ngame_logic_common = { 'images/game_logic/slot' }\n";
        assets_.Put("resources.lua", lua);
        for (const char* g : {"hud", "helper", "game_logic_common"}) TRes::GetInstance()->LoadGroupNow(g);
        return true;
    }
    void PutScript(const std::string& lua) { assets_.Put("scripts/game_logic/helper.lua", lua); }

    // Level n with its HUD (its clock at 2 minutes) and the helper begun on it.
    Helper& Begin(int32_t n = 1)
    {
        HUD& hud = Start(n);
        hud.StartClock(2, 0);
        Helper& helper = *Helper::GetInstance();
        helper.SetClock(&level_->GetMainClock());
        helper.BeginLevel(*level_, n);
        return helper;
    }
    // One frame: 16 ms, then the level's update.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            Advance(16);
            level_->Update();
        }
    }
    // Presses and releases as the level screen hands them on.
    bool Press(int32_t x, int32_t y) { return level_->OnMouseDown(x, y); }
    bool Release(int32_t x, int32_t y) { return level_->OnHudMouseUp(x, y); }
    // A stall of the kind placed at (x, y) with its id and description.
    FakeStall* AddStall(int32_t id, int32_t kind, int32_t description, int32_t x, int32_t y)
    {
        auto stall = std::make_unique<FakeStall>(id, kind);
        FakeStall* s = stall.get();
        level_->AddGameObject(std::move(stall), -1, false);
        s->SetPosition(x, y);
        s->descriptionId = description;
        return s;
    }
    FakeWalker* AddMonster()
    {
        SpawnEvent e;
        e.entryIndex = 0;
        level_->SpawnMonster(e);
        return static_cast<FakeWalker*>(level_->GetMonsterAt(level_->GetMonsterCount() - 1));
    }
    size_t LogCount(const std::string& text) const
    {
        const std::string log = assets_.Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    THelperLink link_;
    std::vector<std::string> helperPictures_;

private:
    void PutHelperPicture(const std::string& path, int w, int h, TRect opaque)
    {
        PutPicture(path, w, h, opaque);
        pictures_.pop_back();
        helperPictures_.push_back(path);
    }
};

namespace helperscript
{

// The helper script: the panel and tutorial tables, the hints, and the
// given tutorial tables (Lua text) after them.
inline std::string Script(const std::string& tutorial = "", const std::string& events = "")
{
    std::string lua = R"(
Helper = {
  time_info = { show = 1000, down = 200 },
  image_info = { name = "helper:images/game_logic/helper/fon", fon_place_x = 200, fon_place_y = 300,
    face_place_x = 100, face_place_y = 300, eye_place_x = 100, eye_place_y = 295, displace_x = 10, displace_y = 4 },
  text_info = { h = 40, w = 80, flag = 4, font = "fonts/default.mvec", size = 12, color = { 0.2, 0.1, 0.3, 1 },
    rect_x1 = 160, rect_y1 = 280, rect_x2 = 240, rect_y2 = 320 },
  face = { "helper:images/game_logic/helper/eyes", "helper:images/game_logic/helper/face_0",
           "helper:images/game_logic/helper/face_1" },
  not_use_eyes = { 2 },
  text = { "m0", 0, "m1", 1, "m2" },
  map = { displace_y = 20, displace_x = 100, time_show = 500, time_visible = 1000, text = { "map0", 0, "map1", 1 } },
  tutor = { tutor_button_place_x = 300, tutor_button_place_y = 100, name = "helper:images/game_logic/helper/fon",
    fon_place_x = 210, fon_place_y = 300, size = 14, h = 50, w = 100,
    rect_x1 = 150, rect_y1 = 280, rect_x2 = 260, rect_y2 = 330 },
  arrow = { time = 100, off_y = 20, off_x = 5, scale_limit_y = 0.5, scale_limit_x = 1.5 },
  action_text_info = { h = 20, w = 100, flag = 4, size = 10, rect_x1 = 150, rect_y1 = 330, rect_x2 = 250,
    rect_y2 = 350, text = { "a0", "a1", "a2", "a3", "a4", "a5" } },
  bubble = { bubble_y = 60, bubble_x = 300, arrow_y = 80, arrow_x = 300, h = 20, w = 100, size = 10, text = "tip",
    rect_x1 = -50, rect_y1 = -10, rect_x2 = 50, rect_y2 = 10 },
  tutorial_shape = { { 0, 0, 100, 0, 100, 50, 0, 50 }, { }, { 0, 0, 30 } },
}
)";
    if (events.empty())
        lua += R"(
Events = {
  { id = 10, text = "h0", face = 0 }, { id = 11, text = "h1", face = 1, first_only = false }, { text = "h2" },
  { text = "h3" }, { text = "h4" }, { text = "h5", level = 1, time_sec = 1 },
  { id = 16, text = "t1", level = 1, time_sec = 10 }, { text = "t2", level = 1, time_min = 1 },
  { text = "t3", level = 2, time_sec = 5 }, { text = "t4", level = 1 },
}
)";
    else
        lua += events;
    return lua + tutorial;
}

}  // namespace helperscript
