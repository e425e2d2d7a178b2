-- Level 40: a final day at the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 62000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 67000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 72000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 77000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 82000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 87000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 62000, time_break_rand = 20000, fest_time_wait = 110000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 67000, time_break_rand = 20000, fest_time_wait = 110000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 72000, time_break_rand = 20000, fest_time_wait = 110000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 77000, time_break_rand = 20000, fest_time_wait = 110000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 82000, time_break_rand = 20000, fest_time_wait = 110000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 87000, time_break_rand = 20000, fest_time_wait = 110000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 62000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 67000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 72000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 77000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 82000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 87000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 92000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 12,
	time_sec = 0,
	time_exp_min = 7,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 0, "1-0"},
		{5, 2, 0, 6, "1-1"},
		{6, 1, 1, 1, 3, "2-0"},
		{4, 3, "3-0"},
		{12, 6, "3-1"},
		{0, 6800, "4-0"},
	},
	start_gold = 3900,
	start_mana = 440,
	start_worker = 6,
	land_worker = 1,
	land_mana = 130,
}

Story =
{
	start_character = 1,
	start_text = "level_40_story_start",
	finish_character = 2,
	finish_text = "level_40_story_finish",
	money_text_text = "level_40_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 260, 23, 5000, 54000},
	{1, 131250, 10000, 1, 50, 260, 23, 5000, -1},
	{2, 202500, 10000, 0, 50, 310, 23, 5000, -1},
	{0, 273750, 10000, 1, 50, 260, 23, 5000, -1},
	{1, 345000, 10000, 0, 50, 260, 23, 5000, -1},
	{2, 416250, 10000, 1, 50, 310, 23, 5000, -1},
	{0, 487500, 10000, 0, 50, 260, 23, 5000, -1},
	{1, 558750, 10000, 1, 50, 260, 23, 5000, -1},
	{2, 630000, 10000, 0, 50, 310, 23, 5000, -1},
}

Customer =
{
	price = 40,
	time = 2000,
	prob = {40, 60},
}
