#!/usr/bin/env python3
"""Writes the career map's art under art/images/core/map_screen/: the three
backgrounds (the story map with its five locations, the sandbox meadow and
the defender's night fort), the five location pictures (the gloom over a
location not yet cleared) and their paper covers, the checkpoints, the
selection rings, the lens, the cursor mask and the pictures of the map's
particles; the frames and descriptions of the map's animations under
art/animations/core/map_screen/anim/; the particle descriptions under
art/particles/images/core/map_screen/particle/. Run from the repository
root; then `make content` renders them.

The story map's checkpoint places are CAREER_PLACES, ten per location in
path order; `python3 art/generators/map_art.py --places` prints them as the
Lua list that assets/scripts/core/screen/map.lua holds."""
import os
import sys
from svgkit import svg, write

INK = "#3B2A4A"
CREAM = "#FFF4DE"
GOLD = "#F2B33D"
GOLD_LIGHT = "#FFD873"
GOLD_DARK = "#C98A1E"
TEAL = "#2FA39A"
TEAL_LIGHT = "#8FE3DA"
BERRY = "#D9486B"
LEAF = "#7CC35A"
WOOD = "#B9763F"
WOOD_DARK = "#8A5128"
NIGHT = "#27345C"
STREET = "#4A3A5C"
GREY = "#9C8AA8"
SILVER = "#C9CED8"

IMAGES = "art/images/core/map_screen"
ANIMS = "art/animations/core/map_screen/anim"
PARTICLES = "art/particles/images/core/map_screen/particle"

# Per location: land, land light, land dark (the location art's palettes).
PALETTES = [
    ("#7CC35A", "#A8E07F", "#5A9A3E"),  # meadow
    ("#E8D08A", "#F5E4AC", "#C9AE62"),  # shore
    ("#4F8A3A", "#6FA852", "#3B6B2B"),  # forest
    ("#9C8AA8", "#B8A8C2", "#7A6A88"),  # town
    ("#3E5A7A", "#56759A", "#2C4260"),  # night fair
]

# The five locations' outlines on the 800 x 520 map above the button bar.
REGIONS = [
    [(0, 300), (250, 300), (300, 520), (0, 520)],
    [(0, 0), (280, 0), (250, 300), (0, 300)],
    [(280, 0), (520, 0), (540, 280), (540, 520), (300, 520), (250, 300)],
    [(540, 280), (800, 260), (800, 520), (540, 520)],
    [(520, 0), (800, 0), (800, 260), (540, 280)],
]

# Ten checkpoints per location, in path order.
CAREER_PLACES = [
    (60, 480), (120, 490), (180, 470), (230, 440), (190, 400),
    (130, 410), (70, 380), (60, 330), (120, 320), (190, 330),
    (190, 260), (120, 250), (60, 220), (50, 160), (100, 120),
    (60, 70), (110, 40), (170, 70), (220, 110), (240, 50),
    (330, 50), (400, 70), (470, 50), (490, 110), (430, 140),
    (360, 170), (310, 230), (350, 300), (420, 330), (480, 390),
    (580, 470), (640, 490), (700, 470), (750, 440), (720, 390),
    (650, 400), (590, 370), (580, 320), (650, 310), (730, 320),
    (760, 220), (700, 210), (630, 230), (580, 190), (600, 130),
    (670, 150), (740, 120), (750, 60), (680, 50), (600, 60),
]

# The middle of each location: its cleared burst and its flag.
CLEAR_PLACES = [(140, 440), (150, 180), (420, 240), (670, 420), (690, 140)]

SANDBOX_PLACES = [(140, 400), (270, 300), (400, 380), (530, 290), (660, 380)]
DEFENDER_PLACES = [(150, 420), (260, 300), (400, 240), (540, 300), (650, 420)]


def region_box(n):
    """The location's outline's box with room for its stroke: left, top,
    width, height on the map."""
    xs = [x for x, _ in REGIONS[n]]
    ys = [y for _, y in REGIONS[n]]
    left, top = max(min(xs) - 3, 0), max(min(ys) - 3, 0)
    right, bottom = min(max(xs) + 3, 800), min(max(ys) + 3, 600)
    return left, top, right - left, bottom - top


