-- Level 17: the hot nut cart comes to the orchard hill (location 1).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 78100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 83100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 88100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 93100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 78100, time_break_rand = 20000, fest_time_wait = 133000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 83100, time_break_rand = 20000, fest_time_wait = 133000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 88100, time_break_rand = 20000, fest_time_wait = 133000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 78100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 83100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 88100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 93100, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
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
		{8, 1, 1, 3, "2-0"},
		{5, 1, 1, 3, "2-1"},
		{3, 1, "3-0"},
		{0, 4040, "4-0"},
	},
	start_gold = 2520,
	start_mana = 302,
	start_worker = 4,
	land_worker = 1,
	land_mana = 84,
}

Story =
{
	start_character = 2,
	start_text = "level_17_story_start",
	finish_character = 1,
	finish_text = "level_17_story_finish",
	money_text_text = "level_17_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 168, 15, 5000, 74700},
	{1, 200000, 10000, 0, 50, 168, 15, 5000, -1},
	{2, 340000, 10000, 0, 50, 218, 15, 5000, -1},
	{0, 480000, 10000, 0, 50, 168, 15, 5000, -1},
}

Customer =
{
	price = 28,
	time = 2575,
	prob = {52, 48},
}
