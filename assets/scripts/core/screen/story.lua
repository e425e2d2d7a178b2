-- The story gallery: one StoryScreen over the whole 800 x 600 picture. Its
-- "comics" list holds one picture (and its highlight) per comics, in
-- order; as many show as the player has seen, over the empty frames. A
-- click on one loads its comics and presses "start_comics"; the comics
-- comes back here. The title, the words at the bottom and a caption under
-- each frame say what the screen holds.
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"
local buttonFont = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } }

-- The frames' top-left corners, three a row (each 196 x 146).
local frames = { { 82, 137 }, { 302, 137 }, { 522, 137 }, { 82, 317 }, { 302, 317 }, { 522, 317 } }
local ink = { 0.23, 0.16, 0.29, 1 }
local cream = { 1, 0.96, 0.87, 1 }
-- Under each frame, when its comics comes ("story_frame_n"): an empty
-- frame says which level fills it.
local function Caption(n, label)
    return Text{ name = label, x = frames[n][1], y = frames[n][2] + 148, w = 196, h = 24,
                 flags = kHAlignCenter + kVAlignCenter, font = { "fonts/default.mvec", 15, ink }, label = label }
end
local function Frame(n)
    return { file = "main_menu:images/core/story/frame", x = frames[n][1] + 98, y = frames[n][2] + 73, z = 1 }
end
local function Comics(n, file, fileSelect)
    return { file = file, file_select = fileSelect, x = frames[n][1] + 98, y = frames[n][2] + 73, z = 2 }
end

MakeDialog{
    name = "story",
    StoryScreen{
        name = "story_screen", x = 0, y = 0, w = 800, h = 600,
        images = {
            { file = "main_menu:images/core/story/fon", x = 400, y = 300, z = 0 },
            Frame(1), Frame(2), Frame(3), Frame(4), Frame(5), Frame(6),
        },
        anims = {
            { file = "main_menu:images/core/main_menu/lantern", x = 60, y = 20, z = 3 },
            { file = "main_menu:images/core/main_menu/lantern", x = 740, y = 20, z = 3 },
        },
        -- Comics k + 1 follows the story's level 10 k.
        comics = {
            Comics(1, "main_menu:images/core/story/comics_1", "main_menu:images/core/story/comics_1_select"),
            Comics(2, "main_menu:images/core/story/comics_2", "main_menu:images/core/story/comics_2_select"),
            Comics(3, "main_menu:images/core/story/comics_3", "main_menu:images/core/story/comics_3_select"),
            Comics(4, "main_menu:images/core/story/comics_4", "main_menu:images/core/story/comics_4_select"),
            Comics(5, "main_menu:images/core/story/comics_5", "main_menu:images/core/story/comics_5_select"),
            Comics(6, "main_menu:images/core/story/comics_6", "main_menu:images/core/story/comics_6_select"),
        },
        -- What the screen is and how it works, over the panel and on the
        -- floor beside the button.
        Text{ name = "story_title", x = 60, y = 96, w = 680, h = 36,
              flags = kHAlignCenter + kVAlignCenter, font = { "fonts/default.mvec", 26, ink }, label = "story_title" },
        Caption(1, "story_frame_1"), Caption(2, "story_frame_2"), Caption(3, "story_frame_3"),
        Caption(4, "story_frame_4"), Caption(5, "story_frame_5"), Caption(6, "story_frame_6"),
        Text{ name = "story_words", x = 30, y = 544, w = 570, h = 52,
              flags = kHAlignCenter + kVAlignCenter, font = { "fonts/default.mvec", 15, cream },
              label = "story_words" },
        Button{ name = "start_comics", x = 0, y = -100, w = 1, h = 1, align = 0,
                command = function() SwapToModal("scripts/core/screen/comics.lua") end },
        Button{ name = "ok_button", x = 620, y = 546, graphics = buttonGraphics,
                sound = clickSound, rolloversound = rolloverSound,
                command = function() SwapToModal("scripts/core/screen/main_menu.lua") end,
                Text{ name = "ok_label", x = 0, y = 0, w = 160, h = 48,
                      flags = kHAlignCenter + kVAlignCenter, font = buttonFont, label = "story_ok" } },
    },
}
