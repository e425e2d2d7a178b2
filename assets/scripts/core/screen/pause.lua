-- The pause, a modal named "pause" that the game opens when its window loses
-- the focus; its button (or regaining the focus) closes it.
ReadFile("scripts/core/notice.lua")
MakeNotice{ name = "pause", text = "pause_text", textName = "paused", textSize = 24,
            button = "pause_resume", buttonName = "resume" }
