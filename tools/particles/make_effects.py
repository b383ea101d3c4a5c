#!/usr/bin/env python3
"""Writes the sample effect pictures and models into data/Common/Effects/:

  sparkles.png  a 128 by 32 sheet of four 32 by 32 white sparks on transparency (a soft glow, a
                four-pointed star, a ring, a small diamond), cut into 4 columns by the effect
  grid.geom     a JSON model: a 9 by 9 vertex grid, 128 by 128 units with a gentle wave, texture
                coordinates 0 to 1 over it, a shading colour per vertex, and a material that
                textures it with the photo "PHOTO" (Common/Samples/photo.jpg)

The parameter block sparkles.psi is made by tavtool from tools/particles/sparkles.txt
(make_effects.sh runs both). The outputs are committed."""
import json
import math
import os
import struct
import sys
import zlib


def png(width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def spark(cell, x, y):
    """Alpha 0..1 of the spark of a cell at (x, y), relative to the cell's centre."""
    r = math.hypot(x, y)
    if cell == 0:  # soft glow
        return max(0.0, 1.0 - r / 15.0) ** 2
    if cell == 1:  # four-pointed star
        arms = max(0.0, 1.0 - abs(x) / 2.5) * max(0.0, 1.0 - abs(y) / 15.0)
        arms = max(arms, max(0.0, 1.0 - abs(y) / 2.5) * max(0.0, 1.0 - abs(x) / 15.0))
        return min(1.0, arms + max(0.0, 1.0 - r / 6.0))
    if cell == 2:  # ring
        return max(0.0, 1.0 - abs(r - 10.0) / 3.0)
    return 1.0 if abs(x) + abs(y) <= 8.0 else 0.0  # diamond


def sparkles():
    width, height, cell = 128, 32, 32
    rgba = bytearray(width * height * 4)
    for py in range(height):
        for px in range(width):
            c = px // cell
            a = spark(c, px % cell - 15.5, py - 15.5)
            i = (py * width + px) * 4
            rgba[i:i + 4] = bytes((255, 255, 255, int(round(a * 255))))
    return png(width, height, rgba)


def grid():
    n, size = 9, 128.0
    positions, uvs, colours, indices = [], [], [], []
    for j in range(n):
        for i in range(n):
            u, v = i / (n - 1), j / (n - 1)
            wave = 6.0 * math.sin(v * math.pi * 2.0)
            positions.append([round(u * size + wave, 3), round(v * size, 3)])
            uvs.append([u, v])
            shade = int(round(150 + 105 * (0.5 + 0.5 * math.cos(v * math.pi * 2.0))))
            colours.append([shade, shade, shade, 255])
    for j in range(n - 1):
        for i in range(n - 1):
            a = j * n + i
            indices += [a, a + 1, a + n + 1, a, a + n + 1, a + n]
    model = {
        "name": "grid",
        "vattrs": [
            {"name": "position", "type": 1, "usage": 0, "data": positions},
            {"name": "uv0", "type": 1, "usage": 2, "data": uvs},
            {"name": "shade", "type": 6, "usage": 3, "data": colours},
        ],
        # The photo (120 x 160) sits in the corner of its 128 x 256 texture: the layer's texture
        # matrix scales the 0 to 1 coordinates to it.
        "strips": [{"shader": {"layers": [{
            "bitmap": "PHOTO", "channel": "uv0", "blend": 1, "min_filter": 1, "mag_filter": 1,
            "transform": [120 / 128, 0, 0, 0, 0, 160 / 256, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]},
            "tri3IA": indices}],
        "stripgroups": [1, 0, 0],
    }
    return (json.dumps({"models": [model]}, separators=(",", ":")) + "\n").encode()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../data/Common/Effects")
    os.makedirs(out, exist_ok=True)
    for name, data in (("sparkles.png", sparkles()), ("grid.geom", grid())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
