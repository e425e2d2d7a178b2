-- The level's result, a modal named "game_over" that the level screen opens
-- when a level ends. The screen fades everything in; a won level shows the
-- win card (title, medal, the story's end, the result rows, the character)
-- and a lost one the lose card. The rows' numbers are drawn by the screen at
-- "Value"'s places, right-aligned, digit by digit; each row's label and
-- value text lie on the row's own plate in "shell_win_param", which the
-- screen hides with them when the level does not count that row. The panels
-- are pictures so that the screen's fade reaches what lies on them.
--
-- The buttons: "map_button" closes the card (1) and swaps the level screen
-- for the map; "next_button" asks for the next level (2: the level screen
-- starts it, or the map button is pressed at a chapter's end) and then
-- closes the card; "restart_button_lose" starts the level again (0), then
-- closes the card.
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"
local buttonFont = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } }
local plum = { 0.23, 0.16, 0.29, 1 }
local muted = { 0.42, 0.34, 0.46, 1 }

local function CardButton(name, x, label, command)
    return Button{ name = name, x = x, y = 11, graphics = buttonGraphics,
                   sound = clickSound, rolloversound = rolloverSound, command = command,
                   Text{ name = name .. "_label", x = 0, y = 0, w = 160, h = 48,
                         flags = kHAlignCenter + kVAlignCenter, font = buttonFont, label = label } }
end

local function ToMap()
    GameOverButtonDepress(1)
    SwapToModal("scripts/core/screen/map.lua")
end

-- A result row, row i (0-based): its plate "<label>_row" with its label and
-- value text on it.
local function Row(label, value, i, caption)
    return Bitmap{ name = label .. "_row", x = 0, y = 56 * i, image = "images/core/game_over/param_fon",
        Text{ name = label, x = 16, y = 3, w = 230, h = 34,
              flags = kVAlignCenter, font = { "fonts/default.mvec", 15, plum }, label = caption },
        Text{ name = value, x = 16, y = 34, w = 230, h = 18,
              flags = kVAlignCenter, font = { "fonts/default.mvec", 14, muted } },
    }
end

MakeDialog{
    name = "game_over",
    GameOverScreen{
        name = "game_over_screen", x = 0, y = 0, w = 800, h = 600,
        -- Grade 0 and 1: the medal's gleam (animation, place) and the
        -- sparkle's place. Grade 0 ("master") is the finish in time, the
        -- silver medal; grade 1 ("expert") the early finish, the gold one.
        Medal = {
            { "game_over:images/core/game_over/master_shine", 141, 126 },
            { "game_over:images/core/game_over/expert_shine", 141, 126 },
            { 205, 180 },
            { 205, 180 },
        },
        -- The rows' digits: the right edge and top of each row, a cell's box,
        -- its text, and the pop (ms a digit, its largest scale).
        Value = {
            place_1_x = 660, place_1_y = 255,
            place_2_x = 660, place_2_y = 311,
            place_3_x = 660, place_3_y = 367,
            w = 24, h = 40, flag = kHAlignRight + kVAlignCenter,
            size = 32, font = "fonts/default.mvec", color = { 0.85, 0.28, 0.42, 1 },
            time = 90, max_scale = 1.8,
        },
        -- The character: the body's centre, the eyes' centre and each ear's
        -- foot (the animations' own points).
        Character = {
            telo_x = 170, telo_y = 374,
            eyes_x = 170, eyes_y = 372,
            uho1_x = 148, uho1_y = 350,
            uho2_x = 192, uho2_y = 350,
        },
        Bitmap{ name = "shell_lose", x = 160, y = 140, image = "images/core/game_over/panel_lose",
            Text{ name = "lose_text", x = 30, y = 30, w = 410, h = 170, flags = kHAlignCenter + kVAlignCenter,
                  font = { "fonts/default.mvec", 24, plum }, label = "game_over_lose" },
        },
        Bitmap{ name = "shell_win", x = 80, y = 60, image = "images/core/game_over/panel_win",
            Bitmap{ name = "fon_image_win", x = 25, y = 20, image = "images/core/game_over/fon_win" },
            Bitmap{ name = "medal", x = 61, y = 66, image = "images/core/game_over/winner" },
            -- For the lowest grade the screen keeps the plain medal here.
            Bitmap{ name = "medal_up", x = 61, y = 66, image = "images/core/game_over/winner" },
            Text{ name = "game_over_title_win", x = 200, y = 18, w = 420, h = 46,
                  flags = kHAlignCenter + kVAlignCenter,
                  font = { "fonts/default.mvec", 32, { 0.85, 0.28, 0.42, 1 } } },
            Bitmap{ name = "shell_win_param", x = 220, y = 186, w = 380, h = 164,
                Row("total_money", "total_money_value", 0),
                Row("lucky", "lucky_value", 1, "game_over_lucky"),
                Row("good", "good_value", 2, "game_over_good"),
            },
        },
        Bitmap{ name = "shell_win_story", x = 300, y = 132, image = "images/core/game_over/story_fon",
            Text{ name = "story_text", x = 24, y = 6, w = 332, h = 88, flags = kHAlignCenter + kVAlignCenter,
                  font = { "fonts/default.mvec", 16, plum } },
        },
        Bitmap{ name = "shell_button_win", x = 190, y = 470, image = "images/core/game_over/button_fon",
            CardButton("map_button", 30, "game_over_map", ToMap),
            CardButton("next_button", 230, "game_over_next", function()
                GameOverButtonDepress(2)
                GameOverButtonDepress(1)
            end),
        },
        Bitmap{ name = "shell_button_lose", x = 190, y = 400, image = "images/core/game_over/button_fon",
            CardButton("restart_button_lose", 30, "game_over_restart", function()
                GameOverButtonDepress(0)
                GameOverButtonDepress(1)
            end),
            CardButton("map_button_lose", 230, "game_over_map", ToMap),
        },
    },
}
