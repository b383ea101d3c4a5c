#!/usr/bin/env python3
"""Makes the hint locket's picture in data/SceneEditor/UI/Lockets/hint_fenk/ (the locket of every
location without one of its own):

  locket.png   96 x 112  a golden oval locket on a short chain loop, a dark rim, an engraved inner
                         ring and a blue stone in the middle; transparent outside

Pure Python (zlib and struct only, the PNG writer of make_furniture.py):
tools/ui/make_locket.py [OUTPUT FOLDER]. The output is committed; locket.sprite beside it is
written by hand.
"""
import math
import os
import sys

from make_furniture import clamp, write_png


def locket():
    w, h = 96, 112
    cx, cy = 48.0, 62.0
    rx, ry = 40.0, 46.0
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            # The chain loop above the oval.
            loop = abs(math.hypot(px - cx, py - 12.0) - 8.0)
            d = math.hypot((px - cx) / rx, (py - cy) / ry)
            if d <= 1.0:
                if d > 0.9:
                    row.append((110, 70, 20, 255))  # the rim
                    continue
                stone = math.hypot(px - cx, py - cy)
                if stone < 11.0:
                    shine = 1.0 - stone / 11.0
                    row.append((clamp(40 + 120 * shine), clamp(90 + 120 * shine), clamp(200 + 55 * shine), 255))
                    continue
                if abs(d - 0.62) < 0.03:
                    row.append((150, 100, 30, 255))  # the engraved ring
                    continue
                # Gold, lit from the top left.
                light = 0.55 + 0.45 * max(0.0, 1.0 - math.hypot(px - cx + 18, py - cy + 22) / 70.0)
                row.append((clamp(235 * light), clamp(185 * light), clamp(60 * light), 255))
            elif loop < 2.2 and py < 20:
                row.append((200, 160, 60, clamp(255 * (1.0 - max(0.0, loop - 1.2)))))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return w, h, rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "SceneEditor", "UI", "Lockets",
                                                            "hint_fenk")
    os.makedirs(out, exist_ok=True)
    w, h, rows = locket()
    write_png(os.path.join(out, "locket.png"), w, h, rows)


if __name__ == "__main__":
    main()
