-- Level 34: a finer day at the forest clearing (location 3).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 66200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 71200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 76200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 81200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 86200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ is_draft = 1, is_draft_access = 1, time_break = 91200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 66200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 71200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 76200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 81200, time_break_rand = 20000, fest_time_wait = 116000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 66200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 71200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 76200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 81200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 86200, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
}

Main =
{
	time_min = 11,
	time_sec = 0,
	time_exp_min = 7,
	time_exp_sec = 0,
	-- {kind, value, [a, [b, [c,]]] "task-condition"}
	task =
	{
		{5, 3, 1, 0, "1-0"},
		{5, 1, 0, 0, "1-1"},
		{6, 1, 1, 0, 2, "2-0"},
		{8, 1, 1, 5, "2-1"},
		{3, 2, "2-2"},
		{4, 3, "3-0"},
		{5, 1, 2, 0, "3-1"},
		{0, 6080, "4-0"},
	},
	start_gold = 3540,
	start_mana = 404,
	start_worker = 5,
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
	{0, 60000, 10000, 0, 50, 236, 21, 5000, 56000},
	{1, 137142, 10000, 1, 50, 236, 21, 5000, -1},
	{2, 214285, 10000, 0, 50, 286, 21, 5000, -1},
	{0, 291428, 10000, 1, 50, 236, 21, 5000, -1},
	{1, 368571, 10000, 0, 50, 236, 21, 5000, -1},
	{2, 445714, 10000, 1, 50, 286, 21, 5000, -1},
	{0, 522857, 10000, 0, 50, 236, 21, 5000, -1},
}

Customer =
{
	price = 37,
	time = 2150,
	prob = {43, 57},
}
