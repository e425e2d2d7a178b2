-- The notice that the profile file was damaged when it was read, a modal
-- named "profile_damaged" over whatever is shown; the game opens it once a
-- run. Its button closes it and the game goes on.
ReadFile("scripts/core/notice.lua")
PushModal("profile_damaged")
-- The words say which player was named anew or lost the unfinished level.
MakeNotice{ name = "profile_damaged", text = "#" .. GetProfileDamageText(), textSize = 16,
            button = "save_failed_ok" }
