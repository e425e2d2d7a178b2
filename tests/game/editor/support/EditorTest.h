// The set-up of the editor's tests: the loading tests' window manager with
// the editor's window types, the real editor scripts, and a private asset
// folder whose location groups hold small pictures:
//   location_0: back 400 x 200, big 400 x 400, tree 80 x 90 (with its snow
//               layer), wide 200 x 50;
//   location_1: a, a_snow, b/slot, c (the four-picture group);
//   location_2: p0 to p7 (eight pictures);
//   location_3, location_4: none;
// every location's break and fun slot groups with two 20 x 10 pictures, and
// 21 stall descriptions ("<kind>_<n>" names, icons "icons:images/icons/..."
// except bonus 6, whose icon name has no colon).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Event.h"
#include "game/app/Player.h"
#include "game/app/support/LoadingFixture.h"
#include "game/app/support/ProfileFolder.h"
#include "game/editor/Editor.h"
#include "game/editor/EditorOptions.h"
#include "game/editor/EditorParam.h"
#include "game/editor/EditorWindowTypes.h"
#include "graphics/support/ImageDisplay.h"
#include "graphics/support/ImageFixtures.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"

namespace editortest
{

// Builds a PNG of w by h in which every pixel has the same opaque ARGB value, so the fixture's
// pictures differ only in size.
inline std::string Png(int w, int h)
{
    return imagefx::PngFromArgb(w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF336699u));
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, because
// nothing is streamed into s.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Maps a one-based function key number onto the platform key codes, counting up from kVkF1, so
// F(1) is kVkF1 and F(5) is kVkF1 + 4; the cast matches the int8_t that Key takes.
inline int8_t F(int n)
{
    return static_cast<int8_t>(platform::kVkF1 + n - 1);
}

class EditorTest : public gameapptest::LoadingTest
{
protected:
    // Collects every asset in files (path and bytes) and the group declarations in resources,
    // hands both to SetUpLoading, and only then registers the editor's window types and routes
    // message boxes to the log.
    void SetUp() override
    {
        // Picking reads the pictures' alpha back from the device.
        ASSERT_TRUE(display_.Ready());
        profileFolder_ = std::make_unique<gameapptest::ProfileFolder>();
        std::vector<std::pair<std::string, std::string>> files;
        std::string resources;
        // Appends one line such as "location_3 = { }" or "name = { 'path', ... }" to resources and
        // stores each picture under its path plus ".png"; the group lists the paths without the
        // extension.
        auto group = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& pictures)
        {
            resources += name + " = {";
            for (const auto& [path, bytes] : pictures)
            {
                files.emplace_back(path + ".png", bytes);
                resources += " '" + path + "',";
            }
            resources += " }\n";
        };
        const std::string l0 = "images/game_logic/location_0/";
        group("location_0", {{l0 + "back", Png(400, 200)},
                             {l0 + "big", Png(400, 400)},
                             {l0 + "tree", Png(80, 90)},
                             {l0 + "tree_snow", Png(80, 90)},
                             {l0 + "wide", Png(200, 50)}});
        group("location_1", {{"images/l1/a", Png(30, 30)},
                             {"images/l1/a_snow", Png(30, 30)},
                             {"images/l1/b/slot", Png(30, 30)},
                             {"images/l1/c", Png(30, 30)}});
        std::vector<std::pair<std::string, std::string>> eight;
        for (int i = 0; i < 8; ++i) eight.emplace_back("images/l2/p" + std::to_string(i), Png(20, 20));
        group("location_2", eight);
        group("location_3", {});
        group("location_4", {});
        // Five locations with a break and a fun slot group each add ten groups, which with the
        // five location groups make the fifteen the editor loads.
        for (int l = 0; l < 5; ++l)
        {
            const std::string slots = "images/game_logic/location_" + std::to_string(l) + "/slots/";
            group("location_" + std::to_string(l) + "_break_slot",
                  {{slots + "breake_slot_0", Png(20, 10)}, {slots + "breake_slot_1", Png(20, 10)}});
            group("location_" + std::to_string(l) + "_fun_slot",
                  {{slots + "fun_slot_0", Png(20, 10)}, {slots + "fun_slot_1", Png(20, 10)}});
        }
        // The first column names the script folder and the second the name prefix; seven of each
        // give the 21 descriptions, with id 100 + n, so stall_3 gets id 103, and bonus_6 alone
        // gets an icon without the "icons:" prefix.
        const char* kinds[3][2] = {{"attr", "attr"}, {"stall", "stall"}, {"bonus", "bonus"}};
        for (const auto& kind : kinds)
            for (int n = 0; n < 7; ++n)
            {
                const std::string name = std::string(kind[1]) + "_" + std::to_string(n);
                const bool bare = std::string(kind[1]) == "bonus" && n == 6;
                const std::string icon = std::string(bare ? "" : "icons:") + "images/icons/" + name;
                files.emplace_back("images/icons/" + name + ".png", Png(16, 16));
                files.emplace_back("scripts/game_logic/" + std::string(kind[0]) + "/" + name + ".lua",
                                   "Main = { id = " + std::to_string(100 + n) + ", name = '" + name +
                                       "' }\nSprite = { ico = '" + icon + "' }\n");
            }
        // The editor's own pictures and scripts are copied from the real source assets rather than
        // generated.
        for (const char* picture : {"images/editor/slot", "images/common/pass_net_1", "images/common/pass_net_2",
                                    "images/common/unpass_image", "images/common/entry_image",
                                    "images/common/entry_image_2"})
            files.emplace_back(std::string(picture) + ".png",
                               gameapptest::ReadSource("assets/" + std::string(picture) + ".png"));
        for (const char* script : {"editor", "editor_common", "editor_options", "editor_options_le",
                                   "editor_options_s"})
        {
            const std::string name = std::string("scripts/editor/") + script + ".lua";
            files.emplace_back(name, gameapptest::ReadSource("assets/" + name));
        }
        SetUpLoading(resources, files);
        for (const TWindowTypeRow& row : GetEditorWindowTypes()) wm->RegisterWindowType(row.typeName, row.classId);
        player_ = TPlayer::GetInstance();
        platform::SetMessageBoxesToLog(true);
        assets_.NewLog();
    }
    // Logging of message boxes is switched off before the base teardown, and the profile folder is
    // removed last.
    void TearDown() override
    {
        platform::SetMessageBoxesToLog(false);
        LoadingTest::TearDown();
        profileFolder_.reset();
    }
    // The editor opened as the menu opens it, its groups loaded.
    TEditor* Open()
    {
        // Only the script handle is kept, not the pointer, so Editor() can later report that the
        // window is gone; one pass starts the loads, LoadAll(200) finishes them, and a last pass
        // lets the editor act on the loaded groups.
        EXPECT_EQ(script_->DoLuaString("PushModal('editor') ReadFile('scripts/editor/editor.lua')"), 0);
        TWindow* w = wm->GetTopModal()->FindChild("editor_screen", -1);
        // Returns null if the top modal has no "editor_screen" child or that child is not a
        // TEditor.
        if (w == nullptr || !w->IsKindOf(TEditor::ClassId())) return nullptr;
        editorHandle_ = w->GetScriptHandle();
        Pass(16);
        LoadAll(200);
        Pass(16);
        return Editor();
    }
    // Null once the editor is gone.
    TEditor* Editor()
    {
        // FromHandle gives null once the window behind the handle has been destroyed, which is how
        // the tests detect a closed editor.
        TWindow* w = TWindow::FromHandle(editorHandle_);
        return w != nullptr && w->IsKindOf(TEditor::ClassId()) ? static_cast<TEditor*>(w) : nullptr;
    }
    template <class T>
    T* Dialog(const char* name)
    {
        // Looks only under the current top modal; with no modal open, the result is null.
        TWindow* top = wm->GetTopModal();
        TWindow* w = top != nullptr ? top->FindChild(name, -1) : nullptr;
        return w != nullptr && w->IsKindOf(T::ClassId()) ? static_cast<T*>(w) : nullptr;
    }
    void Key(int8_t key, int mods = 0)
    {
        // Down and up carry the same modifiers, and the pass afterwards lets the screen act on the
        // key before the test checks it.
        Send(kEventKeyDown, 0, 0, key, mods);
        Send(kEventKeyUp, 0, 0, key, mods);
        Pass(16);
    }
    void Click(int x, int y)
    {
        Send(kEventMouseMove, x, y);
        Send(kEventLeftDown, x, y);
        Send(kEventLeftUp, x, y);
        Pass(16);
    }
    void RightClick(int x, int y)
    {
        Send(kEventMouseMove, x, y);
        // The right button goes through kEventButton with a button code, unlike the left button's
        // own event kinds.
        Send(kEventButton, x, y, kButtonRightDown);
        Send(kEventButton, x, y, kButtonRightUp);
        Pass(16);
    }
    // Press at from, move through the points, release at the last.
    void Drag(TPoint from, std::initializer_list<TPoint> through)
    {
        Send(kEventMouseMove, from.x, from.y);
        Send(kEventLeftDown, from.x, from.y);
        // With no points in through, the release happens where the press did.
        TPoint last = from;
        for (TPoint p : through)
        {
            Send(kEventMouseMove, p.x, p.y);
            last = p;
        }
        Send(kEventLeftUp, last.x, last.y);
        Pass(16);
    }
    // Returns DoLuaString's result; the tests treat 0 as success.
    int Lua(const std::string& text) { return script_->DoLuaString(text.c_str()); }
    std::filesystem::path UserLevels() const { return profileFolder_->Path() / "levels"; }

    // An 800 x 600 display, which SetUp requires to be ready before it builds anything.
    ImageDisplay display_{800, 600};
    std::unique_ptr<gameapptest::ProfileFolder> profileFolder_;
    TPlayer* player_ = nullptr;
    // Empty until Open finds the editor.
    TScriptHandle editorHandle_{};
};

}  // namespace editortest
