#!/usr/bin/env python3
"""Writes the helper character's pictures into art/images/game_logic/helper/
(the panel backgrounds, four faces, the helper button's three states, the
tutorial arrow and the highlight's spark) and the frames of its blinking
eyes into art/animations/game_logic/helper/eyes/. Run from the repository
root, then `make content`.

The helper is a small round owl-like sprite in the game's flat look: plum
outline, cream face disc, teal body. The eyes animation is drawn over the
face at the same centre; faces listed in helper.lua's not_use_eyes carry
their own eyes."""

import os
from svgkit import write

PLUM = "#3B2A4A"
CREAM = "#FFF4DE"
GOLD = "#F2B33D"
GOLD_LIGHT = "#FFD873"
GOLD_DARK = "#C98A1E"
TEAL = "#2FA39A"
TEAL_LIGHT = "#6FD1C8"
TEAL_HOVER = "#45BDB3"
TEAL_DARK = "#268C84"
TEAL_BASE = "#1E7770"
BERRY = "#D9486B"

IMAGES = "art/images/game_logic/helper"
EYES = "art/animations/game_logic/helper/eyes"


def svg(w, h, body, note):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"  <!-- {note}; no text. -->\n{body}</svg>\n")


def panel(w, h, note):
    # A cream speech panel with a tail on its left, towards the face.
    body = (f'  <rect x="{14 + 1.5}" y="{1.5 + 6}" width="{w - 17}" height="{h - 9}" rx="18" fill="{PLUM}" opacity="0.3"/>\n'
            f'  <path d="M16 {h / 2 - 10} L2 {h / 2 + 2} L16 {h / 2 + 10} Z" fill="{CREAM}" stroke="{PLUM}" stroke-width="3" stroke-linejoin="round"/>\n'
            f'  <rect x="{14 + 1.5}" y="1.5" width="{w - 20}" height="{h - 9}" rx="18" fill="{CREAM}" stroke="{PLUM}" stroke-width="3"/>\n'
            f'  <rect x="14" y="{h / 2 - 8}" width="6" height="16" fill="{CREAM}"/>\n'
            f'  <path d="M34 8 H{w - 24}" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" opacity="0.8"/>\n')
    return svg(w, h, body, note)


# The face: a teal head with ear tufts and a cream face disc; the mouth and,
# where the face has them, the eyes say the mood.
FACE_SIZE = 80
EYE_CENTRE_Y = 36


def face(mouth, eyes, note):
    c = FACE_SIZE / 2
    body = (f'  <ellipse cx="{c}" cy="{c + 4}" rx="34" ry="33" fill="{PLUM}" opacity="0.3"/>\n'
            f'  <path d="M14 22 L10 4 L28 14 Z M66 22 L70 4 L52 14 Z" fill="{TEAL}" stroke="{PLUM}" stroke-width="2" stroke-linejoin="round"/>\n'
            f'  <ellipse cx="{c}" cy="{c}" rx="34" ry="33" fill="{TEAL}" stroke="{PLUM}" stroke-width="2"/>\n'
            f'  <path d="M18 20 Q{c} 6 62 20" fill="none" stroke="{TEAL_LIGHT}" stroke-width="2" stroke-linecap="round"/>\n'
            f'  <ellipse cx="{c}" cy="{c + 4}" rx="26" ry="24" fill="{CREAM}" stroke="{PLUM}" stroke-width="2"/>\n'
            f'  <path d="M36 44 L40 50 L44 44 Z" fill="{GOLD}" stroke="{PLUM}" stroke-width="1.5" stroke-linejoin="round"/>\n'
            f"{mouth}{eyes}")
    return svg(FACE_SIZE, FACE_SIZE, body, note)


def eye_pair(openness):
    # Two round eyes 10 px either side of the centre; openness 1 open, 0 shut.
    out = ""
    for x in (12, 32):
        if openness <= 0:
            out += f'  <path d="M{x - 7} 10 Q{x} 14 {x + 7} 10" fill="none" stroke="{PLUM}" stroke-width="2.5" stroke-linecap="round"/>\n'
            continue
        ry = 8 * openness
        out += (f'  <ellipse cx="{x}" cy="10" rx="8" ry="{ry}" fill="#FFFFFF" stroke="{PLUM}" stroke-width="2"/>\n'
                f'  <ellipse cx="{x + 1}" cy="{10 + 1 * openness}" rx="3.5" ry="{3.5 * openness}" fill="{PLUM}"/>\n')
    return out


