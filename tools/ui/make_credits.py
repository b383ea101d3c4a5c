#!/usr/bin/env python3
"""Makes the credits' pictures in data/Credits/:

  lamp.png    96 x 96    a harbour lamp emblem in ink brown: a round glow, the lamp's body and
                         its hook (the credits' first picture)
  quill.png   64 x 64    a quill over an ink line (beside the tools' list)

Pure Python (zlib and struct only): tools/ui/make_credits.py [OUTPUT FOLDER].
The outputs are committed; the credits' state XML names them as "image" entries.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_furniture import write_png  # noqa: E402

INK = (70, 40, 20)


def lamp(size=96):
    rows = []
    c = size / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - c, y - c * 1.1
            d = math.hypot(dx, dy)
            glow = max(0, min(120, int(120 * (1.0 - d / (size * 0.48)))))
            body = abs(dx) < 14 - (y - 40) * 0.15 and 34 < y < 78
            cap = abs(dx) < 20 and 28 < y <= 34
            hook = abs(dx) < 2 and 10 < y <= 28
            base = abs(dx) < 18 and 78 <= y < 84
            if body or cap or hook or base:
                row.append(INK + (255,))
            else:
                row.append((230, 170, 60, glow))
        rows.append(row)
    return rows


def quill(size=64):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # The shaft along the diagonal, the vane widening towards the top right.
            t = (x + (size - y)) / (2.0 * size)
            dist = abs((x - (size - y))) / math.sqrt(2.0)
            width = 1.5 + 8.0 * t if t > 0.35 else 1.5
            a = 255 if dist < width else 0
            if y > size - 6 and 4 < x < size - 4:
                a = 200
            row.append(INK + (a,))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data", "Credits")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "lamp.png"), 96, 96, lamp())
    write_png(os.path.join(out, "quill.png"), 64, 64, quill())


if __name__ == "__main__":
    main()
