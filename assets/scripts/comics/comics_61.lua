-- Comics 6, scene 61: the grand fair
comics =
{
	comics_time = 8000,
	object =
	{
		type_object = "image",
		name = "comics_6:images/game_logic/location_4/fon",
		start_place = {0, 0},
		start_scale = {1, 1},
		start_z = 0,
		object_stall =
		{
			type_object = "image",
			name = "comics_6:images/comics/stall_3",
			offset_place = {100, 188},
			start_place = {200, 330},
			start_scale = {1, 1},
			start_z = 2,
		},
		object_attraction =
		{
			type_object = "image",
			name = "comics_6:images/comics/attr_1",
			offset_place = {100, 188},
			start_place = {400, 300},
			start_scale = {1, 1},
			start_z = 2,
		},
		object_bonus =
		{
			type_object = "image",
			name = "comics_6:images/comics/bonus_6",
			offset_place = {100, 188},
			start_place = {600, 330},
			start_scale = {1, 1},
			start_z = 2,
		},
		object_visitor_0 =
		{
			type_object = "image",
			name = "comics_6:images/comics/people_happy_0",
			offset_place = {56, 168},
			start_place = {300, 470},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 300, 470, 300, 462, 300, 900},
				{"move", 300, 462, 300, 470, 900, 1500},
				{"move", 300, 470, 300, 462, 1500, 2100},
				{"move", 300, 462, 300, 470, 2100, 2700},
				{"move", 300, 470, 300, 462, 2700, 3300},
				{"move", 300, 462, 300, 470, 3300, 3900},
				{"move", 300, 470, 300, 462, 3900, 4500},
				{"move", 300, 462, 300, 470, 4500, 5100},
				{"move", 300, 470, 300, 462, 5100, 5700},
				{"move", 300, 462, 300, 470, 5700, 6300},
				{"move", 300, 470, 300, 462, 6300, 6900},
				{"move", 300, 462, 300, 470, 6900, 7500},
			},
		},
		object_visitor_1 =
		{
			type_object = "image",
			name = "comics_6:images/comics/people_happy_1",
			offset_place = {56, 168},
			start_place = {420, 490},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 420, 490, 420, 482, 500, 1100},
				{"move", 420, 482, 420, 490, 1100, 1700},
				{"move", 420, 490, 420, 482, 1700, 2300},
				{"move", 420, 482, 420, 490, 2300, 2900},
				{"move", 420, 490, 420, 482, 2900, 3500},
				{"move", 420, 482, 420, 490, 3500, 4100},
				{"move", 420, 490, 420, 482, 4100, 4700},
				{"move", 420, 482, 420, 490, 4700, 5300},
				{"move", 420, 490, 420, 482, 5300, 5900},
				{"move", 420, 482, 420, 490, 5900, 6500},
				{"move", 420, 490, 420, 482, 6500, 7100},
				{"move", 420, 482, 420, 490, 7100, 7700},
			},
		},
		object_visitor_2 =
		{
			type_object = "image",
			name = "comics_6:images/comics/people_happy_2",
			offset_place = {56, 168},
			start_place = {540, 470},
			start_scale = {1, 1},
			start_z = 3,
			action =
			{
				{"move", 540, 470, 540, 462, 400, 1000},
				{"move", 540, 462, 540, 470, 1000, 1600},
				{"move", 540, 470, 540, 462, 1600, 2200},
				{"move", 540, 462, 540, 470, 2200, 2800},
				{"move", 540, 470, 540, 462, 2800, 3400},
				{"move", 540, 462, 540, 470, 3400, 4000},
				{"move", 540, 470, 540, 462, 4000, 4600},
				{"move", 540, 462, 540, 470, 4600, 5200},
				{"move", 540, 470, 540, 462, 5200, 5800},
				{"move", 540, 462, 540, 470, 5800, 6400},
				{"move", 540, 470, 540, 462, 6400, 7000},
				{"move", 540, 462, 540, 470, 7000, 7600},
			},
		},
	},
	subtitle =
	{
		{"comics_6_text_1", 300, 7600},
	},
	sound =
	{
		{"comics_6_audio:audio/sound/comics/cheer", 300, -1},
	},
}
