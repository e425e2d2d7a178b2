-- Level 36: a growing day at the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 64800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 69800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 74800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 79800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 84800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 64800, time_break_rand = 20000, fest_time_wait = 114000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 69800, time_break_rand = 20000, fest_time_wait = 114000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 74800, time_break_rand = 20000, fest_time_wait = 114000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 79800, time_break_rand = 20000, fest_time_wait = 114000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 84800, time_break_rand = 20000, fest_time_wait = 114000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 89800, time_break_rand = 20000, fest_time_wait = 114000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 64800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 69800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 74800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 79800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 84800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 89800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 94800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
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
		{5, 2, 0, 4, "1-1"},
		{6, 1, 1, 2, 3, "2-0"},
		{1, 66, "3-0"},
		{3, 2, "3-1"},
		{0, 6320, "4-0"},
	},
	start_gold = 3660,
	start_mana = 416,
	start_worker = 6,
	land_worker = 1,
	land_mana = 122,
}

Story =
{
	start_character = 1,
	start_text = "level_36_story_start",
	finish_character = 2,
	finish_text = "level_36_story_finish",
	money_text_text = "level_36_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 244, 22, 5000, 57600},
	{1, 137142, 10000, 1, 50, 244, 22, 5000, -1},
	{2, 214284, 10000, 2, 50, 294, 22, 5000, -1},
	{0, 291426, 10000, 0, 50, 244, 22, 5000, -1},
	{1, 368568, 10000, 1, 50, 244, 22, 5000, -1},
	{2, 445710, 10000, 2, 50, 294, 22, 5000, -1},
	{0, 522852, 10000, 0, 50, 244, 22, 5000, -1},
	{1, 599994, 10000, 1, 50, 244, 22, 5000, -1},
}

Customer =
{
	price = 38,
	time = 2100,
	prob = {42, 58},
}
