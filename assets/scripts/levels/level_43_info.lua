-- Level 43: a guarded day at the castle square (location 4).

-- One entry per description file of each kind (entry i for file i - 1).
Trade =
{
	{ time_break = 59900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 64900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 69900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 74900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 79900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 84900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 89900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
}

Bonus =
{
	{ time_break = 59900, time_break_rand = 20000, fest_time_wait = 107000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 64900, time_break_rand = 20000, fest_time_wait = 107000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 69900, time_break_rand = 20000, fest_time_wait = 107000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 74900, time_break_rand = 20000, fest_time_wait = 107000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 79900, time_break_rand = 20000, fest_time_wait = 107000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
	{ time_break = 84900, time_break_rand = 20000, fest_time_wait = 107000, fest_time_wait_rand = 30000, fest_time_do = 15000, fest_time_do_rand = 5000 },
}

Attr =
{
	{ time_break = 59900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8000, time_pay_rand = 4000 },
	{ time_break = 64900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 8500, time_pay_rand = 4000 },
	{ time_break = 69900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9000, time_pay_rand = 4000 },
	{ time_break = 74900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 9500, time_pay_rand = 4000 },
	{ time_break = 79900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10000, time_pay_rand = 4000 },
	{ time_break = 84900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 10500, time_pay_rand = 4000 },
	{ time_break = 89900, time_break_rand = 20000, time_sleep = 4000, time_sleep_rand = 2000, time_pay = 11000, time_pay_rand = 4000 },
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
		{5, 3, 1, 3, "1-0"},
		{6, 1, 0, 0, 3, "2-0"},
		{9, 6, "3-0"},
		{2, 298, "3-1"},
		{0, 7160, "4-0"},
	},
	start_gold = 4080,
	start_mana = 458,
	start_worker = 7,
	land_worker = 1,
	land_mana = 136,
}

Story =
{
	start_character = 2,
	start_text = "level_43_story_start",
	finish_character = 1,
	finish_text = "level_43_story_finish",
	money_text_text = "level_43_story_money",
}

-- {type, time, spread, entry, mana, health, damage, value, repeat}
Monsters =
{
	{0, 60000, 10000, 0, 50, 272, 24, 5000, 51300},
	{1, 131250, 10000, 1, 50, 272, 24, 5000, -1},
	{2, 202500, 10000, 2, 50, 322, 24, 5000, -1},
	{0, 273750, 10000, 0, 50, 272, 24, 5000, -1},
	{1, 345000, 10000, 1, 50, 272, 24, 5000, -1},
	{2, 416250, 10000, 2, 50, 322, 24, 5000, -1},
	{0, 487500, 10000, 0, 50, 272, 24, 5000, -1},
	{1, 558750, 10000, 1, 50, 272, 24, 5000, -1},
	{2, 630000, 10000, 2, 50, 322, 24, 5000, -1},
}

Customer =
{
	price = 41,
	time = 1925,
	prob = {39, 61},
}
