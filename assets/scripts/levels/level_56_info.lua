-- Level 56: the defence of the meadow (location 0).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 55000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 60000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 65000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 70000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 75000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 80000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 85000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 55000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 60000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 65000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 70000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 75000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 80000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 85000, time_break_rand = 20000, fest_time_wait = 100000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 55000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 60000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 65000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 70000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 75000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 80000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 85000, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 6,
	time_sec = 0,
	time_exp_min = 4,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 2, 1, 0, "1-0"},
		{0, 9000, "2-0"},
	},
	start_gold = 2500,
	start_mana = 400,
	start_worker = 4,
	land_worker = 1,
	land_mana = 150,
}

Story =
{
	start_character = 1,
	start_text = "level_56_story_start",
	finish_character = 2,
	finish_text = "level_56_story_finish",
	money_text_text = "level_56_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 20000, 8000, 0, 60, 160, 20, 5000, 25000},
	{1, 50000, 8000, 1, 60, 160, 20, 5000, -1},
	{2, 80000, 8000, 0, 60, 200, 20, 5000, -1},
	{0, 110000, 8000, 1, 60, 160, 20, 5000, -1},
	{1, 140000, 8000, 0, 60, 160, 20, 5000, -1},
	{2, 170000, 8000, 1, 60, 200, 20, 5000, -1},
	{0, 200000, 8000, 0, 60, 160, 20, 5000, -1},
	{1, 230000, 8000, 1, 60, 160, 20, 5000, -1},
	{2, 260000, 8000, 0, 60, 200, 20, 5000, -1},
	{0, 290000, 8000, 1, 60, 160, 20, 5000, -1},
}

Customer =
{
	price = 48,
	time = 1750,
	prob = {32, 68},
}
