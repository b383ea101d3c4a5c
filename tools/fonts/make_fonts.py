#!/usr/bin/python3
"""Makes the sample game's text face data/Common/Fonts/DejaVuSans.ttf: Debian's DejaVu Sans
(fonts-dejavu-core) cut down by fontTools' subsetter (python3-fonttools) to the characters the
game can show.

Why: a texture font sizes its glyph texture from the face's glyph count. The whole face holds
some 6000 glyphs, which gives every texture font a glyph texture up to the largest size the
OpenGL driver allows (hundreds of MB for the game's twenty texture fonts, filled when the intro
prepares their glyphs). The cut face holds a few hundred.

Kept, in every case:
  - printable ASCII, all of Latin-1 (U+00A0..U+00FF) and Latin Extended-A (U+0100..U+017F): a
    player types a profile name in any of these;
  - the common punctuation and signs of General Punctuation, the euro and trade mark signs, and
    the replacement character U+FFFD (what a malformed text shows);
  - basic Cyrillic (U+0400..U+045F), which the word search's puzzle words use;
  - the block elements (U+2580..U+259F): bars and shades drawn as text;
  - every character of every text in the data folder (attribute values and element text of its
    XML and ".str" files, every language), so that a new text needs only a new run of this tool.
The face keeps its hinting, its outlines, its names and its 'kern' table (the kerning FTGL
reads); the OpenType layout tables, which FTGL does not use, go. The test tests/graphics/font/font_coverage_test.cpp fails when a text of the data needs
a character the face lacks.

Usage: tools/fonts/make_fonts.py [DATA FOLDER] (default: the data folder beside tools/).
The output is committed; DejaVu Sans Mono (a polygon font, without a glyph texture) is copied
whole. Run again after adding texts in a new script.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
OUTPUT = "Common/Fonts/DejaVuSans.ttf"

RANGES = [
    (0x20, 0x7E),      # printable ASCII
    (0xA0, 0xFF),      # Latin-1 Supplement
    (0x100, 0x17F),    # Latin Extended-A
    (0x400, 0x45F),    # basic Cyrillic
    (0x2010, 0x2027),  # dashes, quotation marks, bullets, ellipsis
    (0x2030, 0x2030),  # per mille
    (0x2032, 0x2033),  # primes
    (0x2039, 0x203A),  # single angle quotation marks
    (0x2044, 0x2044),  # fraction slash
    (0x20AC, 0x20AC),  # euro sign
    (0x2122, 0x2122),  # trade mark sign
    (0x2580, 0x259F),  # block elements (bars and shades drawn as text)
    (0xFFFD, 0xFFFD),  # replacement character
]


def data_texts(data):
    """Every character of the attribute values and element texts of the data's XML and .str
    files, below the control characters."""
    found = set()
    for root, dirs, files in os.walk(data):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".xml", ".str")):
                continue
            path = os.path.join(root, name)
            try:
                tree = ElementTree.parse(path)
            except (ElementTree.ParseError, UnicodeDecodeError) as error:
                sys.exit("make_fonts: cannot read %s: %s" % (path, error))
            for element in tree.iter():
                for value in list(element.attrib.values()) + [element.text or "", element.tail or ""]:
                    found.update(ord(c) for c in value if ord(c) >= 0x20)
    return found


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    wanted = set()
    for first, last in RANGES:
        wanted.update(range(first, last + 1))
    wanted |= data_texts(data)

    face = TTFont(SOURCE, recalcTimestamp=False)
    cmap = face.getBestCmap()
    missing = sorted(c for c in wanted if c not in cmap)
    ranged = set()
    for first, last in RANGES:
        ranged.update(range(first, last + 1))
    needed_missing = [c for c in missing if c not in ranged]
    if needed_missing:
        sys.exit("make_fonts: DejaVu Sans lacks characters the data's texts use: " +
                 " ".join("U+%04X" % c for c in needed_missing))

    options = subset.Options()
    # FTGL lays text out glyph by glyph: no OpenType layout, and none of the glyphs that only
    # layout or the MATH table reach (they would widen the face's box, which sizes the texture).
    options.layout_features = []
    options.drop_tables += ["MATH"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.legacy_kern = True  # FreeType's kerning (FTGL's) reads the 'kern' table
    options.notdef_outline = True
    options.glyph_names = True
    options.hinting = True
    options.recalc_timestamp = False  # the same output for the same input
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(c for c in wanted if c in cmap))
    subsetter.subset(face)

    out = os.path.join(data, OUTPUT)
    face.save(out)
    print("make_fonts: %s: %d characters, %d glyphs" % (out, len(face.getBestCmap()), face["maxp"].numGlyphs))


if __name__ == "__main__":
    main()
