-- Level 21: the mirror tent comes to the lake shore (location 2).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 75300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 80300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 85300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 90300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 75300, time_break_rand = 20000, fest_time_wait = 129000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 80300, time_break_rand = 20000, fest_time_wait = 129000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 85300, time_break_rand = 20000, fest_time_wait = 129000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 75300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 80300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 85300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 90300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 95300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 10,
	time_sec = 0,
	time_exp_min = 6,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 2, 1, 3, "1-0"},
		{5, 1, 0, 4, "2-0"},
		{9, 4, "3-0"},
		{2, 166, "3-1"},
		{0, 4520, "4-0"},
	},
	start_gold = 2760,
	start_mana = 326,
	start_worker = 5,
	land_worker = 1,
	land_mana = 92,
}

Story =
{
	start_character = 2,
	start_text = "level_21_story_start",
	finish_character = 1,
	finish_text = "level_21_story_finish",
	money_text_text = "level_21_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 184, 17, 5000, 71100},
	{1, 172500, 10000, 1, 50, 184, 17, 5000, -1},
	{2, 285000, 10000, 0, 50, 234, 17, 5000, -1},
	{0, 397500, 10000, 1, 50, 184, 17, 5000, -1},
	{1, 510000, 10000, 0, 50, 184, 17, 5000, -1},
}

Customer =
{
	price = 30,
	time = 2475,
	prob = {50, 50},
}
