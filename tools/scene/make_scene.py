#!/usr/bin/env python3
"""Makes the sample hidden-object scene "harbour.quay" of the sample game flow (env
"level_HarbourQuay", merge "HarbourQuay.xml": the harbour master's loft) and what it loads:

  data/SceneEditor/Environments/level_HarbourQuay/
      background.png       1024 x 640 the painted loft (walls, beams, window, floor, shelves)
      items/<id>.png       one picture per item actor, drawn with an alpha shape
      shelf.png            the clickable "STATIC_shelf" (no item)
      items.sprite         one animation per picture (reference pixel 0, 0)
      plates.sprite, spam_plate.png, torch_panel.png, loading_plate.png
                           the plates of the spam warning, the torch popup and the loading screen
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
        return 60, 28, [(ring(13, 14, 5, 12), BRASS), (rect(10, 8, 16, 20), BRASS), (rect(22, 8, 58, 20), BRASS),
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
        return 24, 60, [(rect(5, 18, 19, 59), WHITE), (ellipse(12, 9, 5, 9), (255, 190, 60))]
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
        return 28, 60, [(ellipse(14, 12, 12, 12), GREY), (rect(8, 20, 20, 59), GREY)]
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


def draw_item(name):
    width, height, layers = item_shapes(name)
    rows = paint(width, height, layers)
    # A click on the middle must find the item: the four points 5 pixels diagonally from it
    # are opaque.
    cx, cy = width // 2, height // 2
    for dx, dy in ((-5, -5), (5, -5), (-5, 5), (5, 5)):
        if rows[cy + dy][4 * (cx + dx) + 3] == 0:
            raise RuntimeError("%s is see-through at (%d, %d)" % (name, cx + dx, cy + dy))
    return width, height, rows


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


def background(width, height):
    rnd = random.Random(11)
    knots = [(rnd.uniform(0, width), rnd.uniform(0, 420), rnd.uniform(3, 7)) for _ in range(40)]
    rows = []
    for y in range(height):
        row = bytearray()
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
            # A vignette.
            d = math.hypot((x - width / 2) / width, (y - height / 2) / height)
            v = 1.0 - 0.5 * d * d
            row += bytes((clamp(r * v), clamp(g * v), clamp(b * v), 255))
        rows.append(bytes(row))
    return rows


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
# their full size: (file, animation, width, height, fill RGBA, rim RGBA or None).
PLATES = (("spam_plate.png", "spamPlate", 500, 80, (120, 20, 10, 255), None),
          ("torch_panel.png", "torchPanel", 480, 288, (30, 40, 54, 240), (200, 170, 90, 255)),
          ("loading_plate.png", "loadingPlate", 1024, 768, (12, 10, 8, 255), None))


def plate(width, height, fill, rim):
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


def place_items(rnd, sizes):
    """Positions inside the game area (0..1000 x 70..610) that do not overlap."""
    placed = []
    spots = {}
    for key, (w, h) in sizes:
        for _ in range(5000):
            x = rnd.randint(20, 1004 - w)
            y = rnd.randint(70, 606 - h)
            if all(x + w + 8 < px or px + pw + 8 < x or y + h + 8 < py or py + ph + 8 < y for px, py, pw, ph in placed):
                placed.append((x, y, w, h))
                spots[key] = (x, y)
                break
        else:
            raise RuntimeError("no room for " + key)
    return spots


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    scene_dir = os.path.join(data, "SceneEditor", "Environments", "level_HarbourQuay")
    os.makedirs(os.path.join(scene_dir, "items"), exist_ok=True)
    os.makedirs(os.path.join(data, "UI_IngameCommon"), exist_ok=True)

    write_png(os.path.join(scene_dir, "background.png"), 1024, 640, background(1024, 640))
    write_png(os.path.join(scene_dir, "shelf.png"), 120, 60, shelf(120, 60))
    write_png(os.path.join(data, "UI_IngameCommon", "hud.png"), 200, 24, hud_pictures())
    plates = ['<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
              "  <!-- Made by tools/scene/make_scene.py: the plates of the warning, the torch popup and the loading screen. -->"]
    folder = "SceneEditor/Environments/level_HarbourQuay/"
    plates.append('  <GxSpriteResource texture="%s">' % (folder + PLATES[0][0]))
    for name, anim, w, h, fill, rim in PLATES:
        write_png(os.path.join(scene_dir, name), w, h, plate(w, h, fill, rim))
        plates += ['    <Animation id="%s">' % anim,
                   '      <Cells texture="%s" coordinates="0,0,%d,%d" refpixel="0,0"/>' % (folder + name, w, h),
                   "    </Animation>"]
    plates += ["  </GxSpriteResource>", "</TAV>", ""]
    with open(os.path.join(scene_dir, "plates.sprite"), "w") as out:
        out.write("\n".join(plates))

    sounds(data, scene_dir)
    pictures = {}
    for name, _, _ in CATEGORIES:
        w, h, rows = draw_item(name)
        write_png(os.path.join(scene_dir, "items", name + ".png"), w, h, rows)
        pictures[name] = (w, h)

    sprite = ['<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
              "  <!-- Made by tools/scene/make_scene.py: one animation per picture of the loft. -->",
              '  <GxSpriteResource texture="SceneEditor/Environments/level_HarbourQuay/background.png">',
              '    <Animation id="background">',
              '      <Cells texture="SceneEditor/Environments/level_HarbourQuay/background.png" coordinates="0,0,1024,640" refpixel="0,0"/>',
              "    </Animation>",
              '    <Animation id="shelf">',
              '      <Cells texture="SceneEditor/Environments/level_HarbourQuay/shelf.png" coordinates="0,0,120,60" refpixel="0,0"/>',
              "    </Animation>"]
    for name, (w, h) in pictures.items():
        sprite += ['    <Animation id="%s">' % name,
                   '      <Cells texture="SceneEditor/Environments/level_HarbourQuay/items/%s.png" coordinates="0,0,%d,%d" refpixel="0,0"/>'
                   % (name, w, h),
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

    # Item actors in a fixed order; the positions from a fixed seed.
    actors = []
    for name, difficulty, count in CATEGORIES:
        for n in range(1, count + 1):
            actors.append(("item_%s_%d" % (name, n), name, difficulty))
    rnd = random.Random(5)
    sizes = [("STATIC_shelf", (120, 60))] + [(aid, pictures[name]) for aid, name, _ in actors]
    spots = place_items(rnd, sizes)

    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "HarbourQuay.xml.in")) as template:
        text = template.read()
    lines = []
    sx, sy = spots["STATIC_shelf"]
    lines.append('      <UIActor id="STATIC_shelf" class="UIActorButton" spriteResource="%s" spriteAnim="shelf" '
                 'position="%d,%d" border="0,0,120,60" pixelLevelDetection="0.1"/>' % (SPRITE, sx, sy))
    for aid, name, difficulty in actors:
        x, y = spots[aid]
        w, h = pictures[name]
        lines.append('      <UIActor id="%s" class="UIActorButton" spriteResource="%s" spriteAnim="%s" position="%d,%d" '
                     'border="0,0,%d,%d" pixelLevelDetection="0.1" category="%s" difficulty="%s"/>'
                     % (aid, SPRITE, name, x, y, w, h, name, difficulty))
    # Effects that belong to items: sparkles over the lantern and the crown.
    for n, aid in ((1, "item_lantern_1"), (2, "item_crown_1")):
        x, y = spots[aid]
        w, h = pictures[aid.split("_")[1]]
        lines.append('      <UIActor id="EFFECT%d_%s" class="UIActorEffect" position="%d,%d" resource="Common/Effects/sparkles.psi" '
                     'texture="Common/Effects/sparkles.png" rows="4" cols="1" fps="10" enabled="false"/>'
                     % (n, aid, x + w // 2, y + h // 2))
    text = text.replace("@ITEMS@", "\n".join(lines))
    with open(os.path.join(scene_dir, "HarbourQuay.xml"), "w") as out:
        out.write(text)


SPRITE = "SceneEditor/Environments/level_HarbourQuay/items.sprite"

if __name__ == "__main__":
    main()
