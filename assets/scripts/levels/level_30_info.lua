-- Level 30: a final day at the lake shore (location 2).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 69000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 74000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 79000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 84000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 89000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 69000, time_break_rand = 20000, fest_time_wait = 120000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 74000, time_break_rand = 20000, fest_time_wait = 120000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 79000, time_break_rand = 20000, fest_time_wait = 120000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 84000, time_break_rand = 20000, fest_time_wait = 120000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 89000, time_break_rand = 20000, fest_time_wait = 120000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 69000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 74000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 79000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 84000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 89000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 11,
	time_sec = 0,
	time_exp_min = 6,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 2, 1, 0, "1-0"},
		{5, 2, 0, 0, "1-1"},
		{6, 1, 1, 0, 3, "2-0"},
		{2, 220, "3-0"},
		{9, 4, "3-1"},
		{0, 5600, "4-0"},
	},
	start_gold = 3300,
	start_mana = 380,
	start_worker = 5,
	land_worker = 1,
	land_mana = 110,
}

Story =
{
	start_character = 1,
	start_text = "level_30_story_start",
	finish_character = 2,
	finish_text = "level_30_story_finish",
	money_text_text = "level_30_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 220, 20, 5000, 63000},
	{1, 145000, 10000, 1, 50, 220, 20, 5000, -1},
	{2, 230000, 10000, 0, 50, 270, 20, 5000, -1},
	{0, 315000, 10000, 1, 50, 220, 20, 5000, -1},
	{1, 400000, 10000, 0, 50, 220, 20, 5000, -1},
	{2, 485000, 10000, 1, 50, 270, 20, 5000, -1},
	{0, 570000, 10000, 0, 50, 220, 20, 5000, -1},
}

Customer =
{
	price = 35,
	time = 2250,
	prob = {45, 55},
}