def region_centre(n):
    left, top, width, height = region_box(n)
    return left + width // 2, top + height // 2


def points(poly):
    return " ".join(f"{x},{y}" for x, y in poly)


def tree(x, y, crown, dark):
    return (f'  <rect x="{x - 3}" y="{y}" width="6" height="12" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <circle cx="{x}" cy="{y - 6}" r="12" fill="{crown}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <circle cx="{x - 4}" cy="{y - 10}" r="4" fill="{dark}" opacity="0.5"/>\n')


def house(x, y, roof):
    return (f'  <rect x="{x - 12}" y="{y - 10}" width="24" height="20" fill="{CREAM}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <path d="M{x - 16} {y - 10} L{x} {y - 24} L{x + 16} {y - 10} Z" fill="{roof}" stroke="{INK}" '
            f'stroke-width="2" stroke-linejoin="round"/>\n'
            f'  <rect x="{x - 4}" y="{y}" width="8" height="10" fill="{WOOD}" stroke="{INK}" stroke-width="1.5"/>\n')


def path_line(places):
    d = "M" + " L".join(f"{x} {y}" for x, y in places)
    return (f'  <path d="{d}" fill="none" stroke="{WOOD_DARK}" stroke-width="9" stroke-linecap="round" '
            f'stroke-linejoin="round" opacity="0.55"/>\n'
            f'  <path d="{d}" fill="none" stroke="{CREAM}" stroke-width="3" stroke-linecap="round" '
            f'stroke-linejoin="round" stroke-dasharray="8 10"/>\n')


def bar():
    """The button bar under every map."""
    return (f'  <rect x="0" y="520" width="800" height="80" fill="{WOOD}"/>\n'
            f'  <rect x="0" y="520" width="800" height="6" fill="#D9955A"/>\n'
            f'  <rect x="0" y="590" width="800" height="10" fill="{WOOD_DARK}"/>\n'
            f'  <line x1="0" y1="520" x2="800" y2="520" stroke="{INK}" stroke-width="3"/>\n')


def career_background():
    body = f'  <rect x="0" y="0" width="800" height="600" fill="{TEAL_LIGHT}"/>\n'
    decor = [
        [tree(30, 440, "#5A9A3E", INK), tree(250, 500, "#5A9A3E", INK), house(100, 450, BERRY)],
        [house(40, 110, WOOD), tree(200, 180, "#C9AE62", INK),
         f'  <path d="M0 0 H90 Q60 40 0 60 Z" fill="{TEAL}" stroke="{INK}" stroke-width="3"/>\n'],
        [tree(300, 120, "#2F5A26", INK), tree(520, 220, "#2F5A26", INK), tree(300, 400, "#2F5A26", INK),
         tree(380, 460, "#2F5A26", INK), tree(500, 470, "#2F5A26", INK)],
        [house(610, 430, BERRY), house(700, 510, TEAL), house(780, 380, GOLD)],
        [f'  <circle cx="780" cy="20" r="14" fill="{CREAM}" stroke="{INK}" stroke-width="2"/>\n',
         house(560, 90, GOLD), house(780, 190, BERRY)],
    ]
    for n, region in enumerate(REGIONS):
        land, light, dark = PALETTES[n]
        body += (f'  <polygon points="{points(region)}" fill="{land}" stroke="{INK}" stroke-width="3" '
                 f'stroke-linejoin="round"/>\n')
        cx, cy = CLEAR_PLACES[n]
        for i in range(6):
            x = cx - 70 + (i * 53) % 140
            y = cy - 60 + (i * 37) % 120
            body += f'  <ellipse cx="{x}" cy="{y}" rx="16" ry="5" fill="{light}"/>\n'
        body += "".join(decor[n])
    body += path_line(CAREER_PLACES)
    return body + bar()


def sandbox_background():
    land, light, dark = PALETTES[0]
    body = (f'  <rect x="0" y="0" width="800" height="600" fill="{land}"/>\n'
            f'  <rect x="0" y="0" width="800" height="110" fill="{TEAL_LIGHT}"/>\n'
            f'  <path d="M0 110 Q200 70 400 110 T800 110 L800 130 L0 130 Z" fill="{dark}" stroke="{INK}" stroke-width="3"/>\n')
    for i in range(16):
        x = 30 + (i * 149) % 760
        y = 150 + (i * 97) % 350
        body += f'  <ellipse cx="{x}" cy="{y}" rx="20" ry="6" fill="{light}"/>\n'
    for x, y in [(60, 250), (740, 220), (420, 180), (100, 500), (720, 490)]:
        body += tree(x, y, dark, INK)
    body += path_line(SANDBOX_PLACES)
    return body + bar()


