-- Comics 5, scene 51: the monsters chased away
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_5:images/game_logic/location_3/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_monster =
		{
			type_object = "image",
			name = "comics_5:images/comics/monster_2",
			offset_place = {80, 184},
			start_place = {420, 420},
			start_scale = {1, 1},
			start_z = 4,
			action =
			{
				{"move", 420, 420, 980, 380, 3500, 6500},
				{"alpha", 1, 0, 0, 0, 5500, 6500},
			},
		},
		object_visitor_0 =
		{
			type_object = "image",
			name = "comics_5:images/comics/people_2",
			offset_place = {56, 168},
			start_place = {120, 460},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 120, 460, 520, 460, 2500, 6500},
			},
		},
		object_visitor_1 =
		{
			type_object = "image",
			name = "comics_5:images/comics/people_0",
			offset_place = {56, 168},
			start_place = {40, 480},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 40, 480, 420, 480, 2700, 6700},
			},
		},
	},
	subtitle =
	{
		{"comics_5_text_1", 300, 3400},
		{"comics_5_text_2", 3600, 7600},
	},
	sound =
	{
		{"comics_5_audio:audio/sound/comics/growl", 300, -1},
		{"comics_5_audio:audio/sound/comics/cheer", 3600, -1},
	},
}
