#!/usr/bin/env python3
"""Makes the pictures and sprites of the tile-group collapse game (data/ThoughtMG/) and the word
search (data/WordSearchMG/sprites/):

  ThoughtMG/tiles.png        7 kinds of 56 x 56 tiles, each at rest (top row) and glowing (bottom)
  ThoughtMG/tile<k>.sprite   kind k at rest; tile<k>_glow.sprite glowing (the game derives the
                             glowing name from the resting one)
  ThoughtMG/glint.png, glint.sprite
                             the glint that sparkles on a tile: 8 frames of a four-pointed star
  WordSearchMG/sprites/bar.png  the capsule drawn over a line of letters, in four pieces:
                             cap_left (38 x 34), tileable_mid (19 x 34), cap_right (30 x 34) and
                             cap_circle (32 x 36), each with its own .sprite, and the strike-through
                             (313 x 64, the stroke low in it; strike.sprite) that crosses out a found word in the list

Pure Python: tools/minigames/make_tiles_words.py [DATA FOLDER]. The outputs are committed.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from make_furniture import write_png  # noqa: E402

KINDS = [(214, 92, 48), (56, 142, 196), (92, 178, 72), (226, 190, 60), (150, 88, 190), (60, 180, 170),
         (220, 110, 160)]
TILE = 56


def canvas(width, height):
    return [[(0, 0, 0, 0) for _ in range(width)] for _ in range(height)]


def tile_pixel(x, y, colour, glow):
    """A rounded plate with a darker rim and a lighter middle spot (the kind's mark)."""
    cx = cy = (TILE - 1) / 2.0
    # Rounded square: distance outside a 20 x 20 core.
    dx = max(abs(x - cx) - 18.0, 0.0)
    dy = max(abs(y - cy) - 18.0, 0.0)
    d = math.hypot(dx, dy)
    if d > 8.5:
        return (0, 0, 0, 0)
    r, g, b = colour
    if d > 6.0:   # rim
        k = 0.55 if not glow else 1.0
        if glow:
            return (255, 250, 220, 255)
        return (int(r * k), int(g * k), int(b * k), 255)
    spot = math.hypot(x - cx, y - cy)
    shade = 1.0 + (0.35 if spot < 9 else 0.0) - (y / TILE) * 0.25
    if glow:
        shade += 0.35
    return tuple(min(255, int(c * shade)) for c in (r, g, b)) + (255,)


def make_tiles(root):
    folder = os.path.join(root, "ThoughtMG")
    os.makedirs(folder, exist_ok=True)
    px = canvas(TILE * len(KINDS), TILE * 2)
    for k, colour in enumerate(KINDS):
        for glow in (0, 1):
            for y in range(TILE):
                for x in range(TILE):
                    px[glow * TILE + y][k * TILE + x] = tile_pixel(x, y, colour, glow == 1)
    write_png(os.path.join(folder, "tiles.png"), TILE * len(KINDS), TILE * 2, px)
    for k in range(len(KINDS)):
        for glow, suffix in ((0, ""), (1, "_glow")):
            with open(os.path.join(folder, "tile%d%s.sprite" % (k, suffix)), "w") as out:
                out.write('<?xml version="1.0" encoding="UTF-8"?>\n<TAV>\n')
                out.write('  <!-- Tile kind %d%s (made by tools/minigames/make_tiles_words.py). -->\n'
                          % (k, ", glowing" if glow else ""))
                out.write('  <GxSpriteResource texture="ThoughtMG/tiles.png">\n')
                out.write('    <Animation id="tile">\n')
                out.write('      <Cells texture="ThoughtMG/tiles.png" coordinates="%d,%d,%d,%d" refpixel="0,0"/>\n'
                          % (k * TILE, glow * TILE, TILE, TILE))
                out.write('    </Animation>\n  </GxSpriteResource>\n</TAV>\n')
    # The glint: a star growing and fading over 8 frames, white (drawn additively).
    frames = 8
    g = canvas(TILE * frames, TILE)
    for f in range(frames):
        size = 6 + 20 * math.sin(math.pi * (f + 0.5) / frames)
        for y in range(TILE):
            for x in range(TILE):
                dx = abs(x - 40)
                dy = abs(y - 14)
                v = max(0.0, 1.0 - (dx * dy) / (size * 1.5) - math.hypot(dx, dy) / (size * 1.2))
                a = int(255 * min(1.0, v))
                if a > 0:
                    g[y][f * TILE + x] = (255, 255, 235, a)
    write_png(os.path.join(folder, "glint.png"), TILE * frames, TILE, g)
    coords = ",".join("%d,0,%d,%d" % (f * TILE, TILE, TILE) for f in range(frames))
    with open(os.path.join(folder, "glint.sprite"), "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<TAV>\n')
        out.write('  <!-- The glint over a tile: 8 frames, 3 animation frames each (made by\n'
                  '       tools/minigames/make_tiles_words.py). -->\n')
        out.write('  <GxSpriteResource texture="ThoughtMG/glint.png">\n')
        out.write('    <Animation id="sparkle">\n')
        out.write('      <Cells texture="ThoughtMG/glint.png" coordinates="%s" framesPerCell="3" refpixel="0,0"/>\n'
                  % coords)
        out.write('    </Animation>\n  </GxSpriteResource>\n</TAV>\n')


BAR = (255, 196, 64)


def disc_alpha(x, y, cx, cy, radius):
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    if d > radius:
        return 0
    return int(120 * min(1.0, radius - d + 0.5))


def make_bar(root):
    folder = os.path.join(root, "WordSearchMG", "sprites")
    os.makedirs(folder, exist_ok=True)
    width, height = 313, 36 + 64
    px = canvas(width, height)
    # cap_left: a half disc whose centre is its rotate centre (19, 17); the rest of the cell
    # carries the band on to the right.
    pieces = {}
    x0 = 0
    for x in range(38):
        for y in range(34):
            a = disc_alpha(x, y, 19, 17, 16) if x < 19 else (120 if 1 <= y <= 32 else 0)
            if a:
                px[y][x0 + x] = BAR + (a,)
    pieces["cap_left"] = (x0, 0, 38, 34, 19, 17)
    x0 = 40
    for x in range(19):
        for y in range(34):
            if 1 <= y <= 32:
                px[y][x0 + x] = BAR + (120,)
    pieces["tileable_mid"] = (x0, 0, 19, 34, 9, 17)
    x0 = 62
    for x in range(30):
        for y in range(34):
            a = disc_alpha(x, y, 15, 17, 16) if x >= 15 else (120 if 1 <= y <= 32 else 0)
            if a:
                px[y][x0 + x] = BAR + (a,)
    pieces["cap_right"] = (x0, 0, 30, 34, 15, 17)
    x0 = 96
    for x in range(32):
        for y in range(36):
            a = disc_alpha(x, y, 16, 18, 16)
            if a:
                px[y][x0 + x] = BAR + (a,)
    pieces["cap_circle"] = (x0, 0, 32, 36, 16, 18)
    # The strike-through: a dark ink stroke across the whole width, low in its cell: the game
    # places the cell 12 pixels above the entry's top and halves its height, so the stroke
    # crosses the middle of the entry's letters.
    for x in range(313):
        for y in range(36, 100):
            d = abs(y - 80 + 2 * math.sin(x / 40.0))
            if d < 4:
                px[y][x] = (70, 30, 10, 230)
    pieces["strike"] = (0, 36, 313, 64, 0, 0)
    write_png(os.path.join(folder, "bar.png"), width, height, px)
    # The game turns each piece about its rotate centre (the last two numbers, documentation
    # here) and places that centre on the line; the cells keep their top-left reference.
    for name, (x, y, w, h, _rx, _ry) in pieces.items():
        with open(os.path.join(folder, name + ".sprite"), "w") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?>\n<TAV>\n')
            out.write('  <!-- "%s" of the word-search bar pictures (made by tools/minigames/make_tiles_words.py). -->\n'
                      % name)
            out.write('  <GxSpriteResource texture="WordSearchMG/sprites/bar.png">\n')
            out.write('    <Animation id="%s">\n' % name)
            out.write('      <Cells texture="WordSearchMG/sprites/bar.png" coordinates="%d,%d,%d,%d" refpixel="%d,%d"/>\n'
                      % (x, y, w, h, 0, 0))
            out.write('    </Animation>\n  </GxSpriteResource>\n</TAV>\n')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
    make_tiles(root)
    make_bar(root)


if __name__ == "__main__":
    main()
