#!/usr/bin/env python3
"""Writes the art of the story's first comics and of the story gallery.

Comics 1 ("the gloom comes to the fair"), under art/images/comics/comics_1/:
the night fair "fon_night", the gloomy sky "fon_gloom", the moon, the
player's stall "stall" with its awning "awning" (a child object of the
stall), the dark cloud "cloud" with its "monster", the helper spirit
"helper"; the lantern animation's frames and description under
art/animations/comics/comics_1/; the helper's sparkle particle (its
description under art/particles/images/comics/comics_1/particle/ and its
dot picture).

The story gallery, under art/images/core/story/: the wall "fon", an empty
frame "frame" for a comics not seen yet, and for each comics k (1 to 6) its
picture "comics_k" and the highlighted one "comics_k_select".

Run from the repository root; then `make content` renders them."""
import os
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
WOOD_LIGHT = "#D9955A"
NIGHT = "#27345C"
STREET = "#4A3A5C"
GLOOM = "#1E1A2E"

COMICS = "art/images/comics/comics_1"
ANIMS = "art/animations/comics/comics_1"
PARTICLES = "art/particles/images/comics/comics_1/particle"
STORY = "art/images/core/story"

# The sky and ground of each comics' picture in the gallery (the locations'
# colours, then the night fair).
THUMBS = [
    (NIGHT, STREET), ("#8FE3DA", "#7CC35A"), ("#6FD1C8", "#E8D08A"),
    ("#45BDB3", "#4F8A3A"), ("#8FA8D0", "#9C8AA8"), ("#27345C", "#3E5A7A"),
]


def silhouettes(colour):
    """The fair's stalls along the street, as dark shapes."""
    body = ""
    for i, x in enumerate([40, 170, 560, 690]):
        h = 90 + (i * 23) % 40
        body += (f'  <rect x="{x}" y="{430 - h}" width="90" height="{h}" fill="{colour}" stroke="{INK}" stroke-width="3"/>\n'
                 f'  <path d="M{x - 8} {430 - h} L{x + 45} {400 - h} L{x + 98} {430 - h} Z" fill="{colour}" '
                 f'stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n')
    return body


def night():
    body = (f'  <rect x="0" y="0" width="800" height="600" fill="{NIGHT}"/>\n'
            f'  <rect x="0" y="430" width="800" height="170" fill="{STREET}"/>\n'
            f'  <line x1="0" y1="430" x2="800" y2="430" stroke="{INK}" stroke-width="3"/>\n')
    for i in range(24):
        x = 20 + (i * 167) % 770
        y = 20 + (i * 71) % 300
        body += f'  <circle cx="{x}" cy="{y}" r="{1.5 + (i % 3) * 0.8}" fill="{CREAM}"/>\n'
    body += silhouettes("#5A4A6A")
    # Strings of lights between the stalls.
    body += (f'  <path d="M130 330 Q200 370 260 330" fill="none" stroke="{INK}" stroke-width="2"/>\n'
             f'  <path d="M650 330 Q600 370 560 330" fill="none" stroke="{INK}" stroke-width="2"/>\n')
    for x, y in [(160, 346), (195, 354), (230, 346), (580, 346), (615, 354), (640, 342)]:
        body += f'  <circle cx="{x}" cy="{y}" r="5" fill="{GOLD_LIGHT}" stroke="{INK}" stroke-width="1.5"/>\n'
    return svg(800, 600, body, "The night fair of comics 1")


def gloom():
    body = (f'  <rect x="0" y="0" width="800" height="600" fill="{GLOOM}"/>\n'
            f'  <rect x="0" y="430" width="800" height="170" fill="#2E2640"/>\n'
            f'  <line x1="0" y1="430" x2="800" y2="430" stroke="{INK}" stroke-width="3"/>\n')
    body += silhouettes("#3A3050")
    for i in range(7):
        x = 60 + i * 120
        body += (f'  <path d="M{x - 70} 120 Q{x - 40} 70 {x} 100 Q{x + 40} 60 {x + 70} 110 Q{x + 40} 150 {x} 130 '
                 f'Q{x - 40} 160 {x - 70} 120 Z" fill="#3A3050" opacity="0.8"/>\n')
    return svg(800, 600, body, "The fair under the gloom in comics 1")


def moon():
    return svg(90, 90,
               f'  <circle cx="45" cy="45" r="40" fill="{CREAM}" stroke="{INK}" stroke-width="3"/>\n'
               f'  <circle cx="30" cy="36" r="7" fill="#E8D9BC"/>\n'
               f'  <circle cx="56" cy="58" r="10" fill="#E8D9BC"/>\n',
               "The moon")


