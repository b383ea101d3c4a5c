#!/usr/bin/env python3
"""Makes the sample data of the spot-the-difference game and the mini-games' common pictures:

  data/SceneEditor/Environments/level_RooftopGreenhouse/ (the folder of the phase "teacup")
    arsenal.png, arsenal.sprite      the painting, a Venetian water gate seen from the rooftops
                                     (512 x 512; the layout shows 400 x 420 of it)
    <name>.png, <name>.sprite        one small picture per object drawn over the painting
    Difference.xml                   the scene file: the painting ("BGPainting"), the objects and
                                     the glows of two of them ("EFFECT_lantern", "EFFECT_star"),
                                     and one object that no layout lists ("signboard")
  data/MinigameCommon/backdrop.png, minigame.sprite
                                     the backdrop behind every mini-game (256 x 192, drawn 4x)
  data/Sound/Object_Select_Success0.wav .. 5.wav, Scene_Complete.wav
                                     the find sounds (rising chimes) and the win fanfare (sox)

The painting is drawn from a fixed seed, so every run makes the same bytes. The middle pixel of
every object is opaque (the pixel-exact hit test finds an object clicked there).
Pure Python (zlib and struct) and sox: tools/minigames/make_difference.py. The outputs are
committed.
"""
import math
import os
import random
import struct
import subprocess
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCENE_DIR = "SceneEditor/Environments/level_RooftopGreenhouse"
COMMON_DIR = "MinigameCommon"

# The objects: name, painting position (top-left, in painting pixels), size, drawing function.
# Positions lie inside the shown rectangle (40, 40, 400, 420).
OBJECTS = [
    ("gull", (110, 70), (40, 24)),
    ("flag", (330, 58), (36, 28)),
    ("window", (250, 150), (28, 40)),
    ("lantern", (190, 222), (24, 40)),
    ("anchor", (150, 318), (36, 40)),
    ("barrel", (370, 318), (36, 44)),
    ("gondola", (80, 402), (96, 28)),
    ("star", (392, 96), (28, 28)),
]
EFFECTS = [("lantern", (24, 40)), ("star", (28, 28))]
DECOY = ("signboard", (300, 250), (40, 24))


