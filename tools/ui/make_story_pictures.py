#!/usr/bin/env python3
"""Makes the pictures of the sample story boards (240 x 170 each, painted shapes):

  Moneyshots/quay/quay.png     the harbour quay at dusk (the prologue's clue picture)
  Moneyshots/gulls/gulls.png   gulls over the water (the gull interlude's clue picture)
  Moneyshots/dawn/dawn.png     dawn over the sea (the epilogue's clue picture)
  StoryBoard/lamp.png          a lit street lamp
  StoryBoard/lighthouse.png    the lighthouse on its rock
  StoryBoard/blackboard.png    the blackboard (760 x 248) in its wooden frame
  StoryBoard/rule.png          a chalk rule (480 x 3) above and below a short page
  StoryBoard/divider.png       a chalk rule (192 x 2) beside the next button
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
                               completion screen's progress plate and its lamps): a layer fade
                               plays every channel of an actor's animation, scale among them,
                               so a small plate scaled up by its actor would shrink back

Pure Python (zlib and struct only): tools/ui/make_story_pictures.py [DATA FOLDER].
The outputs are committed.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_furniture import write_png  # noqa: E402

W, H = 240, 170


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def sky(top, bottom, horizon):
    rows = []
    for y in range(H):
        if y < horizon:
            c = mix(top, bottom, y / max(1, horizon))
        else:
            c = mix((30, 60, 90), (10, 30, 50), (y - horizon) / max(1, H - horizon))
        rows.append([c + (255,) for _ in range(W)])
    return rows


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            img[y][x] = colour + (255,)


def disc(img, cx, cy, r, colour, soft=0.0):
    for y in range(max(0, cy - r - 8), min(H, cy + r + 8)):
        for x in range(max(0, cx - r - 8), min(W, cx + r + 8)):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                img[y][x] = colour + (255,)
            elif soft and d <= r + soft:
                t = (d - r) / soft
                img[y][x] = mix(colour, img[y][x][:3], t) + (255,)


def frame(img):
    for y in range(H):
        for x in range(W):
            if x < 3 or y < 3 or x >= W - 3 or y >= H - 3:
                img[y][x] = (60, 40, 20, 255)


def gull(img, cx, cy):
    for dx in range(-9, 10):
        dy = int(abs(dx) * 0.5)
        for t in range(2):
            y, x = cy - 4 + dy + t, cx + dx
            if 0 <= x < W and 0 <= y < H:
                img[y][x] = (240, 240, 240, 255)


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
                img[y][x] = (60, 60, 60, 255)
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


# The full-size plates: (animation, width, height, fill RGBA), drawn flat, or (fill None) the
# lamp of the completion screen's items. "hudHitArea" is clear: the story book's text-size
# buttons are hit by their rectangle and show nothing of their own, even under a fade.
PLATES = (("bookBg", 1024, 768, (58, 36, 22, 255)),
          ("bookLeft", 480, 640, (226, 208, 168, 255)),
          ("bookRight", 480, 640, (232, 216, 178, 255)),
          ("bookMarker", 12, 640, (120, 80, 50, 255)),
          ("boardLoading", 1024, 768, (16, 12, 10, 255)),
          ("progressBg", 1024, 768, (30, 22, 16, 255)),
          ("progressLamp", 128, 96, None),
          ("hudTrack", 400, 4, (160, 120, 80, 255)),
          ("hudKnob", 16, 16, (230, 200, 150, 255)),
          ("hudFontMark", 36, 32, (230, 200, 150, 255)),
          ("hudHitArea", 36, 32, (0, 0, 0, 0)))


def lamp_glow(x, y, w, h):
    # The furniture's glow at half its size, with the tint and the faint alpha the items used to
    # put on it (255,220,150 at 70), since a fade takes the actor's alpha to full.
    d = math.hypot(x / w, y / h * 0.8)
    a = 150 * max(0.0, 1.0 - d / 0.9) ** 2
    return (255, 184, 88, int(a * 70 / 255))


def write_plates(root):
    folder = "Common/UI/Plates/"
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<TAV>",
             "  <!-- Made by tools/ui/make_story_pictures.py: full-size plates of the screens whose layers fade. -->",
             '  <GxSpriteResource texture="%s">' % (folder + PLATES[0][0] + ".png")]
    for anim, width, height, fill in PLATES:
        paint = lamp_glow if fill is None else (lambda x, y, w, h, fill=fill: fill)
        write_plain(root, folder + anim + ".png", width, height, paint)
        lines += ['    <Animation id="%s">' % anim,
                  '      <Cells texture="%s" coordinates="0,0,%d,%d" refpixel="0,0"/>' % (folder + anim + ".png", width, height),
                  "    </Animation>"]
    lines += ["  </GxSpriteResource>", "</TAV>", ""]
    with open(os.path.join(root, "Common/UI/plates.sprite"), "w") as out:
        out.write("\n".join(lines))


def write_plain(root, name, width, height, paint):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_png(path, width, height, plain(width, height, paint))


def main():
    global W, H
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    pictures = {
        "Moneyshots/quay/quay.png": quay,
        "Moneyshots/gulls/gulls.png": gulls,
        "Moneyshots/dawn/dawn.png": dawn,
        "StoryBoard/lamp.png": lamp,
        "StoryBoard/lighthouse.png": lighthouse,
    }
    for name, paint in pictures.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, W, H, paint())
    # The book's scene pictures: the same paintings on a smaller canvas (160 x 113).
    W, H = 160, 113
    for name, paint in (("quay_thumb", quay), ("shells_thumb", gulls), ("locked_thumb", locked)):
        write_png(os.path.join(root, "SceneEditor/UI/SceneMenu", name + ".png"), W, H, paint())
    W, H = 240, 170
    write_plain(root, "StoryBoard/blackboard.png", 760, 248, blackboard)
    write_plain(root, "StoryBoard/rule.png", 480, 3, chalk)
    write_plain(root, "StoryBoard/divider.png", 192, 2, chalk)
    write_plain(root, "SceneEditor/UI/SceneMenu/highlight.png", 368, 72, highlight)
    write_plain(root, "SceneEditor/UI/SceneMenu/locbutton.png", 352, 64, hitplate)
    write_plain(root, "SceneEditor/UI/SceneMenu/selector.png", 172, 125, selector)
    write_plates(root)


if __name__ == "__main__":
    main()
