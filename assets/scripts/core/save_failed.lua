-- The notice that the profile cannot be saved, a modal named "save_failed"
-- over whatever is shown, opened by the game with DoModal once for each
-- spell of failing saves. Its button closes it and the game goes on.
ReadFile("scripts/core/notice.lua")
MakeNotice{ name = "save_failed", text = "save_failed_text", button = "save_failed_ok" }
