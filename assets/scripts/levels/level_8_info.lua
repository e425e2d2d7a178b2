-- Level 8: a festival day at the meadow (location 0).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 84400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 89400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 84400, time_break_rand = 20000, fest_time_wait = 142000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 89400, time_break_rand = 20000, fest_time_wait = 142000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 84400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 89400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 94400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 8,
	time_sec = 30,
	time_exp_min = 5,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 1, 1, 0, "1-0"},
		{5, 1, 0, 1, "1-1"},
		{6, 1, 1, 0, 2, "2-0"},
		{2, 88, "3-0"},
		{0, 2960, "4-0"},
	},
	start_gold = 1980,
	start_mana = 248,
	start_worker = 3,
	land_worker = 1,
	land_mana = 66,
}

Story =
{
	start_character = 1,
	start_text = "level_8_story_start",
	finish_character = 2,
	finish_text = "level_8_story_finish",
	money_text_text = "level_8_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 132, 12, 5000, 82800},
	{1, 420000, 10000, 1, 50, 132, 12, 5000, -1},
}

Customer =
{
	price = 24,
	time = 2800,
	prob = {56, 44},
}
