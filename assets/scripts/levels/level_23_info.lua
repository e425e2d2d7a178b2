-- Level 23: the workshop comes to the lake shore (location 2).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 73900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 78900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 83900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 88900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 73900, time_break_rand = 20000, fest_time_wait = 127000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 78900, time_break_rand = 20000, fest_time_wait = 127000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 83900, time_break_rand = 20000, fest_time_wait = 127000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 88900, time_break_rand = 20000, fest_time_wait = 127000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 73900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 78900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 83900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 88900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 93900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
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
		{5, 2, 1, 1, "1-0"},
		{5, 1, 2, 3, "2-0"},
		{4, 2, "3-0"},
		{12, 4, "3-1"},
		{0, 4760, "4-0"},
	},
	start_gold = 2880,
	start_mana = 338,
	start_worker = 5,
	land_worker = 1,
	land_mana = 96,
}

Story =
{
	start_character = 2,
	start_text = "level_23_story_start",
	finish_character = 1,
	finish_text = "level_23_story_finish",
	money_text_text = "level_23_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 192, 17, 5000, 69300},
	{1, 172500, 10000, 1, 50, 192, 17, 5000, -1},
	{2, 285000, 10000, 2, 50, 242, 17, 5000, -1},
	{0, 397500, 10000, 0, 50, 192, 17, 5000, -1},
	{1, 510000, 10000, 1, 50, 192, 17, 5000, -1},
}

Customer =
{
	price = 31,
	time = 2425,
	prob = {49, 51},
}
