-- The level editor: one screen over the whole window. Escape opens its
-- options (editor_options.lua), whose "Exit" goes back to the main menu.
MakeDialog{
    name = "editor", x = 0, y = 0, w = 800, h = 600,
    EditorScreen{ name = "editor_screen", x = 0, y = 0, w = 800, h = 600 },
}
