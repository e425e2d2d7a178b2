-- The editor's options: the level number and the location (turn the wheel
-- over them), load, save, a new level, back to the editor, and the way out
-- to the main menu.
ReadFile("scripts/editor/editor_common.lua")
local function Press(code) EditorOptionsButtonDepress(code) end

MakeDialog{
    name = "editor_options", x = 0, y = 0, w = 800, h = 600,
    Bitmap{ name = "panel", x = 170, y = 100, image = "images/editor/panel" },
    Bitmap{ name = "level_plate", x = 410, y = 150, image = "images/core/dialog/button_pressed" },
    Bitmap{ name = "location_plate", x = 410, y = 210, image = "images/core/dialog/button_pressed" },
    EditorOptionsScreen{
        name = "editor_options_screen", x = 0, y = 0, w = 800, h = 600,
        rect_x = 410, rect_y = 150, rect_w = 160, rect_h = 48,
        rect_l_x = 410, rect_l_y = 210, rect_l_w = 160, rect_l_h = 48,
        Text{ name = "title", x = 200, y = 112, w = 400, h = 36, flags = kHAlignCenter + kVAlignCenter,
              font = { "fonts/default.mvec", 28, { 0.23, 0.16, 0.29, 1 } }, label = "editor_title" },
        EditorText("level_label", 210, 158, 190, "editor_level"),
        EditorText("location_label", 210, 218, 190, "editor_location"),
        EditorButton("load_button", 230, 290, "editor_load", Press, 1),
        EditorButton("save_button", 410, 290, "editor_save", Press, 2),
        EditorButton("new_button", 230, 350, "editor_new", Press, 3),
        EditorButton("back_button", 410, 350, "editor_back", Press, 0),
        Button{ name = "exit_button", x = 320, y = 420, graphics = gEditorKit.buttonGraphics,
                sound = gEditorKit.clickSound, rolloversound = gEditorKit.rolloverSound,
                command = function()
                    Press(4)
                    SwapToModal("scripts/core/screen/main_menu.lua")
                end,
                Text{ name = "exit_button_label", x = 0, y = 0, w = 160, h = 48,
                      flags = kHAlignCenter + kVAlignCenter, font = gEditorKit.buttonFont,
                      label = "editor_exit" } },
    },
}
