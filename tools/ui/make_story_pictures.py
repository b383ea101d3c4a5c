#!/usr/bin/env python3
"""Makes the pictures of the sample story boards (painted shapes, drawn on a 240 x 170 canvas and
scaled up to the size each has on the board), with their sprite files:

  Moneyshots/quay/quay.png     the harbour quay at dusk (the prologue's clue picture, 480 x 340)
  Moneyshots/gulls/gulls.png   gulls over the water (the gull interlude's clue picture, 523 x 371)
  Moneyshots/dawn/dawn.png     dawn over the sea (the epilogue's clue picture, 523 x 371)
  StoryBoard/lamp.png          a lit street lamp (218 x 371, the canvas's middle)
  StoryBoard/lighthouse.png    the lighthouse on its rock (218 x 371, the canvas's middle)
  StoryBoard/blackboard.png    the blackboard (944 x 304) in its wooden frame
  StoryBoard/rule.png          a chalk rule (640 x 3) above and below a short page
  StoryBoard/divider.png       a chalk rule (192 x 2) above and below the next button

The board (StoryBoard/StoryBoard.xml) is laid out for these sizes: the pictures in a row above the
blackboard, so that on every board the pictures and the blackboard cover at least two thirds of
the board's inner area (976 x 720), and the next button on the blackboard's lower right corner.
  SceneEditor/UI/SceneMenu/highlight.png, locbutton.png, selector.png
                               the book's location highlight (368 x 72), the hit plate of a
                               location (352 x 64, nearly clear) and the scene selector frame
                               (172 x 125)
  SceneEditor/UI/SceneMenu/quay_thumb.png, shells_thumb.png, locked_thumb.png
                               the location book's scene pictures (the quay, the gulls over
                               the shore for the shell game, a grey locked plate)
  Common/UI/plates.sprite, Common/UI/Plates/*.png
                               full-size plates of the screens whose layers fade (the location
                               book's page plates, the story board's loading plate, the
                               completion screen's lamps, the story book's HUD): a layer fade
                               plays every channel of an actor's animation, scale among them,
                               so a small plate scaled up by its actor would shrink back
  SceneEditor/UI/SceneMenu/plates.sprite, bookBg.png
                               the location book's backdrop, in the book's own package
  Credits/plates.sprite, Credits/progressBg.png
                               the completion screen's backdrop, in the package that screen
                               and the credits load (full-window plates only one screen shows
                               stay out of Common, which is decoded before the first splash
                               and kept for the whole run)

Pure Python (zlib and struct only): tools/ui/make_story_pictures.py [DATA FOLDER].
The outputs are committed.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_furniture import write_png  # noqa: E402

# The picture being painted: its size in pixels (W, H), its scale from the 240 x 170 canvas the
# paintings are drawn on (S) and the canvas column at its left edge (OX), for a picture that
# shows the canvas's middle only.
W, H = 240, 170
S, OX = 1.0, 0


def px(v):
    """A canvas coordinate (a row, or a column from OX) in the picture's pixels."""
    return int(round(v * S))


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def sky(top, bottom, horizon):
    rows = []
    canvas_h = H / S
    for y in range(H):
        v = y / S
        if v < horizon:
            c = mix(top, bottom, v / max(1, horizon))
        else:
            c = mix((30, 60, 90), (10, 30, 50), (v - horizon) / max(1, canvas_h - horizon))
        rows.append([c + (255,) for _ in range(W)])
    return rows


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, px(y0)), min(H, px(y1))):
        for x in range(max(0, px(x0 - OX)), min(W, px(x1 - OX))):
            img[y][x] = colour + (255,)


def disc(img, cx, cy, r, colour, soft=0.0):
    reach = px(r + max(8, soft)) + 1
    cx, cy, r, soft = px(cx - OX), px(cy), r * S, soft * S
    for y in range(max(0, cy - reach), min(H, cy + reach)):
        for x in range(max(0, cx - reach), min(W, cx + reach)):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                img[y][x] = colour + (255,)
            elif soft and d <= r + soft:
                t = (d - r) / soft
                img[y][x] = mix(colour, img[y][x][:3], t) + (255,)


def frame(img):
    width = px(3)
    for y in range(H):
        for x in range(W):
            if x < width or y < width or x >= W - width or y >= H - width:
                img[y][x] = (60, 40, 20, 255)


def gull(img, cx, cy):
    for dx in range(-9, 10):
        dy = int(abs(dx) * 0.5)
        rect(img, cx + dx, cy - 4 + dy, cx + dx + 1, cy - 2 + dy, (240, 240, 240))


