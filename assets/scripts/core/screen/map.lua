-- The career map: one MapScreen over the whole 800 x 600 picture. The
-- screen reads the three modes' layouts, the bird and the lens from its own
-- table (places are flat x, y lists); the bar's buttons are its children.
-- The play button hands the chosen level to the level screen: the screen
-- stores the selected checkpoint's level, unless MapButtonDepress(10) has
-- just stored the saved level to resume (it sets gStartLevelFlag to 0).
-- While another level is held in progress, Play asks before it starts one.
local clickSound = "audio/sound/core/click?group=1000"
local rolloverSound = "audio/sound/core/rollover?group=1000"
local buttonGraphics = {
    "images/core/dialog/button_normal",
    "images/core/dialog/button_hover",
    "images/core/dialog/button_pressed",
}
local modeGraphics = {
    "images/core/map_screen/mode_normal",
    "images/core/map_screen/mode_hover",
    "images/core/map_screen/mode_pressed",
}
local lockedGraphics = {
    "images/core/map_screen/mode_locked",
    "images/core/map_screen/mode_locked",
    "images/core/map_screen/mode_locked",
}
local buttonFont = { "fonts/default.mvec", 20, { 1, 1, 1, 1 } }
local modeFont = { "fonts/default.mvec", 17, { 1, 1, 1, 1 } }
local lockedFont = { "fonts/default.mvec", 17, { 0.23, 0.16, 0.29, 1 } }
local nextFont = { "fonts/default.mvec", 14, { 0.23, 0.16, 0.29, 1 } }

gStartLevelFlag = 1

