2-- Comics 2, scene 21: the meadow fair a success
comics =
{
	comics_time = 9000,
	object =
	{
		type_object = "image",
		name = "comics_2:images/game_logic/location_0/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_stall =
		{
			type_object = "image",
			name = "comics_2:images/comics/stall_3",
			offset_place = {100, 188},
			start_place = {400, 330},
			start_scale = {1, 1},
			start_z = 2,
		},
		object_visitor_0 =
		{
			type_object = "image",
			name = "comics_2:images/comics/people_happy_0",
			offset_place = {56, 168},
			start_place = {250, 450},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 250, 450, 250, 442, 300, 900},
				{"move", 250, 442, 250, 450, 900, 1500},
				{"move", 250, 450, 250, 442, 1500, 2100},
				{"move", 250, 442, 250, 450, 2100, 2700},
				{"move", 250, 450, 250, 442, 2700, 3300},
				{"move", 250, 442, 250, 450, 3300, 3900},
				{"move", 250, 450, 250, 442, 3900, 4500},
				{"move", 250, 442, 250, 450, 4500, 5100},
				{"move", 250, 450, 250, 442, 5100, 5700},
				{"move", 250, 442, 250, 450, 5700, 6300},
				{"move", 250, 450, 250, 442, 6300, 6900},
				{"move", 250, 442, 250, 450, 6900, 7500},
				{"move", 250, 450, 250, 442, 7500, 8100},
				{"move", 250, 442, 250, 450, 8100, 8700},
			},
		},
		object_visitor_1 =
		{
			type_object = "image",
			name = "comics_2:images/comics/people_happy_1",
			offset_place = {56, 168},
			start_place = {340, 480},
			start_scale = {1, 1},
			start_z = 4,
			action =
			{
				{"move", 340, 480, 340, 472, 500, 1100},
				{"move", 340, 472, 340, 480, 1100, 1700},
				{"move", 340, 480, 340, 472, 1700, 2300},
				{"move", 340, 472, 340, 480, 2300, 2900},
				{"move", 340, 480, 340, 472, 2900, 3500},
				{"move", 340, 472, 340, 480, 3500, 4100},
				{"move", 340, 480, 340, 472, 4100, 4700},
				{"move", 340, 472, 340, 480, 4700, 5300},
				{"move", 340, 480, 340, 472, 5300, 5900},
				{"move", 340, 472, 340, 480, 5900, 6500},
				{"move", 340, 480, 340, 472, 6500, 7100},
				{"move", 340, 472, 340, 480, 7100, 7700},
				{"move", 340, 480, 340, 472, 7700, 8300},
			},
		},
		object_visitor_2 =
		{
			type_object = "image",
			name = "comics_2:images/comics/people_happy_2",
			offset_place = {56, 168},
			start_place = {560, 460},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 560, 460, 560, 452, 400, 1000},
				{"move", 560, 452, 560, 460, 1000, 1600},
				{"move", 560, 460, 560, 452, 1600, 2200},
				{"move", 560, 452, 560, 460, 2200, 2800},
				{"move", 560, 460, 560, 452, 2800, 3400},
				{"move", 560, 452, 560, 460, 3400, 4000},
				{"move", 560, 460, 560, 452, 4000, 4600},
				{"move", 560, 452, 560, 460, 4600, 5200},
				{"move", 560, 460, 560, 452, 5200, 5800},
				{"move", 560, 452, 560, 460, 5800, 6400},
				{"move", 560, 460, 560, 452, 6400, 7000},
				{"move", 560, 452, 560, 460, 7000, 7600},
				{"move", 560, 460, 560, 452, 7600, 8200},
			},
		},
	},
	subtitle =
	{
		{"comics_2_text_1", 300, 4300},
		{"comics_2_text_2", 4500, 8600},
	},
	sound =
	{
		{"comics_2_audio:audio/sound/comics/cheer", 300, -1},
	},
}
