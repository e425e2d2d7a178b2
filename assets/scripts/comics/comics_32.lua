-- Comics 3, scene 32: the fair reaches the lake
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_3:images/game_logic/location_2/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_wagon =
		{
			type_object = "image",
			name = "comics_3:images/comics/wagon",
			offset_place = {120, 214},
			start_place = {950, 420},
			start_scale = {1, 1},
			start_flip = {1, 0},
			start_z = 2,
			action =
			{
				{"move", 950, 420, 460, 420, 300, 5000},
			},
		},
		object_visitor_0 =
		{
			type_object = "image",
			name = "comics_3:images/comics/people_happy_2",
			offset_place = {56, 168},
			start_place = {220, 460},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 220, 460, 220, 452, 5000, 5600},
				{"move", 220, 452, 220, 460, 5600, 6200},
				{"move", 220, 460, 220, 452, 6200, 6800},
				{"move", 220, 452, 220, 460, 6800, 7400},
			},
		},
		object_visitor_1 =
		{
			type_object = "image",
			name = "comics_3:images/comics/people_happy_0",
			offset_place = {56, 168},
			start_place = {320, 480},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 320, 480, 320, 472, 5200, 5800},
				{"move", 320, 472, 320, 480, 5800, 6400},
				{"move", 320, 480, 320, 472, 6400, 7000},
				{"move", 320, 472, 320, 480, 7000, 7600},
			},
		},
	},
	subtitle =
	{
		{"comics_3_text_3", 500, 7600},
	},
	sound =
	{
		{"comics_3_audio:audio/sound/comics/wagon", 300, -1},
		{"comics_3_audio:audio/sound/comics/cheer", 5000, -1},
	},
}
