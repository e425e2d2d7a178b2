-- Level 25: a merchant day at the lake shore (location 2).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 72500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 77500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 82500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 87500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 72500, time_break_rand = 20000, fest_time_wait = 125000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 77500, time_break_rand = 20000, fest_time_wait = 125000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 82500, time_break_rand = 20000, fest_time_wait = 125000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 87500, time_break_rand = 20000, fest_time_wait = 125000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 72500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 77500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 82500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 87500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 92500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 10,
	time_sec = 30,
	time_exp_min = 6,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 2, 1, 3, "1-0"},
		{6, 1, 0, 3, 2, "2-0"},
		{1, 55, "3-0"},
		{3, 2, "3-1"},
		{0, 5000, "4-0"},
	},
	start_gold = 3000,
	start_mana = 350,
	start_worker = 5,
	land_worker = 1,
	land_mana = 100,
}

Story =
{
	start_character = 2,
	start_text = "level_25_story_start",
	finish_character = 1,
	finish_text = "level_25_story_finish",
	money_text_text = "level_25_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 200, 18, 5000, 67500},
	{1, 156000, 10000, 1, 50, 200, 18, 5000, -1},
	{2, 252000, 10000, 2, 50, 250, 18, 5000, -1},
	{0, 348000, 10000, 0, 50, 200, 18, 5000, -1},
	{1, 444000, 10000, 1, 50, 200, 18, 5000, -1},
	{2, 540000, 10000, 2, 50, 250, 18, 5000, -1},
}

Customer =
{
	price = 32,
	time = 2375,
	prob = {48, 52},
}
