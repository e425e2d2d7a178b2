-- Comics 4, scene 42: the forest watches
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_4:images/game_logic/location_3/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_monster =
		{
			type_object = "image",
			name = "comics_4:images/comics/monster_1",
			offset_place = {80, 184},
			start_place = {-100, 160},
			start_scale = {1, 1},
			start_z = 4,
			action =
			{
				{"move", -100, 160, 900, 260, 500, 6500},
				{"rotate", -10, 0, 10, 0, 500, 6500},
			},
		},
		object_wagon =
		{
			type_object = "image",
			name = "comics_4:images/comics/wagon",
			offset_place = {120, 214},
			start_place = {-150, 440},
			start_scale = {1, 1},
			start_z = 2,
			action =
			{
				{"move", -150, 440, 360, 440, 2000, 7000},
			},
		},
	},
	subtitle =
	{
		{"comics_4_text_2", 500, 7600},
	},
	sound =
	{
		{"comics_4_audio:audio/sound/comics/growl", 600, -1},
		{"comics_4_audio:audio/sound/comics/wagon", 2000, -1},
	},
}
