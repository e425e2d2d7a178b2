-- A slot's options: its two pictures (click a box for the next one), its
-- access, and the stall that stands on it from the start: kind, number,
-- level, broken and enemy.
ReadFile("scripts/editor/editor_common.lua")
local function Press(code) EditorOptionsSButtonDepress(code) end

MakeDialog{
    name = "editor_options_s", x = 0, y = 0, w = 800, h = 600,
    Bitmap{ name = "panel", x = 170, y = 20, image = "images/editor/panel_tall" },
    EditorOptionsSScreen{
        name = "editor_options_s_screen", x = 0, y = 0, w = 800, h = 600,
        slot_image_1_x = 295, slot_image_1_y = 85,
        slot_image_2_x = 505, slot_image_2_y = 85,
        stall_image_x = 540, stall_image_y = 240,
        EditorToggle("using_stall", 190, 140, "editor_using_stall", Press, 1),
        EditorToggle("access_slot", 420, 140, "editor_access", Press, 9),
        EditorButton("kind_button", 190, 190, "editor_stall_kind", Press, 2),
        EditorText("type_stall", 360, 198, 110),
        EditorButton("number_button", 190, 245, "editor_stall_number", Press, 3),
        EditorText("id_stall", 360, 253, 110),
        EditorText("stall_name", 190, 300, 420),
        EditorText("stall_level", 190, 340, 100, "editor_stall_level"),
        EditorToggle("stall_level_0", 290, 336, "editor_level_0", Press, 4, 30),
        EditorToggle("stall_level_1", 370, 336, "editor_level_1", Press, 5, 30),
        EditorToggle("stall_level_2", 450, 336, "editor_level_2", Press, 6, 30),
        EditorToggle("stall_level_3", 530, 336, "editor_level_3", Press, 7, 30),
        EditorToggle("stall_break", 190, 390, "editor_broken", Press, 8),
        EditorToggle("stall_enemy", 420, 390, "editor_enemy", Press, 10),
        EditorButton("ok_button", 320, 500, "editor_ok", Press, 0),
    },
}
