-- Level 37: the hat stall comes to the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 64100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 69100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 74100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 79100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 84100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 89100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 64100, time_break_rand = 20000, fest_time_wait = 113000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 69100, time_break_rand = 20000, fest_time_wait = 113000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 74100, time_break_rand = 20000, fest_time_wait = 113000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 79100, time_break_rand = 20000, fest_time_wait = 113000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 84100, time_break_rand = 20000, fest_time_wait = 113000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 89100, time_break_rand = 20000, fest_time_wait = 113000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 64100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 69100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 74100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 79100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 84100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 89100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 94100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 11,
	time_sec = 30,
	time_exp_min = 7,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 1, "1-0"},
		{8, 1, 1, 5, "2-0"},
		{5, 1, 1, 5, "2-1"},
		{12, 5, "3-0"},
		{4, 2, "3-1"},
		{0, 6440, "4-0"},
	},
	start_gold = 3720,
	start_mana = 422,
	start_worker = 6,
	land_worker = 1,
	land_mana = 124,
}

Story =
{
	start_character = 2,
	start_text = "level_37_story_start",
	finish_character = 1,
	finish_text = "level_37_story_finish",
	money_text_text = "level_37_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 248, 22, 5000, 56700},
	{1, 137142, 10000, 1, 50, 248, 22, 5000, -1},
	{2, 214284, 10000, 0, 50, 298, 22, 5000, -1},
	{0, 291426, 10000, 1, 50, 248, 22, 5000, -1},
	{1, 368568, 10000, 0, 50, 248, 22, 5000, -1},
	{2, 445710, 10000, 1, 50, 298, 22, 5000, -1},
	{0, 522852, 10000, 0, 50, 248, 22, 5000, -1},
	{1, 599994, 10000, 1, 50, 248, 22, 5000, -1},
}

Customer =
{
	price = 38,
	time = 2075,
	prob = {42, 58},
}
