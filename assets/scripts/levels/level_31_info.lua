-- Level 31: the bandstand comes to the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 68300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 73300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 78300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 83300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 88300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 68300, time_break_rand = 20000, fest_time_wait = 119000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 73300, time_break_rand = 20000, fest_time_wait = 119000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 78300, time_break_rand = 20000, fest_time_wait = 119000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 83300, time_break_rand = 20000, fest_time_wait = 119000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 88300, time_break_rand = 20000, fest_time_wait = 119000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 93300, time_break_rand = 20000, fest_time_wait = 119000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 68300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 73300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 78300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 83300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 88300, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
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
		{5, 2, 1, 3, "1-0"},
		{5, 1, 2, 5, "2-0"},
		{12, 5, "3-0"},
		{4, 2, "3-1"},
		{0, 5720, "4-0"},
	},
	start_gold = 3360,
	start_mana = 386,
	start_worker = 6,
	land_worker = 1,
	land_mana = 112,
}

Story =
{
	start_character = 2,
	start_text = "level_31_story_start",
	finish_character = 1,
	finish_text = "level_31_story_finish",
	money_text_text = "level_31_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 224, 20, 5000, 62100},
	{1, 145000, 10000, 1, 50, 224, 20, 5000, -1},
	{2, 230000, 10000, 0, 50, 274, 20, 5000, -1},
	{0, 315000, 10000, 1, 50, 224, 20, 5000, -1},
	{1, 400000, 10000, 0, 50, 224, 20, 5000, -1},
	{2, 485000, 10000, 1, 50, 274, 20, 5000, -1},
	{0, 570000, 10000, 0, 50, 224, 20, 5000, -1},
}

Customer =
{
	price = 35,
	time = 2225,
	prob = {45, 55},
}