def defender_background():
    body = (f'  <rect x="0" y="0" width="800" height="600" fill="{NIGHT}"/>\n'
            f'  <path d="M0 200 L120 150 L260 190 L400 130 L560 180 L700 140 L800 170 V600 H0 Z" '
            f'fill="{STREET}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n')
    for i in range(20):
        x = 20 + (i * 181) % 770
        y = 15 + (i * 53) % 110
        body += f'  <circle cx="{x}" cy="{y}" r="2" fill="{CREAM}"/>\n'
    body += f'  <circle cx="690" cy="60" r="26" fill="{CREAM}" stroke="{INK}" stroke-width="3"/>\n'
    # The fort's wall across the back.
    body += (f'  <rect x="300" y="110" width="200" height="70" fill="{GREY}" stroke="{INK}" stroke-width="3"/>\n')
    for i in range(5):
        body += f'  <rect x="{300 + i * 44}" y="96" width="24" height="16" fill="{GREY}" stroke="{INK}" stroke-width="3"/>\n'
    body += path_line(DEFENDER_PLACES)
    return body + bar()


def gloom(n):
    """A location not yet cleared: a plum veil with storm clouds."""
    region = REGIONS[n]
    cx, cy = CLEAR_PLACES[n]
    body = f'  <polygon points="{points(region)}" fill="{INK}" opacity="0.45"/>\n'
    for dx, dy, r in [(-40, -30, 26), (0, -40, 32), (40, -28, 24)]:
        body += f'  <circle cx="{cx + dx}" cy="{cy + dy}" r="{r}" fill="#5A4A6A" opacity="0.8"/>\n'
    left, top, width, height = region_box(n)
    return svg(width, height, body, f"Location {n} before it is cleared: a veil over its outline",
               left, top)


def paper(n):
    """The paper over a location not yet reached."""
    region = REGIONS[n]
    cx, cy = CLEAR_PLACES[n]
    body = (f'  <polygon points="{points(region)}" fill="{CREAM}" stroke="{INK}" stroke-width="3" '
            f'stroke-linejoin="round"/>\n'
            f'  <polygon points="{points(region)}" fill="none" stroke="#E8D9BC" stroke-width="10" '
            f'stroke-linejoin="round" opacity="0.9"/>\n')
    for dx, dy in [(-50, -20), (20, 30), (40, -40)]:
        body += (f'  <path d="M{cx + dx - 30} {cy + dy} Q{cx + dx} {cy + dy - 10} {cx + dx + 30} {cy + dy}" '
                 f'fill="none" stroke="#E8D9BC" stroke-width="3"/>\n')
    # A compass star marks the unknown land.
    body += (f'  <path d="M{cx} {cy - 22} L{cx + 6} {cy - 6} L{cx + 22} {cy} L{cx + 6} {cy + 6} L{cx} {cy + 22} '
             f'L{cx - 6} {cy + 6} L{cx - 22} {cy} L{cx - 6} {cy - 6} Z" fill="{GOLD_LIGHT}" stroke="{INK}" '
             f'stroke-width="2" stroke-linejoin="round"/>\n')
    left, top, width, height = region_box(n)
    return svg(width, height, body, f"The paper over location {n} until it opens", left, top)


# The checkpoints by the level's state, each a colour that differs plainly
# (a flat disc of radius 8 at the centre holds it) and the colour of the
# medal the result card gave. The names are the ones the map asks for; what
# the player sees by each:
#   "expert": grade 1, the level finished early: gold, the best;
#   "master": grade 0, finished in time: silver;
#   "non":    a level not played yet, and one finished after the clock
#             (grade 2, the bronze medal), which the map draws alike;
#   "curent": the level to play next: berry.
CHECKPOINTS = {
    "non": (GREY, "A checkpoint not played yet, or finished after the clock (grade 2)"),
    "master": (SILVER, "The checkpoint of a level finished in time (grade 0): silver"),
    "expert": (GOLD, "The checkpoint of a level finished early (grade 1): gold, the best"),
    "curent": (BERRY, "The checkpoint of the level to play next"),
}


