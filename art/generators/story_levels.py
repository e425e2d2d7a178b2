#!/usr/bin/env python3
"""Writes the descriptions of story levels 2 to 50 (art/levels/level_N.txt)
and their story texts (the rows level_N_story_start, _finish and _money of
assets/strings.xml). Level 1, with its tutorial, is written by hand.

The story brings the fair's stalls, charms and monsters in one or two at a
time (INTRODUCED): the level where one first comes offers it, its start text
says what it is and what it does, and one of its tasks puts it to work. Each
level's task list is its own: an opening task (stalls to run), a task about
what is new (or, where nothing is, a stall to upgrade), a task from the
fair's wider work (hands, land, goods, income, monsters, luck) that turns
with the level, and the money target. The numbers grow with the level.

Run from the repository root; then `make content` writes the level scripts.
"""
import os
import re
import sys

ROOT = os.getcwd()
LEVELS = os.path.join(ROOT, "art", "levels")
STRINGS = os.path.join(ROOT, "assets", "strings.xml")

PLACES = ["meadow", "orchard hill", "lake shore", "forest clearing", "castle square"]
# Per location: its three templates (the location's levels stand on them in
# turn, so that a player who plays the levels in order meets a ground again
# only after two others) and their slot and monster-entry counts.
TEMPLATES = [
    [("meadow_fair", 6, 1), ("meadow_pond", 8, 2), ("meadow_wide", 10, 3)],
    [("hill_orchard", 7, 1), ("hill_terraces", 9, 2), ("hill_slope", 9, 2)],
    [("lake_shore", 8, 2), ("lake_islands", 10, 3), ("lake_bay", 10, 3)],
    [("forest_clearing", 8, 2), ("forest_deep", 10, 3), ("forest_path", 9, 3)],
    [("castle_square", 8, 1), ("castle_gates", 10, 3), ("castle_court", 9, 3)],
]

TRADE = ["Lemonade Stand", "Sweet Shop", "Toy Stall", "Hot Nut Cart", "Flower Cart", "Hat Stall", "Pie Counter"]
TRADE_GOODS = ["cool drinks", "sweets", "toys", "hot nuts", "flowers", "hats", "pies"]
RIDES = ["Ring Toss", "Puppet Booth", "Swing Boats", "Carousel", "Mirror Tent", "Coconut Shy", "Big Wheel"]
CHARMS = ["Ticket Booth", "Market Bell", "Watch Tower", "Workshop", "Courier Lodge", "Bandstand", "Lightning Mast"]
MONSTERS = ["Stall Smasher", "Goods Snatcher", "Shell Brute"]

# What level 1 (by hand, with its tutorial) brings: kind, number. It opens
# the fair with what its tutorial shows round (one shop, the Rides it mends
# and builds, the first monster); the levels after it bring their own in
# step, from these.
FIRST_LEVEL = [("trade", 0), ("attr", 0), ("attr", 1), ("monster", 0)]
# The level where each of the others first comes: one at a time, every
# location bringing some of its own (the castle square its Pie Counter and
# its Lightning Mast). Each kind's descriptions are offered from the first
# on, so they come in their order.
INTRODUCED = {
    2: [("trade", 1)],
    3: [("bonus", 0)],
    4: [("monster", 1)],
    6: [("bonus", 1)],
    7: [("attr", 2)],
    9: [("trade", 2)],
    11: [("attr", 3)],
    13: [("monster", 2)],
    14: [("bonus", 2)],
    17: [("trade", 3)],
    21: [("attr", 4)],
    23: [("bonus", 3)],
    26: [("trade", 4)],
    28: [("bonus", 4)],
    # The Bandstand comes where the opening asks for two shops, not three,
    # so that the slots leave room for the Rides it needs.
    31: [("bonus", 5)],
    32: [("attr", 5)],
    34: [("attr", 6)],
    37: [("trade", 5)],
    42: [("trade", 6)],
    46: [("bonus", 6)],
}

KIND_NUMBER = {"attr": 0, "trade": 1, "bonus": 2}


