-- Level 18: a festival day at the orchard hill (location 1).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 77400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 82400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 87400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 92400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 77400, time_break_rand = 20000, fest_time_wait = 132000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 82400, time_break_rand = 20000, fest_time_wait = 132000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 87400, time_break_rand = 20000, fest_time_wait = 132000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 77400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 82400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 87400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 92400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Main =
{
	time_min = 9,
	time_sec = 30,
	time_exp_min = 5,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 2, 1, 2, "1-0"},
		{5, 1, 0, 1, "1-1"},
		{6, 1, 1, 2, 2, "2-0"},
		{4, 2, "3-0"},
		{0, 4160, "4-0"},
	},
	start_gold = 2580,
	start_mana = 308,
	start_worker = 4,
	land_worker = 1,
	land_mana = 86,
}

Story =
{
	start_character = 1,
	start_text = "level_18_story_start",
	finish_character = 2,
	finish_text = "level_18_story_finish",
	money_text_text = "level_18_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 172, 16, 5000, 73800},
	{1, 200000, 10000, 1, 50, 172, 16, 5000, -1},
	{2, 340000, 10000, 0, 50, 222, 16, 5000, -1},
	{0, 480000, 10000, 1, 50, 172, 16, 5000, -1},
}

Customer =
{
	price = 29,
	time = 2550,
	prob = {51, 49},
}
