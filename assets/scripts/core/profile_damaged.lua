-- The notice that the profile file was damaged when it was read, a modal
-- named "profile_damaged" over whatever is shown; the game opens it once a
-- run. Its button closes it and the game goes on. It waits for nothing,
-- so it works from the game loop.
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"

PushModal("profile_damaged")
MakeDialog{
    name = "profile_damaged",
    Bitmap{ name = "panel", x = 190, y = 180, image = "images/core/dialog/panel" },
    Text{ name = "notice", x = 210, y = 195, w = 380, h = 120, flags = kHAlignCenter + kVAlignCenter,
          font = { "fonts/default.mvec", 20, { 0.2, 0.15, 0.3, 1 } }, label = "profile_damaged_text" },
    Button{ name = "ok", x = 320, y = 330, default = true, cancel = true,
            graphics = buttonGraphics, sound = clickSound, rolloversound = rolloverSound,
            command = function() PopModal("profile_damaged") end,
            Text{ name = "ok_label", x = 0, y = 0, w = 160, h = 48,
                  flags = kHAlignCenter + kVAlignCenter,
                  font = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } },
                  label = "save_failed_ok" } },
}
DoFitToChildren()
