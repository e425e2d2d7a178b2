-- The map runs this when the profile holds a level in progress: a modal
-- "load_level" over the map asks whether to go on with it. "Yes" closes the
-- question first and then resumes the level (the map presses its play
-- button, which swaps the top modal, the map, for the level); only a click
-- on "No" forgets the saved level. Escape closes the question and keeps the
-- level for later. It waits for nothing, as the quit question. The question
-- names the level, as its map numbers it.
ReadFile("scripts/core/notice.lua")

if SetCurentLevelToPlayer() then
    PushModal("load_level")
    MakeQuestion{ name = "load_level", text = "#" .. GetSavedLevelQuestion(),
                  yes = "load_level_yes", no = "load_level_no",
                  onYes = function() MapButtonDepress(10) end,
                  onNo = function() NoNeededLoad() end }
end