def quay():
    img = sky((40, 30, 70), (200, 110, 60), 100)
    disc(img, 60, 90, 14, (250, 200, 120), soft=6)
    rect(img, 0, 110, 240, 130, (90, 70, 50))
    for x in range(20, 240, 40):
        rect(img, x, 100, x + 6, 125, (70, 50, 35))
    rect(img, 150, 70, 200, 110, (50, 40, 40))
    rect(img, 165, 85, 175, 95, (250, 210, 110))
    frame(img)
    return img


def gulls():
    img = sky((120, 170, 220), (200, 220, 240), 120)
    for cx, cy in ((50, 40), (90, 60), (140, 35), (190, 70), (110, 95)):
        gull(img, cx, cy)
    frame(img)
    return img


def dawn():
    img = sky((60, 80, 150), (250, 170, 110), 110)
    disc(img, 120, 112, 26, (255, 220, 140), soft=10)
    rect(img, 0, 112, 240, 170, (40, 60, 100))
    for y in range(118, 170, 8):
        rect(img, 100 - (y - 110), y, 140 + (y - 110), y + 2, (220, 170, 110))
    frame(img)
    return img


def lamp():
    img = sky((20, 20, 40), (50, 40, 70), 150)
    disc(img, 120, 50, 22, (255, 220, 130), soft=20)
    rect(img, 116, 60, 124, 160, (30, 30, 30))
    rect(img, 106, 36, 134, 44, (30, 30, 30))
    rect(img, 100, 155, 140, 165, (40, 40, 40))
    frame(img)
    return img


