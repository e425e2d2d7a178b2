-- Comics 5, scene 52: the castle gates
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_5:images/game_logic/location_4/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_wagon =
		{
			type_object = "image",
			name = "comics_5:images/comics/wagon",
			offset_place = {120, 214},
			start_place = {950, 420},
			start_scale = {1, 1},
			start_flip = {1, 0},
			start_z = 2,
			action =
			{
				{"move", 950, 420, 470, 420, 300, 5000},
			},
		},
	},
	subtitle =
	{
		{"comics_5_text_3", 500, 7600},
	},
	sound =
	{
		{"comics_5_audio:audio/sound/comics/wagon", 300, -1},
	},
}
