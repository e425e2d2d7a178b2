-- Comics 2, scene 22: the wagon climbs the hill
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_2:images/game_logic/location_1/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_wagon =
		{
			type_object = "image",
			name = "comics_2:images/comics/wagon",
			offset_place = {120, 214},
			start_place = {-150, 430},
			start_scale = {1, 1},
			start_z = 2,
			action =
			{
				{"move", -150, 430, 430, 430, 300, 6000},
			},
		},
		object_driver =
		{
			type_object = "image",
			name = "comics_2:images/comics/people_0",
			offset_place = {56, 168},
			start_place = {-260, 460},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", -260, 460, 300, 460, 300, 6000},
			},
		},
	},
	subtitle =
	{
		{"comics_2_text_3", 500, 7600},
	},
	sound =
	{
		{"comics_2_audio:audio/sound/comics/wagon", 300, -1},
	},
}
