-- Level 38: a festival day at the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 63400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 68400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 73400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 78400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 83400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 88400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 63400, time_break_rand = 20000, fest_time_wait = 112000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 68400, time_break_rand = 20000, fest_time_wait = 112000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 73400, time_break_rand = 20000, fest_time_wait = 112000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 78400, time_break_rand = 20000, fest_time_wait = 112000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 83400, time_break_rand = 20000, fest_time_wait = 112000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 88400, time_break_rand = 20000, fest_time_wait = 112000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 63400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 68400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 73400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 78400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 83400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 88400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 93400, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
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
		{5, 3, 1, 0, "1-0"},
		{5, 2, 0, 5, "1-1"},
		{6, 1, 1, 0, 3, "2-0"},
		{9, 5, "3-0"},
		{2, 268, "3-1"},
		{0, 6560, "4-0"},
	},
	start_gold = 3780,
	start_mana = 428,
	start_worker = 6,
	land_worker = 1,
	land_mana = 126,
}

Story =
{
	start_character = 1,
	start_text = "level_38_story_start",
	finish_character = 2,
	finish_text = "level_38_story_finish",
	money_text_text = "level_38_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 252, 22, 5000, 55800},
	{1, 137142, 10000, 1, 50, 252, 22, 5000, -1},
	{2, 214284, 10000, 2, 50, 302, 22, 5000, -1},
	{0, 291426, 10000, 0, 50, 252, 22, 5000, -1},
	{1, 368568, 10000, 1, 50, 252, 22, 5000, -1},
	{2, 445710, 10000, 2, 50, 302, 22, 5000, -1},
	{0, 522852, 10000, 0, 50, 252, 22, 5000, -1},
	{1, 599994, 10000, 1, 50, 252, 22, 5000, -1},
}

Customer =
{
	price = 39,
	time = 2050,
	prob = {41, 59},
}
