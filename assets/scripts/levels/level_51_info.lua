-- Level 51: free play at the meadow (location 0).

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
	time_min = 8,
	time_sec = 0,
	time_exp_min = 6,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{0, 15000, "1-0"},
	},
	start_gold = 3000,
	start_mana = 400,
	start_worker = 5,
	land_worker = 1,
	land_mana = 150,
}

Story =
{
	start_character = 2,
	start_text = "level_51_story_start",
	finish_character = 1,
	finish_text = "level_51_story_finish",
	money_text_text = "level_51_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 120000, 20000, 0, 50, 150, 15, 5000, 120000},
	{1, 300000, 20000, 2, 60, 180, 20, 5000, -1},
}

Customer =
{
	price = 45,
	time = 1750,
	prob = {35, 65},
}
