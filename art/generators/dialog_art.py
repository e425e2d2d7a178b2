#!/usr/bin/env python3
"""Writes the pictures of the level's dialogs: the intro card
(art/images/core/intro/), the in-game menu's panel (art/images/core/in_game/),
the result card's panels, medals, sparkle and fading dark frame
(art/images/core/game_over/), the result character's bodies
(art/images/core/character/), and the frames and descriptions of the
character's eyes and ears and of the medals' shine (art/animations/core/).
Run from the repository root, then `make content`."""
import json
import os
from svgkit import write

INK = "#3B2A4A"
CREAM = "#FFF4DE"
GOLD, GOLD_LIGHT, GOLD_DARK = "#F2B33D", "#FFD873", "#C98A1E"
TEAL, TEAL_LIGHT, TEAL_DARK = "#2FA39A", "#6FD1C8", "#1E7770"
BERRY = "#D9486B"
LEAF, LEAF_LIGHT = "#7CC35A", "#A8E07F"
WOOD, WOOD_DARK, WOOD_LIGHT = "#B9763F", "#8A5128", "#D9955A"
NIGHT = "#27345C"
SILVER, SILVER_LIGHT, SILVER_DARK = "#C9CED8", "#EEF1F6", "#8E95A6"
BRONZE, BRONZE_LIGHT, BRONZE_DARK = "#C98A5A", "#E6B48A", "#8A5128"
# What the player sees by each medal's name (the result card's grade).
MEDAL_SEEN = {"expert": "grade 1, the early finish, gold", "master": "grade 0, a finish in time, silver",
              "winner": "grade 2, a finish after the clock, bronze"}


def svg(w, h, body, note):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'  <!-- {note} -->\n{body}</svg>\n')


def card(w, h, fill=CREAM, rule=GOLD, radius=18):
    """A raised panel: shadow, body, a lighter top stripe and an inner rule."""
    return (f'  <rect x="6" y="9" width="{w - 9}" height="{h - 10}" rx="{radius + 2}" fill="{INK}" fill-opacity="0.3"/>\n'
            f'  <rect x="1.5" y="1.5" width="{w - 9}" height="{h - 11}" rx="{radius}" fill="{fill}" stroke="{INK}" stroke-width="3"/>\n'
            f'  <path d="M{radius + 4} 8 H{w - radius - 12}" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="3" stroke-linecap="round"/>\n'
            f'  <rect x="12" y="12" width="{w - 31}" height="{h - 33}" rx="{max(radius - 8, 4)}" fill="none" stroke="{rule}" stroke-width="2"/>\n')


def rivets(w, h):
    out = f'  <g fill="{GOLD}" stroke="{INK}" stroke-width="2">\n'
    for x, y in ((24, 24), (w - 33, 24), (24, h - 33), (w - 33, h - 33)):
        out += f'    <circle cx="{x}" cy="{y}" r="4"/>\n'
    return out + '  </g>\n'


# --- The intro card -----------------------------------------------------------

def intro():
    w, h = 560, 430
    body = card(w, h) + rivets(w, h)
    # A pennant garland along the top edge.
    for i in range(9):
        x = 60 + i * 48
        colour = (BERRY, GOLD, TEAL)[i % 3]
        body += f'  <path d="M{x} 16 L{x + 36} 16 L{x + 18} 40 Z" fill="{colour}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n'
    body += f'  <path d="M40 16 H{w - 49}" stroke="{WOOD_DARK}" stroke-width="3" stroke-linecap="round"/>\n'
    # A soft band behind the tasks.
    body += f'  <rect x="34" y="150" width="{w - 77}" height="170" rx="12" fill="{GOLD_LIGHT}" fill-opacity="0.35"/>\n'
    write("art/images/core/intro/card.svg", svg(w, h, body, "The intro card: cream with pennants; texts are drawn over it."))

    # The tent emblem standing on the card's top edge.
    ew, eh = 96, 72
    body = (f'  <ellipse cx="48" cy="66" rx="40" ry="5" fill="{INK}" fill-opacity="0.3"/>\n'
            f'  <path d="M8 64 L48 10 L88 64 Z" fill="{CREAM}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
            f'  <path d="M22 64 L48 10 L36 64 Z" fill="{BERRY}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n'
            f'  <path d="M60 64 L48 10 L74 64 Z" fill="{BERRY}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n'
            f'  <path d="M42 64 Q48 44 54 64 Z" fill="{INK}"/>\n'
            f'  <path d="M48 10 V2 L60 6 L48 9" fill="{GOLD}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n')
    write("art/images/core/intro/emblem.svg", svg(ew, eh, body, "The intro card's tent emblem."))

    # The play key the card draws; the dialog's invisible "ok_button" lies on it.
    pw, ph = 180, 52
    body = (f'  <rect x="1.5" y="7.5" width="{pw - 3}" height="{ph - 9}" rx="12" fill="{TEAL_DARK}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <rect x="1.5" y="1.5" width="{pw - 3}" height="{ph - 12}" rx="12" fill="{TEAL}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <path d="M14 8 H{pw - 14}" stroke="{TEAL_LIGHT}" stroke-width="2" stroke-linecap="round"/>\n')
    write("art/images/core/intro/play_button.svg", svg(pw, ph, body, "The intro card's play key; its label is drawn over it."))

    # The dark frame over the level, clear where the card stands while open
    # (the card's box 120..680 x 24..510 on the screen, its emblem included).
    body = (f'  <path fill-rule="evenodd" fill="{NIGHT}" fill-opacity="0.62" '
            f'd="M0 0 H800 V600 H0 Z M138 24 H662 Q680 24 680 42 V492 Q680 510 662 510 H138 Q120 510 120 492 V42 Q120 24 138 24 Z"/>\n')
    write("art/images/core/intro/dark_fon.svg", svg(800, 600, body, "The darkened level round the open intro card."))


