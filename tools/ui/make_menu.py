#!/usr/bin/env python3
"""Makes the main menu's pictures in data/UI_FrontendCommon/:

  blotchmap.png   256 x 256   the ink-blotch map: white, its alpha a smooth tileable pattern of
                              patches (integer frequencies over the tile, so it repeats without a
                              seam; a fixed seed: the same on every run); where the alpha is
                              highest the ink shows first
  Frontpages.png  960 x 640   the open book: two parchment pages, darker towards the spine and
                              the outer edges, faint ruled lines; the spine at x = 480
  Backpages.png   960 x 640   the back of a turning page: the same paper, a little darker, no lines
  desk.png        256 x 192   the desk under the book (drawn scaled by 4)
  highlight.png   320 x 44    the selection highlight behind the menu entries: a soft golden band

Pure Python (zlib and struct only): tools/ui/make_menu.py [OUTPUT FOLDER].
The outputs are committed; UI_FrontendCommon/menu.sprite (written by hand) cuts them.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_furniture import clamp, write_png  # noqa: E402


def blotchmap(size=256):
    rnd = random.Random(40)
    waves = []
    for _ in range(14):
        fx, fy = rnd.randint(1, 6), rnd.randint(1, 6)
        if rnd.random() < 0.5:
            fx = -fx
        waves.append((fx, fy, rnd.uniform(0, 2 * math.pi), rnd.uniform(0.4, 1.0) / math.hypot(fx, fy)))
    values = []
    for y in range(size):
        row = []
        for x in range(size):
            v = 0.0
            for fx, fy, phase, amp in waves:
                v += amp * math.sin(2 * math.pi * (fx * x + fy * y) / size + phase)
            row.append(v)
        values.append(row)
    lo = min(min(r) for r in values)
    hi = max(max(r) for r in values)
    return [[(255, 255, 255, clamp((v - lo) / (hi - lo) * 255)) for v in row] for row in values]


def paper(width, height, back):
    rnd = random.Random(7 if back else 3)
    grain = [[rnd.uniform(-6, 6) for _ in range(width // 4 + 1)] for _ in range(height // 4 + 1)]
    half = width / 2
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            # Distance from the spine and from the outer edges: shade both.
            d = abs(x - half) / half
            shade = 1.0 - 0.22 * math.exp(-((1 - d) * 18)) - 0.18 * (d ** 8)
            shade -= 0.06 * ((2 * y / height - 1) ** 8)
            if back:
                shade *= 0.88
            g = grain[y // 4][x // 4]
            r, gg, b = 236 * shade + g, 214 * shade + g, 168 * shade + g
            if not back and 80 <= y <= height - 60 and (y - 80) % 32 == 0 and 40 < abs(x - half) < half - 40:
                r, gg, b = r - 28, gg - 24, b - 10
            row.append((clamp(r), clamp(gg), clamp(b), 255))
        rows.append(row)
    return rows


def desk(width=256, height=192):
    rnd = random.Random(11)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            grain = 10 * math.sin(y * 0.35 + 3 * math.sin(x * 0.02)) + rnd.uniform(-4, 4)
            row.append((clamp(70 + grain), clamp(42 + grain * 0.6), clamp(26 + grain * 0.3), 255))
        rows.append(row)
    return rows


def highlight(width=320, height=44):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            a = math.sin(math.pi * y / (height - 1)) * min(1.0, x / 40, (width - 1 - x) / 40)
            row.append((255, 214, 120, clamp(110 * a)))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "UI_FrontendCommon")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "blotchmap.png"), 256, 256, blotchmap())
    write_png(os.path.join(out, "Frontpages.png"), 960, 640, paper(960, 640, False))
    write_png(os.path.join(out, "Backpages.png"), 960, 640, paper(960, 640, True))
    write_png(os.path.join(out, "desk.png"), 256, 192, desk())
    write_png(os.path.join(out, "highlight.png"), 320, 44, highlight())


if __name__ == "__main__":
    main()