def checkpoint(colour, size, note):
    c = size / 2
    r = c - 2
    return svg(size, size,
               f'  <circle cx="{c}" cy="{c + 1.5}" r="{r - 1}" fill="{INK}" opacity="0.3"/>\n'
               f'  <circle cx="{c}" cy="{c}" r="{r - 1.5}" fill="{colour}" stroke="{INK}" stroke-width="2"/>\n'
               f'  <path d="M{c - r * 0.55} {c - r * 0.45} A{r * 0.7} {r * 0.7} 0 0 1 {c + r * 0.45} {c - r * 0.6}" '
               f'fill="none" stroke="{CREAM}" stroke-width="2" stroke-linecap="round" opacity="0.7"/>\n',
               f"{note}; flat colour at its centre")


def ring(dash, colour):
    return svg(40, 40,
               f'  <circle cx="20" cy="20" r="17" fill="none" stroke="{INK}" stroke-width="5" '
               f'stroke-dasharray="{dash}"/>\n'
               f'  <circle cx="20" cy="20" r="17" fill="none" stroke="{colour}" stroke-width="3" '
               f'stroke-dasharray="{dash}"/>\n',
               "A piece of the selection ring")


def lens():
    return svg(72, 72,
               f'  <circle cx="36" cy="36" r="31" fill="{TEAL_LIGHT}" opacity="0.18"/>\n'
               f'  <circle cx="36" cy="36" r="31" fill="none" stroke="{INK}" stroke-width="7"/>\n'
               f'  <circle cx="36" cy="36" r="31" fill="none" stroke="{GOLD}" stroke-width="4"/>\n'
               f'  <path d="M18 24 A22 22 0 0 1 30 13" fill="none" stroke="{CREAM}" stroke-width="3" '
               f'stroke-linecap="round"/>\n',
               "The lens that replaces the pointer over the map")


def text_back():
    return svg(40, 40,
               f'  <circle cx="20" cy="20" r="17" fill="{CREAM}" stroke="{INK}" stroke-width="2"/>\n',
               "The disc under the lens's number")


def mask():
    return svg(800, 600, f'  <rect x="0" y="0" width="800" height="516" fill="{INK}"/>\n',
               "Where the lens replaces the pointer: the map above the button bar")


def dot(colour):
    return svg(16, 16, f'  <circle cx="8" cy="8" r="6" fill="{colour}"/>\n',
               "A particle's dot, tinted by the particle's colour")


def star(scale, angle, colour):
    s = 20 * scale
    return svg(48, 48,
               f'  <g transform="translate(24 24) rotate({angle})">\n'
               f'    <path d="M0 {-s} L{s * 0.25} {-s * 0.25} L{s} 0 L{s * 0.25} {s * 0.25} L0 {s} '
               f'L{-s * 0.25} {s * 0.25} L{-s} 0 L{-s * 0.25} {-s * 0.25} Z" fill="{colour}" '
               f'stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>\n  </g>\n',
               "A frame of the finished checkpoint's twinkle")


def bird(wings):
    y = {0: -14, 1: 0, 2: 10}[wings]
    return svg(56, 40,
               f'  <path d="M6 {20 + y} Q18 {14 + y / 2} 28 20 Q38 {14 + y / 2} 50 {20 + y}" fill="none" '
               f'stroke="{INK}" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>\n'
               f'  <path d="M6 {20 + y} Q18 {14 + y / 2} 28 20 Q38 {14 + y / 2} 50 {20 + y}" fill="none" '
               f'stroke="{CREAM}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>\n'
               f'  <ellipse cx="28" cy="22" rx="6" ry="4" fill="{CREAM}" stroke="{INK}" stroke-width="1.5"/>\n',
               "A frame of the bird's flight")


