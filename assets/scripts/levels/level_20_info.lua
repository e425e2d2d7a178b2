-- Level 20: a final day at the orchard hill (location 1).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 76000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 81000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 86000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 91000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 76000, time_break_rand = 20000, fest_time_wait = 130000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 81000, time_break_rand = 20000, fest_time_wait = 130000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 86000, time_break_rand = 20000, fest_time_wait = 130000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 76000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 81000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 86000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 91000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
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
		{5, 2, 1, 0, "1-0"},
		{5, 1, 0, 2, "1-1"},
		{6, 1, 1, 2, 2, "2-0"},
		{1, 50, "3-0"},
		{0, 4400, "4-0"},
	},
	start_gold = 2700,
	start_mana = 320,
	start_worker = 4,
	land_worker = 1,
	land_mana = 90,
}

Story =
{
	start_character = 1,
	start_text = "level_20_story_start",
	finish_character = 2,
	finish_text = "level_20_story_finish",
	money_text_text = "level_20_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 180, 16, 5000, 72000},
	{1, 172500, 10000, 0, 50, 180, 16, 5000, -1},
	{2, 285000, 10000, 0, 50, 230, 16, 5000, -1},
	{0, 397500, 10000, 0, 50, 180, 16, 5000, -1},
	{1, 510000, 10000, 0, 50, 180, 16, 5000, -1},
}

Customer =
{
	price = 30,
	time = 2500,
	prob = {50, 50},
}
