-- Level 35: a merchant day at the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 65500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 70500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 75500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 80500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 85500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 65500, time_break_rand = 20000, fest_time_wait = 115000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 70500, time_break_rand = 20000, fest_time_wait = 115000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 75500, time_break_rand = 20000, fest_time_wait = 115000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 80500, time_break_rand = 20000, fest_time_wait = 115000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 85500, time_break_rand = 20000, fest_time_wait = 115000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 90500, time_break_rand = 20000, fest_time_wait = 115000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 65500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 70500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 75500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 80500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 85500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 90500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 95500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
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
		{5, 3, 1, 0, "1-0"},
		{6, 1, 0, 4, 2, "2-0"},
		{2, 250, "3-0"},
		{9, 5, "3-1"},
		{0, 6200, "4-0"},
	},
	start_gold = 3600,
	start_mana = 410,
	start_worker = 6,
	land_worker = 1,
	land_mana = 120,
}

Story =
{
	start_character = 2,
	start_text = "level_35_story_start",
	finish_character = 1,
	finish_text = "level_35_story_finish",
	money_text_text = "level_35_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 240, 21, 5000, 58500},
	{1, 137142, 10000, 1, 50, 240, 21, 5000, -1},
	{2, 214284, 10000, 2, 50, 290, 21, 5000, -1},
	{0, 291426, 10000, 0, 50, 240, 21, 5000, -1},
	{1, 368568, 10000, 1, 50, 240, 21, 5000, -1},
	{2, 445710, 10000, 2, 50, 290, 21, 5000, -1},
	{0, 522852, 10000, 0, 50, 240, 21, 5000, -1},
	{1, 599994, 10000, 1, 50, 240, 21, 5000, -1},
}

Customer =
{
	price = 37,
	time = 2125,
	prob = {43, 57},
}
