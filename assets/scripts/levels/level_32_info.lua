-- Level 32: the coconut shy comes to the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 67600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 72600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 77600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 82600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 87600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 67600, time_break_rand = 20000, fest_time_wait = 118000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 72600, time_break_rand = 20000, fest_time_wait = 118000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 77600, time_break_rand = 20000, fest_time_wait = 118000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 82600, time_break_rand = 20000, fest_time_wait = 118000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 87600, time_break_rand = 20000, fest_time_wait = 118000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 92600, time_break_rand = 20000, fest_time_wait = 118000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 67600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 72600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 77600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 82600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 87600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 92600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
}

Main =
{
	time_min = 11,
	time_sec = 0,
	time_exp_min = 6,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 1, "1-0"},
		{5, 2, 0, 4, "1-1"},
		{5, 1, 0, 5, "2-0"},
		{9, 5, "3-0"},
		{2, 232, "3-1"},
		{0, 5840, "4-0"},
	},
	start_gold = 3420,
	start_mana = 392,
	start_worker = 6,
	land_worker = 1,
	land_mana = 114,
}

Story =
{
	start_character = 1,
	start_text = "level_32_story_start",
	finish_character = 2,
	finish_text = "level_32_story_finish",
	money_text_text = "level_32_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 228, 20, 5000, 61200},
	{1, 145000, 10000, 1, 50, 228, 20, 5000, -1},
	{2, 230000, 10000, 2, 50, 278, 20, 5000, -1},
	{0, 315000, 10000, 0, 50, 228, 20, 5000, -1},
	{1, 400000, 10000, 1, 50, 228, 20, 5000, -1},
	{2, 485000, 10000, 2, 50, 278, 20, 5000, -1},
	{0, 570000, 10000, 0, 50, 228, 20, 5000, -1},
}

Customer =
{
	price = 36,
	time = 2200,
	prob = {44, 56},
}
