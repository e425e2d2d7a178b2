-- What the editor's dialogs share: the kit's buttons, toggles and fonts.
gEditorKit = {
    buttonGraphics = {
        "images/core/dialog/button_normal",
        "images/core/dialog/button_hover",
        "images/core/dialog/button_pressed",
    },
    toggleGraphics = {
        "images/core/window/toggle_off",
        "images/core/window/toggle_on",
        "images/core/window/toggle_off_hover",
        "images/core/window/toggle_on_hover",
    },
    clickSound = "audio/sound/core/click?group=1000",
    rolloverSound = "audio/sound/core/rollover?group=1000",
    buttonFont = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } },
    labelFont = { "fonts/default.mvec", 20, { 0.23, 0.16, 0.29, 1 } },
}

-- A labelled push button sending code to press.
function EditorButton(name, x, y, label, press, code)
    return Button{ name = name, x = x, y = y, graphics = gEditorKit.buttonGraphics,
                   sound = gEditorKit.clickSound, rolloversound = gEditorKit.rolloverSound,
                   command = function() press(code) end,
                   Text{ name = name .. "_label", x = 0, y = 0, w = 160, h = 48,
                         flags = kHAlignCenter + kVAlignCenter, font = gEditorKit.buttonFont,
                         label = label } }
end

-- A toggle sending code to press, its label to its right (a child, so that
-- it shows and hides with the toggle).
function EditorToggle(name, x, y, label, press, code, labelWidth)
    return Button{ name = name, x = x, y = y, w = 48 + (labelWidth or 150), h = 40, type = 1,
                   graphics = gEditorKit.toggleGraphics,
                   sound = gEditorKit.clickSound, rolloversound = gEditorKit.rolloverSound,
                   command = function() press(code) end,
                   Text{ name = name .. "_label", x = 48, y = 0, w = labelWidth or 150, h = 40,
                         flags = kVAlignCenter, font = gEditorKit.labelFont, label = label } }
end

-- A text the dialog fills in.
function EditorText(name, x, y, w, label)
    return Text{ name = name, x = x, y = y, w = w, h = 32, flags = kVAlignCenter,
                 font = gEditorKit.labelFont, label = label or "" }
end