def lighthouse():
    img = sky((30, 40, 80), (90, 100, 150), 120)
    rect(img, 90, 130, 170, 170, (70, 70, 60))
    for y in range(40, 130):
        half = 12 + (y - 40) // 8
        stripe = (200, 40, 40) if (y // 15) % 2 == 0 else (235, 235, 235)
        rect(img, 130 - half, y, 130 + half, y + 1, stripe)
    disc(img, 130, 32, 9, (255, 240, 160), soft=14)
    frame(img)
    return img


def locked():
    img = sky((90, 90, 90), (130, 130, 130), 170)
    rect(img, 100, 80, 140, 120, (60, 60, 60))
    for y in range(55, 80):
        for x in range(105, 135):
            d = math.hypot(x - 120, y - 80)
            if 11 <= d <= 16:
                rect(img, x, y, x + 1, y + 1, (60, 60, 60))
    frame(img)
    return img


def plain(width, height, paint):
    return [[paint(x, y, width, height) for x in range(width)] for y in range(height)]


def blackboard(x, y, w, h):
    if x < 12 or y < 12 or x >= w - 12 or y >= h - 12:
        return (96, 62, 34, 255) if (x + y) % 7 else (80, 50, 28, 255)
    shade = 6 if ((x * 7 + y * 13) % 29) == 0 else 0
    return (30 + shade, 52 + shade, 40 + shade, 255)


def chalk(x, y, w, h):
    return (222, 216, 196, 230)


def highlight(x, y, w, h):
    edge = min(x, y, w - 1 - x, h - 1 - y)
    return (255, 226, 150, min(110, 20 + edge * 6))


def hitplate(x, y, w, h):
    return (255, 255, 255, 24)


def selector(x, y, w, h):
    edge = min(x, y, w - 1 - x, h - 1 - y)
    return (200, 140, 40, 255) if edge < 5 else (0, 0, 0, 0)


# The full-size plates: (animation, width, height, fill RGBA), drawn flat, or (fill a function)
# painted: the completion screen's lamps, each a lantern ("progressLampFrame": its iron frame,
# cap and hook round dark glass) under its light ("progressLamp": the flame, the lit glass and a
# halo, drawn additively by the screen, so that black adds nothing). "hudFontMark" is a ringed
# dark plate (font_mark). "hudHitArea" is clear: the story book's text-size
# buttons are hit by their rectangle and show nothing of their own, even under a fade.
PLATES = (("bookLeft", 480, 640, (226, 208, 168, 255)),
          ("bookRight", 480, 640, (232, 216, 178, 255)),
          ("bookMarker", 12, 640, (120, 80, 50, 255)),
          ("boardLoading", 1024, 768, (16, 12, 10, 255)),
          ("progressLampFrame", 128, 144, "frame"),
          ("progressLamp", 128, 144, "light"),
          ("hudTrack", 400, 4, (160, 120, 80, 255)),
          ("hudKnob", 16, 16, (230, 200, 150, 255)),
          ("hudFontMark", 36, 32, "mark"),
          ("hudHitArea", 36, 32, (0, 0, 0, 0)))

# The full-window plates of one screen each, in that screen's package: (sprite file, folder,
# animation, fill RGBA).
SCREEN_PLATES = (("SceneEditor/UI/SceneMenu/plates.sprite", "SceneEditor/UI/SceneMenu/", "bookBg", (58, 36, 22, 255)),
                 ("Credits/plates.sprite", "Credits/", "progressBg", (30, 22, 16, 255)))


# The lantern's parts in its 128 x 144 picture: the glass from GLASS_TOP to GLASS_BOTTOM between
# GLASS_LEFT and GLASS_RIGHT, the cap above it, the base below, the ring on top.
GLASS_LEFT, GLASS_RIGHT, GLASS_TOP, GLASS_BOTTOM = 42, 86, 50, 118
IRON = (46, 40, 38)
IRON_LIT = (96, 86, 78)


def in_glass(x, y):
    return GLASS_LEFT <= x < GLASS_RIGHT and GLASS_TOP <= y < GLASS_BOTTOM


def lamp_frame(x, y, w, h):
    cx = w / 2.0
    # The ring and the hook it hangs by.
    if 18 <= y < 34 and 5 <= math.hypot(x + 0.5 - cx, y + 0.5 - 26) < 9:
        return IRON + (255,)
    if 34 <= y < 38 and abs(x + 0.5 - cx) < 4:
        return IRON + (255,)
    # The cap: a roof narrowing upwards, lit on its left.
    if 38 <= y < GLASS_TOP:
        half = 10 + (y - 38) * 1.6
        if abs(x + 0.5 - cx) < half:
            return (IRON_LIT if x < cx - half / 3 else IRON) + (255,)
    # The base.
    if GLASS_BOTTOM <= y < GLASS_BOTTOM + 10 and GLASS_LEFT - 6 <= x < GLASS_RIGHT + 6:
        return (IRON_LIT if y < GLASS_BOTTOM + 3 else IRON) + (255,)
    if GLASS_BOTTOM + 10 <= y < GLASS_BOTTOM + 14 and GLASS_LEFT + 6 <= x < GLASS_RIGHT - 6:
        return IRON + (255,)
    if in_glass(x, y):
        # The frame's posts and bars, then the dark glass with a pale streak of reflection.
        if x < GLASS_LEFT + 4 or x >= GLASS_RIGHT - 4 or y < GLASS_TOP + 3 or abs(x + 0.5 - cx) < 1.5:
            return IRON + (255,)
        if GLASS_LEFT + 8 <= x < GLASS_LEFT + 11 and GLASS_TOP + 8 <= y < GLASS_BOTTOM - 14:
            return (120, 128, 132, 255)
        return (40, 48, 54, 255)
    return (0, 0, 0, 0)


def lamp_light(x, y, w, h):
    cx, cy = w / 2.0, (GLASS_TOP + GLASS_BOTTOM) / 2.0 + 6
    px, py = x + 0.5 - cx, y + 0.5 - cy
    # The flame: a drop, round below and pointed above, white-hot in its core.
    if -22 <= py <= 10:
        width = 7.5 * math.sqrt(max(0.0, (10 - py) / 32.0)) * (1.0 if py > 0 else (py + 22) / 22.0 + 0.15)
        if abs(px) <= width:
            core = abs(px) <= width * 0.45 and py > -10
            return (255, 250, 224, 255) if core else (255, 196, 64, 255)
    # The lit glass between the posts, warmest round the flame, and the halo beyond the lantern.
    d = math.hypot(px / 1.2, py)
    if in_glass(x, y) and not (x < GLASS_LEFT + 4 or x >= GLASS_RIGHT - 4 or abs(px) < 1.5):
        a = 150 + 90 * max(0.0, 1.0 - d / 40.0)
        return (255, 170, 70, int(a))
    a = 120 * max(0.0, 1.0 - d / 64.0) ** 2
    return (255, 160, 60, int(a))


def font_mark(x, y, w, h):
    """The mark behind the chosen text size's pale "A": a dark plate in a bright gilt ring, so
    that the letter keeps its contrast and the ring shows which size is chosen."""
    edge = min(x, y, w - 1 - x, h - 1 - y)
    if edge < 3:
        return (255, 214, 120, 255) if edge != 0 else (120, 80, 30, 255)
    return (58, 36, 22, 235)


def write_plate_sprite(root, sprite, folder, plates, comment):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
             "  <!-- Made by tools/ui/make_story_pictures.py: %s. -->" % comment,
             '  <GxSpriteResource texture="%s">' % (folder + plates[0][0] + ".png")]
    for anim, width, height, fill in plates:
        paint = {"frame": lamp_frame, "light": lamp_light, "mark": font_mark}.get(fill) if isinstance(fill, str) else (
            lambda x, y, w, h, fill=fill: fill)
        write_plain(root, folder + anim + ".png", width, height, paint)
        lines += ['    <Animation id="%s">' % anim,
                  '      <Cells texture="%s" coordinates="0,0,%d,%d" refpixel="0,0"/>' % (folder + anim + ".png", width, height),
                  "    </Animation>"]
    lines += ["  </GxSpriteResource>", "</TAV>", ""]
    with open(os.path.join(root, sprite), "w") as out:
        out.write("\n".join(lines))


