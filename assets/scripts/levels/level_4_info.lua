-- Level 4: the goods snatcher comes to the meadow (location 0).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 87200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 92200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 87200, time_break_rand = 20000, fest_time_wait = 146000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 87200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 92200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
}

Main =
{
	time_min = 8,
	time_sec = 0,
	time_exp_min = 4,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 1, 1, 0, "1-0"},
		{5, 1, 0, 0, "1-1"},
		{12, 2, "2-0"},
		{0, 2480, "3-0"},
	},
	start_gold = 1740,
	start_mana = 224,
	start_worker = 3,
	land_worker = 1,
	land_mana = 58,
}

Story =
{
	start_character = 1,
	start_text = "level_4_story_start",
	finish_character = 2,
	finish_text = "level_4_story_finish",
	money_text_text = "level_4_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 116, 11, 5000, 86400},
	{1, 150000, 10000, 0, 50, 116, 11, 5000, -1},
}

Customer =
{
	price = 22,
	time = 2900,
	prob = {58, 42},
}