def write_png(path, width, height, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = c + (255,)
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.put(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                    self.put(x, y, c)

    def poly(self, points, c):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(points)):
                (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
                if (y0 <= y + 0.5 < y1) or (y1 <= y + 0.5 < y0):
                    xs.append(x0 + (y + 0.5 - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, width, c):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c)


def painting():
    rng = random.Random(4101)
    w = h = 512
    c = Canvas(w, h)
    sky_top, sky_low = (88, 132, 190), (236, 200, 150)
    for y in range(h):
        for x in range(w):
            c.px[y][x] = mix(sky_top, sky_low, y / 300.0) + (255,)
    # The distant lagoon and the quay water.
    for y in range(300, h):
        for x in range(w):
            t = (y - 300) / 212.0
            base = mix((70, 120, 140), (30, 60, 80), t)
            ripple = 10 * math.sin(x * 0.09 + y * 0.6) * math.sin(y * 0.13)
            c.px[y][x] = tuple(clamp(v + ripple) for v in base) + (255,)
    # The arsenal walls: brick with a crenellated top.
    wall = (170, 92, 62)
    c.rect(20, 170, 500, 320, wall)
    for x in range(20, 500, 24):
        c.rect(x, 158, x + 14, 172, wall)
    for y in range(172, 320, 8):
        off = 0 if (y // 8) % 2 else 8
        for x in range(20 + off, 500, 16):
            c.rect(x, y, x + 1, y + 8, (140, 72, 48, 255))
        c.rect(20, y, 500, y + 1, (150, 80, 54, 255))
    # The water gate: an arch into darkness.
    c.rect(200, 230, 320, 320, (36, 28, 30))
    c.disc(260, 232, 60, (36, 28, 30))
    # The two gate towers.
    for tx in (150, 330):
        c.rect(tx, 100, tx + 44, 320, (186, 110, 74))
        c.poly([(tx - 6, 100), (tx + 22, 62), (tx + 50, 100)], (120, 60, 44))
        c.rect(tx + 16, 130, tx + 28, 152, (50, 36, 36))
    # The lion relief over the gate.
    c.disc(260, 198, 14, (222, 196, 120))
    c.disc(260, 198, 8, (190, 150, 80))
    # Mooring posts and reflections.
    for px in range(40, 500, 58):
        c.rect(px, 300, px + 7, 360, (96, 62, 40))
        c.rect(px, 290, px + 7, 300, (220, 200, 160))
    for _ in range(400):
        x, y = rng.randrange(0, w), rng.randrange(330, h)
        c.rect(x, y, x + rng.randrange(4, 14), y + 1, (200, 220, 230, 255))
    # A few clouds.
    for cx, cy in ((90, 40), (240, 30), (430, 60)):
        for k in range(5):
            c.disc(cx + k * 12 - 24, cy + (k % 2) * 4, 14 - abs(k - 2) * 2, (246, 240, 232))
    return c


def draw_object(name, size):
    w, h = size
    c = Canvas(w, h)
    if name == "gull":
        # A filled bird seen from below: broad wings raised in a shallow M, grey outline, dark
        # tips and a white body, so a click anywhere on what the player sees lands on it.
        wings = [(1, 13), (7, 5), (13, 3), (20, 8), (27, 3), (33, 5), (39, 13),
                 (31, 11), (24, 16), (20, 21), (16, 16), (9, 11)]
        c.poly(wings, (120, 124, 132))
        inner = [(4, 12), (8, 7), (13, 5), (20, 10), (27, 5), (32, 7), (36, 12),
                 (30, 10), (23, 14), (20, 18), (17, 14), (10, 10)]
        c.poly(inner, (246, 246, 248))
        c.poly([(1, 13), (7, 5), (9, 8), (5, 12)], (60, 60, 64))
        c.poly([(39, 13), (33, 5), (31, 8), (35, 12)], (60, 60, 64))
        c.disc(20, 14, 4, (250, 250, 250))
        c.disc(20, 9.5, 2.2, (250, 250, 250))
        c.put(20, 8, (230, 170, 60))
    elif name == "flag":
        c.rect(2, 0, 5, 28, (60, 40, 30))
        c.poly([(5, 2), (35, 14), (5, 26)], (200, 40, 40))
        c.disc(15, 14, 3, (250, 210, 80))
    elif name == "window":
        c.rect(0, 8, 28, 40, (60, 44, 40))
        c.disc(14, 10, 13, (60, 44, 40))
        c.rect(4, 12, 24, 38, (250, 214, 120))
        c.disc(14, 12, 9, (250, 214, 120))
        c.rect(13, 4, 15, 38, (60, 44, 40))
        c.rect(4, 24, 24, 26, (60, 44, 40))
    elif name == "lantern":
        c.rect(10, 0, 14, 8, (40, 40, 40))
        c.rect(4, 8, 20, 12, (40, 40, 40))
        c.rect(6, 12, 18, 32, (255, 220, 110))
        c.rect(4, 32, 20, 36, (40, 40, 40))
        c.rect(11, 12, 13, 32, (60, 50, 40))
    elif name == "anchor":
        col = (40, 44, 52)
        c.disc(18, 5, 5, col)
        c.disc(18, 5, 2, (0, 0, 0, 0))
        c.rect(16, 9, 20, 36, col)
        c.rect(8, 14, 28, 17, col)
        c.line(2, 24, 18, 38, 4, col)
        c.line(34, 24, 18, 38, 4, col)
    elif name == "barrel":
        c.rect(4, 2, 32, 42, (150, 96, 50))
        c.rect(2, 8, 34, 36, (150, 96, 50))
        for y in (8, 20, 32):
            c.rect(2, y, 34, y + 3, (70, 60, 60))
        for x in (12, 22):
            c.rect(x, 2, x + 1, 42, (120, 74, 40))
    elif name == "gondola":
        c.poly([(0, 10), (96, 6), (84, 22), (12, 22)], (24, 22, 26))
        c.rect(40, 4, 60, 12, (140, 40, 40))
        c.line(86, 8, 92, 0, 2, (220, 200, 120))
        c.line(20, 6, 8, 27, 2, (120, 80, 40))
    elif name == "star":
        pts = []
        for k in range(10):
            r = 13 if k % 2 == 0 else 5.5
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((14 + r * math.cos(a), 14 + r * math.sin(a)))
        c.poly(pts, (255, 236, 120))
    elif name == "signboard":
        c.rect(0, 0, 40, 24, (110, 70, 40))
        c.rect(4, 4, 36, 20, (220, 190, 130))
    return c


def glow(size):
    w, h = size
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            d = math.hypot((x + 0.5 - w / 2) / (w / 2), (y + 0.5 - h / 2) / (h / 2))
            c.px[y][x] = (255, 230, 140, clamp(120 * max(0.0, 1.0 - d) ** 1.5))
    return c


def backdrop():
    w, h = 256, 192
    c = Canvas(w, h)
    rng = random.Random(7)
    grain = [rng.uniform(-8, 8) for _ in range(h)]
    for y in range(h):
        for x in range(w):
            t = math.hypot(x - w / 2, y - h / 2) / 160.0
            base = mix((112, 74, 46), (52, 32, 20), t)
            g = grain[y] + 6 * math.sin(x * 0.05 + y * 0.3)
            c.px[y][x] = tuple(clamp(v + g) for v in base) + (255,)
    return c


def sprite_file(path, comment, anim, texture, w, h):
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write("<!-- %s (made by tools/minigames/make_difference.py) -->\n" % comment)
        out.write("<TAV>\n")
        out.write('  <GxSpriteResource texture="%s">\n' % texture)
        out.write('    <Animation id="%s">\n' % anim)
        out.write('      <Cells texture="%s" coordinates="0,0,%d,%d" refpixel="0,0"/>\n' % (texture, w, h))
        out.write("    </Animation>\n  </GxSpriteResource>\n</TAV>\n")


def save(canvas, rel):
    write_png(os.path.join(ROOT, "data", rel), canvas.w, canvas.h, canvas.px)


def scene():
    folder = os.path.join(ROOT, "data", SCENE_DIR)
    os.makedirs(folder, exist_ok=True)
    save(painting(), SCENE_DIR + "/arsenal.png")
    sprite_file(os.path.join(folder, "arsenal.sprite"), "The arsenal painting", "painting",
                SCENE_DIR + "/arsenal.png", 512, 512)
    actors = ['    <UIActor id="BGPainting" spriteResource="%s/arsenal.sprite" position="0,0" rotateCenter="0,0"/>'
              % SCENE_DIR]
    sizes = dict((n, s) for n, _, s in OBJECTS)
    positions = dict((n, p) for n, p, _ in OBJECTS)
    for name, size in EFFECTS:
        g = glow((size[0] + 24, size[1] + 24))
        save(g, "%s/glow_%s.png" % (SCENE_DIR, name))
        sprite_file(os.path.join(folder, "glow_%s.sprite" % name), "The glow around the %s" % name, "glow",
                    "%s/glow_%s.png" % (SCENE_DIR, name), g.w, g.h)
        px, py = positions[name]
        actors.append('    <UIActor id="EFFECT_%s" spriteResource="%s/glow_%s.sprite" position="%d,%d" rotateCenter="0,0"/>'
                      % (name, SCENE_DIR, name, px - 12, py - 12))
    for name, pos, size in OBJECTS + [DECOY]:
        save(draw_object(name, size), "%s/%s.png" % (SCENE_DIR, name))
        sprite_file(os.path.join(folder, "%s.sprite" % name), "The %s" % name, "object",
                    "%s/%s.png" % (SCENE_DIR, name), size[0], size[1])
        actors.append('    <UIActor id="%s" spriteResource="%s/%s.sprite" position="%d,%d" rotateCenter="0,0"/>'
                      % (name, SCENE_DIR, name, pos[0], pos[1]))
    with open(os.path.join(folder, "Difference.xml"), "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write("<!-- The spot-the-difference scene of the water gate (made by\n"
                  "     tools/minigames/make_difference.py): the painting, the glows drawn under two of\n"
                  "     the objects, the objects (the layout lists all but the signboard). Positions are\n"
                  "     the top-left corners in painting pixels. -->\n")
        out.write("<TAV>\n  <UILayer id=\"DifferenceScene\">\n")
        out.write("\n".join(actors) + "\n")
        out.write("  </UILayer>\n</TAV>\n")
    del sizes


def common():
    folder = os.path.join(ROOT, "data", COMMON_DIR)
    os.makedirs(folder, exist_ok=True)
    save(backdrop(), COMMON_DIR + "/backdrop.png")
    sprite_file(os.path.join(folder, "minigame.sprite"), "The backdrop behind every mini-game", "backdrop",
                COMMON_DIR + "/backdrop.png", 256, 192)


def sounds(data=os.path.join(ROOT, "data")):
    """The find chimes Object_Select_Success0..5.wav and the fanfare Scene_Complete.wav, shared by
    the mini-games and the hidden-object scene (tools/scene/make_scene.py calls this)."""
    sound = os.path.join(data, "Sound")
    os.makedirs(sound, exist_ok=True)
    pitch = 660
    for n in range(6):
        subprocess.check_call(["sox", "-R", "-n", "-r", "22050", "-c", "1", "-b", "16",
                               os.path.join(sound, "Object_Select_Success%d.wav" % n),
                               "synth", "0.25", "sine", str(pitch), "sine", str(pitch * 1.5),
                               "remix", "1,2", "fade", "0.005", "0.25", "0.2", "vol", "0.5"])
        pitch = int(pitch * 1.12)
    subprocess.check_call(["sox", "-R", "-n", "-r", "22050", "-c", "1", "-b", "16",
                           os.path.join(sound, "Scene_Complete.wav"),
                           "synth", "0.9", "sine", "523", "sine", "659", "sine", "784",
                           "remix", "1,2,3", "fade", "0.01", "0.9", "0.4", "vol", "0.5"])


if __name__ == "__main__":
    scene()
    common()
    sounds()
    print("made data/%s, data/%s and the mini-game sounds" % (SCENE_DIR, COMMON_DIR))
