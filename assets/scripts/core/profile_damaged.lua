-- The notice that the profile file was damaged when it was read, a modal
-- named "profile_damaged" over whatever is shown; the game opens it once a
-- run. Its button closes it and the game goes on.
ReadFile("scripts/core/notice.lua")
PushModal("profile_damaged")
-- The words say which player was named anew or lost the unfinished level;
-- several of them take a smaller size to stay within the panel.
local text = GetProfileDamageText()
MakeNotice{ name = "profile_damaged", text = "#" .. text,
            textSize = string.len(text) > 330 and 12 or 16, button = "save_failed_ok" }
