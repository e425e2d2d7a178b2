-- Comics 3, scene 31: monsters on the hill
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_3:images/game_logic/location_1/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_monster =
		{
			type_object = "image",
			name = "comics_3:images/comics/monster_0",
			offset_place = {80, 184},
			start_place = {620, 520},
			start_scale = {1, 1},
			start_alpha = 0,
			start_z = 4,
			action =
			{
				{"alpha", 0, 0, 1, 0, 200, 1200},
				{"move", 620, 520, 560, 420, 200, 1800},
			},
		},
		object_visitor_0 =
		{
			type_object = "image",
			name = "comics_3:images/comics/people_0",
			offset_place = {56, 168},
			start_place = {400, 440},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 400, 440, -120, 440, 1500, 5000},
			},
		},
		object_visitor_1 =
		{
			type_object = "image",
			name = "comics_3:images/comics/people_1",
			offset_place = {56, 168},
			start_place = {470, 470},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 470, 470, -80, 470, 1700, 5200},
			},
		},
	},
	subtitle =
	{
		{"comics_3_text_1", 300, 3800},
		{"comics_3_text_2", 4000, 7600},
	},
	sound =
	{
		{"comics_3_audio:audio/sound/comics/growl", 300, -1},
	},
}
