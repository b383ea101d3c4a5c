#!/usr/bin/env python3
"""Makes the pictures of the story book's page furniture (Books/Story):

  Books/Story/rule.png      an ink rule (265 x 2) under the headings and above the page numbers
  Books/Story/short.png     a short ink rule (96 x 2) above and below the page buttons
  Books/Story/ornament.png  the journal's ornament between two boards' entries (72 x 9)
  Books/Story/hit.png       the nearly clear hit plate of a page button (140 x 40)

Actor animations reset an actor's scale, so each picture has the size it shows at.
Pure Python (zlib and struct only): tools/ui/make_book_pictures.py [DATA FOLDER].
The outputs are committed.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_furniture import write_png  # noqa: E402

INK = (120, 80, 50)


def solid(width, height, colour, alpha):
    return [[colour + (alpha,)] * width for _ in range(height)]


def ornament(width, height):
    rows = []
    mid = width // 2
    for y in range(height):
        row = []
        for x in range(width):
            half = height // 2
            diamond = abs(x - mid) + abs(y - half) * 3 <= 12
            line = y == half and (8 <= x <= width - 9)
            row.append(INK + ((255 if diamond or line else 0),))
        rows.append(row)
    return rows


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    folder = os.path.join(data, "Books", "Story")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "rule.png"), 265, 2, solid(265, 2, INK, 255))
    write_png(os.path.join(folder, "short.png"), 96, 2, solid(96, 2, INK, 255))
    write_png(os.path.join(folder, "ornament.png"), 72, 9, ornament(72, 9))
    write_png(os.path.join(folder, "hit.png"), 140, 40, solid(140, 40, (255, 255, 255), 1))


if __name__ == "__main__":
    main()
