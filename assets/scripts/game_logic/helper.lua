-- The helper character: its panel in a level and on the career map, its
-- messages and hints, and the tutorials of the levels that have one. Texts
-- are labels of strings.xml; faces are numbers (face number n shows entry
-- n + 2 of the face list: entry 1 is the eyes animation).

Helper =
{
	-- How long a hint or message stays and how long it fades at its end (ms).
	time_info = { show = 5000, down = 800 },

	-- The panel above the tray's left end: the speech panel with the face
	-- by its tail. Opening any tab but the mana shop moves it by displace.
	image_info =
	{
		name = "helper:images/game_logic/helper/fon",
		fon_place_x = 220, fon_place_y = 425,
		face_place_x = 42, face_place_y = 428,
		eye_place_x = 42, eye_place_y = 424,
		displace_x = 0, displace_y = 0,
	},

	text_info =
	{
		h = 80, w = 256, flag = 4,
		font = "fonts/default.mvec", size = 15,
		color = { 0.23, 0.16, 0.29, 1 },
		rect_x1 = 104, rect_y1 = 385, rect_x2 = 360, rect_y2 = 465,
	},

	-- The eyes animation, then the faces: 0 calm, 1 happy (its own eyes),
	-- 2 worried, 3 surprised.
	face =
	{
		"helper:images/game_logic/helper/eyes",
		"helper:images/game_logic/helper/face_0",
		"helper:images/game_logic/helper/face_1",
		"helper:images/game_logic/helper/face_2",
		"helper:images/game_logic/helper/face_3",
	},
	-- Face-list positions (from 0) that carry their own eyes.
	not_use_eyes = { 2 },

	-- Messages: label, face number; message k answers the HUD's hint k.
	text =
	{
		"helper_msg_money", 2,
		"helper_msg_mana", 2,
		"helper_msg_workers", 2,
		"helper_msg_coverage", 2,
		"helper_msg_goods_sold", 0,
		"helper_msg_no_buyer", 2,
		"helper_msg_unused", 0,
		"helper_msg_unused", 0,
		"helper_msg_unused", 0,
		"helper_msg_purchase_running", 0,
		"helper_msg_purchase_running", 0,
		"helper_msg_being_sold", 0,
		"helper_msg_land_running", 0,
		"helper_msg_unused", 0,
		"helper_msg_draft_missing", 2,
		"helper_msg_unused", 0,
		"helper_msg_unused", 0,
		"helper_msg_building", 0,
		"helper_msg_upgrading", 0,
		"helper_msg_broken", 2,
		"helper_msg_repairing", 0,
		"helper_msg_bonus_broken", 2,
		"helper_msg_no_goods", 2,
		"helper_msg_goods_coming", 0,
		"helper_msg_nothing_to_repair", 0,
		"helper_msg_top_level", 1,
		"helper_msg_store_full", 0,
		"helper_msg_being_crashed", 3,
		"helper_msg_goods_out_coming", 0,
		"helper_msg_already_placed", 0,
		"helper_msg_not_now", 0,
		"helper_msg_cannot_buy", 2,
		"helper_msg_bonus_broken_free", 0,
		"helper_msg_broken_money", 2,
		"helper_msg_broken_mana", 2,
		"helper_msg_broken_workers", 2,
		"helper_msg_no_goods_money", 2,
		"helper_msg_mana_money", 2,
		"helper_msg_mana_coming", 0,
		"helper_msg_workers_money", 2,
		"helper_msg_workers_coming", 0,
		"helper_msg_broken_mana_money", 2,
		"helper_msg_broken_mana_coming", 0,
		"helper_msg_broken_workers_money", 2,
		"helper_msg_broken_workers_coming", 0,
		"helper_msg_coverage_money", 2,
	},

	-- The career map's panel, lower left, sliding in from the left.
	map =
	{
		displace_y = 60, displace_x = 420,
		time_show = 600, time_visible = 6000,
		text =
		{
			"helper_map_welcome", 0,
			"helper_map_next", 0,
			"helper_map_won", 0,
			"helper_map_story", 0,
		},
	},

	-- The panel while a tutorial runs: wider, with the close button in its
	-- top right corner and the action line along its bottom.
	tutor =
	{
		tutor_button_place_x = 512, tutor_button_place_y = 386,
		name = "helper:images/game_logic/helper/fon_tutor",
		fon_place_x = 300, fon_place_y = 425,
		size = 16,
		h = 62, w = 368,
		rect_x1 = 118, rect_y1 = 385, rect_x2 = 486, rect_y2 = 447,
	},

	-- The arrows: a pulse of 400 ms each way between full size and the
	-- limits; the picture's tip is the arrow's place.
	arrow = { time = 400, off_y = 54, off_x = 20, scale_limit_y = 0.8, scale_limit_x = 1.15 },

	action_text_info =
	{
		h = 20, w = 368, flag = 4,
		font = "fonts/default.mvec", size = 14,
		color = { 0.85, 0.28, 0.42, 1 },
		rect_x1 = 118, rect_y1 = 449, rect_x2 = 486, rect_y2 = 469,
		-- By click type 0 to 5.
		text =
		{
			"helper_action_any",
			"helper_action_rect",
			"helper_action_hud",
			"helper_action_slot",
			"helper_action_stall",
			"helper_action_monster",
		},
	},

	-- The tooltip over the close button.
	bubble =
	{
		bubble_y = 350, bubble_x = 512,
		arrow_y = 372, arrow_x = 512,
		h = 24, w = 130, flag = 5,
		font = "fonts/default.mvec", size = 13,
		color = { 0.23, 0.16, 0.29, 1 },
		text = "helper_tooltip_close",
		rect_x1 = -65, rect_y1 = -12, rect_x2 = 65, rect_y2 = 12,
	},

	-- Highlight outlines, corners relative to the highlighted place:
	-- 0 a diamond round a building slot, 1 a box round a stall, 2 a ring
	-- round the clock.
	tutorial_shape =
	{
		{ 0, -42, 62, 0, 0, 42, -62, 0 },
		{ -50, -70, 50, -70, 50, 20, -50, 20 },
		{ 0, -44, 31, -31, 44, 0, 31, 31, 0, 44, -31, 31, -44, 0, -31, -31 },
	},
}

