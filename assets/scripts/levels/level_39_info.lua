-- Level 39: a grand day at the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 62700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 67700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 72700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 77700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 82700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 87700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 62700, time_break_rand = 20000, fest_time_wait = 111000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 67700, time_break_rand = 20000, fest_time_wait = 111000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 72700, time_break_rand = 20000, fest_time_wait = 111000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 77700, time_break_rand = 20000, fest_time_wait = 111000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 82700, time_break_rand = 20000, fest_time_wait = 111000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 87700, time_break_rand = 20000, fest_time_wait = 111000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 62700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 67700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 72700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 77700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 82700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 87700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 92700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 11,
	time_sec = 30,
	time_exp_min = 7,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 3, "1-0"},
		{6, 1, 0, 6, 2, "2-0"},
		{3, 2, "3-0"},
		{1, 69, "3-1"},
		{0, 6680, "4-0"},
	},
	start_gold = 3840,
	start_mana = 434,
	start_worker = 6,
	land_worker = 1,
	land_mana = 128,
}

Story =
{
	start_character = 2,
	start_text = "level_39_story_start",
	finish_character = 1,
	finish_text = "level_39_story_finish",
	money_text_text = "level_39_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 256, 23, 5000, 54900},
	{1, 137142, 10000, 1, 50, 256, 23, 5000, -1},
	{2, 214284, 10000, 2, 50, 306, 23, 5000, -1},
	{0, 291426, 10000, 0, 50, 256, 23, 5000, -1},
	{1, 368568, 10000, 1, 50, 256, 23, 5000, -1},
	{2, 445710, 10000, 2, 50, 306, 23, 5000, -1},
	{0, 522852, 10000, 0, 50, 256, 23, 5000, -1},
	{1, 599994, 10000, 1, 50, 256, 23, 5000, -1},
}

Customer =
{
	price = 39,
	time = 2025,
	prob = {41, 59},
}
