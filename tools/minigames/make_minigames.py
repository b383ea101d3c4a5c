#!/usr/bin/env python3
"""Makes the pictures of the memory and jigsaw games' sample data:

  MemoryMG/cards/face0.png .. face7.png  80 x 80  the card pictures: a shape on a cream card
  MemoryMG/cards/back.png                80 x 80  the card back: a blue lattice
  MemoryMG/cards/frame.png               84 x 84  the gilt frame round a card (its corner at -2, -2)
  MemoryMG/cards/shadow.png              88 x 88  the card's shadow, right of and below it
  MemoryMG/cards/glint.png              160 x 160 the sparkle passing over a card (additive)
  PuzzleMG_levels/lighthouse/picture.png 600 x 450 the jigsaw's picture: a lighthouse by a lake at sunset

and the ".sprite" file of each card picture. The jigsaw's mask and coordinates come from
tools/jigsaw (make_minigames.sh runs both). Pure Python (zlib and struct only):
tools/minigames/make_minigames.py DATA_FOLDER. The outputs are committed.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


CREAM = (246, 236, 212, 255)

# Each face: a colour and a shape test on coordinates centred on the card, -1 .. 1.
def star(u, v, points=5):
    ang = math.atan2(v, u)
    r = math.hypot(u, v)
    k = (math.cos(points * ang) + 1) / 2
    return r < 0.35 + 0.3 * k


FACES = [
    ((200, 40, 40), lambda u, v: math.hypot(u, v) < 0.6),
    ((40, 110, 200), lambda u, v: abs(u) < 0.5 and abs(v) < 0.5),
    ((40, 160, 70), lambda u, v: v < 0.5 and v > -0.6 + 2.0 * abs(u)),
    ((230, 150, 20), lambda u, v: abs(u) + abs(v) < 0.65),
    ((150, 60, 190), star),
    ((20, 150, 160), lambda u, v: 0.35 < math.hypot(u, v) < 0.62),
    ((120, 80, 40), lambda u, v: (abs(u) < 0.18 and abs(v) < 0.62) or (abs(v) < 0.18 and abs(u) < 0.62)),
    ((220, 70, 140), lambda u, v: math.hypot(u + 0.25, v + 0.15) < 0.32 or math.hypot(u - 0.25, v + 0.15) < 0.32
     or (v > -0.15 and abs(u) < 0.62 - (v + 0.15) * 0.9)),
]


def card_face(shape, colour):
    def pixel(x, y):
        u = (x + 0.5 - 40) / 40
        v = (y + 0.5 - 40) / 40
        if x < 2 or y < 2 or x > 77 or y > 77:
            return (180, 150, 90, 255)
        if shape(u, v):
            shade = 1.0 - 0.25 * (u + v + 1.5) / 3
            return tuple(clamp(c * shade) for c in colour) + (255,)
        return CREAM
    return pixel


def card_back(x, y):
    if x < 2 or y < 2 or x > 77 or y > 77:
        return (180, 150, 90, 255)
    lattice = (x + y) % 16 < 2 or (x - y) % 16 < 2
    base = mix((30, 50, 110, 255), (20, 30, 70, 255), y / 80)
    return mix(base, (200, 180, 120, 255), 0.6) if lattice else base


def frame(x, y):
    edge = min(x, y, 83 - x, 83 - y)
    if edge < 3:
        return (212, 175, 80, 255) if edge != 1 else (250, 220, 130, 255)
    return (0, 0, 0, 0)


def shadow(x, y):
    # Only outside the card's own square (0..80 at the card's corner, drawn at +0, +0).
    if x < 80 and y < 80:
        return (0, 0, 0, 0)
    if x < 6 or y < 6:
        return (0, 0, 0, 0)
    return (0, 0, 0, 90)


def glint(x, y):
    u = (x + 0.5 - 80) / 80
    v = (y + 0.5 - 80) / 80
    r = math.hypot(u, v)
    rays = max(0.0, 1 - abs(u) * 14) * max(0.0, 1 - abs(v)) + max(0.0, 1 - abs(v) * 14) * max(0.0, 1 - abs(u))
    core = max(0.0, 1 - r * 3) ** 2
    a = min(1.0, rays * 0.8 + core)
    return (255, 250, 220, clamp(255 * a))


def lighthouse(x, y):
    """The lighthouse on the left headland: a striped tower, its lamp room and the light."""
    base_y, top_y, cx = 205, 95, 95
    if top_y <= y <= base_y:
        half = 14 - 6 * (base_y - y) / (base_y - top_y)
        if abs(x - cx) <= half:
            return (200, 40, 40, 255) if ((y - top_y) // 22) % 2 == 0 else (245, 240, 230, 255)
    if top_y - 16 <= y < top_y and abs(x - cx) <= 9:
        return (255, 240, 160, 255) if y > top_y - 13 else (40, 40, 50, 255)
    if top_y - 22 <= y < top_y - 16 and abs(x - cx) <= 11 - (top_y - 16 - y):
        return (40, 40, 50, 255)
    return None


def lake(x, y):
    w, h = 600, 450
    horizon = 250
    sun = (420, 200)
    tower = lighthouse(x, y)
    if tower:
        return tower
    if y < horizon:
        t = y / horizon
        sky = mix((255, 150, 80, 255), (90, 60, 140, 255), 1 - t)
        d = math.hypot(x - sun[0], y - sun[1])
        if d < 45:
            return (255, 236, 150, 255)
        sky = mix(sky, (255, 220, 140, 255), max(0.0, 1 - d / 160) * 0.6)
        # Hills.
        hill = horizon - 60 - 40 * math.sin(x / 90.0) - 25 * math.sin(x / 37.0 + 1)
        if y > hill:
            return mix((50, 70, 60, 255), (30, 45, 40, 255), (y - hill) / 100)
        return sky
    # Water: the sky mirrored with ripples.
    t = (y - horizon) / (h - horizon)
    ripple = math.sin(y * 0.5 + math.sin(x * 0.05) * 2) * 0.5 + 0.5
    water = mix((70, 60, 120, 255), (20, 30, 70, 255), t)
    if abs(x - sun[0]) < 50 * (1 - t * 0.5) and ripple > 0.6:
        water = mix(water, (255, 210, 130, 255), 0.7 * (1 - t))
    # A little boat.
    if 170 < x < 250 and 300 < y < 318 and (y - 300) > (abs(x - 210) - 30) * 0.6:
        return (90, 50, 30, 255)
    if 205 < x < 209 and 250 < y <= 300:
        return (60, 40, 30, 255)
    if 209 <= x < 240 and 255 < y < 298 and (x - 209) < (y - 255) * 0.7:
        return (240, 230, 210, 255)
    return water


SPRITE = """<?xml version="1.0" encoding="UTF-8"?>
<TAV>
  <!-- Made by tools/minigames/make_minigames.py. -->
  <GxSpriteResource texture="MemoryMG/cards/{name}.png">
    <Animation id="{name}">
      <Cells texture="MemoryMG/cards/{name}.png" coordinates="0,0,{w},{h}" refpixel="{rx},{ry}"/>
    </Animation>
  </GxSpriteResource>
</TAV>
"""


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    cards = os.path.join(data, "MemoryMG", "cards")
    os.makedirs(cards, exist_ok=True)
    pictures = []
    for i, (colour, shape) in enumerate(FACES):
        pictures.append(("face%d" % i, 80, 80, card_face(shape, colour), 0, 0))
    pictures += [("back", 80, 80, card_back, 0, 0), ("frame", 84, 84, frame, 2, 2),
                 ("shadow", 88, 88, shadow, 0, 0), ("glint", 160, 160, glint, 0, 0)]
    for name, w, h, pixel, rx, ry in pictures:
        write_png(os.path.join(cards, name + ".png"), w, h, pixel)
        with open(os.path.join(cards, name + ".sprite"), "w") as out:
            out.write(SPRITE.format(name=name, w=w, h=h, rx=rx, ry=ry))
    level = os.path.join(data, "PuzzleMG_levels", "lighthouse")
    os.makedirs(level, exist_ok=True)
    write_png(os.path.join(level, "picture.png"), 600, 450, lake)


if __name__ == "__main__":
    main()
