-- The notice that the profile file was damaged when it was read, a modal
-- named "profile_damaged" over whatever is shown, opened by the game with
-- DoModal once a run. Its button closes it and the game goes on.
ReadFile("scripts/core/notice.lua")
-- The words say where the damaged file is kept and which player lost what;
-- more of them take a smaller size to stay within the panel (16 fits some
-- 160 letters, 12 some 400).
local text = GetProfileDamageText()
local size = 16
if string.len(text) > 400 then size = 10 elseif string.len(text) > 160 then size = 12 end
MakeNotice{ name = "profile_damaged", text = "#" .. text, textSize = size, button = "save_failed_ok" }