def flag(wave):
    d = {0: "M14 6 Q24 2 34 8 T52 8 V26 Q42 20 34 26 T14 24 Z",
         1: "M14 6 Q24 10 34 6 T52 10 V28 Q42 30 34 24 T14 24 Z",
         2: "M14 6 Q26 4 34 10 T52 6 V24 Q42 24 34 28 T14 24 Z"}[wave]
    return svg(56, 64,
               f'  <rect x="11" y="4" width="4" height="58" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="1.5"/>\n'
               f'  <path d="{d}" fill="{BERRY}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n',
               "A frame of a location's waving flag")


def animation(name, frames, script, mask_on=False):
    lines = ",\n".join(
        f'    {{"svg": "{name}/{i + 1}.svg", "width": {w}, "height": {h}}}'
        for i, (w, h) in enumerate(frames))
    return ("{\n"
            f'  "name": "{name}",\n'
            f'  "source": "{ANIMS}/{name}",\n'
            f'  "mask": {"true" if mask_on else "false"},\n'
            f'  "script": "{script}",\n'
            f'  "frames": [\n{lines}\n  ]\n'
            "}\n")


BURST = """# The location-cleared burst: {what}.
rate = {rate}
duration = 0.6
life_min = {life_min}
life_max = {life_max}
direction = 0
spread = 6.28
relative = 0
speed_min = {speed_min}
speed_max = {speed_max}
gravity_min = {gravity}
gravity_max = {gravity}
radial_min = 0
radial_max = 0
tangential_min = 0
tangential_max = 0.02
size_start = {size_start}
size_end = 0.2
size_variation = 0.3
spin_start = 0
spin_end = 2
spin_variation = 0.5
red_start = {r}
green_start = {g}
blue_start = {b}
alpha_start = 1
red_end = 1
green_end = 0.96
blue_end = 0.87
alpha_end = 0
colour_variation = 0.1
alpha_variation = 0
blend = 1
"""

SPARKLE = """# A location's glimmer: a few slow gold motes rising over it.
rate = 6
duration = -1
life_min = 1.2
life_max = 2.4
direction = -1.57
spread = 0.8
relative = 0
speed_min = 0.2
speed_max = 0.5
gravity_min = -0.01
gravity_max = 0
radial_min = 0
radial_max = 0
tangential_min = 0
tangential_max = 0
size_start = 0.6
size_end = 0.2
size_variation = 0.2
spin_start = 0
spin_end = 0
spin_variation = 0
red_start = 1
green_start = 0.85
blue_start = 0.45
alpha_start = 0.9
red_end = 1
green_end = 0.96
blue_end = 0.87
alpha_end = 0
colour_variation = 0.1
alpha_variation = 0
blend = 1
"""


def mode_button(fill, base, top):
    """A mode button of the map's bar, 120 x 40; its label is drawn over it."""
    return svg(120, 40,
               f'  <rect x="2" y="4" width="116" height="34" rx="12" fill="{base}" stroke="{INK}" stroke-width="2"/>\n'
               f'  <rect x="2" y="2" width="116" height="32" rx="12" fill="{fill}" stroke="{INK}" stroke-width="2"/>\n'
               f'  <path d="M14 9 H106" stroke="{top}" stroke-width="3" stroke-linecap="round"/>\n',
               "A mode button of the map")


def lock():
    return svg(24, 28,
               f'  <path d="M6 13 V9 a6 6 0 0 1 12 0 V13" fill="none" stroke="{INK}" stroke-width="3"/>\n'
               f'  <rect x="3" y="12" width="18" height="14" rx="3" fill="{GOLD}" stroke="{INK}" stroke-width="2"/>\n'
               f'  <circle cx="12" cy="19" r="2.5" fill="{INK}"/>\n',
               "The lock over a mode not yet open")


def next_plate():
    # It lies at the foot of the middle location, where no checkpoint of any
    # mode stands and no selection ring reaches (map.lua places it).
    return svg(232, 40,
               f'  <rect x="1" y="1" width="230" height="38" rx="12" fill="{CREAM}" stroke="{INK}" stroke-width="2"/>\n',
               "The plate of the words on what opens the mode's next level")


def lua_places():
    centres = ", ".join(f"{x}, {y}" for x, y in (region_centre(n) for n in range(5)))
    lines = [f"    -- locat_place: {centres}"]
    for n in range(5):
        row = ", ".join(f"{x}, {y}" for x, y in CAREER_PLACES[n * 10:(n + 1) * 10])
        lines.append(f"    {row},  -- location {n}")
    return "\n".join(lines)


