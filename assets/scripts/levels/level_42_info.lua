-- Level 42: the pie counter comes to the castle square (location 4).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 60600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 65600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 70600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 75600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 80600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 85600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 90600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 60600, time_break_rand = 20000, fest_time_wait = 108000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 65600, time_break_rand = 20000, fest_time_wait = 108000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 70600, time_break_rand = 20000, fest_time_wait = 108000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 75600, time_break_rand = 20000, fest_time_wait = 108000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 80600, time_break_rand = 20000, fest_time_wait = 108000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 85600, time_break_rand = 20000, fest_time_wait = 108000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 60600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 65600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 70600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 75600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 80600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 85600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 90600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 12,
	time_sec = 0,
	time_exp_min = 7,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 0, "1-0"},
		{5, 2, 0, 0, "1-1"},
		{8, 1, 1, 6, "2-0"},
		{5, 1, 1, 6, "2-1"},
		{12, 6, "3-0"},
		{4, 4, "3-1"},
		{0, 7040, "4-0"},
	},
	start_gold = 4020,
	start_mana = 452,
	start_worker = 7,
	land_worker = 1,
	land_mana = 134,
}

Story =
{
	start_character = 1,
	start_text = "level_42_story_start",
	finish_character = 2,
	finish_text = "level_42_story_finish",
	money_text_text = "level_42_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 268, 24, 5000, 52200},
	{1, 131250, 10000, 1, 50, 268, 24, 5000, -1},
	{2, 202500, 10000, 2, 50, 318, 24, 5000, -1},
	{0, 273750, 10000, 0, 50, 268, 24, 5000, -1},
	{1, 345000, 10000, 1, 50, 268, 24, 5000, -1},
	{2, 416250, 10000, 2, 50, 318, 24, 5000, -1},
	{0, 487500, 10000, 0, 50, 268, 24, 5000, -1},
	{1, 558750, 10000, 1, 50, 268, 24, 5000, -1},
	{2, 630000, 10000, 2, 50, 318, 24, 5000, -1},
}

Customer =
{
	price = 41,
	time = 1950,
	prob = {39, 61},
}