# --- The in-game menu ----------------------------------------------------------

def in_game():
    w, h = 360, 470
    body = card(w, h) + rivets(w, h)
    body += f'  <path d="M60 74 H{w - 69}" stroke="{GOLD_DARK}" stroke-width="2" stroke-linecap="round" stroke-dasharray="2 8"/>\n'
    write("art/images/core/in_game/panel.svg", svg(w, h, body, "The in-game menu's panel; title and buttons lie on it."))


# --- The result card -------------------------------------------------------------

def game_over():
    base = "art/images/core/game_over/"
    w, h = 640, 430
    body = card(w, h) + rivets(w, h)
    write(base + "panel_win.svg", svg(w, h, body, "The won level's card."))
    w, h = 480, 250
    body = card(w, h, fill="#F1E3CF", rule=WOOD_LIGHT) + rivets(w, h)
    write(base + "panel_lose.svg", svg(w, h, body, "The lost level's card."))
    # One result row's plate (the card lays one under each row it shows,
    # 56 px apart) and the story's scroll inside the win card.
    w, h = 380, 52
    body = (f'  <rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" rx="12" fill="{GOLD_LIGHT}" fill-opacity="0.45" stroke="{GOLD_DARK}" stroke-width="2"/>\n')
    write(base + "param_fon.svg", svg(w, h, body, "One result row's plate."))
    w, h = 380, 100
    body = (f'  <rect x="10" y="1.5" width="{w - 20}" height="{h - 3}" rx="8" fill="{CREAM}" stroke="{WOOD}" stroke-width="2"/>\n'
            f'  <rect x="1.5" y="6" width="14" height="{h - 12}" rx="7" fill="{WOOD_LIGHT}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <rect x="{w - 15.5}" y="6" width="14" height="{h - 12}" rx="7" fill="{WOOD_LIGHT}" stroke="{INK}" stroke-width="2"/>\n')
    write(base + "story_fon.svg", svg(w, h, body, "The finish story's scroll."))
    # The strip the two buttons of either card stand on.
    w, h = 420, 70
    body = (f'  <rect x="1.5" y="10" width="{w - 3}" height="{h - 20}" rx="25" fill="{WOOD}" stroke="{INK}" stroke-width="3"/>\n'
            f'  <path d="M26 17 H{w - 26}" stroke="{WOOD_LIGHT}" stroke-width="3" stroke-linecap="round"/>\n')
    write(base + "button_fon.svg", svg(w, h, body, "The buttons' wooden strip."))
    # The glow behind the medal.
    w = h = 200
    rays = ""
    for i in range(12):
        rays += f'<path d="M100 100 L{100 + 96 * __import__("math").cos(i * 0.5236 - 0.13):.1f} {100 + 96 * __import__("math").sin(i * 0.5236 - 0.13):.1f} L{100 + 96 * __import__("math").cos(i * 0.5236 + 0.13):.1f} {100 + 96 * __import__("math").sin(i * 0.5236 + 0.13):.1f} Z"/>'
    body = (f'  <g fill="{GOLD_LIGHT}" fill-opacity="0.55">{rays}</g>\n'
            f'  <circle cx="100" cy="100" r="60" fill="{GOLD_LIGHT}" fill-opacity="0.5"/>\n')
    write(base + "fon_win.svg", svg(w, h, body, "The rays behind the medal."))
    # The medals by grade: a rosette with ribbons. The names are the ones
    # the result card asks for; what the player sees by each: "expert" is
    # grade 1, the early finish, the best: gold ("Master of the fair!");
    # "master" is grade 0, a finish in time: silver ("Expert showman!");
    # "winner" is grade 2, a finish after the clock: bronze. The "_up"
    # pictures lay a star on the first two.
    for name, (fill, light, dark) in {"expert": (GOLD, GOLD_LIGHT, GOLD_DARK),
                                      "master": (SILVER, SILVER_LIGHT, SILVER_DARK),
                                      "winner": (BRONZE, BRONZE_LIGHT, BRONZE_DARK)}.items():
        body = (f'  <path d="M44 70 L30 124 L46 114 L56 128 L62 74 Z" fill="{BERRY}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
                f'  <path d="M84 70 L98 124 L82 114 L72 128 L66 74 Z" fill="{TEAL}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
                f'  <circle cx="64" cy="58" r="48" fill="{dark}" stroke="{INK}" stroke-width="3"/>\n'
                f'  <circle cx="64" cy="54" r="44" fill="{fill}"/>\n'
                f'  <circle cx="64" cy="56" r="32" fill="none" stroke="{dark}" stroke-width="3"/>\n'
                f'  <path d="M34 32 Q48 16 70 14" fill="none" stroke="{light}" stroke-width="5" stroke-linecap="round"/>\n')
        write(base + name + ".svg", svg(128, 132, body, f"The {name} medal: {MEDAL_SEEN[name]}."))
    for name, (fill, dark) in {"expert_up": (GOLD_LIGHT, GOLD_DARK), "master_up": (SILVER_LIGHT, SILVER_DARK)}.items():
        star = star_path(64, 56, 22, 9)
        body = f'  <path d="{star}" fill="{fill}" stroke="{dark}" stroke-width="2.5" stroke-linejoin="round"/>\n'
        write(base + name + ".svg", svg(128, 132, body, f"The star laid on the {name[:-3]} medal: {MEDAL_SEEN[name[:-3]]}."))
    # The sparkle's mote: white, tinted by the particles' colour.
    body = ('  <circle cx="8" cy="8" r="3" fill="#FFFFFF"/>\n'
            '  <path d="M8 0 L9 7 L16 8 L9 9 L8 16 L7 9 L0 8 L7 7 Z" fill="#FFFFFF" fill-opacity="0.8"/>\n')
    write(base + "particle/blesk.svg", svg(16, 16, body, "The medal's sparkle mote."))