-- The hints: 0 to 6 raised by the game, then time hints of the levels.
Events =
{
	{ id = 0, text = "helper_hint_goods_out", face = 2, first_only = false },
	{ id = 1, text = "helper_hint_bonus_broken", face = 2, first_only = false },
	{ id = 2, text = "helper_hint_slot_refused", face = 3, first_only = true },
	{ id = 3, text = "helper_hint_goods_stolen", face = 3, first_only = false },
	{ id = 4, text = "helper_hint_upgrade_taken", face = 3, first_only = false },
	{ id = 5, text = "helper_hint_stall_broken", face = 2, first_only = false },
	{ id = 6, text = "helper_hint_stall_destroyed", face = 3, first_only = false },
	{ id = 7, text = "helper_time_1_a", face = 0, level = 1, time_min = 0, time_sec = 45 },
	{ id = 8, text = "helper_time_1_b", face = 3, level = 1, time_min = 1, time_sec = 45 },
	{ id = 9, text = "helper_time_1_c", face = 1, level = 1, time_min = 5, time_sec = 0 },
	{ id = 10, text = "helper_time_2_a", face = 0, level = 2, time_min = 0, time_sec = 30 },
	{ id = 11, text = "helper_time_2_b", face = 2, level = 2, time_min = 3, time_sec = 0 },
	{ id = 12, text = "helper_time_3_a", face = 0, level = 3, time_min = 1, time_sec = 0 },
	{ id = 13, text = "helper_time_2_monster", face = 3, level = 2, time_min = 1, time_sec = 10 },
	{ id = 14, text = "helper_time_3_monster", face = 3, level = 3, time_min = 1, time_sec = 10 },
	-- When the clock runs out the level goes on: in every level with a clock
	-- this hint says so as its time reaches 0.
	{ id = 100, text = "helper_time_up", face = 2, day_end = true },
}

-- Level 1's tutorial. Slot 0 stands at (200, 240); the level opens with a
-- trade stall at work (stall id 4, description 1) and a broken attraction
-- (id 5); the clock is at (752, 52). Its first monster comes after the
-- second part, and the third part points at it.
Tutorial_1 =
{
	part_0_start_reason = { reason_type = 0 },
	part_0 =
	{
		{ face_2 = 1, text = "tutor_1_welcome", wait_time = 600, click_type = 0 },
		{ face_1 = 0, face_2 = 0, text_wait = "tutor_1_slot_wait", text = "tutor_1_slot", wait_time = 1200,
		  click_type = 3, click_id = 0,
		  select = { { 0, 0, 0, 0, 200, 240 } },
		  arrow = { { 0, 0, 0, 254, 240, 90 } } },
		{ face_2 = 0, text = "tutor_1_build", wait_time = 300, click_type = 0,
		  select = { { 0, 0, 0, 0, 200, 240 } },
		  arrow = { { 0, 0, 0, 254, 240, 90 } } },
		{ face_2 = 0, text = "tutor_1_clock", wait_time = 500, click_type = 1,
		  click_rect_x = 712, click_rect_y = 12, click_rect_w = 80, click_rect_h = 80,
		  select = { { 2, 0, 0, 0, 752, 52 } },
		  arrow = { { 0, 0, 0, 690, 52, -90 } } },
		-- The mana shop's buttons (the row from x 264, y 560): the arrow
		-- comes from their left, under the tab strip, so it hides no tab.
		{ face_2 = 0, text = "tutor_1_shop", wait_time = 500, click_type = 2,
		  click_rect_x = 242, click_rect_y = 530, click_rect_w = 310, click_rect_h = 60,
		  arrow_wait = { { 0, 0, 0, 260, 562, -90 } },
		  arrow = { { 0, 0, 0, 260, 562, -90 } } },
	},
	part_1_start_reason = { reason_type = 1, reason_dop_param1 = 1, reason_dop_param2 = 1 },
	part_1 =
	{
		{ face_1 = 0, face_2 = 1, text_wait = "tutor_1_stall_wait", text = "tutor_1_stall", wait_time = 800,
		  click_type = 4, click_id = 4,
		  select = { { 1, 1, 1, 1, 0, 0 } },
		  arrow_wait = { { 1, 1, 1, 0, -80, 0 } },
		  arrow = { { 1, 1, 1, 0, -80, 0 } } },
		{ face_2 = 1, text = "tutor_1_done", wait_time = 400, click_type = 0 },
	},
	-- The first monster (walker 0), held while the helper points at it.
	part_2_start_reason = { reason_type = 4, reason_dop_param1 = 0 },
	part_2 =
	{
		{ face_2 = 3, text = "tutor_1_monster", wait_time = 300, click_type = 5, click_id = 0,
		  arrow = { { 2, 0, 0, 0, -50, 0 } } },
	},
}