MOUTH_SMILE = f'  <path d="M32 56 Q40 63 48 56" fill="none" stroke="{PLUM}" stroke-width="2" stroke-linecap="round"/>\n'
MOUTH_GRIN = f'  <path d="M30 54 Q40 68 50 54 Z" fill="{BERRY}" stroke="{PLUM}" stroke-width="2" stroke-linejoin="round"/>\n'
MOUTH_WORRY = f'  <path d="M32 60 Q40 54 48 60" fill="none" stroke="{PLUM}" stroke-width="2" stroke-linecap="round"/>\n'
MOUTH_OH = f'  <ellipse cx="40" cy="58" rx="4" ry="5" fill="{BERRY}" stroke="{PLUM}" stroke-width="2"/>\n'
# The happy face's own eyes: two closed arcs (it is listed in not_use_eyes).
HAPPY_EYES = (f'  <path d="M20 {EYE_CENTRE_Y} Q28 {EYE_CENTRE_Y - 8} 36 {EYE_CENTRE_Y}" fill="none" stroke="{PLUM}" stroke-width="2.5" stroke-linecap="round"/>\n'
              f'  <path d="M44 {EYE_CENTRE_Y} Q52 {EYE_CENTRE_Y - 8} 60 {EYE_CENTRE_Y}" fill="none" stroke="{PLUM}" stroke-width="2.5" stroke-linecap="round"/>\n')
WORRY_BROWS = (f'  <path d="M20 24 L32 28 M60 24 L48 28" stroke="{PLUM}" stroke-width="2" stroke-linecap="round"/>\n')


def button(top, light, sink, note):
    body = (f'  <circle cx="18" cy="21" r="15.5" fill="{TEAL_BASE}" stroke="{PLUM}" stroke-width="2"/>\n'
            f'  <circle cx="18" cy="{17 + sink}" r="15.5" fill="{top}" stroke="{PLUM}" stroke-width="2"/>\n'
            f'  <path d="M10 {10 + sink} Q18 {5 + sink} 26 {10 + sink}" fill="none" stroke="{light}" stroke-width="2" stroke-linecap="round"/>\n'
            f'  <path d="M12 {11 + sink} L24 {23 + sink} M24 {11 + sink} L12 {23 + sink}" stroke="{CREAM}" stroke-width="4" stroke-linecap="round"/>\n')
    return svg(36, 40, body, note)


ARROW = svg(40, 56,
            f'  <path d="M14 3 H26 V30 H36 L20 53 L4 30 H14 Z" fill="{GOLD}" stroke="{PLUM}" stroke-width="2" stroke-linejoin="round"/>\n'
            f'  <path d="M17 6 V30" stroke="{GOLD_LIGHT}" stroke-width="2" stroke-linecap="round"/>\n'
            f'  <path d="M20 49 L32 32" stroke="{GOLD_DARK}" stroke-width="2" stroke-linecap="round"/>\n',
            "The tutorial's arrow, pointing down; its tip at (20, 54)")

SPARK = svg(16, 16,
            '  <circle cx="8" cy="8" r="7" fill="#FFFFFF" opacity="0.35"/>\n'
            '  <circle cx="8" cy="8" r="4.5" fill="#FFFFFF" opacity="0.8"/>\n'
            '  <circle cx="8" cy="8" r="2.5" fill="#FFFFFF"/>\n',
            "A white spark the highlight's particles tint")


def main():
    write(f"{IMAGES}/fon.svg", panel(300, 100, "The helper's speech panel"))
    write(f"{IMAGES}/fon_tutor.svg", panel(420, 130, "The helper's speech panel while a tutorial runs"))
    write(f"{IMAGES}/face_0.svg", face(MOUTH_SMILE, "", "The helper's face: calm (eyes drawn over it)"))
    write(f"{IMAGES}/face_1.svg", face(MOUTH_GRIN, HAPPY_EYES, "The helper's face: happy, eyes shut"))
    write(f"{IMAGES}/face_2.svg", face(MOUTH_WORRY, WORRY_BROWS, "The helper's face: worried (eyes drawn over it)"))
    write(f"{IMAGES}/face_3.svg", face(MOUTH_OH, "", "The helper's face: surprised (eyes drawn over it)"))
    write(f"{IMAGES}/helper_btn_normal.svg", button(TEAL, TEAL_LIGHT, 0, "The helper's close button"))
    write(f"{IMAGES}/helper_btn_select.svg", button(TEAL_HOVER, "#8FE3DA", 0, "The helper's close button, hovered"))
    write(f"{IMAGES}/helper_btn_down.svg", button(TEAL_DARK, TEAL_HOVER, 3, "The helper's close button, pressed"))
    write(f"{IMAGES}/arrow.svg", ARROW)
    write(f"{IMAGES}/select.svg", SPARK)
    for n, openness in ((1, 1.0), (2, 0.45), (3, 0.0)):
        write(f"{EYES}/{n}.svg", svg(44, 20, eye_pair(openness), f"The helper's eyes, frame {n}"))


if __name__ == "__main__":
    main()
