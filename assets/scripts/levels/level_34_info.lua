-- Level 34: the big wheel comes to the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 66200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 71200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 76200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 81200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 86200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 66200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 71200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 76200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 81200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 86200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 91200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 66200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 71200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 76200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 81200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 86200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 91200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 96200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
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
		{5, 3, 1, 2, "1-0"},
		{5, 2, 0, 3, "1-1"},
		{5, 1, 0, 6, "2-0"},
		{4, 3, "3-0"},
		{12, 5, "3-1"},
		{0, 6080, "4-0"},
	},
	start_gold = 3540,
	start_mana = 404,
	start_worker = 6,
	land_worker = 1,
	land_mana = 118,
}

Story =
{
	start_character = 1,
	start_text = "level_34_story_start",
	finish_character = 2,
	finish_text = "level_34_story_finish",
	money_text_text = "level_34_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 236, 21, 5000, 59400},
	{1, 145000, 10000, 1, 50, 236, 21, 5000, -1},
	{2, 230000, 10000, 0, 50, 286, 21, 5000, -1},
	{0, 315000, 10000, 1, 50, 236, 21, 5000, -1},
	{1, 400000, 10000, 0, 50, 236, 21, 5000, -1},
	{2, 485000, 10000, 1, 50, 286, 21, 5000, -1},
	{0, 570000, 10000, 0, 50, 236, 21, 5000, -1},
}

Customer =
{
	price = 37,
	time = 2150,
	prob = {43, 57},
}