def intro_sentence(kind, n):
    if kind == "trade":
        return (f"The {TRADE[n]} is a shop that sells {TRADE_GOODS[n]}: buy its plan, then build it "
                f"and keep it in goods.") if n >= 2 else (
                f"The {TRADE[n]} is a shop that sells {TRADE_GOODS[n]}; like every shop it sells while "
                f"its goods last.")
    if kind == "attr":
        return f"The {RIDES[n]} is a Ride: visitors pay to play, and every working Ride gives luck."
    if kind == "bonus":
        return [
            "The Ticket Booth is a charm: it adds a share to the income of the fair.",
            "The Market Bell is a charm: it makes the mana you buy cheaper.",
            "The Watch Tower is a charm: the stalls around it stop wearing out.",
            "The Workshop is a charm: it makes raising a stall a level cheaper.",
            "The Courier Lodge is a charm: its couriers bring goods faster.",
            "The Bandstand is a charm that adds luck to the Rides around it; it plays only while "
            "your Rides give it 10 luck.",
            "The Lightning Mast is a charm: it strikes monsters that come near it.",
        ][n]
    return [
        "The Stall Smasher is a monster that breaks stalls: click it until it runs.",
        "The Goods Snatcher is a flying monster that steals all the goods of a shop: click it away.",
        "The Shell Brute is a monster that hides in its shell and knocks a stall down a level: "
        "click it between its shells.",
    ][n]


def offered(level):
    """The entries of each kind the level has and the monster types it sends."""
    seen = {"trade": set(), "attr": set(), "bonus": set(), "monster": set()}
    for kind, n in FIRST_LEVEL:
        seen[kind].add(n)
    for at in range(2, level + 1):
        for kind, n in INTRODUCED.get(at, []):
            seen[kind].add(n)
    return {k: (max(v) + 1 if k != "monster" else sorted(v)) if v else 0 for k, v in seen.items()}


def slot_count(level):
    loc = (level - 1) // 10
    # In turn from the location's first level (level 1, by hand, stands on
    # the meadow's first ground, the fair's).
    return TEMPLATES[loc][(level - 1 - 10 * loc) % 3]


def ms(minutes, seconds=0):
    return f"{minutes}:{seconds:02d}"


