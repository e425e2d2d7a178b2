-- The notice that the profile file was damaged when it was read, a modal
-- named "profile_damaged" over whatever is shown; the game opens it once a
-- run. Its button closes it and the game goes on.
ReadFile("scripts/core/notice.lua")
PushModal("profile_damaged")
MakeNotice{ name = "profile_damaged", text = "profile_damaged_text", button = "save_failed_ok" }
