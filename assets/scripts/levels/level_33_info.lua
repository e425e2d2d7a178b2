-- Level 33: a guarded day at the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 66900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 71900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 76900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 81900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 86900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 66900, time_break_rand = 20000, fest_time_wait = 117000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 71900, time_break_rand = 20000, fest_time_wait = 117000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 76900, time_break_rand = 20000, fest_time_wait = 117000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 81900, time_break_rand = 20000, fest_time_wait = 117000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 86900, time_break_rand = 20000, fest_time_wait = 117000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 91900, time_break_rand = 20000, fest_time_wait = 117000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 66900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 71900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 76900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 81900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 86900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 91900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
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
		{5, 3, 1, 4, "1-0"},
		{6, 1, 0, 5, 2, "2-0"},
		{3, 2, "3-0"},
		{1, 63, "3-1"},
		{0, 5960, "4-0"},
	},
	start_gold = 3480,
	start_mana = 398,
	start_worker = 6,
	land_worker = 1,
	land_mana = 116,
}

Story =
{
	start_character = 2,
	start_text = "level_33_story_start",
	finish_character = 1,
	finish_text = "level_33_story_finish",
	money_text_text = "level_33_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 232, 21, 5000, 60300},
	{1, 145000, 10000, 1, 50, 232, 21, 5000, -1},
	{2, 230000, 10000, 2, 50, 282, 21, 5000, -1},
	{0, 315000, 10000, 0, 50, 232, 21, 5000, -1},
	{1, 400000, 10000, 1, 50, 232, 21, 5000, -1},
	{2, 485000, 10000, 2, 50, 282, 21, 5000, -1},
	{0, 570000, 10000, 0, 50, 232, 21, 5000, -1},
}

Customer =
{
	price = 36,
	time = 2175,
	prob = {44, 56},
}
