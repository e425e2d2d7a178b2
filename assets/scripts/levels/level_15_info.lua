-- Level 15: a merchant day at the orchard hill (location 1).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 79500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 84500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 89500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 79500, time_break_rand = 20000, fest_time_wait = 135000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 84500, time_break_rand = 20000, fest_time_wait = 135000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 89500, time_break_rand = 20000, fest_time_wait = 135000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 79500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 84500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 89500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 94500, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Main =
{
	time_min = 9,
	time_sec = 30,
	time_exp_min = 5,
	time_exp_sec = 30,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 2, 1, 0, "1-0"},
		{6, 1, 0, 1, 1, "2-0"},
		{12, 3, "3-0"},
		{0, 3800, "4-0"},
	},
	start_gold = 2400,
	start_mana = 290,
	start_worker = 4,
	land_worker = 1,
	land_mana = 80,
}

Story =
{
	start_character = 2,
	start_text = "level_15_story_start",
	finish_character = 1,
	finish_text = "level_15_story_finish",
	money_text_text = "level_15_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 160, 15, 5000, 76500},
	{1, 200000, 10000, 1, 50, 160, 15, 5000, -1},
	{2, 340000, 10000, 0, 50, 210, 15, 5000, -1},
	{0, 480000, 10000, 1, 50, 160, 15, 5000, -1},
}

Customer =
{
	price = 27,
	time = 2625,
	prob = {53, 47},
}
