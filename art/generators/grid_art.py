#!/usr/bin/env python3
"""Writes the walk-grid pictures into art/images/common/ and the editor's
slot marker into art/images/editor/: the two overlays "pass_net_1" (a fine
plum net, for light ground) and "pass_net_2" (a cream net, for dark ground),
both 800 x 600 with a line on every edge of the 40 x 60 cells of 20 x 10
pixels; the cell marks "pass_image" (a free cell), "unpass_image" (a blocked
cell), "entry_image" (a customer entry) and "entry_image_2" (a monster
entry), each one cell of 20 x 10; "editor/slot", the 100 x 50 frame the
editor shows for a building slot (dark, so that its white label reads on
it); and the editor dialogs' cards "editor/panel" (460 x 400) and
"editor/panel_tall" (460 x 560). Run from the repository root; then
`make content` renders them."""
import os
from svgkit import svg, write

INK = "#3B2A4A"
CREAM = "#FFF4DE"
GOLD = "#F2B33D"
GOLD_DARK = "#C98A1E"
LEAF = "#7CC35A"
LEAF_DARK = "#5A9A3E"
BERRY = "#D9486B"
TEAL = "#2FA39A"
TEAL_LIGHT = "#8FE3DA"
TEAL_DARK = "#1E7770"
NIGHT = "#27345C"

COLUMNS, ROWS, CELL_W, CELL_H = 40, 60, 20, 10


def net(colour, opacity, every_fifth):
    # One path for the fine lines, a second, stronger one every fifth line so
    # that a slot's 100 x 50 footprint can be counted at a glance.
    width, height = COLUMNS * CELL_W, ROWS * CELL_H
    fine = "".join(f"M{x + 0.5} 0V{height}" for x in range(0, width, CELL_W))
    fine += "".join(f"M0 {y + 0.5}H{width}" for y in range(0, height, CELL_H))
    strong = "".join(f"M{x + 0.5} 0V{height}" for x in range(0, width, CELL_W * 5))
    strong += "".join(f"M0 {y + 0.5}H{width}" for y in range(0, height, CELL_H * 5))
    return (f'  <path d="{fine}" stroke="{colour}" stroke-opacity="{opacity}" stroke-width="1" fill="none"/>\n'
            f'  <path d="{strong}" stroke="{colour}" stroke-opacity="{every_fifth}" stroke-width="1" fill="none"/>\n')


def cell(fill, opacity, rim, mark=""):
    return (f'  <rect x="0.5" y="0.5" width="{CELL_W - 1}" height="{CELL_H - 1}" rx="2" fill="{fill}" '
            f'fill-opacity="{opacity}" stroke="{rim}" stroke-width="1"/>\n{mark}')


def slot():
    return (f'  <rect x="3" y="3" width="94" height="44" rx="12" fill="{TEAL_DARK}" fill-opacity="0.8" '
            f'stroke="{INK}" stroke-width="2"/>\n'
            f'  <rect x="8" y="8" width="84" height="34" rx="8" fill="none" stroke="{TEAL_LIGHT}" stroke-width="2" '
            f'stroke-dasharray="6 4"/>\n')


def panel(width, height):
    # The small dialogs' card, at the editor dialogs' sizes.
    return (f'  <rect x="6" y="10" width="{width - 8}" height="{height - 12}" rx="20" fill="{INK}" '
            f'fill-opacity="0.3"/>\n'
            f'  <rect x="1.5" y="1.5" width="{width - 10}" height="{height - 12}" rx="18" fill="{CREAM}" '
            f'stroke="{INK}" stroke-width="3"/>\n'
            f'  <rect x="12" y="12" width="{width - 31}" height="{height - 34}" rx="10" fill="none" '
            f'stroke="{GOLD}" stroke-width="2"/>\n'
            f'  <g fill="{GOLD}" stroke="{INK}" stroke-width="2">\n'
            + "".join(f'    <circle cx="{cx}" cy="{cy}" r="4"/>\n'
                      for cx in (24, width - 31) for cy in (24, height - 34))
            + '  </g>\n')


write("art/images/common/pass_net_1.svg",
      svg(800, 600, net(INK, 0.25, 0.5), "The walk-grid overlay for light ground"))
write("art/images/common/pass_net_2.svg",
      svg(800, 600, net(CREAM, 0.35, 0.7), "The walk-grid overlay for dark ground"))
write("art/images/common/pass_image.svg",
      svg(CELL_W, CELL_H, cell(LEAF, 0.45, LEAF_DARK), "A free walk-grid cell"))
write("art/images/common/unpass_image.svg",
      svg(CELL_W, CELL_H, cell(BERRY, 0.6, INK,
                               f'  <path d="M6 3L14 7M14 3L6 7" stroke="{INK}" stroke-width="1.5" '
                               f'stroke-linecap="round"/>\n'), "A blocked walk-grid cell"))
write("art/images/common/entry_image.svg",
      svg(CELL_W, CELL_H, cell(GOLD, 0.9, GOLD_DARK), "A cell where customers enter"))
write("art/images/common/entry_image_2.svg",
      svg(CELL_W, CELL_H, cell(NIGHT, 0.85, INK), "A cell where monsters enter"))
write("art/images/editor/slot.svg", svg(100, 50, slot(), "The editor's building slot"))
write("art/images/editor/panel.svg", svg(460, 400, panel(460, 400), "The editor options' card"))
write("art/images/editor/panel_tall.svg", svg(460, 560, panel(460, 560), "The editor's element and slot card"))
