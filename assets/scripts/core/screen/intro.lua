-- The level's task card, a modal named "intro" that the level screen opens
-- over the paused level. The card draws its pictures ("Images": the card,
-- its tent emblem and its play key, from the "game_over" group) and its
-- fifteen texts ("Texts", by role: the story text, four task rows of three,
-- each text following the one before it on its line, the "play" label and
-- the intro text) over "dark_fon", the darkened level laid under it; its
-- child "ok_button" is the play key's invisible press area. Enter and
-- Escape press it too.
local font = "fonts/default.mvec"
local plum = { 0.23, 0.16, 0.29, 1 }
local teal = { 0.12, 0.47, 0.44, 1 }
local berry = { 0.85, 0.28, 0.42, 1 }
local muted = { 0.42, 0.34, 0.46, 1 }
local cream = { 1, 0.96, 0.87, 1 }
local left, centre = kVAlignCenter, kHAlignCenter + kVAlignCenter

-- One task row: its texts at y (the card centres them again).
local function Row(y, first)
    return { -100, y, 240, 30, font, plum, 19, left, 0, -1 },
           { 0, y, 180, 30, font, teal, 19, left, 0, first },
           { 0, y, 160, 30, font, berry, 17, left, 0, first + 1 }
end

local texts = { { 0, 110, 480, 96, font, plum, 20, centre, 0, -1 } }
for r = 0, 3 do
    local a, b, c = Row(200 + 36 * r, 3 * r + 1)
    table.insert(texts, a)
    table.insert(texts, b)
    table.insert(texts, c)
end
table.insert(texts, { 0, 20, 170, 40, font, cream, 22, centre, 2, -1 })
table.insert(texts, { 0, 330, 480, 28, font, muted, 16, centre, 0, -1 })

MakeDialog{
    name = "intro",
    -- Translucent, under the card: the whole level stays drawn below it,
    -- dimmed, and the veil fades as the card flies into the HUD.
    Bitmap{ name = "dark_fon", x = 0, y = 0, image = "images/core/intro/dark_fon", alpha = true },
    IntroScreen{
        name = "intro_screen", x = 0, y = 0, w = 800, h = 600,
        Info = {
            time = 900,
            -- Open, the card's top centre; closed, it has flown into the
            -- HUD's task window at this place and scale.
            start_x = 400, start_y = 60,
            finish_x = 104,
            -- The two scale curves meet at r = 0.25 with this open scale.
            scale_x = 0.5714,
            finish_y_1 = 150, finish_y_2 = 150, finish_y_3 = 150, finish_y_4 = 150,
            scale_y_1 = 0.12, scale_y_2 = 0.14, scale_y_3 = 0.16, scale_y_4 = 0.18,
            -- The story and the task rows are centred as one block on the
            -- card's y_centre.
            y_after_story = 22, y_after_task = 34, y_centre = 184,
        },
        Images = {
            { "game_over:images/core/intro/card", 400, 60 },
            { "game_over:images/core/intro/emblem", 0, -36, 0 },
            { "game_over:images/core/intro/play_button", 0, 352, 0 },
        },
        Texts = texts,
        Button{ name = "ok_button", x = 310, y = 412, w = 180, h = 44,
                sound = "audio/sound/core/click?group=1000",
                command = function() IntroButtonDepress(0) end },
    },
}
