#!/usr/bin/env python3
"""Writes the pictures of comics 2 to 6 into art/images/comics/: the fair's
people, monsters, a wagon, a big stall and a burst of fireworks, drawn at
comics size from the same shapes as the walkers and stalls in the level
(walker_art.py's figures, the stalls' own SVGs). The scenes themselves are
assets/scripts/comics/comics_<scene>.lua; the backgrounds are the
locations' own. Run from the repository root; then `make content` renders
them."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walker_art import (BERRY, CREAM, GOLD, GOLD_LIGHT, INK, LEAF, LEAF_DARK, TEAL,  # noqa: E402
                        TEAL_LIGHT, blob, person)
from svgkit import svg, write

OUT = "art/images/comics"


def scaled(body, factor, dx=0, dy=0):
    return f'  <g transform="translate({dx} {dy}) scale({factor})">\n{body}  </g>\n'


def inner(path):
    """The drawing of an SVG file without its root element and comment."""
    with open(path) as f:
        text = f.read()
    text = re.sub(r"^.*?<svg[^>]*>\n", "", text, flags=re.S)
    text = re.sub(r"\s*<!--.*?-->\n", "\n", text, count=1, flags=re.S)
    return text.replace("</svg>\n", "")


def people():
    # Four times the walkers' 28 x 44: 112 x 176, standing on (56, 168).
    coats = [(BERRY, GOLD_LIGHT), (LEAF, CREAM), (TEAL, TEAL_LIGHT)]
    for n, (coat, trim) in enumerate(coats):
        write(f"{OUT}/people_{n}.svg", svg(112, 176, scaled(person(coat, trim, 0, True), 4), f"comics: visitor {n}"))
        write(f"{OUT}/people_happy_{n}.svg",
              svg(112, 176, scaled(person(coat, trim, 1, True, happy=True), 4), f"comics: visitor {n} cheering"))


def monsters():
    # Four times the monsters' 40 x 48: 160 x 192, standing on (80, 184).
    kinds = [(BERRY, False, "walk"), (TEAL, True, "walk"), (LEAF_DARK, False, "action")]
    for n, (colour, wings, pose) in enumerate(kinds):
        write(f"{OUT}/monster_{n}.svg", svg(160, 192, scaled(blob(colour, 1, True, pose, wings), 4), f"comics: monster {n}"))


def wagon():
    # The fair's wagon: trade stall 0 on a bed with two wheels, 240 x 220,
    # standing on (120, 214).
    stall = inner("art/images/game_logic/stall/stall_0/body.svg")
    body = scaled(stall, 2, 20, 0)
    body += (f'  <rect x="14" y="176" width="212" height="18" rx="4" fill="#8A5128" stroke="{INK}" stroke-width="3"/>\n'
             f'  <path d="M226 186 L238 176" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>\n')
    for cx in (60, 180):
        body += (f'  <circle cx="{cx}" cy="196" r="20" fill="{GOLD}" stroke="{INK}" stroke-width="3"/>\n'
                 f'  <circle cx="{cx}" cy="196" r="5" fill="{INK}"/>\n'
                 f'  <path d="M{cx - 14} 196 H{cx + 14} M{cx} 182 V210" stroke="{INK}" stroke-width="2"/>\n')
    write(f"{OUT}/wagon.svg", svg(240, 220, body, "comics: the fair's wagon"))


def stalls():
    # Twice the stalls' 100 x 100, standing on (100, 188).
    for kind, n in (("stall", 3), ("attr", 1), ("bonus", 6)):
        write(f"{OUT}/{kind}_{n}.svg",
              svg(200, 200, scaled(inner(f"art/images/game_logic/{kind}/{kind}_{n}/body.svg"), 2),
                  f"comics: {kind} {n}"))


def fireworks():
    # A burst of rays round (100, 100), 200 x 200, in two colours.
    body = ""
    for k in range(12):
        colour = GOLD_LIGHT if k % 2 else BERRY
        body += (f'  <path d="M100 100 L100 14" stroke="{colour}" stroke-width="6" stroke-linecap="round" '
                 f'transform="rotate({k * 30} 100 100)" stroke-dasharray="14 10"/>\n')
    body += f'  <circle cx="100" cy="100" r="12" fill="{CREAM}" stroke="{INK}" stroke-width="3"/>\n'
    write(f"{OUT}/fireworks.svg", svg(200, 200, body, "comics: fireworks"))


def main():
    people()
    monsters()
    wagon()
    stalls()
    fireworks()


if __name__ == "__main__":
    main()
