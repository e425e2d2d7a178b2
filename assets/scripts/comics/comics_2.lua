-- Comics 1, scene 2: the gloom rolls over the fair with its creatures, the
-- wind rises and the lanterns go out.
comics = {
    comics_time = 6500,
    object = {
        type_object = "image", name = "comics_1:images/comics/comics_1/fon_night",
        start_place = { 0, 0 }, start_scale = { 1, 1 }, start_z = 0,
        object_gloom = {
            type_object = "image", name = "comics_1:images/comics/comics_1/fon_gloom",
            start_place = { 0, 0 }, start_scale = { 1, 1 }, start_z = 1, start_alpha = 0,
            action = { { "alpha", 0, 0, 1, 0, 500, 3000 } },
        },
        object_stall = {
            type_object = "image", name = "comics_1:images/comics/comics_1/stall",
            start_place = { 300, 290 }, start_scale = { 1, 1 }, start_z = 2,
            object_awning = {
                type_object = "image", name = "comics_1:images/comics/comics_1/awning",
                start_place = { -10, 10 }, start_scale = { 1, 1 }, start_z = 3,
            },
        },
        object_lantern_left = {
            type_object = "anim", name = "comics_1:images/comics/comics_1/lantern",
            start_place = { 200, 300 }, start_scale = { 1, 1 }, start_z = 4,
            action = {
                { "play", 0, 0, 0, 0, 0, 0 },
                { "pause", 1, 0, 0, 0, 1500, 1500 },
                { "stop", 0, 0, 0, 0, 2500, 2500 },
            },
        },
        object_lantern_right = {
            type_object = "anim", name = "comics_1:images/comics/comics_1/lantern",
            start_place = { 600, 300 }, start_scale = { 1, 1 }, start_z = 4,
            action = {
                { "play", 0, 0, 0, 0, 0, 0 },
                { "stop", 1, 0, 0, 0, 2000, 2000 },
            },
        },
        -- The cloud drifts in from the left, its creatures riding it.
        object_cloud = {
            type_object = "image", name = "comics_1:images/comics/comics_1/cloud",
            start_place = { -320, 60 }, start_scale = { 1, 1 }, start_z = 5,
            action = { { "move", -320, 0, 250, 0, 0, 4000 } },
            object_creature = {
                type_object = "image", name = "comics_1:images/comics/comics_1/monster",
                start_place = { 110, 70 }, start_scale = { 1, 1 }, start_z = 6,
                action = {
                    { "rotate", 0, 0, -15, 0, 2000, 3000 },
                    { "rotate", -15, 0, 15, 0, 3000, 4000 },
                    { "move", 0, 70, 0, 130, 3500, 5000 },
                },
            },
            object_creature_2 = {
                type_object = "image", name = "comics_1:images/comics/comics_1/monster",
                start_place = { 200, 60 }, start_scale = { 1, 1 }, start_flip = { 1, 0 }, start_z = 6,
                action = { { "scale", 1, 1, 1.25, 1.25, 1000, 3000 } },
            },
        },
    },
    subtitle = {
        { "comics_1_text_2", 500, 6000 },
    },
    sound = {
        { "comics_1_audio:audio/sound/comics/comics_1/wind", 0, 5500 },
        { "comics_1_audio:audio/sound/comics/comics_1/gloom", 1000 },
    },
}
