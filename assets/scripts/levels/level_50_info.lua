-- Level 50: a final day at the castle square (location 4).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 55000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 60000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 65000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 70000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 75000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 80000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 85000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 55000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 60000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 65000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 70000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 75000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 80000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 85000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 55000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 60000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 65000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 70000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 75000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 80000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 85000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 13,
	time_sec = 0,
	time_exp_min = 8,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 3, "1-0"},
		{5, 2, 0, 4, "1-1"},
		{6, 1, 1, 2, 3, "2-0"},
		{3, 3, "3-0"},
		{1, 80, "3-1"},
		{0, 8000, "4-0"},
	},
	start_gold = 4500,
	start_mana = 500,
	start_worker = 7,
	land_worker = 1,
	land_mana = 150,
}

Story =
{
	start_character = 1,
	start_text = "level_50_story_start",
	finish_character = 2,
	finish_text = "level_50_story_finish",
	money_text_text = "level_50_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 300, 26, 5000, 45000},
	{1, 123000, 10000, 0, 50, 300, 26, 5000, -1},
	{2, 186000, 10000, 0, 50, 350, 26, 5000, -1},
	{0, 249000, 10000, 0, 50, 300, 26, 5000, -1},
	{1, 312000, 10000, 0, 50, 300, 26, 5000, -1},
	{2, 375000, 10000, 0, 50, 350, 26, 5000, -1},
	{0, 438000, 10000, 0, 50, 300, 26, 5000, -1},
	{1, 501000, 10000, 0, 50, 300, 26, 5000, -1},
	{2, 564000, 10000, 0, 50, 350, 26, 5000, -1},
	{0, 627000, 10000, 0, 50, 300, 26, 5000, -1},
	{1, 690000, 10000, 0, 50, 300, 26, 5000, -1},
}

Customer =
{
	price = 45,
	time = 1750,
	prob = {35, 65},
}
