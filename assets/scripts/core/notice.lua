-- The one notice of the game: a panel with a text and one button that closes
-- it, built in the modal named t.name (pushed by the caller). It waits for
-- nothing, so it works from the game loop as well as from a screen. Below
-- it, the game's yes-or-no question on the same panel.
--   t.name     the modal's name (the button pops it)
--   t.text     the text: a string id, or "#" and the words themselves
--   t.button   the button's label (a string id)
--   t.textName, t.buttonName, t.textSize   the windows' names and the text's size
--   t.onClose  called after the notice is closed
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"

function MakeNotice(t)
    local function Close()
        PopModal(t.name)
        if t.onClose then t.onClose() end
    end
    MakeDialog{
        name = t.name,
        Bitmap{ name = "panel", x = 190, y = 180, image = "images/core/dialog/panel" },
        Text{ name = t.textName or "notice", x = 210, y = 195, w = 380, h = 120,
              flags = kHAlignCenter + kVAlignCenter,
              font = { "fonts/default.mvec", t.textSize or 20, { 0.2, 0.15, 0.3, 1 } }, label = t.text },
        Button{ name = t.buttonName or "ok", x = 320, y = 330, default = true, cancel = true,
                graphics = buttonGraphics, sound = clickSound, rolloversound = rolloverSound,
                command = Close,
                Text{ name = (t.buttonName or "ok") .. "_label", x = 0, y = 0, w = 160, h = 48,
                      flags = kHAlignCenter + kVAlignCenter,
                      font = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } },
                      label = t.button } },
    }
    DoFitToChildren()
end

-- A question with two answers on the notice's panel, built in the modal
-- named t.name (pushed by the caller). Each answer closes the question
-- first and then acts; Escape ("keep", a button without a picture) only
-- closes it, leaving everything as it was, and so does a click anywhere
-- off the panel (the four pictureless "aside" buttons around it): the
-- question covers the screen, and the mouse alone can put it by.
--   t.name     the modal's name
--   t.text     the question: a string id, or "#" and the words themselves
--   t.yes, t.no   the buttons' labels (string ids); "yes" is the default
--   t.onYes, t.onNo   called after the question is closed
--   t.textSize the question's size (24)
function MakeQuestion(t)
    local function Answer(act)
        return function()
            PopModal(t.name)
            if act then act() end
        end
    end
    local function AnswerButton(name, x, label, act, default)
        return Button{ name = name, x = x, y = 330, default = default, graphics = buttonGraphics,
                       sound = clickSound, rolloversound = rolloverSound, command = Answer(act),
                       Text{ name = name .. "_label", x = 0, y = 0, w = 160, h = 48,
                             flags = kHAlignCenter + kVAlignCenter,
                             font = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } }, label = label } }
    end
    -- Around the panel (190, 180, 420 x 240), never over it.
    local function Aside(name, x, y, w, h)
        return Button{ name = name, x = x, y = y, w = w, h = h, command = Answer(nil) }
    end
    MakeDialog{
        name = t.name,
        Aside("aside_top", 0, 0, 800, 180),
        Aside("aside_bottom", 0, 420, 800, 180),
        Aside("aside_left", 0, 180, 190, 240),
        Aside("aside_right", 610, 180, 190, 240),
        Bitmap{ name = "panel", x = 190, y = 180, image = "images/core/dialog/panel" },
        Text{ name = "question", x = 210, y = 200, w = 380, h = 110, flags = kHAlignCenter + kVAlignCenter,
              font = { "fonts/default.mvec", t.textSize or 24, { 0.2, 0.15, 0.3, 1 } }, label = t.text },
        AnswerButton("yes", 215, t.yes, t.onYes, true),
        AnswerButton("no", 425, t.no, t.onNo, false),
        Button{ name = "keep", x = 0, y = 0, w = 0, h = 0, cancel = true, command = Answer(nil) },
    }
    DoFitToChildren()
end
