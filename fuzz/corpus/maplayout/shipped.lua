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
MapScreen = {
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
}
