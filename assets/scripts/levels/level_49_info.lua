-- Level 49: a grand day at the castle square (location 4).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 55700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 60700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 65700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 70700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 75700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 80700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 85700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 55700, time_break_rand = 20000, fest_time_wait = 101000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 60700, time_break_rand = 20000, fest_time_wait = 101000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 65700, time_break_rand = 20000, fest_time_wait = 101000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 70700, time_break_rand = 20000, fest_time_wait = 101000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 75700, time_break_rand = 20000, fest_time_wait = 101000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 80700, time_break_rand = 20000, fest_time_wait = 101000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 85700, time_break_rand = 20000, fest_time_wait = 101000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 55700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 60700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 65700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 70700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 75700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 80700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 85700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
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
		{5, 3, 1, 0, "1-0"},
		{6, 1, 0, 2, 3, "2-0"},
		{9, 6, "3-0"},
		{2, 334, "3-1"},
		{0, 7880, "4-0"},
	},
	start_gold = 4440,
	start_mana = 494,
	start_worker = 7,
	land_worker = 1,
	land_mana = 148,
}

Story =
{
	start_character = 2,
	start_text = "level_49_story_start",
	finish_character = 1,
	finish_text = "level_49_story_finish",
	money_text_text = "level_49_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 296, 26, 5000, 45900},
	{1, 126666, 10000, 1, 50, 296, 26, 5000, -1},
	{2, 193332, 10000, 2, 50, 346, 26, 5000, -1},
	{0, 259998, 10000, 0, 50, 296, 26, 5000, -1},
	{1, 326664, 10000, 1, 50, 296, 26, 5000, -1},
	{2, 393330, 10000, 2, 50, 346, 26, 5000, -1},
	{0, 459996, 10000, 0, 50, 296, 26, 5000, -1},
	{1, 526662, 10000, 1, 50, 296, 26, 5000, -1},
	{2, 593328, 10000, 2, 50, 346, 26, 5000, -1},
	{0, 659994, 10000, 0, 50, 296, 26, 5000, -1},
}

Customer =
{
	price = 44,
	time = 1775,
	prob = {36, 64},
}
