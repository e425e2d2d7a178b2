-- The in-game menu, a modal named "in_game" that the level screen opens over
-- the paused level (Escape, or the HUD's menu button). The screen presses
-- "resume_button" for Enter and Escape itself. Options and help open over
-- the menu; the map and the main menu save the level first (code 4, which
-- also closes the menu) and then replace the level screen. "restart_chit"
-- starts the level the menu was opened over; the screen keeps it out of
-- sight.
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"
local buttonFont = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } }

local function MenuButton(name, y, label, command)
    return Button{ name = name, x = 320, y = y, graphics = buttonGraphics,
                   sound = clickSound, rolloversound = rolloverSound, command = command,
                   Text{ name = name .. "_label", x = 0, y = 0, w = 160, h = 48,
                         flags = kHAlignCenter + kVAlignCenter, font = buttonFont, label = label } }
end

MakeDialog{
    name = "in_game",
    InGameScreen{
        name = "in_game_screen", x = 0, y = 0, w = 800, h = 600,
        Bitmap{ name = "panel", x = 220, y = 65, image = "images/core/in_game/panel" },
        Text{ name = "title", x = 240, y = 84, w = 320, h = 48, flags = kHAlignCenter + kVAlignCenter,
              font = { "fonts/default.mvec", 30, { 0.23, 0.16, 0.29, 1 } }, label = "in_game_title" },
        MenuButton("resume_button", 150, "in_game_resume", function() InGameButtonDepress(0) end),
        MenuButton("restart_button", 208, "in_game_restart", function() InGameButtonDepress(2) end),
        MenuButton("options_button", 266, "in_game_options",
                   function() DoModal("scripts/core/screen/options.lua") end),
        MenuButton("help_button", 324, "in_game_help", function() DoModal("scripts/core/screen/help.lua") end),
        MenuButton("map_button", 382, "in_game_map", function()
            InGameButtonDepress(4)
            SwapToModal("scripts/core/screen/map.lua")
        end),
        MenuButton("main_menu_button", 440, "in_game_main_menu", function()
            InGameButtonDepress(4)
            SwapToModal("scripts/core/screen/main_menu.lua")
        end),
        Button{ name = "restart_chit", x = 0, y = 0, w = 20, h = 20,
                command = function() InGameButtonDepress(10) end },
    },
}
