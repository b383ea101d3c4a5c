#!/usr/bin/env python3
"""Makes the pictures of the game screens' furniture in data/Common/UI/:

  cursor.png   32 x 32   the in-game cursor: a white arrow with a dark rim, its tip at (1, 1)
  torch.png    128 x 128 the torch glow under the cursor: white, fading out from the middle
                         (the screen tints it; drawn additively, so black shows nothing)
  glow.png     256 x 192 the "Glow" overlay: warm light falling from the top-left corner
  dust.png     256 x 192 the "Dust" overlay: faint motes (a fixed seed: the same on every run)
  plate.png    8 x 8     a plain white plate that UI actors tint and scale (panels)

Pure Python (zlib and struct only): tools/ui/make_furniture.py [OUTPUT FOLDER].
The outputs are committed.
"""
import math
import os
import random
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(round(v))))


def cursor():
    # The arrow: inside the triangle (1,1)-(1,23)-(17,17) with a short tail; a 1-pixel dark rim.
    def inside(x, y):
        if x < 1 or y < 1:
            return False
        # Left edge x = 1, upper-right edge from (1,1) to (17,17), lower edge from (1,23) to (17,17).
        if x > y:
            return False
        if y > 23 - (6.0 / 16.0) * (x - 1):
            # The tail: a slanted bar below the head.
            return 6 <= x <= 10 and y <= 28 and abs((y - 18) - 1.6 * (x - 6)) <= 3.0
        return True

    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            if inside(x + 0.5, y + 0.5):
                rim = not all(inside(x + 0.5 + dx, y + 0.5 + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                row.append((40, 30, 20, 255) if rim else (255, 250, 235, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return 32, 32, rows


def torch():
    size = 128
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            a = clamp(255 * max(0.0, 1.0 - d) ** 1.6)
            row.append((255, 255, 255, a))
        rows.append(row)
    return size, size, rows


def glow():
    w, h = 256, 192
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            d = math.hypot(x / w, y / h * 0.8)
            a = clamp(150 * max(0.0, 1.0 - d / 0.9) ** 2)
            row.append((255, 214, 150, a))
        rows.append(row)
    return w, h, rows


def dust():
    w, h = 256, 192
    rng = random.Random(1234)
    alpha = [[0.0] * w for _ in range(h)]
    for _ in range(140):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        radius = rng.uniform(0.6, 1.8)
        strength = rng.uniform(60, 170)
        for y in range(int(cy - 3), int(cy + 4)):
            for x in range(int(cx - 3), int(cx + 4)):
                if 0 <= x < w and 0 <= y < h:
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
                    if d < 1.5:
                        alpha[y][x] = min(255.0, alpha[y][x] + strength * max(0.0, 1.0 - d / 1.5))
    rows = [[(255, 244, 220, clamp(alpha[y][x])) for x in range(w)] for y in range(h)]
    return w, h, rows


def plate():
    return 8, 8, [[(255, 255, 255, 255)] * 8 for _ in range(8)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "Common", "UI")
    os.makedirs(out, exist_ok=True)
    for name, make in (("cursor", cursor), ("torch", torch), ("glow", glow), ("dust", dust), ("plate", plate)):
        w, h, rows = make()
        write_png(os.path.join(out, name + ".png"), w, h, rows)


if __name__ == "__main__":
    main()