def stall():
    return svg(200, 160,
               f'  <rect x="20" y="40" width="160" height="110" fill="{WOOD}" stroke="{INK}" stroke-width="3"/>\n'
               f'  <rect x="20" y="40" width="160" height="8" fill="{WOOD_LIGHT}"/>\n'
               f'  <rect x="40" y="70" width="120" height="50" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="3"/>\n'
               f'  <path d="M40 82 H160 M40 96 H160 M40 108 H160" stroke="{INK}" stroke-width="2" opacity="0.5"/>\n'
               f'  <rect x="10" y="146" width="180" height="12" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="3"/>\n',
               "The player's stall, shut; its awning is an object of its own")


def awning():
    body = ""
    for i in range(6):
        colour = TEAL if i % 2 == 0 else CREAM
        body += (f'  <path d="M{10 + i * 33.3} 10 H{43.3 + i * 33.3} V40 Q{26.6 + i * 33.3} 56 {10 + i * 33.3} 40 Z" '
                 f'fill="{colour}" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>\n')
    return svg(220, 60, body, "The stall's awning")


def cloud():
    return svg(300, 140,
               f'  <path d="M20 100 Q10 60 60 60 Q70 20 120 30 Q160 0 200 30 Q260 20 270 70 Q300 90 280 110 '
               f'Q250 130 200 120 Q150 135 100 120 Q40 130 20 100 Z" fill="#3A3050" stroke="{INK}" '
               f'stroke-width="3" stroke-linejoin="round"/>\n'
               f'  <path d="M70 70 Q110 50 150 70" fill="none" stroke="#5A4A6A" stroke-width="4" stroke-linecap="round"/>\n',
               "The gloom's cloud")


def monster():
    return svg(80, 80,
               f'  <path d="M10 70 Q6 30 40 10 Q74 30 70 70 Q60 60 52 72 Q40 60 30 72 Q20 60 10 70 Z" '
               f'fill="{GLOOM}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
               f'  <ellipse cx="30" cy="38" rx="6" ry="8" fill="{GOLD_LIGHT}"/>\n'
               f'  <ellipse cx="50" cy="38" rx="6" ry="8" fill="{GOLD_LIGHT}"/>\n'
               f'  <circle cx="31" cy="40" r="2.5" fill="{INK}"/>\n'
               f'  <circle cx="51" cy="40" r="2.5" fill="{INK}"/>\n',
               "A creature of the gloom")


def helper():
    return svg(90, 110,
               f'  <path d="M45 8 Q80 40 72 76 Q66 104 45 104 Q24 104 18 76 Q10 40 45 8 Z" fill="{GOLD_LIGHT}" '
               f'stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
               f'  <path d="M45 30 Q64 52 58 76 Q54 92 45 92 Q36 92 32 76 Q26 52 45 30 Z" fill="{GOLD}"/>\n'
               f'  <circle cx="37" cy="64" r="4" fill="{INK}"/>\n'
               f'  <circle cx="53" cy="64" r="4" fill="{INK}"/>\n'
               f'  <path d="M38 78 Q45 84 52 78" fill="none" stroke="{INK}" stroke-width="2.5" stroke-linecap="round"/>\n',
               "The helper: a lantern spirit")


def lantern(glow):
    r = {0: 10, 1: 14, 2: 18}[glow]
    return svg(40, 64,
               f'  <line x1="20" y1="0" x2="20" y2="14" stroke="{INK}" stroke-width="2"/>\n'
               f'  <circle cx="20" cy="38" r="{r}" fill="{GOLD_LIGHT}" opacity="0.35"/>\n'
               f'  <rect x="10" y="14" width="20" height="6" rx="2" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="2"/>\n'
               f'  <path d="M10 20 Q4 38 12 54 H28 Q36 38 30 20 Z" fill="{BERRY}" stroke="{INK}" stroke-width="2"/>\n'
               f'  <ellipse cx="20" cy="37" rx="5" ry="8" fill="{GOLD_LIGHT}"/>\n'
               f'  <rect x="12" y="54" width="16" height="5" rx="2" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="2"/>\n',
               "A frame of the fair's lantern")


def dot():
    return svg(16, 16, f'  <circle cx="8" cy="8" r="6" fill="{CREAM}"/>\n',
               "A sparkle's dot, tinted by the particle's colour")


SPARKLE = """# The helper's sparkle: cream and gold motes rising around it.
rate = 40
duration = -1
life_min = 0.6
life_max = 1.4
direction = -1.57
spread = 1.6
relative = 0
speed_min = 0.6
speed_max = 1.6
gravity_min = -0.02
gravity_max = 0
radial_min = 0
radial_max = 0
tangential_min = 0
tangential_max = 0.01
size_start = 0.8
size_end = 0.2
size_variation = 0.3
spin_start = 0
spin_end = 0
spin_variation = 0
red_start = 1
green_start = 0.92
blue_start = 0.6
alpha_start = 1
red_end = 1
green_end = 0.85
blue_end = 0.45
alpha_end = 0
colour_variation = 0.1
alpha_variation = 0
blend = 1
"""


