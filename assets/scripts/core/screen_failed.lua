-- Says over the screen the player is back on that a screen could not be
-- opened (its script could not be read, did not compile, or failed or was
-- stopped as it ran): a modal named "screen_failed", its words in
-- gFailedScreenText. The log names the file and line.
ReadFile("scripts/core/notice.lua")
PushModal("screen_failed")
MakeNotice{ name = "screen_failed", text = "#" .. (gFailedScreenText or ""), textSize = 18,
            button = "screen_failed_ok" }
