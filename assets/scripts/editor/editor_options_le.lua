-- A land element's options: its picture with the origin (click to move it),
-- its layer, its lock, and OK to apply.
ReadFile("scripts/editor/editor_common.lua")
local function Press(code) EditorOptionsLEButtonDepress(code) end

MakeDialog{
    name = "editor_options_le", x = 0, y = 0, w = 800, h = 600,
    Bitmap{ name = "panel", x = 170, y = 20, image = "images/editor/panel_tall" },
    EditorOptionsLEScreen{
        name = "editor_options_le_screen", x = 0, y = 0, w = 800, h = 600,
        image_x = 400, image_y = 230,
        -- The picture's name, between the card's top rivets and above the
        -- picture's box.
        Text{ name = "image_name", x = 208, y = 46, w = 384, h = 32, flags = kHAlignCenter + kVAlignCenter,
              font = { "fonts/default.mvec", 14, { 0.23, 0.16, 0.29, 1 } }, label = "" },
        EditorToggle("layer_1", 190, 400, "editor_layer_background", Press, 1),
        EditorToggle("layer_2", 190, 445, "editor_layer_ground", Press, 2),
        EditorToggle("layer_3", 190, 490, "editor_layer_land", Press, 3),
        EditorToggle("lock", 420, 400, "editor_lock", Press, 4),
        EditorButton("ok_button", 420, 480, "editor_ok", Press, 0),
    },
}