def describe(level):
    loc = (level - 1) // 10
    index = (level - 1) % 10
    place = PLACES[loc]
    layout, slots, monster_entries = slot_count(level)
    have = offered(level)
    news = INTRODUCED.get(level, [])
    new_trade = [n for kind, n in news if kind == "trade"]
    draft = new_trade[0] if new_trade and new_trade[0] >= 2 else -1
    plain_trade = [n for n in range(have["trade"]) if n != draft]

    # Open slots: a few, turning with the level, so that no two levels of a
    # location begin on the same ground.
    open_count = 3 if loc == 0 else (2 if loc == 1 or index % 3 == 0 else 1)
    first = (level * 3) % slots
    open_slots = sorted({(first + k) % slots + 1 for k in range(open_count)})
    stalls = []
    if index % 2 == 0:
        # A shop already at work on the first open slot.
        stalls.append((open_slots[0], 1, plain_trade[(level // 2) % len(plain_trade)], 0, 0))

    groups = []
    # The opening: shops to run, and a Ride in every other level.
    count = 1 + (level >= 12) + (level >= 32)
    opening = [(5, count, 1, plain_trade[(level * 3) % len(plain_trade)])]
    if have["attr"] and level % 2 == 0:
        opening.append((5, 1 + (level >= 26), 0, (level // 2) % have["attr"]))
    groups.append(opening)

    # What is new, or an upgrade where nothing is.
    feature = []
    for kind, n in news:
        if kind == "trade" and n == draft:
            feature += [(8, 1, 1, n), (5, 1, 1, n)]
        elif kind == "trade":
            feature.append((5, 1, 1, n))
        elif kind == "attr":
            feature.append((5, 1, 0, n))
        elif kind == "bonus":
            feature.append((5, 1, 2, n))
        else:
            feature.append((12, 2 + level // 12))
    if not feature:
        target_level = min(3, 1 + loc // 2 + index % 2)
        if level % 2 and have["attr"]:
            feature.append((6, 1, 0, (level // 3) % have["attr"], target_level))
        else:
            feature.append((6, 1, 1, plain_trade[(level // 3) % len(plain_trade)], target_level))
    groups.append(feature)

    # The fair's wider work, turning with the level.
    land_room = slots - open_count - 1
    work = {
        3: lambda: (3, 1 + loc // 2),
        4: lambda: (4, max(1, min(land_room, 1 + loc // 2 + index % 2))),
        2: lambda: (2, 40 + 6 * level),
        1: lambda: (1, 30 + level),
        12: lambda: (12, 2 + level // 10),
        9: lambda: (9, 2 + loc),
    }
    order = [3, 4, 2, 1, 12, 9]
    kinds = [order[(level + loc) % len(order)]]
    if loc >= 2:
        kinds.append(order[(level + loc + 3) % len(order)])
    taken = {c[0] for c in feature}
    wider = [work[k]() for k in kinds if k not in taken]
    if wider:
        groups.append(wider)
    groups.append([(0, 2000 + 120 * level)])
    if level == 2:
        # The story's second day stays short: the two shops, then the coins.
        groups = [[(5, 1, 1, 0), (5, 1, 1, 1)], groups[-1]]
        # It opens with the Lemonade Stand at work (no tutorial shows it).
        open_slots = [1, 2, 3]
        stalls = [(1, 1, 0, 0, 0)]
    if level == 5:
        # A quiet day between the new things: the first shop and Ride, the
        # shop upgraded once, the coins.
        groups = [[(5, 1, 1, 0), (5, 1, 0, 0)], [(6, 1, 1, 0, 1)], groups[-1]]
        open_slots = [1, 2, 3]
    return {
        "level": level, "loc": loc, "index": index, "place": place, "layout": layout, "slots": slots,
        "monster_entries": monster_entries, "have": have, "news": news, "draft": draft,
        "open": open_slots, "stalls": stalls, "groups": groups,
    }


def task_lines(groups):
    lines = []
    for g, conditions in enumerate(groups):
        for c, values in enumerate(conditions):
            lines.append(f"task = {g + 1}-{c} " + " ".join(str(v) for v in values))
    return lines


def task_key(groups):
    """The task list with the money target aside."""
    return tuple(tuple(c if c[0] != 0 else (0,) for c in g) for g in groups)


def waves(d):
    level = d["level"]
    types = d["have"]["monster"]
    # From level 3 on, at least two: the second brings a new monster.
    count = 1 + level // 5 if level < 3 else max(2, 1 + level // 5)
    total = (480 + 30 * (level // 5)) * 1000
    step = max(30000, (total - 150000) // max(1, count - 1))
    first_repeat = max(45000, 90000 - 900 * level) if level >= 3 else -1
    newest = [n for kind, n in d["news"] if kind == "monster"]
    out = []
    for k in range(count):
        kind = types[k % len(types)]
        if newest and k == 1:
            kind = newest[0]
        when = (90000 if level < 3 else 60000) + k * step
        if newest and k == 1:
            # The new monster comes early, soon after the start text named it.
            when = min(when, 150000)
        health = 100 + 4 * level + (50 if kind == 2 else 0)
        damage = 10 + level // 3
        repeat = first_repeat if k == 0 else -1
        out.append(f"wave = {kind} {when} 10000 {k % d['monster_entries']} 50 {health} {damage} 5000 {repeat}")
    return out


def settings(kind, level, j, draft):
    brk = 90000 - 700 * level + 5000 * j
    head = "is_draft=1 is_draft_access=1 " if draft else ""
    if kind == "bonus":
        return (f"bonus = time_break={brk} time_break_rand=20000 fest_time_wait={150000 - 1000 * level} "
                f"fest_time_wait_rand=30000 fest_time_do=15000 fest_time_do_rand=5000")
    return (f"{kind} = {head}time_break={brk} time_break_rand=20000 time_sleep=4000 time_sleep_rand=2000 "
            f"time_pay={8000 + 500 * j} time_pay_rand=4000")


TITLES = ["a new day", "a busy day", "a guarded day", "a bright day", "a merchant day", "a growing day",
          "a bold day", "a festival day", "a grand day", "a final day"]


def title(d):
    if d["news"]:
        kind, n = d["news"][0]
        name = {"trade": TRADE, "attr": RIDES, "bonus": CHARMS, "monster": MONSTERS}[kind][n]
        return f"the {name.lower()} comes to the {d['place']}"
    return f"{TITLES[d['index']]} at the {d['place']}"


# The water the lake shore's levels stand by.
SETTING = [
    "on the meadow", "on the orchard hill", "by the water of the lake", "in the forest clearing",
    "on the castle square",
]


OPENERS = [
    "A new morning {at}.", "The crowds grow {at}.", "A breezy day {at}.", "Bright flags fly {at}.",
    "Traders gather {at}.", "Music plays {at}.", "A bold crowd comes {at}.", "Festival bells ring {at}.",
    "A grand day dawns {at}.", "The last day {at} begins.",
]
TIMES = ["", "once", "twice", "three times"]


def name_of(kind, n):
    return [RIDES, TRADE, CHARMS][kind][n]


def ask_sentence(condition):
    """What one condition asks, in the story's words."""
    kind = condition[0]
    if kind == 6:
        return (f"The visitors want finer stalls: upgrade a {name_of(condition[2], condition[3])} "
                f"{TIMES[condition[4]]}.")
    target = condition[1]
    return {
        3: f"Hire {target} more {'hand' if target == 1 else 'hands'}.",
        4: f"Clear {target} more {'plot' if target == 1 else 'plots'} of land for room.",
        2: f"Sell {target} goods.",
        1: f"Raise the income to {target} a day.",
        12: f"Send {target} monsters packing.",
        9: f"Build the luck of your Rides up to {target}.",
    }[kind]


def start_text(d):
    parts = [intro_sentence(kind, n) for kind, n in d["news"]]
    if d["loc"] == 2 and d["index"] == 0:
        parts.insert(0, "The fair comes to the lake shore, by the water.")
    if not d["news"]:
        parts.append(OPENERS[d["index"]].format(at=SETTING[d["loc"]]))
        parts.append(ask_sentence(d["groups"][1][0]))
    for condition in (d["groups"][2] if len(d["groups"]) > 3 else []):
        sentence = ask_sentence(condition)
        if len(" ".join(parts + [sentence])) <= 170:
            parts.append(sentence)
    return " ".join(parts)


FINISHES = [
    ["The meadow hums with happy visitors.", "Sweet smells drift over the meadow.",
     "The meadow's visitors go home with full pockets.", "A fine crowd on the meadow today.",
     "The meadow sings of your fair.", "The meadow's lanterns glow till late.",
     "Word of the meadow fair spreads far.", "Flags wave over the meadow.",
     "The meadow fair is the pride of the valley.", "Farewell, meadow: the hill is calling."],
    ["Cheers ring down the orchard hill.", "The orchard hill smells of sweets and apples.",
     "The hill's visitors leave with a smile.", "Lanterns twinkle on the orchard hill.",
     "The orchard hill fair grows by the day.", "The hill hums till the stars come out.",
     "Songs echo over the orchard terraces.", "The orchard hill is glad you came.",
     "Families climb the hill again and again.", "Farewell, orchard hill: the lake is calling."],
    ["Boats gather by the shore to watch the fair.", "The lake shimmers with lantern light.",
     "Visitors paddle home across the lake, happy.", "The lake shore hums with music.",
     "Ducks and visitors alike enjoy the day.", "The water mirrors the fair's bright flags.",
     "The lake shore fair is the talk of the water.", "Fireworks sparkle over the lake.",
     "The shore stays bright long after dark.", "Farewell, lake: the forest is calling."],
    ["The forest clearing glows with lanterns.", "Owls hoot along to the fair's music.",
     "The forest visitors go home cheering.", "The trees sway to the fair's songs.",
     "The clearing is full of laughter.", "Deep in the forest, the fair shines on.",
     "The forest folk will tell of this day.", "The clearing sparkles under the stars.",
     "The forest fair is a wonder.", "Farewell, forest: the castle is calling."],
    ["The castle square rings with cheers.", "The guards dance on the castle square.",
     "The square's visitors go home delighted.", "Bells ring out over the castle.",
     "The castle square glows in the night.", "The king himself came to play today.",
     "Banners fly high on the castle walls.", "The castle square is packed with happy faces.",
     "The whole kingdom speaks of the fair.", "The greatest fair the kingdom has seen!"],
]


def finish_text(d):
    return FINISHES[d["loc"]][d["index"]]


def money_text(d):
    return f"Earn %%d coins at the {d['place']}."


# What a story text may name only where the level asks it (the shipped
# texts' test holds every level to this too).
WORD_RULES = [
    (("plan", "new stall", "draft"), lambda d: any(c[0] == 8 for g in d["groups"] for c in g)),
    (("hire", "hands", "worker"), lambda d: any(c[0] == 3 for g in d["groups"] for c in g)),
    (("land", "plot"), lambda d: any(c[0] == 4 for g in d["groups"] for c in g)),
    (("upgrade", "finer"), lambda d: any(c[0] == 6 for g in d["groups"] for c in g)),
    (("repair", "mend", "broken"), lambda d: any(s[4] for s in d["stalls"])),
    (("monster",), lambda d: True),
    (("every slot", "fill every"), lambda d: False),
]


def check_words(d, texts):
    for part, text in texts.items():
        lower = text.lower()
        for words, allowed in WORD_RULES:
            for w in words:
                if w in lower and not allowed(d):
                    sys.exit(f"level {d['level']}'s {part} text says \"{w}\": \"{text}\"")
        if part == "money" and "stall" in lower:
            sys.exit(f"level {d['level']}'s money text names stalls")
    if len(texts["start"]) > 170:
        sys.exit(f"level {d['level']}'s start text is {len(texts['start'])} characters: \"{texts['start']}\"")


def write_level(d):
    level = d["level"]
    seconds = 480 + 30 * (level // 5)
    expert = (seconds * 62 // 100) // 30 * 30
    lines = [f"# Story level {level} at the {d['place']} (location {d['loc']}); written by",
             "# art/generators/story_levels.py.",
             f"level = {level}", f"title = {title(d)}", f"layout = {d['layout']}",
             "open = " + " ".join(str(s) for s in d["open"])]
    for s in d["stalls"]:
        lines.append("stall = " + " ".join(str(v) for v in s))
    lines += ["", f"time = {ms(seconds // 60, seconds % 60)}", f"expert = {ms(expert // 60, expert % 60)}",
              f"gold = {1500 + 60 * level}", f"mana = {200 + 6 * level}", f"workers = {3 + (level - 1) // 10}",
              "land_worker = 1", f"land_mana = {50 + 2 * level}", ""]
    lines += task_lines(d["groups"]) + [""]
    have = d["have"]
    for j in range(have["trade"]):
        lines.append(settings("trade", level, j, j == d["draft"]))
    for j in range(have["bonus"]):
        lines.append(settings("bonus", level, j, False))
    for j in range(have["attr"]):
        lines.append(settings("attr", level, j, False))
    lines += ["", f"story_start = {1 + level % 2} level_{level}_story_start",
              f"story_finish = {2 - level % 2} level_{level}_story_finish",
              f"story_money = level_{level}_story_money", ""]
    lines += waves(d) + [""]
    lines += [f"price = {20 + level // 2}", f"interval = {3000 - 25 * level}",
              f"weights = {60 - level // 2} {40 + level // 2}"]
    with open(os.path.join(LEVELS, f"level_{level}.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


def write_strings(all_texts):
    with open(STRINGS, encoding="utf-8") as f:
        text = f.read()
    for level, texts in all_texts.items():
        for part, value in texts.items():
            label = f"level_{level}_story_{part}"
            row = re.compile(r"(<Row><Cell><Data>" + re.escape(label) + r"</Data></Cell><Cell><Data>)(.*?)(</Data>)")
            if not row.search(text):
                sys.exit(f"{label} has no row in assets/strings.xml")
            value = value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            text = row.sub(lambda m: m.group(1) + value + m.group(3), text, count=1)
    with open(STRINGS, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    seen = {}
    all_texts = {}
    for level in range(2, 51):
        d = describe(level)
        key = task_key(d["groups"])
        if key in seen:
            sys.exit(f"levels {seen[key]} and {level} share their task list")
        seen[key] = level
        if len(d["groups"]) > 4 or any(len(g) > 4 for g in d["groups"]):
            sys.exit(f"level {level} has more tasks or conditions than the task window shows")
        texts = {"start": start_text(d), "finish": finish_text(d), "money": money_text(d)}
        check_words(d, texts)
        write_level(d)
        all_texts[level] = texts
    write_strings(all_texts)


if __name__ == "__main__":
    main()
