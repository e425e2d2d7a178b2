-- Level 19: a grand day at the orchard hill (location 1).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 76700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 81700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 86700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 91700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 76700, time_break_rand = 20000, fest_time_wait = 131000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 81700, time_break_rand = 20000, fest_time_wait = 131000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 86700, time_break_rand = 20000, fest_time_wait = 131000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 76700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 81700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 86700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 91700, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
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
		{5, 2, 1, 1, "1-0"},
		{6, 1, 0, 2, 1, "2-0"},
		{2, 154, "3-0"},
		{0, 4280, "4-0"},
	},
	start_gold = 2640,
	start_mana = 314,
	start_worker = 4,
	land_worker = 1,
	land_mana = 88,
}

Story =
{
	start_character = 2,
	start_text = "level_19_story_start",
	finish_character = 1,
	finish_text = "level_19_story_finish",
	money_text_text = "level_19_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 176, 16, 5000, 72900},
	{1, 200000, 10000, 1, 50, 176, 16, 5000, -1},
	{2, 340000, 10000, 0, 50, 226, 16, 5000, -1},
	{0, 480000, 10000, 1, 50, 176, 16, 5000, -1},
}

Customer =
{
	price = 29,
	time = 2525,
	prob = {51, 49},
}
