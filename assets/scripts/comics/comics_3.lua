-- Comics 1, scene 3: out from behind the last stall rises a lantern spirit,
-- the helper, and the lanterns come back.
comics = {
    comics_time = 7500,
    object = {
        type_object = "image", name = "comics_1:images/comics/comics_1/fon_gloom",
        start_place = { 0, 0 }, start_scale = { 1, 1 }, start_z = 0,
        object_moon = {
            type_object = "image", name = "comics_1:images/comics/comics_1/moon",
            start_place = { 600, 40 }, start_scale = { 1, 1 }, start_z = 1, start_alpha = 0.3,
            action = { { "alpha", 0.3, 0, 1, 0, 2000, 4000 } },
        },
        object_stall = {
            type_object = "image", name = "comics_1:images/comics/comics_1/stall",
            start_place = { 300, 290 }, start_scale = { 1, 1 }, start_z = 3,
            object_awning = {
                type_object = "image", name = "comics_1:images/comics/comics_1/awning",
                start_place = { -10, 10 }, start_scale = { 1, 1 }, start_z = 4,
            },
        },
        -- Behind the stall at first, in front of it once it has risen.
        object_helper = {
            type_object = "image", name = "comics_1:images/comics/comics_1/helper",
            start_place = { 355, 300 }, start_scale = { 1, 1 }, start_z = 2,
            action = {
                { "move", 0, 300, 0, 170, 500, 1500 },
                { "z", 6, 0, 0, 0, 1500, 1500 },
                { "move", 0, 170, 0, 190, 2500, 4500 },
            },
            object_sparkle = {
                type_object = "particle",
                name_psi = "images/comics/comics_1/particle/sparkle.psi",
                name_image = "images/comics/comics_1/particle/sparkle",
                start_place = { 45, 60 }, start_scale = { 1, 1 }, start_z = 7,
                action = {
                    { "play", 0, 0, 0, 0, 1500, 1500 },
                    { "stop", 0, 0, 0, 0, 6500, 6500 },
                },
            },
        },
        object_lantern_left = {
            type_object = "anim", name = "comics_1:images/comics/comics_1/lantern",
            start_place = { 200, 300 }, start_scale = { 1, 1 }, start_z = 5,
            action = { { "play", 0, 0, 0, 0, 2500, 2500 } },
        },
        object_lantern_right = {
            type_object = "anim", name = "comics_1:images/comics/comics_1/lantern",
            start_place = { 600, 300 }, start_scale = { 1, 1 }, start_z = 5, start_flip = { 1, 0 },
            action = { { "play", 0, 0, 0, 0, 2700, 2700 } },
        },
    },
    subtitle = {
        { "comics_1_text_3", 500, 3800 },
        { "comics_1_text_4", 3800, 7000 },
    },
    sound = {
        { "comics_1_audio:audio/sound/comics/comics_1/chime", 1500 },
    },
}
