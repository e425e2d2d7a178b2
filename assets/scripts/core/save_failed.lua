-- The notice that the profile cannot be saved, a modal named "save_failed"
-- over whatever is shown; the game opens it once for each spell of failing
-- saves. Its button closes it and the game goes on. It waits for nothing,
-- so it works from the game loop.
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"

PushModal("save_failed")
MakeDialog{
    name = "save_failed",
    Bitmap{ name = "panel", x = 190, y = 180, image = "images/core/dialog/panel" },
    Text{ name = "notice", x = 210, y = 195, w = 380, h = 120, flags = kHAlignCenter + kVAlignCenter,
          font = { "fonts/default.mvec", 20, { 0.2, 0.15, 0.3, 1 } }, label = "save_failed_text" },
    Button{ name = "ok", x = 320, y = 330, default = true, cancel = true,
            graphics = buttonGraphics, sound = clickSound, rolloversound = rolloverSound,
            command = function() PopModal("save_failed") end,
            Text{ name = "ok_label", x = 0, y = 0, w = 160, h = 48,
                  flags = kHAlignCenter + kVAlignCenter,
                  font = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } },
                  label = "save_failed_ok" } },
}
DoFitToChildren()
