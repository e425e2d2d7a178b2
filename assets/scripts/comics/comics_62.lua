-- Comics 6, scene 62: fireworks over the castle
comics =
{
	comics_time = 10000,
	object =
	{
		type_object = "image",
		name = "comics_6:images/game_logic/location_4/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_fireworks_0 =
		{
			type_object = "image",
			name = "comics_6:images/comics/fireworks",
			offset_place = {100, 100},
			start_place = {200, 150},
			start_scale = {0, 0},
			start_z = 1,
			action =
			{
				{"scale", 0, 0, 1.3, 1.3, 300, 1300},
				{"alpha", 1, 0, 0, 0, 1300, 2300},
			},
		},
		object_fireworks_1 =
		{
			type_object = "image",
			name = "comics_6:images/comics/fireworks",
			offset_place = {100, 100},
			start_place = {600, 130},
			start_scale = {0, 0},
			start_z = 1,
			action =
			{
				{"scale", 0, 0, 1.5, 1.5, 1800, 2800},
				{"alpha", 1, 0, 0, 0, 2800, 3800},
			},
		},
		object_fireworks_2 =
		{
			type_object = "image",
			name = "comics_6:images/comics/fireworks",
			offset_place = {100, 100},
			start_place = {400, 200},
			start_scale = {0, 0},
			start_z = 1,
			action =
			{
				{"scale", 0, 0, 1.1, 1.1, 3300, 4300},
				{"alpha", 1, 0, 0, 0, 4300, 5300},
			},
		},
		object_monster_0 =
		{
			type_object = "image",
			name = "comics_6:images/comics/monster_0",
			offset_place = {80, 184},
			start_place = {-100, 450},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", -100, 450, 180, 450, 2000, 4500},
			},
		},
		object_monster_1 =
		{
			type_object = "image",
			name = "comics_6:images/comics/monster_1",
			offset_place = {80, 184},
			start_place = {900, 200},
			start_scale = {1, 1},
			start_flip = {1, 0},
			start_z = 3,
			action =
			{
				{"move", 900, 200, 650, 260, 2500, 5000},
			},
		},
		object_monster_2 =
		{
			type_object = "image",
			name = "comics_6:images/comics/monster_2",
			offset_place = {80, 184},
			start_place = {900, 460},
			start_scale = {1, 1},
			start_flip = {1, 0},
			start_z = 3,
			action =
			{
				{"move", 900, 460, 620, 460, 3000, 5500},
			},
		},
	},
	subtitle =
	{
		{"comics_6_text_2", 300, 5400},
		{"comics_6_text_3", 5600, 9600},
	},
	sound =
	{
		{"comics_6_audio:audio/sound/comics/fireworks", 300, -1},
		{"comics_6_audio:audio/sound/comics/fireworks", 1800, -1},
		{"comics_6_audio:audio/sound/comics/fireworks", 3300, -1},
	},
}
