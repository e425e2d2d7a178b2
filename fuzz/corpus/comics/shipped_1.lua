1-- Comics 1, scene 1: the fair at night, its lanterns lit one by one.
-- Pictures are placed by their top-left corner; a child's place counts
-- from its parent's. Actions: { command, from 1, from 2, to 1, to 2,
-- start ms, end ms }.
comics = {
    comics_time = 7000,
    object = {
        type_object = "image", name = "comics_1:images/comics/comics_1/fon_night",
        start_place = { 0, 0 }, start_scale = { 1, 1 }, start_z = 0,
        object_moon = {
            type_object = "image", name = "comics_1:images/comics/comics_1/moon",
            start_place = { 640, 60 }, start_scale = { 1, 1 }, start_z = 1,
            action = { { "move", 640, 60, 600, 40, 0, 7000 } },
        },
        object_stall = {
            type_object = "image", name = "comics_1:images/comics/comics_1/stall",
            start_place = { 300, 290 }, start_scale = { 0.9, 0.9 }, start_z = 2, is_local_scale = 1,
            action = { { "scale", 0.9, 0.9, 1, 1, 0, 1500 } },
            object_awning = {
                type_object = "image", name = "comics_1:images/comics/comics_1/awning",
                start_place = { -10, 10 }, start_scale = { 1, 1 }, start_z = 3, start_alpha = 0,
                action = { { "alpha", 0, 0, 1, 0, 500, 2000 } },
            },
        },
        object_lantern_left = {
            type_object = "anim", name = "comics_1:images/comics/comics_1/lantern",
            start_place = { 200, 300 }, start_scale = { 1, 1 }, start_z = 4,
            action = { { "play", 0, 0, 0, 0, 800, 800 } },
        },
        object_lantern_right = {
            type_object = "anim", name = "comics_1:images/comics/comics_1/lantern",
            start_place = { 600, 300 }, start_scale = { 1, 1 }, start_z = 4,
            action = {
                { "flip", 1, 0, 0, 0, 0, 0 },
                { "play", 0, 0, 0, 0, 1200, 1200 },
            },
        },
    },
    subtitle = {
        { "comics_1_text_1", 500, 6500 },
    },
}
