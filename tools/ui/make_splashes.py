#!/usr/bin/env python3
"""Makes the intro's splash pictures in data/branding/, shown in number order:

  splash1.png  640 x 320  the studio's card: a lit harbour lantern over "VELKOR GAMES" in gilt
                          letters on a night-blue ground, in a gilt frame
  splash2.png  560 x 280  the game's title art: the harbour at dusk, the lighthouse throwing its
                          beam over the water, and "WENDRICK" in gilt letters with a dark edge

Both are opaque RGB pictures; their left parts (where the intro's end-to-end test looks) are the
plain ground, blue on the first and dusk brown on the second, with the gilt frame line 6 pixels
inside the edge. The letters are drawn from strokes (a small stroke alphabet below), so no font
file is needed. Pure Python (zlib and struct only): tools/ui/make_splashes.py [DATA FOLDER].
The outputs are committed.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_story_pictures as story  # noqa: E402

GILT = (226, 182, 92)
GILT_DARK = (120, 80, 34)

# Strokes of each letter on a 4 x 6 grid (x right, y down): polylines of grid points.
LETTERS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.5), (2.3, 3.5)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.5)], [(1.3, 2.6), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3.5), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2.2), (3, 3.2), (0, 3.2)], [(2, 3.2), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2.5), (3, 6), (4, 0)]],
}


def segments(text, left, top, cell, gap):
    """The strokes of the text as pixel segments: each letter `cell` pixels per grid unit, the
    letters `gap` grid units apart."""
    out = []
    x = left
    for ch in text:
        if ch != " ":
            for line in LETTERS[ch]:
                for (x0, y0), (x1, y1) in zip(line, line[1:]):
                    out.append((x + x0 * cell, top + y0 * cell, x + x1 * cell, top + y1 * cell))
        x += (4 + gap) * cell
    return out


def text_width(text, cell, gap):
    return (len(text) * (4 + gap) - gap) * cell


def distance(px, py, seg):
    x0, y0, x1, y1 = seg
    dx, dy = x1 - x0, y1 - y0
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def letter(img, text, centre_x, top, cell, gap, weight, edge):
    """Gilt letters, lit from above, with a dark edge `edge` pixels wide round the strokes."""
    width = text_width(text, cell, gap)
    left = centre_x - width / 2.0
    segs = segments(text, left, top, cell, gap)
    reach = weight / 2.0 + edge
    for y in range(int(top - reach - 1), int(top + 6 * cell + reach + 2)):
        for x in range(int(left - reach - 1), int(left + width + reach + 2)):
            if not (0 <= x < len(img[0]) and 0 <= y < len(img)):
                continue
            d = min(distance(x + 0.5, y + 0.5, s) for s in segs)
            if d <= weight / 2.0:
                shine = 1.0 - (y - top) / (6.0 * cell)
                img[y][x] = story.mix(GILT_DARK, GILT, 0.55 + 0.45 * shine) + (255,)
            elif d <= reach:
                img[y][x] = (28, 18, 12, 255)


def gilt_frame(img, inset):
    h, w = len(img), len(img[0])
    for y in range(h):
        for x in range(w):
            edge = min(x, y, w - 1 - x, h - 1 - y)
            if edge < 2:
                img[y][x] = (24, 16, 10, 255)
            elif edge in (inset, inset + 1):
                img[y][x] = GILT + (255,)


def studio_card():
    w, h = 640, 320
    img = [[story.mix((20, 32, 88), (8, 14, 48), y / (h - 1)) + (255,) for _ in range(w)] for y in range(h)]
    # The lantern, lit: its frame, then its light added over it.
    lw, lh = 128, 144
    left, top = (w - lw) // 2, 18
    for y in range(lh):
        for x in range(lw):
            base = img[top + y][left + x][:3]
            r, g, b, a = story.lamp_frame(x, y, lw, lh)
            c = story.mix(base, (r, g, b), a / 255.0)
            r, g, b, a = story.lamp_light(x, y, lw, lh)
            c = tuple(min(255, int(c[k] + (r, g, b)[k] * a / 255.0)) for k in range(3))
            img[top + y][left + x] = c + (255,)
    letter(img, "VELKOR GAMES", w // 2, 196, 9, 1.4, 5.0, 2.0)
    gilt_frame(img, 6)
    return img


def title_art():
    w, h = 560, 280
    horizon = 196
    img = []
    for y in range(h):
        if y < horizon:
            c = story.mix((82, 44, 32), (236, 150, 76), (y / horizon) ** 1.6)
        else:
            c = story.mix((52, 46, 60), (20, 22, 34), (y - horizon) / (h - horizon))
        img.append([c + (255,) for _ in range(w)])
    # The setting sun on the horizon and its glitter on the water.
    for y in range(150, h):
        for x in range(300, 470):
            d = math.hypot(x - 385, y - horizon)
            if y < horizon and d < 30:
                img[y][x] = (252, 214, 140, 255)
            elif y >= horizon and abs(x - 385) < 40 - (y - horizon) * 0.3 and (y - horizon) % 7 < 2:
                img[y][x] = (236, 170, 100, 255)
    # The lighthouse on its rock at the right, and its beam across the sky.
    for y in range(80, horizon + 12):
        for x in range(470, 560):
            if y >= horizon - 8 and abs(x - 505) < 40 - (y - horizon + 8) * 0.5:
                img[y][x] = (36, 28, 26, 255)
            half = 7 + (y - 80) * 0.09
            if 92 <= y < horizon - 8 and abs(x - 505) < half:
                img[y][x] = ((172, 44, 40) if (y // 16) % 2 == 0 else (226, 218, 200)) + (255,)
            if 80 <= y < 92 and abs(x - 505) < 8:
                img[y][x] = (255, 236, 160, 255)
    for y in range(40, 130):
        for x in range(300, 500):
            t = (505 - x) / 205.0
            if abs(y - (86 - t * 40)) < 4 + t * 22:
                img[y][x] = story.mix(img[y][x][:3], (255, 236, 180), 0.28 * (1.0 - t)) + (255,)
    # The quay's posts along the bottom left.
    for x0 in range(120, 300, 44):
        for y in range(horizon - 14, h - 30):
            for x in range(x0, x0 + 8):
                img[y][x] = (40, 30, 26, 255)
    for y in range(horizon - 18, horizon - 12):
        for x in range(110, 310):
            img[y][x] = (56, 40, 30, 255)
    letter(img, "WENDRICK", w // 2 - 10, 104, 9, 1.5, 6.0, 3.0)
    gilt_frame(img, 6)
    return img


def write_rgb_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, _ in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                  chunk(b"IEND", b""))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    folder = os.path.join(root, "branding")
    os.makedirs(folder, exist_ok=True)
    write_rgb_png(os.path.join(folder, "splash1.png"), studio_card())
    write_rgb_png(os.path.join(folder, "splash2.png"), title_art())


if __name__ == "__main__":
    main()
