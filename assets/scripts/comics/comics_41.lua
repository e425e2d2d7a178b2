-- Comics 4, scene 41: a night by the lake
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_4:images/game_logic/location_2/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_attraction =
		{
			type_object = "image",
			name = "comics_4:images/comics/attr_1",
			offset_place = {100, 188},
			start_place = {400, 340},
			start_scale = {1, 1},
			start_z = 2,
		},
		object_fireworks_0 =
		{
			type_object = "image",
			name = "comics_4:images/comics/fireworks",
			offset_place = {100, 100},
			start_place = {250, 160},
			start_scale = {0, 0},
			start_z = 1,
			action =
			{
				{"scale", 0, 0, 1, 1, 500, 1500},
				{"alpha", 1, 0, 0, 0, 1500, 2500},
			},
		},
		object_fireworks_1 =
		{
			type_object = "image",
			name = "comics_4:images/comics/fireworks",
			offset_place = {100, 100},
			start_place = {560, 140},
			start_scale = {0, 0},
			start_z = 1,
			action =
			{
				{"scale", 0, 0, 1.2, 1.2, 2500, 3500},
				{"alpha", 1, 0, 0, 0, 3500, 4500},
			},
		},
		object_visitor_0 =
		{
			type_object = "image",
			name = "comics_4:images/comics/people_happy_1",
			offset_place = {56, 168},
			start_place = {260, 470},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 260, 470, 260, 462, 300, 900},
				{"move", 260, 462, 260, 470, 900, 1500},
				{"move", 260, 470, 260, 462, 1500, 2100},
				{"move", 260, 462, 260, 470, 2100, 2700},
				{"move", 260, 470, 260, 462, 2700, 3300},
				{"move", 260, 462, 260, 470, 3300, 3900},
				{"move", 260, 470, 260, 462, 3900, 4500},
				{"move", 260, 462, 260, 470, 4500, 5100},
				{"move", 260, 470, 260, 462, 5100, 5700},
				{"move", 260, 462, 260, 470, 5700, 6300},
				{"move", 260, 470, 260, 462, 6300, 6900},
				{"move", 260, 462, 260, 470, 6900, 7500},
			},
		},
		object_visitor_1 =
		{
			type_object = "image",
			name = "comics_4:images/comics/people_happy_2",
			offset_place = {56, 168},
			start_place = {560, 470},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 560, 470, 560, 462, 500, 1100},
				{"move", 560, 462, 560, 470, 1100, 1700},
				{"move", 560, 470, 560, 462, 1700, 2300},
				{"move", 560, 462, 560, 470, 2300, 2900},
				{"move", 560, 470, 560, 462, 2900, 3500},
				{"move", 560, 462, 560, 470, 3500, 4100},
				{"move", 560, 470, 560, 462, 4100, 4700},
				{"move", 560, 462, 560, 470, 4700, 5300},
				{"move", 560, 470, 560, 462, 5300, 5900},
				{"move", 560, 462, 560, 470, 5900, 6500},
				{"move", 560, 470, 560, 462, 6500, 7100},
				{"move", 560, 462, 560, 470, 7100, 7700},
			},
		},
	},
	subtitle =
	{
		{"comics_4_text_1", 300, 7600},
	},
	sound =
	{
		{"comics_4_audio:audio/sound/comics/fireworks", 500, -1},
		{"comics_4_audio:audio/sound/comics/fireworks", 2500, -1},
	},
}
