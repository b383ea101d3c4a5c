#!/usr/bin/env python3
"""Makes the sample hidden-object scene "harbour.quay" of the sample game flow (env
"level_HarbourQuay", merge "HarbourQuay.xml": the harbour master's loft) and what it loads:

  data/SceneEditor/Environments/level_HarbourQuay/
      background.png       1024 x 640 the painted loft (walls, beams, window, floor, shelves)
      items/<id>.png       one picture per item actor, drawn with an alpha shape
      shelf.png            the clickable "STATIC_shelf" (no item)
      items.sprite         one animation per picture (reference pixel 0, 0)
      plates.sprite, spam_plate.png, torch_panel.png, loading_plate.png, torch_glow.png
                           the plates of the spam warning, the torch popup and the loading screen,
                           and the torch's glow
      HarbourQuay.xml      the scene XML: properties, animations, string table, the game layer
                           with the items, the HUD with the list templates, the spam warning,
                           the torch popup, the main layer "Cursor" and the loading layer
  data/UI_IngameCommon/
      hud.png, hud.sprite  the strike-through mark
  data/Loc/<language>/txtHarbourQuay/items.str
                       the item names (the list labels), the HUD's and popups' texts, the
                       combo note, the result headings and the formats, in English and German
  data/Sound/              the label fade, the ticker and the spam warning; the find chimes and
                           the completion fanfare through the mini-games' generator
                           (tools/minigames/make_difference.py, which needs sox); Wind.wav (the
                           scene's background sound)

The items: 31 categories (among them the flow's list: lantern, rope, compass, bell, oar and
the key item brass_key) in the three difficulties, some with several actors ("coin" 3,
"feather" 2, "candle" 2, "bottle" 2, "rope" 2: 37 item actors), a "lantern", one "STATIC_" actor and two "EFFECT" actors
that belong to items. Every item is opaque around its middle (at least 14 by 14 pixels), so a
click on its middle finds it. Positions come from a fixed seed: the same on every run.

Python (zlib and struct; sox for the shared chimes): tools/scene/make_scene.py [DATA FOLDER]. Outputs committed.
"""
import importlib.util
import math
import os
import random
import struct
import sys
import wave
import zlib