# --- the story gallery ---

# The frames' centres: three a row, two rows.
FRAMES = [(180, 210), (400, 210), (620, 210), (180, 390), (400, 390), (620, 390)]


def wall():
    body = (f'  <rect x="0" y="0" width="800" height="600" fill="{WOOD}"/>\n')
    for i in range(10):
        x = i * 80
        body += (f'  <rect x="{x}" y="0" width="80" height="600" fill="{WOOD if i % 2 else WOOD_LIGHT}" opacity="0.35"/>\n'
                 f'  <line x1="{x}" y1="0" x2="{x}" y2="600" stroke="{WOOD_DARK}" stroke-width="2"/>\n')
    body += (f'  <rect x="40" y="90" width="720" height="420" rx="18" fill="{CREAM}" stroke="{INK}" stroke-width="3"/>\n'
             f'  <rect x="52" y="102" width="696" height="396" rx="12" fill="none" stroke="#E8D9BC" stroke-width="4"/>\n'
             f'  <rect x="0" y="540" width="800" height="60" fill="{WOOD_DARK}"/>\n'
             f'  <line x1="0" y1="540" x2="800" y2="540" stroke="{INK}" stroke-width="3"/>\n')
    return svg(800, 600, body, "The story gallery's wall")


def frame():
    return svg(196, 146,
               f'  <rect x="3" y="3" width="190" height="140" rx="10" fill="#E8D9BC" stroke="{INK}" stroke-width="3" '
               f'stroke-dasharray="10 8"/>\n'
               f'  <circle cx="98" cy="73" r="16" fill="none" stroke="#C9B89A" stroke-width="4"/>\n',
               "An empty frame: a comics not seen yet")


def thumb(k, selected):
    sky, ground = THUMBS[k - 1]
    ring = GOLD if selected else INK
    width = 6 if selected else 3
    body = (f'  <rect x="8" y="8" width="180" height="130" fill="{sky}"/>\n'
            f'  <rect x="8" y="96" width="180" height="42" fill="{ground}"/>\n'
            f'  <circle cx="{150 - k * 12}" cy="36" r="14" fill="{CREAM}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <rect x="{40 + k * 8}" y="64" width="60" height="40" fill="{WOOD}" stroke="{INK}" stroke-width="2"/>\n'
            f'  <path d="M{34 + k * 8} 64 L{70 + k * 8} 44 L{106 + k * 8} 64 Z" fill="{BERRY if k % 2 else TEAL}" '
            f'stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n')
    if selected:
        body += f'  <rect x="4" y="4" width="188" height="138" rx="10" fill="{GOLD_LIGHT}" opacity="0.25"/>\n'
    body += f'  <rect x="{4 + width / 2}" y="{4 + width / 2}" width="{188 - width}" height="{138 - width}" rx="10" fill="none" stroke="{ring}" stroke-width="{width}"/>\n'
    return svg(196, 146, body, f"Comics {k} in the gallery" + (", highlighted" if selected else ""))


def main():
    write(f"{COMICS}/fon_night.svg", night())
    write(f"{COMICS}/fon_gloom.svg", gloom())
    write(f"{COMICS}/moon.svg", moon())
    write(f"{COMICS}/stall.svg", stall())
    write(f"{COMICS}/awning.svg", awning())
    write(f"{COMICS}/cloud.svg", cloud())
    write(f"{COMICS}/monster.svg", monster())
    write(f"{COMICS}/helper.svg", helper())
    write(f"{COMICS}/particle/sparkle.svg", dot())
    write(f"{PARTICLES}/sparkle.txt", SPARKLE)
    for i in range(3):
        write(f"{ANIMS}/lantern/{i + 1}.svg", lantern(i))
    write(f"{ANIMS}/lantern.json",
          "{\n"
          '  "name": "lantern",\n'
          f'  "source": "{ANIMS}/lantern",\n'
          '  "mask": false,\n'
          '  "script": "function DoAnim() while true do delay(150); frames{1, 2, 3, 2} end end",\n'
          '  "frames": [\n'
          + ",\n".join(f'    {{"svg": "lantern/{i + 1}.svg", "width": 40, "height": 64, "regx": 20, "regy": 0}}'
                       for i in range(3))
          + "\n  ]\n}\n")
    write(f"{STORY}/fon.svg", wall())
    write(f"{STORY}/frame.svg", frame())
    for k in range(1, 7):
        write(f"{STORY}/comics_{k}.svg", thumb(k, False))
        write(f"{STORY}/comics_{k}_select.svg", thumb(k, True))


if __name__ == "__main__":
    main()
