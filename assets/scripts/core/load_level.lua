-- The map runs this when the profile holds a level in progress: a modal
-- "load_level" over the map asks whether to go on with it. "Yes" closes the
-- question first and then resumes the level (the map presses its play
-- button, which swaps the top modal, the map, for the level); only a click
-- on "No" forgets the saved level. Escape ("keep", a button without a
-- picture) closes the question and keeps the level for later. It waits for
-- nothing, as the quit question. The question names the level, as its map
-- numbers it.
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"
local textFont = { "fonts/default.mvec", 24, { 0.2, 0.15, 0.3, 1 } }
local buttonFont = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } }

if SetCurentLevelToPlayer() then
    PushModal("load_level")
    MakeDialog{
        name = "load_level",
        Bitmap{ name = "panel", x = 190, y = 180, image = "images/core/dialog/panel" },
        Text{ name = "question", x = 210, y = 200, w = 380, h = 110, flags = kHAlignCenter + kVAlignCenter,
              font = textFont, label = "#" .. GetSavedLevelQuestion() },
        Button{ name = "yes", x = 215, y = 330, default = true, graphics = buttonGraphics,
                sound = clickSound, rolloversound = rolloverSound,
                command = function()
                    PopModal("load_level")
                    MapButtonDepress(10)
                end,
                Text{ name = "yes_label", x = 0, y = 0, w = 160, h = 48,
                      flags = kHAlignCenter + kVAlignCenter, font = buttonFont,
                      label = "load_level_yes" } },
        Button{ name = "no", x = 425, y = 330, graphics = buttonGraphics,
                sound = clickSound, rolloversound = rolloverSound,
                command = function()
                    NoNeededLoad()
                    PopModal("load_level")
                end,
                Text{ name = "no_label", x = 0, y = 0, w = 160, h = 48,
                      flags = kHAlignCenter + kVAlignCenter, font = buttonFont,
                      label = "load_level_no" } },
        Button{ name = "keep", x = 0, y = 0, w = 0, h = 0, cancel = true,
                command = function() PopModal("load_level") end },
    }
    DoFitToChildren()
end