def write_png(path, width, height, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw += row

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


# ---- shapes: each answers whether a point lies inside ----

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def poly(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
                hit = not hit
        return hit
    return inside


def star(cx, cy, r0, r1, n=5):
    pts = []
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        r = r1 if i % 2 == 0 else r0
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


def paint(width, height, layers):
    """layers: (shape, (r, g, b)) pairs, later ones on top. Shaded from the top-left light and
    rimmed with a dark outline one pixel wide."""
    cover = [[None] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            for shape, colour in layers:
                if shape(x + 0.5, y + 0.5):
                    cover[y][x] = colour
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            c = cover[y][x]
            if c is None:
                row += bytes((0, 0, 0, 0))
                continue
            edge = any(
                not (0 <= x + dx < width and 0 <= y + dy < height) or cover[y + dy][x + dx] is None
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            light = 1.15 - 0.35 * (x / width + y / height) / 2.0
            if edge:
                row += bytes((clamp(c[0] * 0.35), clamp(c[1] * 0.35), clamp(c[2] * 0.35), 255))
            else:
                row += bytes((clamp(c[0] * light), clamp(c[1] * light), clamp(c[2] * light), 255))
        rows.append(bytes(row))
    return rows


# ---- the items: name -> (width, height, layers) ----

GOLD = (226, 180, 60)
BRASS = (196, 150, 70)
WOOD = (140, 92, 52)
DARK = (70, 50, 40)
RED = (190, 50, 45)
GREEN = (80, 150, 70)
BLUE = (70, 110, 190)
WHITE = (235, 232, 220)
GREY = (150, 150, 160)
PURPLE = (130, 80, 160)


def item_shapes(name):
    if name == "lantern":
        return 44, 64, [(rect(8, 14, 36, 58), BRASS), (rect(12, 20, 32, 52), (255, 214, 110)),
                        (ring(22, 10, 5, 9), BRASS), (rect(4, 56, 40, 63), DARK)]
    if name == "coin":
        return 30, 30, [(circle(15, 15, 14), GOLD), (ring(15, 15, 9, 11), (180, 140, 40))]
    if name == "feather":
        return 26, 60, [(ellipse(13, 26, 11, 25), WHITE), (rect(12, 30, 14, 59), GREY)]
    if name == "brass_key":
        return 60, 28, [(ring(13, 14, 5, 12), BRASS), (rect(10, 7, 16, 21), BRASS), (rect(22, 7, 58, 21), BRASS),
                        (rect(46, 17, 50, 26), BRASS), (rect(53, 17, 57, 24), BRASS)]
    if name == "rope":
        return 48, 48, [(ring(24, 24, 6, 22), (180, 150, 100)), (ring(24, 24, 12, 15), (140, 110, 70)),
                        (rect(18, 18, 30, 30), (180, 150, 100))]
    if name == "compass":
        return 44, 44, [(circle(22, 22, 21), BRASS), (circle(22, 22, 16), WHITE),
                        (poly([(22, 6), (27, 22), (22, 38), (17, 22)]), RED)]
    if name == "oar":
        return 30, 80, [(rect(12, 0, 18, 30), WOOD), (ellipse(15, 52, 14, 28), WOOD)]
    if name == "candle":
        return 24, 60, [(rect(4, 18, 20, 59), WHITE), (ellipse(12, 9, 5, 9), (255, 190, 60))]
    if name == "book":
        return 56, 42, [(rect(1, 1, 54, 40), RED), (rect(6, 5, 50, 36), (210, 80, 70)), (rect(1, 30, 54, 40), WHITE)]
    if name == "cup":
        return 44, 38, [(poly([(2, 4), (32, 4), (28, 37), (6, 37)]), WHITE), (ring(33, 18, 5, 10), WHITE)]
    if name == "bottle":
        return 26, 62, [(rect(2, 22, 23, 61), GREEN), (rect(8, 2, 17, 24), GREEN), (ellipse(12.5, 24, 11, 6), GREEN)]
    if name == "apple":
        return 40, 42, [(circle(20, 24, 17), RED), (rect(19, 1, 22, 10), WOOD), (ellipse(28, 6, 7, 3), GREEN)]
    if name == "bell":
        return 42, 46, [(poly([(21, 2), (34, 14), (38, 38), (4, 38), (8, 14)]), BRASS), (circle(21, 41, 5), DARK)]
    if name == "ring":
        return 34, 34, [(ring(17, 19, 3, 15), GOLD), (circle(17, 5, 5), (120, 200, 230))]
    if name == "scroll":
        return 62, 30, [(rect(6, 4, 56, 26), (230, 214, 170)), (ellipse(6, 15, 6, 14), (200, 180, 140)),
                        (ellipse(56, 15, 6, 14), (200, 180, 140))]
    if name == "hourglass":
        return 36, 56, [(rect(0, 0, 35, 6), WOOD), (rect(0, 49, 35, 55), WOOD),
                        (poly([(4, 6), (31, 6), (24, 28), (31, 49), (4, 49), (11, 28)]), (230, 210, 150))]
    if name == "teapot":
        return 60, 44, [(ellipse(28, 26, 20, 16), BLUE), (poly([(44, 24), (59, 10), (59, 16), (46, 32)]), BLUE),
                        (ring(8, 26, 5, 10), BLUE), (circle(28, 9, 5), BLUE)]
    if name == "clock":
        return 46, 46, [(circle(23, 23, 22), WOOD), (circle(23, 23, 17), WHITE), (rect(22, 10, 24, 24), DARK),
                        (rect(22, 22, 33, 24), DARK)]
    if name == "shell":
        return 46, 36, [(ellipse(23, 22, 22, 14), (240, 190, 170)), (poly([(16, 30), (30, 30), (23, 35)]), (240, 190, 170))]
    if name == "mushroom":
        return 44, 44, [(ellipse(22, 16, 21, 14), RED), (rect(16, 16, 28, 43), WHITE), (circle(14, 12, 3), WHITE),
                        (circle(29, 10, 3), WHITE)]
    if name == "star":
        return 46, 46, [(star(23, 24, 9, 22), GOLD)]
    if name == "leaf":
        return 48, 34, [(ellipse(24, 17, 22, 12), GREEN), (rect(4, 16, 44, 18), (50, 110, 50))]
    if name == "dice":
        return 36, 36, [(rect(1, 1, 34, 34), WHITE), (circle(9, 9, 3), DARK), (circle(26, 26, 3), DARK),
                        (circle(26, 9, 3), DARK), (circle(9, 26, 3), DARK)]
    if name == "hat":
        return 60, 40, [(ellipse(30, 33, 29, 6), PURPLE), (rect(14, 4, 46, 33), PURPLE), (rect(14, 24, 46, 29), GOLD)]
    if name == "boot":
        return 46, 54, [(rect(4, 2, 30, 52), WOOD), (rect(4, 36, 44, 52), WOOD)]
    if name == "fish":
        return 58, 30, [(ellipse(24, 15, 22, 12), (120, 170, 200)), (poly([(40, 15), (57, 3), (57, 27)]), (120, 170, 200))]
    if name == "spoon":
        return 28, 60, [(ellipse(14, 12, 12, 12), GREY), (rect(7, 20, 21, 59), GREY)]
    if name == "vase":
        return 36, 56, [(ellipse(18, 34, 17, 21), (90, 140, 170)), (rect(11, 2, 25, 20), (90, 140, 170))]
    if name == "anchor":
        return 48, 56, [(rect(21, 6, 27, 50), GREY), (ring(24, 6, 3, 7), GREY), (rect(10, 14, 38, 19), GREY),
                        (ring(24, 30, 18, 23), GREY), (rect(14, 20, 34, 38), GREY)]
    if name == "heart":
        return 44, 40, [(circle(13, 13, 12), RED), (circle(31, 13, 12), RED), (poly([(2, 17), (42, 17), (22, 39)]), RED)]
    if name == "crown":
        return 56, 38, [(poly([(2, 36), (2, 6), (15, 20), (28, 2), (41, 20), (54, 6), (54, 36)]), GOLD)]
    if name == "gem":
        return 36, 32, [(poly([(8, 2), (28, 2), (35, 11), (18, 31), (1, 11)]), (80, 200, 190))]
    raise ValueError(name)


# (category, difficulty, actor count)
CATEGORIES = [
    ("lantern", "medium", 1), ("coin", "easy", 3), ("feather", "easy", 2), ("brass_key", "easy", 1), ("rope", "medium", 2), ("compass", "easy", 1), ("oar", "hard", 1),
    ("candle", "medium", 2), ("book", "easy", 1), ("cup", "easy", 1), ("bottle", "medium", 2),
    ("apple", "easy", 1), ("bell", "medium", 1), ("ring", "hard", 1), ("scroll", "medium", 1),
    ("hourglass", "medium", 1), ("teapot", "easy", 1), ("clock", "easy", 1), ("shell", "hard", 1),
    ("mushroom", "medium", 1), ("star", "easy", 1), ("leaf", "hard", 1), ("dice", "medium", 1),
    ("hat", "easy", 1), ("boot", "medium", 1), ("fish", "medium", 1), ("spoon", "hard", 1),
    ("vase", "medium", 1), ("anchor", "hard", 1), ("heart", "easy", 1), ("crown", "hard", 1),
]

NAMES = {
    "lantern": "Lantern", "coin": "Gold coin", "feather": "Feather", "brass_key": "Brass key", "rope": "Rope", "compass": "Compass", "oar": "Oar", "candle": "Candle",
    "book": "Red book", "cup": "Cup", "bottle": "Green bottle", "apple": "Apple", "bell": "Bell",
    "ring": "Ring", "scroll": "Scroll", "hourglass": "Hourglass", "teapot": "Teapot", "clock": "Clock",
    "shell": "Sea shell", "mushroom": "Toadstool", "star": "Star", "leaf": "Leaf", "dice": "Die",
    "hat": "Top hat", "boot": "Boot", "fish": "Fish", "spoon": "Spoon", "vase": "Vase", "anchor": "Anchor",
    "heart": "Heart", "crown": "Crown",
}
NAMES_DE = {
    "lantern": "Laterne", "coin": "Goldmünze", "feather": "Feder", "brass_key": "Messingschlüssel", "rope": "Seil",
    "compass": "Kompass", "oar": "Ruder", "candle": "Kerze", "book": "Rotes Buch", "cup": "Tasse",
    "bottle": "Grüne Flasche", "apple": "Apfel", "bell": "Glocke", "ring": "Ring", "scroll": "Schriftrolle",
    "hourglass": "Sanduhr", "teapot": "Teekanne", "clock": "Uhr", "shell": "Muschel", "mushroom": "Fliegenpilz",
    "star": "Stern", "leaf": "Blatt", "dice": "Würfel", "hat": "Zylinder", "boot": "Stiefel", "fish": "Fisch",
    "spoon": "Löffel", "vase": "Vase", "anchor": "Anker", "heart": "Herz", "crown": "Krone",
}

# The scene's texts besides the item names, per language: (key, English, German). The HUD, the
# hint locket, the new-scene note, the torch popup, the loading screen, the combo note, the
# result headings and the formats the scene fills in (points, combo, click penalty, results).
SCENE_TEXTS = [
    ("maingame_score", "Score", "Punkte"),
    ("maingame_hint_tooltip", "A hint: shows one of the items to find", "Ein Hinweis: zeigt einen der gesuchten Gegenstände"),
    ("maingame_new_scene", "A new scene is open", "Ein neuer Ort ist offen"),
    ("maingame_torch_title", "You found the lantern", "Du hast die Laterne gefunden"),
    ("maingame_torch_text", "Hold the right button to light the torch", "Halte die rechte Maustaste, um die Fackel zu entzünden"),
    ("maingame_torch_ok", "OK", "OK"),
    ("maingame_loading", "The harbour master's loft", "Der Dachboden des Hafenmeisters"),
    ("speed_bonus", "Speed bonus!", "Tempobonus!"),
    ("resultheading_result", "Well done!", "Gut gemacht!"),
    ("resultheading_time_is_up", "Time is up", "Die Zeit ist um"),
    ("points_format", "+%d", "+%d"),
    ("speed_bonus_format", "Combo +%d", "Kombo +%d"),
    ("Thy_click_a_lot", "Too many clicks! -%d points", "Zu viele Klicks! -%d Punkte"),
    ("maingame_result_success", "Score %d in %d min %d s", "%d Punkte in %d min %d s"),
    ("maingame_result_time_up", "You found %d of %d items", "Du hast %d von %d Gegenständen gefunden"),
]


# ---- pictures as flat RGBA canvases ----

class Canvas:
    """An RGBA picture, width x height, as one flat bytearray (rows top to bottom)."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = bytearray(bytes(fill) * (width * height))

    def alpha(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.px[4 * (y * self.width + x) + 3]
        return 0

    def rows(self):
        w4 = 4 * self.width
        return [bytes(self.px[y * w4:(y + 1) * w4]) for y in range(self.height)]

    def over(self, picture, left, top):
        """Draws the picture with its alpha over this one, its top-left corner at (left, top)."""
        for y in range(picture.height):
            sy = top + y
            if not 0 <= sy < self.height:
                continue
            for x in range(picture.width):
                sx = left + x
                if not 0 <= sx < self.width:
                    continue
                i = 4 * (y * picture.width + x)
                a = picture.px[i + 3]
                if a == 0:
                    continue
                j = 4 * (sy * self.width + sx)
                if a == 255:
                    self.px[j:j + 4] = picture.px[i:i + 4]
                    continue
                for k in range(3):
                    self.px[j + k] = (picture.px[i + k] * a + self.px[j + k] * (255 - a)) // 255
                self.px[j + 3] = max(self.px[j + 3], a)

    def mean_colour(self, left, top, width, height):
        r = g = b = n = 0
        for y in range(max(0, top), min(self.height, top + height)):
            for x in range(max(0, left), min(self.width, left + width)):
                i = 4 * (y * self.width + x)
                r += self.px[i]
                g += self.px[i + 1]
                b += self.px[i + 2]
                n += 1
        return (r / n, g / n, b / n) if n else (0, 0, 0)


def turned_size(width, height, scale, angle):
    """The picture size of a width x height drawing scaled and turned by angle (radians)."""
    c, s = abs(math.cos(angle)), abs(math.sin(angle))
    return (int(math.ceil(scale * (width * c + height * s))) + 2,
            int(math.ceil(scale * (width * s + height * c))) + 2)


def render(width, height, layers, scale=1.0, angle=0.0, tint=None, blend=0.0, rim=0.35):
    """layers: (shape, (r, g, b)) pairs in drawing coordinates (0..width, 0..height), later ones
    on top, drawn scaled and turned about the middle. Colours move by `blend` towards `tint`;
    lit from the top left and rimmed with a darker outline one pixel wide."""
    out_w, out_h = turned_size(width, height, scale, angle)
    c, s = math.cos(angle), math.sin(angle)
    cover = [None] * (out_w * out_h)
    for y in range(out_h):
        dy = y + 0.5 - out_h / 2.0
        for x in range(out_w):
            dx = x + 0.5 - out_w / 2.0
            u = (c * dx + s * dy) / scale + width / 2.0
            v = (-s * dx + c * dy) / scale + height / 2.0
            if not (-1 <= u <= width + 1 and -1 <= v <= height + 1):
                continue
            for shape, colour in layers:
                if shape(u, v):
                    cover[y * out_w + x] = colour
    picture = Canvas(out_w, out_h)
    px = picture.px
    for y in range(out_h):
        for x in range(out_w):
            colour = cover[y * out_w + x]
            if colour is None:
                continue
            if tint is not None:
                colour = tuple(colour[k] * (1.0 - blend) + tint[k] * blend for k in range(3))
            edge = any(not (0 <= x + dx < out_w and 0 <= y + dy < out_h) or cover[(y + dy) * out_w + x + dx] is None
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            light = rim if edge else 1.15 - 0.35 * (x / out_w + y / out_h) / 2.0
            i = 4 * (y * out_w + x)
            px[i:i + 4] = bytes((clamp(colour[0] * light), clamp(colour[1] * light), clamp(colour[2] * light), 255))
    return picture


# ---- the clutter of the storeroom: things that are never on the list ----

BURLAP = (168, 138, 96)
TAR = (58, 50, 44)
IRON = (96, 98, 104)
CORK = (196, 160, 100)
BRICK = (150, 72, 52)
PAINT_RED = (170, 60, 50)


def decoy_shapes(kind):
    if kind == "barrel":
        return 40, 52, [(ellipse(20, 26, 19, 25), WOOD), (rect(1, 10, 39, 14), TAR), (rect(1, 38, 39, 42), TAR),
                        (rect(14, 2, 16, 50), (120, 78, 44))]
    if kind == "crate":
        return 56, 46, [(rect(1, 1, 54, 44), (158, 112, 66)), (rect(1, 14, 54, 16), (110, 74, 42)),
                        (rect(1, 30, 54, 32), (110, 74, 42)), (poly([(1, 40), (6, 44), (54, 6), (49, 1)]), (124, 84, 48))]
    if kind == "sack":
        return 44, 50, [(ellipse(22, 30, 20, 19), BURLAP), (poly([(14, 14), (30, 14), (26, 4), (18, 4)]), BURLAP),
                        (rect(15, 11, 29, 14), TAR)]
    if kind == "buoy":
        return 36, 36, [(circle(18, 18, 17), PAINT_RED), (ring(18, 18, 8, 12), WHITE), (circle(18, 18, 5), TAR)]
    if kind == "bucket":
        return 38, 42, [(poly([(3, 12), (35, 12), (30, 41), (8, 41)]), IRON), (ring(19, 14, 13, 15), TAR),
                        (rect(3, 12, 35, 15), (120, 122, 128))]
    if kind == "basket":
        return 52, 34, [(ellipse(26, 22, 25, 11), (176, 140, 80)), (rect(3, 10, 49, 22), (176, 140, 80)),
                        (rect(3, 14, 49, 15), (130, 100, 56)), (rect(3, 19, 49, 20), (130, 100, 56))]
    if kind == "brick":
        return 30, 14, [(rect(1, 1, 28, 12), BRICK)]
    if kind == "tin":
        return 22, 30, [(rect(1, 5, 20, 28), (160, 164, 170)), (ellipse(10.5, 5, 9.5, 4), (190, 192, 196)),
                        (rect(1, 12, 20, 20), PAINT_RED)]
    if kind == "pipe":
        return 72, 12, [(rect(1, 2, 70, 9), IRON), (rect(1, 1, 6, 10), TAR), (rect(65, 1, 70, 10), TAR)]
    if kind == "hook":
        return 22, 44, [(rect(9, 0, 13, 26), IRON), (ring(11, 31, 5, 10), IRON)]
    if kind == "float":
        return 18, 18, [(circle(9, 9, 8), CORK), (ring(9, 9, 6, 8), (160, 120, 70))]
    if kind == "plank":
        return 92, 14, [(rect(0, 1, 91, 12), (150, 104, 62)), (rect(10, 5, 80, 6), (120, 80, 46))]
    if kind == "chain":
        return 64, 14, [(ring(7 + 10 * i, 7, 3, 6), IRON) for i in range(6)]
    if kind == "glove":
        return 30, 40, [(ellipse(15, 26, 12, 13), (150, 110, 70))] + [
            (rect(5 + 5 * i, 4 + (i % 2) * 2, 8 + 5 * i, 24), (150, 110, 70)) for i in range(4)]
    raise ValueError(kind)


DECOY_KINDS = ("barrel", "crate", "sack", "buoy", "bucket", "basket", "brick", "tin", "pipe", "hook", "float",
               "plank", "chain", "glove")


def room(width, height):
    """The storeroom: the roof beam, the plank wall with its knots, the window, two shelves and
    the floor boards, darker towards the corners."""
    rnd = random.Random(11)
    knots = [(rnd.uniform(0, width), rnd.uniform(0, 420), rnd.uniform(3, 7)) for _ in range(40)]
    canvas = Canvas(width, height)
    px = canvas.px
    for y in range(height):
        for x in range(width):
            if y < 60:  # the roof beam
                r, g, b = 92, 60, 38
                r -= (y % 20 == 0) * 30
            elif y < 440:  # the plank wall
                plank = (x // 64) % 2
                base = 120 + plank * 12
                grain = 8 * math.sin(y * 0.05 + (x // 64) * 1.7 + math.sin(x * 0.02) * 2.0)
                r, g, b = base + grain, base * 0.72 + grain, base * 0.48 + grain * 0.5
                if x % 64 == 0:
                    r, g, b = 60, 40, 28
                for kx, ky, kr in knots:
                    if (x - kx) ** 2 + (y - ky) ** 2 < kr * kr:
                        r, g, b = r * 0.6, g * 0.6, b * 0.6
            else:  # the floor boards
                shade = 1.0 - (y - 440) / 400.0
                r, g, b = 150 * shade + 20, 104 * shade + 10, 66 * shade + 6
                if (y - 440) % 36 == 0:
                    r, g, b = 70, 46, 30
            # The window's light from the top right.
            if 700 <= x <= 880 and 100 <= y <= 300:
                if x in (700, 790, 880) or y in (100, 200, 300) or abs(x - 790) < 3 or abs(y - 200) < 3:
                    r, g, b = 70, 50, 35
                else:
                    r, g, b = 170 + (300 - y) * 0.2, 200 + (300 - y) * 0.15, 230
            # The shelves.
            for top in (170, 330):
                if 40 <= x <= 620 and top <= y <= top + 14:
                    r, g, b = 110, 70, 40
                    if y == top:
                        r, g, b = 160, 110, 70
            d = math.hypot((x - width / 2) / width, (y - height / 2) / height)
            v = 1.0 - 0.5 * d * d
            i = 4 * (y * width + x)
            px[i:i + 4] = bytes((clamp(r * v), clamp(g * v), clamp(b * v), 255))
    return canvas


# ---- the foreground: pieces over the items, so that each is partly hidden ----

def piece_shape(kind, centre, direction, reach, half_length, depth):
    """A piece coming over an item from one side: `direction` is the unit vector from the piece
    towards the item's middle `centre`; the piece's edge nearest the middle lies `reach` pixels
    from it. A "plank" is a band `depth` deep, a "sack" a round heap, both `half_length` either
    side of the line through the middle. Returns (inside(x, y), rim(x, y))."""
    cx, cy = centre
    nx, ny = direction
    tx, ty = -ny, nx
    if kind == "sack":
        ry = depth / 2.0
        ex, ey = cx - nx * (reach + ry), cy - ny * (reach + ry)

        def norm(x, y):
            a = ((x - ex) * tx + (y - ey) * ty) / half_length
            b = ((x - ex) * nx + (y - ey) * ny) / ry
            return a * a + b * b
        return (lambda x, y: norm(x, y) <= 1.0), (lambda x, y: norm(x, y) > 0.86)

    def along(x, y):
        return -((x - cx) * nx + (y - cy) * ny), (x - cx) * tx + (y - cy) * ty

    def inside(x, y):
        d, t = along(x, y)
        return reach <= d <= reach + depth and abs(t) <= half_length

    def rim(x, y):
        d, t = along(x, y)
        return d - reach < 1.5 or reach + depth - d < 1.5 or half_length - abs(t) < 1.5
    return inside, rim


PIECE_COLOURS = {"plank": (132, 90, 54), "sack": BURLAP}


def stamp_piece(overlay, inside, rim, colour, box):
    """Paints the piece into the foreground overlay inside the box (left, top, right, bottom)."""
    left, top, right, bottom = box
    for y in range(max(0, top), min(overlay.height, bottom)):
        for x in range(max(0, left), min(overlay.width, right)):
            if not inside(x + 0.5, y + 0.5):
                continue
            grain = 1.0 + 0.06 * math.sin(x * 0.35 + y * 0.9)
            shade = 0.45 if rim(x + 0.5, y + 0.5) else grain
            i = 4 * (y * overlay.width + x)
            overlay.px[i:i + 4] = bytes((clamp(colour[0] * shade), clamp(colour[1] * shade), clamp(colour[2] * shade), 255))


# ---- the hit test the scene makes: four probes 5 pixels diagonally from the click point ----

PROBES = ((-5, -5), (5, -5), (-5, 5), (5, 5))
SOLID = 200       # an item pixel the click test takes (its threshold is far lower)
MIN_COVER, MAX_COVER = 0.10, 0.40
SMALL = 48        # a small item's longest side is below this
DECOYS_PER_ITEM = 4


def probe_ok(picture, x, y, overlay=None, left=0, top=0):
    """The probe point and its eight neighbours are solid item pixels (and, with an overlay, not
    under the foreground)."""
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            if picture.alpha(x + dx, y + dy) < SOLID:
                return False
            if overlay is not None and overlay.alpha(left + x + dx, top + y + dy) != 0:
                return False
    return True


def probes_held(picture, overlay=None, left=0, top=0):
    """How many of the four probes around the picture's middle (where a player clicks) hold."""
    cx, cy = picture.width // 2, picture.height // 2
    return sum(probe_ok(picture, cx + dx, cy + dy, overlay, left, top) for dx, dy in PROBES)


def coverage(picture, overlay, left, top):
    """The share of the item's solid pixels that the foreground hides."""
    solid = hidden = 0
    for y in range(picture.height):
        for x in range(picture.width):
            if picture.alpha(x, y) >= SOLID:
                solid += 1
                hidden += overlay.alpha(left + x, top + y) != 0
    return hidden / solid if solid else 1.0


def item_geometry(rnd, name, small):
    """The scale and turn of one item actor: a small one fits a square under SMALL pixels. Turns
    that leave fewer than three of the click probes on the item are eased towards upright."""
    width, height, layers = item_shapes(name)
    angle = math.radians(rnd.choice((-1, 1)) * rnd.uniform(12, 48))
    scale = rnd.uniform(0.85, 1.05)
    for turn in (1.0, 0.6, 0.3, 0.0):
        a = angle * turn
        if small:
            c, s = abs(math.cos(a)), abs(math.sin(a))
            s_fit = (SMALL - 5) / max(width * c + height * s, width * s + height * c)
            candidates = (min(s_fit, 1.0),)
        else:
            candidates = (scale, 1.0)
        for sc in candidates:
            picture = render(width, height, layers, sc, a)
            if probes_held(picture) >= 3:
                return sc, a
    return None


def place(rnd, sizes, spacing, taken=()):
    """Spots in the game area (20..1004 x 70..606) for each (key, (w, h)), at least `spacing`
    apart from each other and from the boxes already taken."""
    placed = list(taken)
    spots = {}
    for key, (w, h) in sizes:
        for _ in range(20000):
            x = rnd.randint(20, 1004 - w)
            y = rnd.randint(70, 606 - h)
            if all(x + w + spacing <= px or px + pw + spacing <= x or y + h + spacing <= py or py + ph + spacing <= y
                   for px, py, pw, ph in placed):
                placed.append((x, y, w, h))
                spots[key] = (x, y)
                break
        else:
            raise RuntimeError("no room for " + key)
    return spots


def cover_item(rnd, overlay, picture, left, top, kind):
    """Brings a foreground piece of that kind over the item from one side until it hides a share
    of it between MIN_COVER and MAX_COVER, keeping the click probes in view. False when no side
    would do."""
    w, h = picture.width, picture.height
    centre = (left + w / 2.0, top + h / 2.0)
    box = (left - 12, top - 12, left + w + 12, top + h + 12)
    solid = [(left + x, top + y) for y in range(h) for x in range(w) if picture.alpha(x, y) >= SOLID]
    target = rnd.uniform(0.16, 0.32)
    depth = rnd.uniform(12, 20) if kind == "plank" else rnd.uniform(26, 36)
    half_length = max(w, h) / 2.0 + 10
    start = rnd.uniform(0, 2 * math.pi)
    for k in range(8):
        a = start + k * math.pi / 4
        direction = (math.cos(a), math.sin(a))

        def share(reach):
            inside, _ = piece_shape(kind, centre, direction, reach, half_length, depth)
            hidden = sum(1 for x, y in solid if overlay.alpha(x, y) != 0 or
                         (box[0] <= x < box[2] and box[1] <= y < box[3] and inside(x + 0.5, y + 0.5)))
            return hidden / len(solid)
        near, far = 7.0, max(w, h) / 2.0 + 2
        goal = min(target, share(near))  # a small item may not give the target share from this side
        if goal < MIN_COVER + 0.01:
            continue
        for _ in range(14):  # the farthest reach that still hides the goal share
            mid = (near + far) / 2
            if share(mid) >= goal:
                near = mid
            else:
                far = mid
        if not MIN_COVER <= share(near) <= MAX_COVER:
            continue
        trial = Canvas(overlay.width, overlay.height)
        trial.px[:] = overlay.px
        inside, rim = piece_shape(kind, centre, direction, near, half_length, depth)
        stamp_piece(trial, inside, rim, PIECE_COLOURS[kind], box)
        if probes_held(picture, trial, left, top) >= 3:
            overlay.px[:] = trial.px
            return True
    return False


def build_scene(width=1024, height=640):
    """The storeroom with its clutter, the item actors' pictures and spots, and the foreground.
    Returns (background, foreground, items, shelf spot, decoy count); items are (actor id, category,
    difficulty, picture, x, y). Raises when an item would not be found by a click on its middle,
    or is hidden too little or too much."""
    rnd = random.Random(5)
    actors = []
    for name, difficulty, count in CATEGORIES:
        for n in range(1, count + 1):
            actors.append(("item_%s_%d" % (name, n), name, difficulty))
    geometry = {}
    for k, (aid, name, _) in enumerate(actors):
        g = item_geometry(rnd, name, small=(k % 2 == 0)) or item_geometry(rnd, name, small=False)
        if g is None:
            raise RuntimeError("%s cannot be drawn so that a click on its middle finds it" % aid)
        geometry[aid] = g
    sizes = []
    for aid, name, _ in actors:
        w, h, _ = item_shapes(name)
        sizes.append((aid, turned_size(w, h, geometry[aid][0], geometry[aid][1])))
    # Larger pictures first; 25 pixels apart, so that the pieces over one item (which keep within
    # 12 pixels of it) never reach another.
    sizes.sort(key=lambda entry: -entry[1][0] * entry[1][1])
    spots = place(rnd, [("STATIC_shelf", (120, 60))], 25)
    spots.update(place(rnd, sizes, 25, [spots["STATIC_shelf"] + (120, 60)]))

    background = room(width, height)
    decoys = []
    for _ in range(DECOYS_PER_ITEM * len(actors) + 20):
        kind = rnd.choice(DECOY_KINDS)
        w, h, layers = decoy_shapes(kind)
        picture = render(w, h, layers, rnd.uniform(0.7, 1.3), math.radians(rnd.uniform(-40, 40)))
        decoys.append((rnd.randint(50, height - picture.height // 2), rnd.randint(-10, width - picture.width + 10),
                       picture))
    for bottom, x, picture in sorted(decoys, key=lambda d: d[0]):  # farther back first
        background.over(picture, x, bottom - picture.height)

    foreground = Canvas(width, height)
    items = []
    for k, (aid, name, difficulty) in enumerate(actors):
        x, y = spots[aid]
        w, h, layers = item_shapes(name)
        scale, angle = geometry[aid]
        tw, th = turned_size(w, h, scale, angle)
        tint = background.mean_colour(x, y, tw, th)
        picture = render(w, h, layers, scale, angle, tint, rnd.uniform(0.3, 0.42), rim=0.6)
        kinds = ("plank", "sack") if k % 2 else ("sack", "plank")
        if not any(cover_item(rnd, foreground, picture, x, y, kind) for kind in kinds):
            raise RuntimeError("no foreground piece hides %s as it should" % aid)
        items.append((aid, name, difficulty, picture, x, y))
    check_scene(items, foreground, len(decoys))
    return background, foreground, items, spots["STATIC_shelf"], len(decoys)


def check_scene(items, foreground, decoy_count):
    """What makes the scene a hidden-object scene that can be played by clicking: raises on the
    first item that breaks it."""
    for aid, _, _, picture, x, y in items:
        share = coverage(picture, foreground, x, y)
        if not MIN_COVER <= share <= MAX_COVER:
            raise RuntimeError("%s is %.0f%% hidden" % (aid, 100 * share))
        if probes_held(picture, foreground, x, y) < 3:
            raise RuntimeError("a click on the middle of %s does not find it in view" % aid)
    small = sum(1 for item in items if max(item[3].width, item[3].height) < SMALL)
    if 3 * small < len(items):
        raise RuntimeError("only %d of %d items are small" % (small, len(items)))
    if decoy_count < DECOYS_PER_ITEM * len(items):
        raise RuntimeError("only %d decoys for %d items" % (decoy_count, len(items)))


def shelf(width, height):
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            inside = (0 <= y < 10) or (x < 10 or x >= width - 10)
            if inside:
                row += bytes((clamp(90 + y), 60, 36, 255))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def hud_pictures():
    # The strike-through mark: a red brush stroke 200 x 24, thicker in the middle.
    w, h = 200, 24
    strike = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            half = 3 + 6 * math.sin(math.pi * x / w)
            centre = 12 + 3 * math.sin(x * 0.05)
            a = 255 if abs(y - centre) <= half else 0
            row += bytes((200, 30, 30, a))
        strike.append(bytes(row))
    return strike


# The plates behind the click-spam warning, the torch popup and the loading screen, drawn at
# their full size: (file, animation, width, height, fill RGBA, rim RGBA or None). The torch popup
# has the framed panel of the game's other popups (tools/ui/make_popups.py).
PLATES = (("spam_plate.png", "spamPlate", 500, 80, (120, 20, 10, 255), None),
          ("torch_panel.png", "torchPanel", 480, 288, None, None),
          ("loading_plate.png", "loadingPlate", 1024, 768, (12, 10, 8, 255), None))


# The torch's glow in this scene: the game adds it over the picture in a dim warm colour (at most
# (57, 51, 27) at full light), so the glow is a wide disc at full strength that fades only over
# its outer part; a soft spot fading from its middle added too little to be seen on the loft's
# wood.
TORCH_GLOW_SIZE = 256
TORCH_GLOW_CORE = 0.55  # the part of the radius at full strength


def torch_glow():
    size = TORCH_GLOW_SIZE
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            fade = 1.0 if d <= TORCH_GLOW_CORE else max(0.0, 1.0 - (d - TORCH_GLOW_CORE) / (1.0 - TORCH_GLOW_CORE))
            row += bytes((255, 255, 255, int(round(255 * fade ** 1.5))))
        rows.append(bytes(row))
    return rows


def load_tool(*path):
    """Another generator of this folder tree as a module."""
    spec = importlib.util.spec_from_file_location(path[-1][:-3], os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", *path))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def plate(width, height, fill, rim):
    if fill is None:
        pixel = load_tool("ui", "make_popups.py").framed_panel((44, 56, 74), (22, 28, 40))(width, height)
        return [bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height)]
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            edge = rim and min(x, y, width - 1 - x, height - 1 - y) < 3
            row += bytes(rim if edge else fill)
        rows.append(bytes(row))
    return rows


def write_wav(path, seconds, voice, rate=22050):
    """voice(t) -> sample in -1..1; 16-bit mono."""
    frames = bytearray()
    for i in range(int(seconds * rate)):
        v = max(-1.0, min(1.0, voice(i / rate)))
        frames += struct.pack("<h", int(v * 32000))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def tone(freq, length, volume=0.5, sweep=0.0):
    def voice(t):
        env = min(1.0, t / 0.005) * max(0.0, 1.0 - t / length)
        return volume * env * math.sin(2 * math.pi * (freq + sweep * t) * t)
    return voice


def sounds(data, scene_dir):
    """The scene's sounds: the label's fade, the ten-second ticker, the click-spam warning and the
    loft's wind. The find chimes (higher with each find of a combo) and the completion fanfare are
    the mini-games' own (tools/minigames/make_difference.py, which makes them here too)."""
    sound = os.path.join(data, "Sound")
    os.makedirs(sound, exist_ok=True)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "minigames", "make_difference.py")
    spec = importlib.util.spec_from_file_location("make_difference", path)
    shared = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(shared)
    shared.sounds(data)
    write_wav(os.path.join(sound, "Object_Text_Fade.wav"), 0.3, tone(1320, 0.3, 0.25, -1200))
    write_wav(os.path.join(sound, "10Sec_Ticker.wav"), 1.0,
              lambda t: 0.5 * math.sin(2 * math.pi * 1800 * t) * max(0.0, 1.0 - (t % 0.5) / 0.04))
    write_wav(os.path.join(sound, "Click_Spam_Warning.wav"), 0.5, tone(220, 0.5, 0.5, -120))
    rnd = random.Random(3)
    state = [0.0]

    def wind(t):
        state[0] = 0.995 * state[0] + 0.02 * rnd.uniform(-1, 1)
        return state[0] * (0.6 + 0.4 * math.sin(2 * math.pi * 0.5 * t)) * 2.0
    write_wav(os.path.join(scene_dir, "Wind.wav"), 2.0, wind)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    scene_dir = os.path.join(data, "SceneEditor", "Environments", "level_HarbourQuay")
    os.makedirs(os.path.join(scene_dir, "items"), exist_ok=True)
    os.makedirs(os.path.join(data, "UI_IngameCommon"), exist_ok=True)

    background, foreground, items, shelf_spot, decoy_count = build_scene()
    write_png(os.path.join(scene_dir, "background.png"), 1024, 640, background.rows())
    write_png(os.path.join(scene_dir, "foreground.png"), 1024, 640, foreground.rows())
    write_png(os.path.join(scene_dir, "shelf.png"), 120, 60, shelf(120, 60))
    write_png(os.path.join(data, "UI_IngameCommon", "hud.png"), 200, 24, hud_pictures())
    plates = ['<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
              "  <!-- Made by tools/scene/make_scene.py: the plates of the warning, the torch popup and the loading screen,"
              " and the torch's glow (centred). -->"]
    folder = "SceneEditor/Environments/level_HarbourQuay/"
    plates.append('  <GxSpriteResource texture="%s">' % (folder + PLATES[0][0]))
    for name, anim, w, h, fill, rim in PLATES:
        write_png(os.path.join(scene_dir, name), w, h, plate(w, h, fill, rim))
        plates += ['    <Animation id="%s">' % anim,
                   '      <Cells texture="%s" coordinates="0,0,%d,%d" refpixel="0,0"/>' % (folder + name, w, h),
                   "    </Animation>"]
    write_png(os.path.join(scene_dir, "torch_glow.png"), TORCH_GLOW_SIZE, TORCH_GLOW_SIZE, torch_glow())
    plates += ['    <Animation id="torchGlow">',
               '      <Cells texture="%s" coordinates="0,0,%d,%d" refpixel="%d,%d"/>'
               % (folder + "torch_glow.png", TORCH_GLOW_SIZE, TORCH_GLOW_SIZE, TORCH_GLOW_SIZE // 2, TORCH_GLOW_SIZE // 2),
               "    </Animation>"]
    plates += ["  </GxSpriteResource>", "</TAV>", ""]
    with open(os.path.join(scene_dir, "plates.sprite"), "w") as out:
        out.write("\n".join(plates))

    sounds(data, scene_dir)
    items_dir = os.path.join(scene_dir, "items")
    for old in os.listdir(items_dir):
        if old.endswith(".png"):
            os.remove(os.path.join(items_dir, old))
    for aid, _, _, picture, _, _ in items:
        write_png(os.path.join(items_dir, aid + ".png"), picture.width, picture.height, picture.rows())

    sprite = ['<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
              "  <!-- Made by tools/scene/make_scene.py: one animation per picture of the storeroom. -->",
              '  <GxSpriteResource texture="SceneEditor/Environments/level_HarbourQuay/background.png">']
    for anim, path, (w, h) in (("background", "background.png", (1024, 640)), ("foreground", "foreground.png", (1024, 640)),
                               ("shelf", "shelf.png", (120, 60))):
        sprite += ['    <Animation id="%s">' % anim,
                   '      <Cells texture="SceneEditor/Environments/level_HarbourQuay/%s" coordinates="0,0,%d,%d" refpixel="0,0"/>'
                   % (path, w, h),
                   "    </Animation>"]
    for aid, _, _, picture, _, _ in items:
        sprite += ['    <Animation id="%s">' % aid,
                   '      <Cells texture="SceneEditor/Environments/level_HarbourQuay/items/%s.png" coordinates="0,0,%d,%d" refpixel="0,0"/>'
                   % (aid, picture.width, picture.height),
                   "    </Animation>"]
    sprite += ["  </GxSpriteResource>", "</TAV>", ""]
    with open(os.path.join(scene_dir, "items.sprite"), "w") as out:
        out.write("\n".join(sprite))

    with open(os.path.join(data, "UI_IngameCommon", "hud.sprite"), "w") as out:
        out.write("\n".join([
            '<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
            "  <!-- Made by tools/scene/make_scene.py: the list's strike-through mark. -->",
            '  <GxSpriteResource texture="UI_IngameCommon/hud.png">',
            '    <Animation id="strike">',
            '      <Cells texture="UI_IngameCommon/hud.png" coordinates="0,0,200,24" refpixel="0,0"/>',
            "    </Animation>",
            "  </GxSpriteResource>", "</TAV>", ""]))

    # The scene's string tables, one per language folder (the package "txtHarbourQuay").
    for code, names, column, language in (("US", NAMES, 1, "English"), ("DE", NAMES_DE, 2, "German")):
        strings = ['<?xml version="1.0" encoding="UTF-8"?>',
                   "<!-- Made by tools/scene/make_scene.py (%s): the loft's item names (the list labels), the HUD's "
                   "and popups' texts, the combo note, the result headings and the scene's formats. -->" % language,
                   "<Strings>", "  <Table>"]
        for name, _, _ in CATEGORIES:
            strings.append('    <String id="%s" text="%s"/>' % (name, names[name]))
        for entry in SCENE_TEXTS:
            strings.append('    <String id="%s" text="%s"/>' % (entry[0], entry[column]))
        strings += ["  </Table>", "</Strings>", ""]
        folder = os.path.join(data, "Loc", code, "txtHarbourQuay")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "items.str"), "w", encoding="utf-8") as out:
            out.write("\n".join(strings))

    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "HarbourQuay.xml.in")) as template:
        text = template.read()
    lines = []
    sx, sy = shelf_spot
    lines.append('      <UIActor id="STATIC_shelf" class="UIActorButton" spriteResource="%s" spriteAnim="shelf" '
                 'position="%d,%d" border="0,0,120,60" pixelLevelDetection="0.1"/>' % (SPRITE, sx, sy))
    spots = {}
    for aid, name, difficulty, picture, x, y in items:
        spots[aid] = (x, y, picture.width, picture.height)
        lines.append('      <UIActor id="%s" class="UIActorButton" spriteResource="%s" spriteAnim="%s" position="%d,%d" '
                     'border="0,0,%d,%d" pixelLevelDetection="0.1" category="%s" difficulty="%s"/>'
                     % (aid, SPRITE, aid, x, y, picture.width, picture.height, name, difficulty))
    # The pieces in front of the items.
    lines.append('      <UIActor id="foreground" class="UIActorButton" spriteResource="%s" spriteAnim="foreground" '
                 'position="0,0" border="0,0,1024,640"/>' % SPRITE)
    # Effects that belong to items: sparkles over the lantern and the crown.
    for n, aid in ((1, "item_lantern_1"), (2, "item_crown_1")):
        x, y, w, h = spots[aid]
        lines.append('      <UIActor id="EFFECT%d_%s" class="UIActorEffect" position="%d,%d" resource="Common/Effects/sparkles.psi" '
                     'texture="Common/Effects/sparkles.png" rows="4" cols="1" fps="10" enabled="false"/>'
                     % (n, aid, x + w // 2, y + h // 2))
    print("%d items (%d under %d pixels), %d decoys" % (
        len(items), sum(1 for i in items if max(i[3].width, i[3].height) < SMALL), SMALL, decoy_count))
    text = text.replace("@ITEMS@", "\n".join(lines))
    with open(os.path.join(scene_dir, "HarbourQuay.xml"), "w") as out:
        out.write(text)


SPRITE = "SceneEditor/Environments/level_HarbourQuay/items.sprite"

if __name__ == "__main__":
    main()