def main():
    if "--places" in sys.argv:
        print(lua_places())
        return
    write(f"{IMAGES}/fon_career.svg", svg(800, 600, career_background(), "The story map: five locations and the path"))
    write(f"{IMAGES}/fon_sandbox.svg", svg(800, 600, sandbox_background(), "The sandbox meadow"))
    write(f"{IMAGES}/fon_defender.svg", svg(800, 600, defender_background(), "The defender's night fort"))
    for n in range(5):
        write(f"{IMAGES}/locat_{n}.svg", gloom(n))
        write(f"{IMAGES}/up_paper/locat_{n}_paper.svg", paper(n))
    for state, (colour, note) in CHECKPOINTS.items():
        write(f"{IMAGES}/checkpoint_{state}_big.svg", checkpoint(colour, 40, note))
        write(f"{IMAGES}/checkpoint_{state}_small.svg", checkpoint(colour, 28, note))
    write(f"{IMAGES}/select.svg", ring("10 6", GOLD_LIGHT))
    write(f"{IMAGES}/select_2.svg", ring("4 12", CREAM))
    write(f"{IMAGES}/linza.svg", lens())
    write(f"{IMAGES}/text_fon.svg", text_back())
    write(f"{IMAGES}/mask_cursor.svg", mask())
    write(f"{IMAGES}/mode_normal.svg", mode_button(TEAL, "#1E7770", "#6FD1C8"))
    write(f"{IMAGES}/mode_hover.svg", mode_button("#45BDB3", "#1E7770", "#8FE3DA"))
    write(f"{IMAGES}/mode_pressed.svg", mode_button("#268C84", "#1E7770", "#45BDB3"))
    write(f"{IMAGES}/mode_selected.svg", mode_button(GOLD, GOLD_DARK, GOLD_LIGHT))
    write(f"{IMAGES}/mode_locked.svg", mode_button(GREY, "#7A6A88", "#B8A8C2"))
    write(f"{IMAGES}/lock.svg", lock())
    write(f"{IMAGES}/next_plate.svg", next_plate())
    write(f"{IMAGES}/particle/clear_locat_1.svg", dot(CREAM))
    write(f"{IMAGES}/particle/clear_locat_2.svg", dot(GOLD_LIGHT))
    write(f"{IMAGES}/particle/sparkle.svg", dot(GOLD_LIGHT))

    for i, (scale, angle) in enumerate([(0.4, 0), (0.8, 20), (1.0, 45), (0.7, 70)]):
        write(f"{ANIMS}/flash/{i + 1}.svg", star(scale, angle, GOLD_LIGHT))
    write(f"{ANIMS}/flash.json", animation(
        "flash", [(48, 48)] * 4,
        "function DoAnim() while true do delay(120); frames{1, 2, 3, 4, 3, 2, 1}; delay(900) end end"))
    for i in range(3):
        write(f"{ANIMS}/bird_defence/{i + 1}.svg", bird(i))
    write(f"{ANIMS}/bird_defence.json", animation(
        "bird_defence", [(56, 40)] * 3,
        "function DoAnim() while true do delay(110); frames{1, 2, 3, 2} end end"))
    for i in range(3):
        write(f"{ANIMS}/flag/{i + 1}.svg", flag(i))
    write(f"{ANIMS}/flag.json", animation(
        "flag", [(56, 64)] * 3,
        "function DoAnim() while true do delay(180); frames{1, 2, 3, 2} end end"))

    write(f"{PARTICLES}/clear_locat_1.txt", BURST.format(
        what="cream motes flung wide", rate=160, life_min=0.8, life_max=1.6, speed_min=2,
        speed_max=5, gravity=0.03, size_start=1.4, r=1, g=0.96, b=0.87))
    write(f"{PARTICLES}/clear_locat_2.txt", BURST.format(
        what="gold motes close to the middle", rate=100, life_min=1.0, life_max=2.0,
        speed_min=0.5, speed_max=2, gravity=-0.01, size_start=1.1, r=1, g=0.85, b=0.45))
    write(f"{PARTICLES}/sparkle.txt", SPARKLE)


if __name__ == "__main__":
    main()
