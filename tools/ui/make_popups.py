#!/usr/bin/env python3
"""Makes the pictures of the main menu's popups and loading screen in data/Common/UI/Popups/:

  loading.png         1024 x 768  the loading screen's dark page
  panel_profiles.png   500 x 464  the profile popup's panel (dark, a warm rim)
  panel_options.png    560 x 528  the options popup's panel
  panel_tips.png       500 x 320  the tips popup's panel
  panel_small.png      400 x 240  the language question's panel
  panel_dialog.png     300 x 180  the delete question's panel
  track.png            320 x 6    a slider's track
  knob.png              16 x 28   a slider's knob (its reference pixel is its middle)
  field.png            250 x 28   the ground of a name field
  box.png               24 x 24   a tick box
  tick.png              16 x 16   the tick in it

Their sprite file, popups.sprite, is written by hand beside them. Pure Python (zlib and struct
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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data",
                                                              "Common", "UI", "Popups")
    os.makedirs(out, exist_ok=True)
    panel = framed((38, 30, 36, 238), (214, 172, 96, 255))
    pictures = [
        ("loading.png", 1024, 768, lambda w, h: (lambda x, y: (18, 14, 12, 255))),
        ("panel_profiles.png", 500, 464, panel),
        ("panel_options.png", 560, 528, panel),
        ("panel_tips.png", 500, 320, framed((30, 40, 34, 238), (190, 200, 150, 255))),
        ("panel_small.png", 400, 240, panel),
        ("panel_dialog.png", 300, 180, framed((72, 34, 34, 255), (230, 150, 110, 255))),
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
