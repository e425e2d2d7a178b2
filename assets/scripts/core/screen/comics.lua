-- The comics: one ComicsScreen over the whole 800 x 600 picture. "scene"
-- lists, for each comics number, the scene scripts it plays in order
-- (scripts/comics/comics_<scene>.lua); "subtitle" is the style of the text
-- on the band at the bottom. When the scenes are over the screen presses
-- "skip_hide"; "skip" leaves at once. Both go back to the screen the comics
-- came from ("gSwapTo"), or to the main menu.
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"
local buttonFont = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } }

local function Leave()
    if gSwapTo == nil or gSwapTo == "" then
        SwapToModal("scripts/core/screen/main_menu.lua")
    else
        SwapToModal(gSwapTo)
    end
end

MakeDialog{
    name = "comics",
    ComicsScreen{
        name = "comics_screen", x = 0, y = 0, w = 800, h = 600,
        -- Comics k + 1 follows the story's level 10 k.
        scene = {
            { 1, 2, 3 },
            { 21, 22 },
            { 31, 32 },
            { 41, 42 },
            { 51, 52 },
            { 61, 62 },
        },
        subtitle = { color = { 1, 0.96, 0.87, 1 }, size = 22, font = "fonts/default.mvec", height = 90 },
        -- The screen mirrors "skip"'s left edge: written at -620, it stands at
        -- 620 (with "align", a negative x is taken as written).
        Button{ name = "skip", x = -620, y = 12, align = 0, graphics = buttonGraphics,
                sound = clickSound, rolloversound = rolloverSound, command = Leave,
                Text{ name = "skip_label", x = 0, y = 0, w = 160, h = 48,
                      flags = kHAlignCenter + kVAlignCenter, font = buttonFont,
                      label = "comics_skip" } },
        Button{ name = "skip_hide", x = 0, y = -100, w = 1, h = 1, align = 0, command = Leave },
    },
}