def star_path(cx, cy, outer, inner):
    import math
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        points.append(f"{cx + r * math.cos(a):.1f} {cy + r * math.sin(a):.1f}")
    return "M" + " L".join(points) + " Z"


# --- The result character: a little bat, happier with a better grade --------------

BODY_W, BODY_H = 120, 120
FUR, FUR_LIGHT, FUR_DARK = "#7E6A9E", "#A08CC0", "#5A4A78"


# The card shows n = grade + 1: 2 for the early finish (the best), 1 for a
# finish in time, 3 for a late one. By n, how happy the character is: 0 the
# happiest.
JOY = {1: 1, 2: 0, 3: 2}


def character():
    # The happiest grins with its arms up, the next smiles with them out.
    for n, (mouth, arms) in {2: ("M44 82 Q60 102 76 82 Z", "up"),
                             1: ("M46 84 Q60 96 74 84", "out"),
                             3: ("M48 86 Q60 92 72 86", "down")}.items():
        wing = {"up": ("M22 66 Q2 40 10 20 Q18 36 30 46 Z", "M98 66 Q118 40 110 20 Q102 36 90 46 Z"),
                "out": ("M24 70 Q0 66 4 48 Q18 58 32 58 Z", "M96 70 Q120 66 116 48 Q102 58 88 58 Z"),
                "down": ("M26 74 Q6 90 12 102 Q22 88 34 84 Z", "M94 74 Q114 90 108 102 Q98 88 86 84 Z")}[arms]
        body = (f'  <ellipse cx="60" cy="114" rx="34" ry="5" fill="{INK}" fill-opacity="0.3"/>\n'
                f'  <path d="{wing[0]}" fill="{FUR_DARK}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
                f'  <path d="{wing[1]}" fill="{FUR_DARK}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
                f'  <ellipse cx="60" cy="70" rx="38" ry="42" fill="{FUR}" stroke="{INK}" stroke-width="3"/>\n'
                f'  <ellipse cx="60" cy="84" rx="22" ry="22" fill="{FUR_LIGHT}"/>\n'
                f'  <path d="M36 38 Q48 30 62 30" fill="none" stroke="{FUR_LIGHT}" stroke-width="4" stroke-linecap="round"/>\n'
                f'  <path d="{mouth}" fill="{BERRY if mouth.endswith("Z") else "none"}" stroke="{INK}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round"/>\n'
                f'  <circle cx="38" cy="74" r="5" fill="{BERRY}" fill-opacity="0.5"/>\n'
                f'  <circle cx="82" cy="74" r="5" fill="{BERRY}" fill-opacity="0.5"/>\n')
        write(f"art/images/core/character/character_{n}.svg",
              svg(BODY_W, BODY_H, body, f"The result character's body for grade {n - 1}; eyes and ears are animations."))


