-- Level 28: the courier lodge comes to the lake shore (location 2).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 70400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 75400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 80400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 85400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 90400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 70400, time_break_rand = 20000, fest_time_wait = 122000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 75400, time_break_rand = 20000, fest_time_wait = 122000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 80400, time_break_rand = 20000, fest_time_wait = 122000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 85400, time_break_rand = 20000, fest_time_wait = 122000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 90400, time_break_rand = 20000, fest_time_wait = 122000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 70400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 75400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 80400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 85400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 90400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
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
		{5, 2, 1, 4, "1-0"},
		{5, 2, 0, 4, "1-1"},
		{5, 1, 2, 4, "2-0"},
		{3, 2, "3-0"},
		{1, 58, "3-1"},
		{0, 5360, "4-0"},
	},
	start_gold = 3180,
	start_mana = 368,
	start_worker = 5,
	land_worker = 1,
	land_mana = 106,
}

Story =
{
	start_character = 1,
	start_text = "level_28_story_start",
	finish_character = 2,
	finish_text = "level_28_story_finish",
	money_text_text = "level_28_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 212, 19, 5000, 64800},
	{1, 156000, 10000, 1, 50, 212, 19, 5000, -1},
	{2, 252000, 10000, 2, 50, 262, 19, 5000, -1},
	{0, 348000, 10000, 0, 50, 212, 19, 5000, -1},
	{1, 444000, 10000, 1, 50, 212, 19, 5000, -1},
	{2, 540000, 10000, 2, 50, 262, 19, 5000, -1},
}

Customer =
{
	price = 34,
	time = 2300,
	prob = {46, 54},
}
