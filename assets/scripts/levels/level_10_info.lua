-- Level 10: a final day at the meadow (location 0).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 83000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 88000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 93000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 83000, time_break_rand = 20000, fest_time_wait = 140000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 88000, time_break_rand = 20000, fest_time_wait = 140000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 83000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 88000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 93000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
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
		{5, 1, 1, 0, "1-0"},
		{5, 1, 0, 2, "1-1"},
		{6, 1, 1, 0, 2, "2-0"},
		{12, 3, "3-0"},
		{0, 3200, "4-0"},
	},
	start_gold = 2100,
	start_mana = 260,
	start_worker = 3,
	land_worker = 1,
	land_mana = 70,
}

Story =
{
	start_character = 1,
	start_text = "level_10_story_start",
	finish_character = 2,
	finish_text = "level_10_story_finish",
	money_text_text = "level_10_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 140, 13, 5000, 81000},
	{1, 255000, 10000, 0, 50, 140, 13, 5000, -1},
	{0, 450000, 10000, 0, 50, 140, 13, 5000, -1},
}

Customer =
{
	price = 25,
	time = 2750,
	prob = {55, 45},
}
