#!/usr/bin/env python3
"""Makes the pictures of the memory and jigsaw games' sample data:

  MemoryMG/cards/face0.png .. face7.png  80 x 80  the card pictures: a drawn shell on a cream card
                                                  (scallop, conch, nautilus, cowrie, cockle, auger,
                                                  moon snail, mussel)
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
OUTLINE = (92, 62, 40)

# The card faces are drawn shells, one kind a card. Each is a function of coordinates centred on
# the card (u right, v down, -1 .. 1) giving the shell's colour there (RGB), or None off it.


def scallop(u, v):
    """A fan of ribs from its hinge below, with the two ears at the hinge."""
    dx, dy = u, 0.62 - v
    r, ang = math.hypot(dx, dy), math.atan2(dx, dy)
    if 0.42 < v < 0.66 and abs(u) < 0.3:
        return (214, 96, 60)
    if abs(ang) < 1.05 and r < 1.0 + 0.045 * math.cos(ang * 24):
        rib = math.cos(ang * 12) > 0.55
        return mix((244, 140, 80), (250, 196, 140), r) if not rib else (200, 80, 50)
    return None


def conch(u, v):
    """A spired shell standing on its tip, its pink lip open to the right."""
    if -0.86 < v < -0.3:
        half = (v + 0.86) * 0.72
        if abs(u + 0.05) < half:
            return (150, 100, 60) if int((v + 0.86) * 18) % 3 == 0 else (228, 190, 140)
    for k in (-0.32, -0.1, 0.12, 0.34):
        if math.hypot(u - k + 0.05, v + 0.3) < 0.08:
            return (236, 204, 160)
    if ((u - 0.28) / 0.3) ** 2 + ((v - 0.14) / 0.5) ** 2 < 1:
        return mix((250, 170, 170), (214, 110, 120), max(0.0, (u - 0.1) * 1.6))
    if ((u + 0.05) / 0.42) ** 2 + ((v - 0.08) / 0.6) ** 2 < 1:
        return (150, 100, 60) if int((v + 1) * 9) % 4 == 0 else (222, 182, 128)
    return None


def nautilus(u, v):
    """A coiled shell striped in brown, its dark opening on the right."""
    cu, cv = u + 0.06, v
    r = math.hypot(cu, cv)
    if r > 0.66:
        return None
    if ((u - 0.36) / 0.26) ** 2 + ((v - 0.1) / 0.4) ** 2 < 1:
        return (86, 52, 40)
    ang = math.atan2(cv, cu)
    coil = (ang / (2 * math.pi) + r * 2.6) % 1.0
    if coil < 0.08:
        return (120, 70, 40)
    stripe = v < 0.15 and math.cos(ang * 9 + r * 8) > 0.35
    return (168, 86, 44) if stripe else (248, 238, 222)


def cowrie(u, v):
    """A glossy oval dotted with pale spots, lit from the top left."""
    if (u / 0.64) ** 2 + (v / 0.46) ** 2 >= 1:
        return None
    if math.hypot(u + 0.24, v + 0.2) < 0.1:
        return (252, 236, 210)
    spot = math.sin(u * 19 + 1.0) * math.sin(v * 21) > 0.72
    return (236, 206, 160) if spot else mix((168, 104, 60), (110, 60, 36), (u + v + 1) / 2.5)


def cockle(u, v):
    """A round shell of growth rings round its hinge on top, ribbed from it."""
    if (u / 0.66) ** 2 + ((v - 0.08) / 0.58) ** 2 >= 1 and not (abs(u) < 0.14 and -0.62 < v < -0.4):
        return None
    r = math.hypot(u, v + 0.62)
    ring = (r * 9) % 1.0 < 0.18
    rib = math.cos(math.atan2(u, v + 0.62) * 16) > 0.8
    base = mix((196, 168, 222), (140, 104, 180), r / 1.3)
    return mix(base, (96, 70, 130), 0.5) if ring or rib else base


def auger(u, v):
    """A long thin spire lying across the card, whorl after whorl."""
    # Along the axis from the tip (top left) to the mouth (bottom right).
    ax, ay = 1.2, 1.2
    t = ((u + 0.66) * ax + (v + 0.66) * ay) / (ax * ax + ay * ay)
    if not 0 <= t <= 1.02:
        return None
    off = abs((u + 0.66) * ay - (v + 0.66) * ax) / math.hypot(ax, ay)
    if off > 0.04 + 0.3 * t:
        return None
    whorl = (t * 9) % 1.0
    if whorl < 0.14:
        return (110, 70, 44)
    return mix((236, 200, 150), (196, 140, 90), whorl)


def moon_snail(u, v):
    """A round snail shell: its coil turning in to a dark eye, its mouth below."""
    r = math.hypot(u, v + 0.05)
    if r > 0.6:
        return None
    if ((u + 0.1) / 0.3) ** 2 + ((v - 0.32) / 0.2) ** 2 < 1:
        return (250, 236, 214)
    if math.hypot(u - 0.12, v + 0.15) < 0.07:
        return (90, 60, 70)
    ang = math.atan2(v + 0.05, u)
    coil = (ang / (2 * math.pi) - r * 2.2) % 1.0
    if coil < 0.1:
        return (120, 90, 110)
    return mix((214, 190, 200), (170, 140, 170), r / 0.6)


def mussel(u, v):
    """A dark blue mussel, narrow at its hinge, with a pearly rim."""
    # A teardrop along the diagonal: narrow at the top right, round at the bottom left.
    ax, ay = -0.95, 1.05
    t = ((u - 0.55) * ax + (v + 0.62) * ay) / (ax * ax + ay * ay)
    if not 0 <= t <= 1.15:
        return None
    off = abs((u - 0.55) * ay - (v + 0.62) * ax) / math.hypot(ax, ay)
    width = 0.5 * math.sin(min(1.0, t / 1.15) * math.pi) ** 0.6
    if off > width:
        return None
    if off > width - 0.07:
        return (170, 190, 210)
    band = (t * 7) % 1.0 < 0.12
    return (28, 34, 70) if band else mix((60, 74, 130), (32, 40, 84), off / max(width, 0.01))


FACES = [scallop, conch, nautilus, cowrie, cockle, auger, moon_snail, mussel]


def card_face(shell):
    """The shell on a cream card, outlined in brown where it meets the card."""
    step = 1.5 / 40

    def pixel(x, y):
        u = (x + 0.5 - 40) / 40
        v = (y + 0.5 - 40) / 40
        if x < 2 or y < 2 or x > 77 or y > 77:
            return (180, 150, 90, 255)
        colour = shell(u, v)
        if colour is None:
            return CREAM
        if any(shell(u + du, v + dv) is None for du, dv in ((step, 0), (-step, 0), (0, step), (0, -step))):
            return OUTLINE + (255,)
        return tuple(clamp(c) for c in colour) + (255,)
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
    for i, shell in enumerate(FACES):
        pictures.append(("face%d" % i, 80, 80, card_face(shell), 0, 0))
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
