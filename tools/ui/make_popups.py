#!/usr/bin/env python3
"""Makes the pictures of the main menu's popups and loading screen in data/Common/UI/Popups/:

  loading.png         1024 x 768  the loading screen's dark page
  panel_profiles.png   600 x 464  the profile popup's panel (wide enough for the delete button
                                  beside the name fields)
  panel_options.png    560 x 528  the options popup's panel
  panel_tips.png       500 x 320  the tips popup's panel
  panel_small.png      400 x 240  the language question's panel
  panel_dialog.png     560 x 232  the delete question's panel (it covers the delete button of
                                  every slot, which stays on the profile popup beneath it)
  track.png            320 x 6    a slider's track
  knob.png              16 x 28   a slider's knob (its reference pixel is its middle)
  field.png            250 x 28   the ground of a name field
  box.png               24 x 24   a tick box
  tick.png              16 x 16   the tick in it

and, in data/Common/UI/ beside the furniture (furniture.sprite), the panels of the popup screens
that are shown over any screen:

  panel_result.png     480 x 320  the result screens' panel
  panel_exit.png       400 x 240  the exit question's and the pause screen's panel

Every panel is opaque and framed: a dark outline, a bevelled gilt band, a thin inner gilt line
and small gilt corner diamonds round a softly shaded ground, so that nothing beneath shows
through. Their sprite files are written by hand beside them. Pure Python (zlib and struct
only): tools/ui/make_popups.py [OUTPUT FOLDER]. The outputs are committed. They are separate
pictures, not a tinted plate, because the popups' fades set the scale of what they animate.
"""
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                  chunk(b"IEND", b""))


def framed(fill, rim, width=3):
    """A filled rectangle with a rim of the given width."""
    def pixel_of(w, h):
        def pixel(x, y):
            edge = min(x, y, w - 1 - x, h - 1 - y)
            return rim if edge < width else fill
        return pixel
    return pixel_of


def mix(a, b, t):
    return tuple(int(round(a[k] + (b[k] - a[k]) * t)) for k in range(len(a)))


def framed_panel(top, bottom, gilt=(214, 172, 96)):
    """An opaque framed panel: the ground shades from `top` to `bottom` (RGB), darker towards
    its edges; round it a dark outline, a gilt band lit from the top left, a dark line, and a
    thin gilt line 11 pixels in, with a gilt diamond in each inner corner."""
    dark = (26, 18, 14)
    light = mix(gilt, (255, 244, 214), 0.45)
    shade = mix(gilt, (60, 40, 20), 0.45)

    def pixel_of(w, h):
        def pixel(x, y):
            edge = min(x, y, w - 1 - x, h - 1 - y)
            if edge < 1 or edge == 6:
                return dark + (255,)
            if edge < 6:
                # The band's bevel: its outer half lit on the top and left sides, shaded on the others.
                lit = (x < w - 1 - x and x == edge) or (y < h - 1 - y and y == edge)
                if edge <= 2:
                    return (light if lit else shade) + (255,)
                return gilt + (255,)
            for cx, cy in ((18, 18), (w - 19, 18), (18, h - 19), (w - 19, h - 19)):
                if abs(x - cx) + abs(y - cy) <= 5:
                    return (light if abs(x - cx) + abs(y - cy) <= 2 else gilt) + (255,)
            if edge == 11:
                return gilt + (255,)
            ground = mix(top, bottom, y / float(h - 1))
            fade = min(1.0, edge / 40.0)
            return mix(mix(ground, dark, 0.35), ground, fade) + (255,)
        return pixel
    return pixel_of


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data",
                                                              "Common", "UI", "Popups")
    os.makedirs(out, exist_ok=True)
    panel = framed_panel((64, 46, 40), (34, 24, 22))
    pictures = [
        ("loading.png", 1024, 768, lambda w, h: (lambda x, y: (18, 14, 12, 255))),
        ("panel_profiles.png", 600, 464, panel),
        ("panel_options.png", 560, 528, panel),
        ("panel_tips.png", 500, 320, framed_panel((44, 58, 46), (22, 32, 26), (196, 204, 150))),
        ("panel_small.png", 400, 240, panel),
        ("panel_dialog.png", 560, 232, framed_panel((92, 44, 40), (56, 26, 26), (232, 160, 112))),
        ("../panel_result.png", 480, 320, framed_panel((44, 56, 74), (22, 28, 40))),
        ("../panel_exit.png", 400, 240, framed_panel((76, 42, 46), (40, 22, 26))),
        ("track.png", 320, 6, framed((150, 130, 110, 255), (90, 78, 66, 255), 1)),
        ("knob.png", 16, 28, framed((255, 210, 120, 255), (120, 80, 30, 255), 2)),
        ("field.png", 250, 28, framed((16, 12, 14, 255), (110, 90, 70, 255), 1)),
        ("box.png", 24, 24, framed((70, 62, 56, 255), (214, 172, 96, 255), 2)),
        ("tick.png", 16, 16, framed((255, 210, 120, 255), (255, 210, 120, 255), 1)),
    ]
    for name, w, h, make in pictures:
        write_png(os.path.join(out, name), w, h, make(w, h))


if __name__ == "__main__":
    main()
