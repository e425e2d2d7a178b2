-- Level 13: the shell brute comes to the orchard hill (location 1).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 80900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 85900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 90900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 80900, time_break_rand = 20000, fest_time_wait = 137000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 85900, time_break_rand = 20000, fest_time_wait = 137000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 80900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 85900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 90900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 95900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Main =
{
	time_min = 9,
	time_sec = 0,
	time_exp_min = 5,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 2, 1, 0, "1-0"},
		{12, 3, "2-0"},
		{2, 118, "3-0"},
		{0, 3560, "4-0"},
	},
	start_gold = 2280,
	start_mana = 278,
	start_worker = 4,
	land_worker = 1,
	land_mana = 76,
}

Story =
{
	start_character = 2,
	start_text = "level_13_story_start",
	finish_character = 1,
	finish_text = "level_13_story_finish",
	money_text_text = "level_13_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 152, 14, 5000, 78300},
	{2, 150000, 10000, 1, 50, 202, 14, 5000, -1},
	{2, 450000, 10000, 0, 50, 202, 14, 5000, -1},
}

Customer =
{
	price = 26,
	time = 2675,
	prob = {54, 46},
}
