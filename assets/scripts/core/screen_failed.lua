-- Says over the screen the player is back on that a screen could not be
-- opened (its script could not be read, did not compile, or failed or was
-- stopped as it ran): a modal named "screen_failed", its words in
-- gFailedScreenText. The log names the file and line. The words name a file
-- and the place it stopped, which can run long (a refusal names two places):
-- longer words take a smaller size to stay within the panel.
ReadFile("scripts/core/notice.lua")
PushModal("screen_failed")
local words = gFailedScreenText or ""
local size = 18
if string.len(words) > 400 then size = 12 elseif string.len(words) > 200 then size = 14 end
MakeNotice{ name = "screen_failed", text = "#" .. words, textSize = size, button = "screen_failed_ok" }