def animation(rel, frames, size, reg, script, note):
    """Frames (SVG bodies) under art/animations/<rel>/ and their description."""
    w, h = size
    name = os.path.basename(rel)
    folder = f"art/animations/{rel}"
    entries = []
    for i, body in enumerate(frames, 1):
        write(f"{folder}/{i}.svg", svg(w, h, body, f"{note}, frame {i}."))
        entries.append({"svg": f"{name}/{i}.svg", "width": w, "height": h, "regx": reg[0], "regy": reg[1]})
    description = {"name": name, "source": folder, "mask": False, "script": script, "frames": entries}
    write(f"{folder}.json", json.dumps(description, indent=2) + "\n")


def eyes_frame(n, shut):
    # Two big eyes; shut ones are curved lids. Happier grades look up.
    look = (-3, 0, 2)[JOY[n]]
    out = ""
    for cx in (16, 48):
        if shut:
            out += f'  <path d="M{cx - 10} 16 Q{cx} 22 {cx + 10} 16" fill="none" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>\n'
        else:
            out += (f'  <ellipse cx="{cx}" cy="14" rx="11" ry="12" fill="#FFFFFF" stroke="{INK}" stroke-width="2.5"/>\n'
                    f'  <circle cx="{cx + 1}" cy="{15 + look}" r="5" fill="{INK}"/>\n'
                    f'  <circle cx="{cx + 3}" cy="{12 + look}" r="1.6" fill="#FFFFFF"/>\n')
    return out


def ear_frame(side, tilt):
    # An ear pointing up from its base at (20, 46), tilted by tilt degrees.
    flip = -1 if side == 0 else 1
    return (f'  <g transform="rotate({tilt * flip} 20 46)">\n'
            f'    <path d="M6 46 Q{20 - 14 * flip} 14 {20 + 4 * flip} 2 Q{20 + 12 * flip} 20 34 46 Z" fill="{FUR}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
            f'    <path d="M13 44 Q{20 - 6 * flip} 22 {20 + 3 * flip} 12 Q{20 + 6 * flip} 26 27 44 Z" fill="{BERRY}" fill-opacity="0.6"/>\n'
            f'  </g>\n')


def character_animations():
    for n in (1, 2, 3):
        blink = (2200, 2600, 3000)[JOY[n]]
        animation(f"core/character/bat_glaza_{n}", [eyes_frame(n, False), eyes_frame(n, True)], (64, 30), (32, 15),
                  f"function DoAnim() while true do delay({blink}); frames{{1}}; delay(140); frames{{2}} end end",
                  f"The result character's eyes, grade {n - 1}")
        for side in (0, 1):
            tilts = [0, 10, 0] if JOY[n] == 0 else [0, 6, 0]
            wait = (900, 1600, 2400)[JOY[n]] + 300 * side
            animation(f"core/character/uho_{side}_{n}", [ear_frame(side, t) for t in tilts], (40, 48), (20, 46),
                      f"function DoAnim() while true do delay({wait}); frames{{1}}; delay(120); frames{{2, 3}} end end",
                      f"The result character's {'left' if side == 0 else 'right'} ear, grade {n - 1}")


def medal_shine():
    # A gleam sweeping across the medal's face, then a rest; seven frames
    # keep the sheet within a plain texture's 1024 pixels. The gold medal's
    # (the early finish, "expert") is a broad gleam with a second one
    # behind it; the silver's a single narrow one.
    for name, gleams in (("master_shine", ((0, 18),)), ("expert_shine", ((0, 26), (-30, 10)))):
        frames = []
        for i in range(6):
            x = -40 + i * 32
            paths = "".join(f'<path d="M{x + at} 110 L{x + at + wide} 110 L{x + at + 40 + wide} 0 L{x + at + 40} 0 Z" '
                            f'fill="#FFFFFF" fill-opacity="0.55"/>' for at, wide in gleams)
            frames.append(
                f'  <defs><clipPath id="face"><circle cx="64" cy="54" r="44"/></clipPath></defs>\n'
                f'  <g clip-path="url(#face)">{paths}</g>\n')
        frames.append('  <g/>\n')
        animation(f"core/game_over/{name}", frames, (128, 132), (0, 0),
                  "function DoAnim() while true do delay(50); frames{1, 2, 3, 4, 5, 6}; delay(1400); frames{7} end end",
                  f"The {name.split('_')[0]} medal's gleam")


intro()
in_game()
game_over()
character()
character_animations()
medal_shine()