-- The story levels shipped: the map shows one checkpoint for each, the
-- first storyLevels places of the path below. A new story level needs only
-- this count raised (the content test checks every checkpoint's level).
local storyLevels = 50

-- The story path: ten places (x, y) per location, in level order; written
-- by art/generators/map_art.py --places, which drew the map around them.
local careerPath = {
    60, 480, 120, 490, 180, 470, 230, 440, 190, 400, 130, 410, 70, 380, 60, 330, 120, 320, 190, 330,  -- location 0
    190, 260, 120, 250, 60, 220, 50, 160, 100, 120, 60, 70, 110, 40, 170, 70, 220, 110, 240, 50,  -- location 1
    330, 50, 400, 70, 470, 50, 490, 110, 430, 140, 360, 170, 310, 230, 350, 300, 420, 330, 480, 390,  -- location 2
    580, 470, 640, 490, 700, 470, 750, 440, 720, 390, 650, 400, 590, 370, 580, 320, 650, 310, 730, 320,  -- location 3
    760, 220, 700, 210, 630, 230, 580, 190, 600, 130, 670, 150, 740, 120, 750, 60, 680, 50, 600, 60,  -- location 4
}

local function CareerCheckpoints()
    local list = {}
    for i = 1, storyLevels * 2 do
        list[i] = careerPath[i]
    end
    return list
end

-- A mode button with its label; the bar's buttons are followed by the lens.
local function ModeButton(name, x, label, command)
    return CustomButton{ name = name, x = x, y = 540, graphics = modeGraphics, command = command,
                         sound = clickSound, rolloversound = rolloverSound,
                         Text{ name = name .. "_label", x = 0, y = 0, w = 120, h = 36,
                               flags = kHAlignCenter + kVAlignCenter, font = modeFont, label = label } }
end

-- The plate that marks the mode shown.
local function Selected(name, x, label)
    return Bitmap{ name = name, x = x, y = 540, image = "images/core/map_screen/mode_selected",
                   Text{ name = name .. "_label", x = 0, y = 0, w = 120, h = 36,
                         flags = kHAlignCenter + kVAlignCenter, font = lockedFont, label = label } }
end

-- A mode not yet open: the locked plate (it clicks as a locked checkpoint)
-- and its lock, both under the mode's button, which covers them once the
-- mode opens. The label is centred in the part of the plate left of the
-- lock, a few pixels clear of it. A click on the plate says how the mode
-- opens (the notice "mode_locked", its words the string how).
local lockX = 92
local function SayHowItOpens(how)
    ReadFile("scripts/core/notice.lua")
    PushModal("mode_locked")
    MakeNotice{ name = "mode_locked", text = how, textName = "message", button = "map_locked_ok" }
end
local function Locked(name, lockName, x, label, how, mode)
    return CustomButton{ name = name, x = x, y = 540, graphics = lockedGraphics,
                         sound = "audio/sound/core/click_map_dis?group=1000",
                         -- Under the open mode's button the plate says nothing.
                         command = function()
                             if not IsModeOpen(mode) then SayHowItOpens(how) end
                         end,
                         Text{ name = name .. "_label", x = 0, y = 0, w = lockX - 4, h = 36,
                               flags = kHAlignCenter + kVAlignCenter, font = lockedFont, label = label } },
           Bitmap{ name = lockName, x = x + lockX, y = 544, image = "images/core/map_screen/lock" }
end

local function BarButton(name, x, label, command)
    return CustomButton{ name = name, x = x, y = 536, graphics = buttonGraphics, command = command,
                         sound = clickSound, rolloversound = rolloverSound,
                         Text{ name = name .. "_label", x = 0, y = 0, w = 160, h = 48,
                               flags = kHAlignCenter + kVAlignCenter, font = buttonFont, label = label } }
end

local function Shell()
    local shell = { name = "shell", x = 0, y = 0, w = 800, h = 600 }
    local function add(w)
        table.insert(shell, w)
    end
    local function addLocked(name, lockName, x, label, how, mode)
        local plate, lock = Locked(name, lockName, x, label, how, mode)
        add(plate)
        add(lock)
    end
    -- What opens the mode's next level, on a plate at the foot of the middle
    -- location, clear of every checkpoint of every mode and of the ring
    -- round the selected one (the top edge was not: a location's first
    -- checkpoint and its ring stand there): the screen writes it (string
    -- labels "map_next_<mode>") each time it draws a mode's path.
    add(Bitmap{ name = "next_level_plate", x = 304, y = 476, image = "images/core/map_screen/next_plate" })
    add(Text{ name = "next_level", x = 310, y = 478, w = 220, h = 36,
              flags = kHAlignCenter + kVAlignCenter, font = nextFont, label = "" })
    add(BarButton("main_menu_button", 12, "map_menu", function()
        SwapToModal("scripts/core/screen/main_menu.lua")
    end))
    -- Under the mode buttons: the locked plates, shown while a mode is shut.
    addLocked("dis_btn_free", "dis_btn_2_l3", 340, "map_sandbox", "map_sandbox_locked", 1)
    addLocked("dis_btn_defender", "dis_btn_3_l3", 470, "map_defender", "map_defender_locked", 2)
    add(ModeButton("campain_button", 210, "map_career", function() MapButtonDepress(0) end))
    add(ModeButton("free_game_button", 340, "map_sandbox", function() MapButtonDepress(1) end))
    add(ModeButton("defender_button", 470, "map_defender", function() MapButtonDepress(2) end))
    add(Selected("sel_btn_1", 210, "map_career"))
    add(Selected("sel_btn_2", 340, "map_sandbox"))
    add(Selected("sel_btn_3", 470, "map_defender"))
    add(CustomButton{ name = "dis_btn_play", x = 628, y = 536, graphics = buttonGraphics,
                      Text{ name = "dis_btn_play_label", x = 0, y = 0, w = 160, h = 48,
                            flags = kHAlignCenter + kVAlignCenter, font = buttonFont,
                            label = "map_play" } })
    local function PlayLevel()
        gStartLevelFlag = 1
        SwapToModal("scripts/core/screen/game_logic.lua")
    end
    local function PlayChosen()
        MapButtonDepress(11)
        PlayLevel()
    end
    -- Every way into a level presses Play (a double click on a checkpoint
    -- and Enter too). The profile holds one level in progress: starting
    -- another ends it, so Play asks first, naming both ("Go on" resumes the
    -- held level, "Start new" forgets it and starts the chosen one, Escape
    -- leaves both as they were).
    add(BarButton("play_button", 628, "map_play", function()
        if gStartLevelFlag == 0 then
            PlayLevel()
            return
        end
        local question = GetLevelSwitchQuestion()
        if question == "" then
            PlayChosen()
            return
        end
        ReadFile("scripts/core/notice.lua")
        PushModal("switch_level")
        MakeQuestion{ name = "switch_level", text = "#" .. question, textSize = 20,
                      yes = "load_level_yes", no = "load_level_switch_no",
                      onYes = function() MapButtonDepress(10) end,
                      onNo = function()
                          NoNeededLoad()
                          PlayChosen()
                      end }
    end))
    return Window(shell)
end

-- Said over the map when the level chosen could not start (its scripts
-- failed; the log names the file and line): a modal "level_not_started"
-- whose one button closes it.
function SayLevelNotStarted()
    ReadFile("scripts/core/notice.lua")
    PushModal("level_not_started")
    MakeNotice{ name = "level_not_started", text = "level_not_started", textName = "message",
                textSize = 24, button = "level_not_started_ok" }
end

MakeDialog{
    name = "map",
    MapScreen{
        name = "map_screen", x = 0, y = 0, w = 800, h = 600,
        Career = {
            fon_file = "map:images/core/map_screen/fon_career",
            checkpoint = CareerCheckpoints(),
            anim = {
                "map:images/core/map_screen/anim/flag", 100, 420, 0,
                "map:images/core/map_screen/anim/flag", 40, 140, 1,
                "map:images/core/map_screen/anim/flag", 400, 220, 2,
                "map:images/core/map_screen/anim/flag", 680, 420, 3,
                "map:images/core/map_screen/anim/flag", 700, 110, 4,
            },
            part = {
                "images/core/map_screen/particle/sparkle.psi", "images/core/map_screen/particle/sparkle", 140, 440, 0,
                "images/core/map_screen/particle/sparkle.psi", "images/core/map_screen/particle/sparkle", 150, 180, 1,
                "images/core/map_screen/particle/sparkle.psi", "images/core/map_screen/particle/sparkle", 420, 240, 2,
                "images/core/map_screen/particle/sparkle.psi", "images/core/map_screen/particle/sparkle", 670, 420, 3,
                "images/core/map_screen/particle/sparkle.psi", "images/core/map_screen/particle/sparkle", 690, 140, 4,
            },
            -- The centres of the locations' veils and papers (map_art.py --places).
            locat_place = { 151, 410, 141, 151, 395, 261, 668, 390, 658, 141 },
            clear_locat_place = { 140, 440, 150, 180, 420, 240, 670, 420, 690, 140 },
        },
        SandBox = {
            fon_file = "map:images/core/map_screen/fon_sandbox",
            140, 400, 270, 300, 400, 380, 530, 290, 660, 380,
            anim = { "map:images/core/map_screen/anim/flag", 60, 230, "map:images/core/map_screen/anim/flag", 740, 200 },
            part = {
                "images/core/map_screen/particle/sparkle.psi", "images/core/map_screen/particle/sparkle", 420, 170,
            },
            clear_locat_place = { 140, 400, 270, 300, 400, 380, 530, 290, 660, 380 },
        },
        Defender = {
            fon_file = "map:images/core/map_screen/fon_defender",
            150, 420, 260, 300, 400, 240, 540, 300, 650, 420,
            anim = { "map:images/core/map_screen/anim/flag", 400, 60 },
            part = {
                "images/core/map_screen/particle/sparkle.psi", "images/core/map_screen/particle/sparkle", 690, 60,
            },
            clear_locat_place = { 150, 420, 260, 300, 400, 240, 540, 300, 650, 420 },
        },
        Bird = {
            time_sleep = 3000, time_move = 5000,
            way_point = { 40, 480, 760, 120, 760, 420, 60, 80, 120, 60, 700, 300 },
        },
        Linza = {
            linza_file = "map:images/core/map_screen/linza", text_fon_file = "map:images/core/map_screen/text_fon",
            text_size = 18, text_color = { 0.23, 0.16, 0.29, 1 }, text_font = "fonts/default.mvec",
        },
        Shell(),
    },
}