def write_plates(root):
    write_plate_sprite(root, "Common/UI/plates.sprite", "Common/UI/Plates/", PLATES,
                       "full-size plates of the screens whose layers fade")
    for sprite, folder, anim, fill in SCREEN_PLATES:
        write_plate_sprite(root, sprite, folder, ((anim, 1024, 768, fill),),
                           "the screen's full-window plate (its layers fade)")


def write_plain(root, name, width, height, paint):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_png(path, width, height, plain(width, height, paint))


# The board's pictures: (file, painting, width, height, scale, first canvas column). The clue
# pictures' sprites are "picture" in a file of their own beside them; the others are animations of
# StoryBoard/pictures.sprite.
BOARD_PICTURES = (("Moneyshots/quay/quay.png", "quay", 480, 340, 2.0, 0),
                  ("Moneyshots/gulls/gulls.png", "gulls", 523, 371, 2.18, 0),
                  ("Moneyshots/dawn/dawn.png", "dawn", 523, 371, 2.18, 0),
                  ("StoryBoard/lamp.png", "lamp", 218, 371, 2.18, 70),
                  ("StoryBoard/lighthouse.png", "lighthouse", 218, 371, 2.18, 80))
BOARD_PLAIN = (("StoryBoard/blackboard.png", "blackboard", 944, 304, "blackboard"),
               ("StoryBoard/rule.png", "rule", 640, 3, "chalk"),
               ("StoryBoard/divider.png", "divider", 192, 2, "chalk"))

CLUE_SPRITE = """<?xml version="1.0" encoding="UTF-8"?>
<TAV>
  <!-- A story board's clue picture (made by tools/ui/make_story_pictures.py). -->
  <GxSpriteResource texture="{path}">
    <Animation id="picture">
      <Cells texture="{path}" coordinates="0,0,{w},{h}" refpixel="0,0"/>
    </Animation>
  </GxSpriteResource>
</TAV>
"""


def write_board_sprites(root, animations):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
             "  <!-- The story boards' other pictures, the blackboard and its chalk rules (made by",
             "       tools/ui/make_story_pictures.py). -->",
             '  <GxSpriteResource texture="%s">' % animations[0][0]]
    for path, anim, width, height in animations:
        lines += ['    <Animation id="%s">' % anim,
                  '      <Cells texture="%s" coordinates="0,0,%d,%d" refpixel="0,0"/>' % (path, width, height),
                  "    </Animation>"]
    lines += ["  </GxSpriteResource>", "</TAV>", ""]
    with open(os.path.join(root, "StoryBoard/pictures.sprite"), "w") as out:
        out.write("\n".join(lines))


def main():
    global W, H, S, OX
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    paintings = {"quay": quay, "gulls": gulls, "dawn": dawn, "lamp": lamp, "lighthouse": lighthouse}
    board_sprites = []
    for name, anim, W, H, S, OX in BOARD_PICTURES:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, W, H, paintings[anim]())
        if name.startswith("Moneyshots/"):
            with open(path[:-4] + ".sprite", "w") as out:
                out.write(CLUE_SPRITE.format(path=name, w=W, h=H))
        else:
            board_sprites.append((name, anim, W, H))
    # The book's scene pictures: the same paintings unscaled, on a smaller canvas (160 x 113).
    W, H, S, OX = 160, 113, 1.0, 0
    for name, paint in (("quay_thumb", quay), ("shells_thumb", gulls), ("locked_thumb", locked)):
        write_png(os.path.join(root, "SceneEditor/UI/SceneMenu", name + ".png"), W, H, paint())
    for name, anim, width, height, paint in BOARD_PLAIN:
        write_plain(root, name, width, height, {"blackboard": blackboard, "chalk": chalk}[paint])
        board_sprites.append((name, anim, width, height))
    write_board_sprites(root, board_sprites)
    write_plain(root, "SceneEditor/UI/SceneMenu/highlight.png", 368, 72, highlight)
    write_plain(root, "SceneEditor/UI/SceneMenu/locbutton.png", 352, 64, hitplate)
    write_plain(root, "SceneEditor/UI/SceneMenu/selector.png", 172, 125, selector)
    write_plates(root)


if __name__ == "__main__":
    main()
