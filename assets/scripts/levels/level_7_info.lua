-- Level 7: the swing boats comes to the meadow (location 0).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 85100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 90100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 85100, time_break_rand = 20000, fest_time_wait = 143000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 90100, time_break_rand = 20000, fest_time_wait = 143000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 85100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 90100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 95100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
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
		{5, 1, 1, 1, "1-0"},
		{5, 1, 0, 2, "2-0"},
		{4, 1, "3-0"},
		{0, 2840, "4-0"},
	},
	start_gold = 1920,
	start_mana = 242,
	start_worker = 3,
	land_worker = 1,
	land_mana = 64,
}

Story =
{
	start_character = 2,
	start_text = "level_7_story_start",
	finish_character = 1,
	finish_text = "level_7_story_finish",
	money_text_text = "level_7_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 128, 12, 5000, 83700},
	{1, 420000, 10000, 0, 50, 128, 12, 5000, -1},
}

Customer =
{
	price = 23,
	time = 2825,
	prob = {57, 43},
}
