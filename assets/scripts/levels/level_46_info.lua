-- Level 46: the lightning mast comes to the castle square (location 4).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 57800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 62800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 67800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 72800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 77800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 82800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 87800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 57800, time_break_rand = 20000, fest_time_wait = 104000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 62800, time_break_rand = 20000, fest_time_wait = 104000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 67800, time_break_rand = 20000, fest_time_wait = 104000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 72800, time_break_rand = 20000, fest_time_wait = 104000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 77800, time_break_rand = 20000, fest_time_wait = 104000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 82800, time_break_rand = 20000, fest_time_wait = 104000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 87800, time_break_rand = 20000, fest_time_wait = 104000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 57800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 62800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 67800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 72800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 77800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 82800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 87800, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 12,
	time_sec = 30,
	time_exp_min = 7,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 5, "1-0"},
		{5, 2, 0, 2, "1-1"},
		{5, 1, 2, 6, "2-0"},
		{2, 316, "3-0"},
		{9, 6, "3-1"},
		{0, 7520, "4-0"},
	},
	start_gold = 4260,
	start_mana = 476,
	start_worker = 7,
	land_worker = 1,
	land_mana = 142,
}

Story =
{
	start_character = 1,
	start_text = "level_46_story_start",
	finish_character = 2,
	finish_text = "level_46_story_finish",
	money_text_text = "level_46_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 284, 25, 5000, 48600},
	{1, 126666, 10000, 1, 50, 284, 25, 5000, -1},
	{2, 193332, 10000, 2, 50, 334, 25, 5000, -1},
	{0, 259998, 10000, 0, 50, 284, 25, 5000, -1},
	{1, 326664, 10000, 1, 50, 284, 25, 5000, -1},
	{2, 393330, 10000, 2, 50, 334, 25, 5000, -1},
	{0, 459996, 10000, 0, 50, 284, 25, 5000, -1},
	{1, 526662, 10000, 1, 50, 284, 25, 5000, -1},
	{2, 593328, 10000, 2, 50, 334, 25, 5000, -1},
	{0, 659994, 10000, 0, 50, 284, 25, 5000, -1},
}

Customer =
{
	price = 43,
	time = 1850,
	prob = {37, 63},
}
