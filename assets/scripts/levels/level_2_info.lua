-- Level 2: the sweet shop comes to the meadow (location 0).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 88600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 93600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
}

Bonus =
{
}

Attr =
{
	{ time_break = 88600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 93600, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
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
		{5, 1, 1, 1, "1-1"},
		{0, 2240, "2-0"},
	},
	start_gold = 1620,
	start_mana = 212,
	start_worker = 3,
	land_worker = 1,
	land_mana = 54,
}

Story =
{
	start_character = 1,
	start_text = "level_2_story_start",
	finish_character = 2,
	finish_text = "level_2_story_finish",
	money_text_text = "level_2_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 90000, 10000, 0, 50, 108, 10, 5000, -1},
}

Customer =
{
	price = 21,
	time = 2950,
	prob = {59, 41},
}
