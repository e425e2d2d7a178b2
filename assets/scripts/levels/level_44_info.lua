-- Level 44: a finer day at the castle square (location 4).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 59200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 64200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 69200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 74200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 79200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 84200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 89200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 59200, time_break_rand = 20000, fest_time_wait = 106000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 64200, time_break_rand = 20000, fest_time_wait = 106000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 69200, time_break_rand = 20000, fest_time_wait = 106000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 74200, time_break_rand = 20000, fest_time_wait = 106000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 79200, time_break_rand = 20000, fest_time_wait = 106000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 59200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 64200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 69200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 74200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 79200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 84200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
}

Main =
{
	time_min = 12,
	time_sec = 0,
	time_exp_min = 7,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 0, "1-0"},
		{5, 1, 0, 0, "1-1"},
		{6, 1, 1, 0, 2, "2-0"},
		{8, 1, 1, 6, "2-1"},
		{3, 3, "2-2"},
		{4, 3, "3-0"},
		{5, 1, 2, 0, "3-1"},
		{0, 6000, "4-0"},
	},
	start_gold = 5140,
	start_mana = 464,
	start_worker = 6,
	land_worker = 1,
	land_mana = 138,
}

Story =
{
	start_character = 1,
	start_text = "level_44_story_start",
	finish_character = 2,
	finish_text = "level_44_story_finish",
	money_text_text = "level_44_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 276, 24, 5000, 46000},
	{1, 126666, 10000, 0, 50, 276, 24, 5000, -1},
	{2, 193333, 10000, 0, 50, 326, 24, 5000, -1},
	{0, 260000, 10000, 0, 50, 276, 24, 5000, -1},
	{1, 326666, 10000, 0, 50, 276, 24, 5000, -1},
	{2, 393333, 10000, 0, 50, 326, 24, 5000, -1},
	{0, 460000, 10000, 0, 50, 276, 24, 5000, -1},
	{1, 526666, 10000, 0, 50, 276, 24, 5000, -1},
	{2, 593333, 10000, 0, 50, 326, 24, 5000, -1},
}

Customer =
{
	price = 42,
	time = 1900,
	prob = {38, 62},
}
