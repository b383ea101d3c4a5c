// The checks a picture passes before its SDL_image reader sees it (PictureHeaders.cpp) and the
// decoder's own refusals (ImageDecoders.cpp): every refusal beside a case just inside its bound
// that loads, each decoded in a child process as the game decodes it (a reader that crashes or
// never ends fails its case, within seconds); and well-formed variants of every format SDL_image
// reads for the game, their pixels compared with a reference picture.
#include "engine/graphics/image/PictureHeaders.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/image/ImageDecoders.h"
#include "engine/graphics/texture/GxTexture.h"
#include "tests/graphics/image/ChildDecode.h"
#include "tests/graphics/image/PictureFiles.h"
#include "tests/graphics/image/TestPictures.h"
#include "tests/support/LogCapture.h"

// A named namespace: the test programs are built in batches of sources, and the short helper
// names here would meet those of the other sources of a batch.
namespace pictureheaderstest {

using namespace picturefiles;

// ---- Small edits of well-formed files ----

Bytes cut(const Bytes& b, size_t size) { return Bytes(b.begin(), b.begin() + std::min(size, b.size())); }
// The file comes in by value, so each edit works on a copy and a base file can serve many cases.
// at() checks the offset: one past the end throws instead of writing outside the vector, so a case
// whose base file has become shorter fails visibly.
Bytes setByte(Bytes b, size_t at, uint8_t v) {
  b.at(at) = v;
  return b;
}
// Bits above the low 16 are dropped. 0x8000 is stored as 00 80, which a reader of signed fields
// takes for -32768; the PCX case of a negative line length rests on this.
Bytes setLE16(Bytes b, size_t at, uint32_t v) {
  b.at(at) = uint8_t(v);
  b.at(at + 1) = uint8_t(v >> 8);
  return b;
}
// The lowest byte goes first: 257 becomes 01 01 00 00. The last byte written is at + 3, so the
// field has to lie wholly inside the file or at() throws.
Bytes setLE32(Bytes b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.at(at + k) = uint8_t(v >> (8 * k));
  return b;
}
// The highest byte goes first, the order of every number in an XCF: for k = 0 the shift is 24, for
// k = 3 it is 0. An offset of 0x01020304 is stored as 01 02 03 04.
Bytes setBE32(Bytes b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.at(at + k) = uint8_t(v >> (24 - 8 * k));
  return b;
}
// The offset is not checked here, so it must be at most the size of b. Offsets stored inside the
// file keep their old values: that does no harm in a GIF, whose blocks simply follow one another,
// but an XCF needs its offsets moved first, as xcfImageProperty does.
Bytes insertAt(Bytes b, size_t at, const Bytes& what) {
  b.insert(b.begin() + at, what.begin(), what.end());
  return b;
}
// The first file is a copy that grows and is handed back, so calls can be nested to append several
// pieces without changing a base file.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Gives the offset of the first match. A miss records a failure but does not stop the test: the
// caller goes on with offset 0, so the failure names the text that was looked for even if later
// cases fail because of it.
size_t find(const Bytes& b, const std::string& what) {
  // Written as a sum because the sizes are unsigned: b.size() - what.size() would wrap to a huge
  // number for a text longer than the file, where this form simply runs no round.
  for (size_t i = 0; i + what.size() <= b.size(); ++i) {
    if (std::memcmp(&b[i], what.data(), what.size()) == 0) return i;
  }
  ADD_FAILURE() << "no \"" << what << "\" in the file";
  return 0;
}

// ---- Files of the formats the table needs in more shapes than PictureFiles.h gives ----

// An ILBM of kWidth x kHeight: the planes, a colour map of that many colours (none: 0), the HAM
// view mode; uncompressed rows of every plane.
Bytes ilbmFile(uint32_t planes, uint32_t colours, bool ham = false) {
  // The body is built before the FORM header because that header holds the body's length. The
  // chunks stand in the order BMHD, CMAP, CAMG, BODY, so that everything the header checks judge
  // comes before the picture data.
  Bytes body = text("ILBM");
  putText(body, "BMHD");
  // The length of the fields that follow: 2 + 2 for the sides, 4 for the position, 1 for the
  // planes, 3 zero bytes, 2 for the transparent colour, 1 + 1 for the aspect and 2 + 2 for the
  // page make 20.
  putBE32(body, 20);
  putBE16(body, kWidth);
  putBE16(body, kHeight);
  putBE32(body, 0);
  body.push_back(uint8_t(planes));
  for (int k = 0; k < 3; ++k) body.push_back(0);  // mask, compression, pad
  putBE16(body, 0);
  body.push_back(1);
  body.push_back(1);
  putBE16(body, kWidth);
  putBE16(body, kHeight);
  // With 0 colours the whole chunk is left out, not written empty; a 24-plane picture loads only
  // in that form. An even number of colours gives an even chunk length (2 colours: 6 bytes, 256
  // colours: 768), so no pad byte is needed after it.
  if (colours) {
    putText(body, "CMAP");
    putBE32(body, colours * 3);
    for (uint32_t i = 0; i < colours * 3; ++i) body.push_back(uint8_t(i * 7));
  }
  if (ham) {
    putText(body, "CAMG");
    putBE32(body, 4);
    // 0x800 is the bit of the view mode that marks a hold-and-modify picture.
    putBE32(body, 0x800);
  }
  putText(body, "BODY");
  // Each plane's row is rounded up to whole 16-bit words: 16 pixels give (16 + 15) / 16 * 2 = 2
  // bytes, and 17 would give 4. Eight planes of two rows are then 2 * 8 * 2 = 32 bytes.
  const uint32_t rowBytes = (kWidth + 15) / 16 * 2, bytes = rowBytes * planes * kHeight;
  putBE32(body, bytes);
  for (uint32_t i = 0; i < bytes; ++i) body.push_back(uint8_t(i * 37));
  Bytes b = text("FORM");
  // The length counts everything after itself, so it includes the four letters ILBM but not FORM
  // or the length field.
  putBE32(b, uint32_t(body.size()));
  return concat(b, body);
}

// An icon of 8 bits a pixel with a palette of the given number of colours.
Bytes palettedIcon(uint32_t colours) {
  // The file is a 6-byte directory, one 16-byte entry, a 40-byte bitmap header, the palette, the
  // pixels and the mask. Cases edit the result at fixed offsets (the number of palette colours
  // lies at 54), so a field added or widened here moves what they change.
  Bytes b;
  putLE16(b, 0);
  putLE16(b, 1);
  putLE16(b, 1);
  // A mask row holds one bit a pixel, 2 bytes for 16 pixels, and is padded to 4. The pixel rows
  // need no padding, since 16 bytes is already a multiple of 4. For 2 colours the picture takes 40
  // + 8 + 32 + 8 = 88 bytes.
  const uint32_t maskRow = 4, pictureBytes = 40 + colours * 4 + kWidth * kHeight + maskRow * kHeight;
  b.push_back(uint8_t(kWidth));
  b.push_back(uint8_t(kHeight));
  b.push_back(0);
  b.push_back(0);
  putLE16(b, 1);
  putLE16(b, 8);
  putLE32(b, pictureBytes);
  // The picture follows at once: 6 bytes of directory and 16 of its one entry make 22.
  putLE32(b, 22);
  putLE32(b, 40);
  putLE32(b, kWidth);
  // An icon's bitmap header counts the rows of the pixels and those of the mask together, hence
  // twice the height: 4 for a picture of 2 rows.
  putLE32(b, kHeight * 2);
  putLE16(b, 1);
  putLE16(b, 8);
  // Compression, data size and the two resolutions, all zero. They fill offsets 38 to 53 and put
  // the number of colours at 54.
  for (int k = 0; k < 4; ++k) putLE32(b, 0);
  putLE32(b, colours);
  putLE32(b, 0);
  for (uint32_t i = 0; i < colours; ++i) putLE32(b, i * 0x010101u);
  // The remainder keeps every index inside the palette, so the file is valid as built; colours
  // must not be 0. With 2 colours the indexes alternate 0 and 1, which is why lowering the stated
  // number to 1 leaves a pixel outside the palette.
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) b.push_back(uint8_t(i % colours));
  // Zero bits in the mask leave the pixels showing.
  b.resize(b.size() + maskRow * kHeight, 0);
  return b;
}

// gif() with an LZW code size of 8: codes of 9 bits (clear 256, end 257), every pixel colour 0.
Bytes gifOfCodeSize8() {
  // The first 29 bytes are kept: 13 of the screen, 6 of the colour table and 10 of the image
  // descriptor. The byte appended next therefore lies at offset 29, where a case overwrites it
  // with 9.
  Bytes b = cut(gif(), 29);
  b.push_back(8);
  // A clear code, one code for each of the 32 pixels and the end code: 34 codes. A decoder adds at
  // most one table entry a code, so its table stays far below 512 entries and the codes keep their
  // width of 9 bits to the end.
  std::vector<uint32_t> codes = {256};
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) codes.push_back(0);
  codes.push_back(257);
  Bytes data;
  uint32_t accumulator = 0, bits = 0;
  for (uint32_t code : codes) {
    // Codes are packed from the lowest bit up, above the bits left from the code before. Fewer
    // than 8 bits are ever left over, so at most 16 are held here. Code 256 gives byte 00 and
    // leaves one set bit; the code 0 after it completes the byte 01.
    accumulator |= code << bits;
    for (bits += 9; bits >= 8; bits -= 8) {
      data.push_back(uint8_t(accumulator));
      accumulator >>= 8;
    }
  }
  // 34 codes of 9 bits are 306 bits: 38 whole bytes and 2 bits over, which go out in a 39th byte.
  // Without it the end code would be cut.
  if (bits) data.push_back(uint8_t(accumulator));
  // A data block's length is a single byte, so this works up to 255 bytes; the 39 here fit in one
  // block.
  b.push_back(uint8_t(data.size()));
  b = concat(b, data);
  // The empty block ends the image data, and 0x3B after it ends the file.
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// The edit is made on the description before the file is laid out, so all offsets agree with it;
// setBE32 on a finished file breaks a single field instead. A plain function pointer takes only
// lambdas without captures. The result carries the offsets of the file's parts as well as its
// bytes.
XcfFile xcfWith(void (*edit)(XcfSpec&)) {
  XcfSpec spec;
  edit(spec);
  return xcfFile(spec);
}
// The signature is 14 bytes long, its closing zero included, and the width follows at offset 14.
// The length is given because a string made from the pointer alone would stop before that zero.
Bytes xcfSigned(const char* signature) {
  XcfSpec spec;
  spec.signature = std::string(signature, 14);
  return xcfFile(spec).bytes;
}
// One channel is added whose property list is exactly what the caller gives, so a case can leave a
// property out or set two against each other.
Bytes xcfOfChannel(const Bytes& properties) {
  XcfSpec spec;
  spec.channels.push_back(properties);
  return xcfFile(spec).bytes;
}
// Puts one more property into the default file and keeps the file consistent, so a case fails or
// loads because of the property and not because of offsets that point to the wrong place.
Bytes xcfImageProperty(uint32_t id, const Bytes& data) {
  const XcfFile f = xcfFile(XcfSpec());
  // Inserted before the end of the image's properties; every offset after it moves.
  Bytes b = xcfFile(XcfSpec()).bytes;
  const Bytes property = xcfProperty(id, data);
  const uint32_t shift = uint32_t(property.size());
  // The offsets are corrected before the insertion, while the positions in f still hold: each
  // field is written at its old place with its new value, and the insertion then moves the fields
  // themselves. Inserting first would make every one of these writes miss its field.
  b = setBE32(b, f.layerList, uint32_t(f.layer + shift));
  b = setBE32(b, f.hierarchyField, uint32_t(f.hierarchy + shift));
  // A hierarchy begins with width, height and bytes a pixel, 4 bytes each, so its first level's
  // offset lies at 12. A level begins with width and height, so its first tile's offset lies at 8.
  b = setBE32(b, f.hierarchy + 12, uint32_t(f.level + shift));
  b = setBE32(b, f.level + 8, uint32_t(f.tile + shift));
  return insertAt(b, f.imageProperties, property);
}
// Makes a picture of one-byte indexes and sets its first pixel apart from the pattern, which lets
// a case stand exactly on the edge of the colour map: of 4 colours, index 3 is the last that loads
// and 4 the first refused.
Bytes xcfIndexed(uint32_t colours, uint8_t firstPixel, bool runLength) {
  XcfSpec spec;
  spec.type = 2;
  spec.bytesPerPixel = 1;
  spec.colours = colours;
  spec.runLength = runLength;
  // The pattern is taken from the description, so type, pixel size and colours are set before it;
  // the chosen first pixel is written after it, or the pattern would replace it.
  spec.pixels = xcfPattern(spec);
  spec.pixels[0] = firstPixel;
  return xcfFile(spec).bytes;
}

// The values are quoted here, while the rest goes in as it stands, quotes and commas included. A
// case can thus end the file after any colour line or leave out the pixel rows.
Bytes xpmText(const std::string& values, const std::string& rest) {
  return text("/* XPM */\n\"" + values + "\",\n" + rest);
}

Bytes pcxBytesPerLine(PcxSpec spec, uint32_t bytesPerLine) {
  return setLE16(pcxFile(spec), 66, bytesPerLine);  // the header's, the rows as the width needs
}

// The reproducer: version 5, run-length, 8 bits, corners (0,0)-(15,7), 3 planes, 0
// bytes a line, then 64 runs of one zero byte.
Bytes pcxOfNoBytesALine() {
  // All bytes not set below stay zero, among them the two at 66 that give the bytes a line. The
  // corners are inclusive, so 15 and 7 make a picture of 16 x 8 pixels.
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  b[8] = 15;
  b[10] = 7;
  b[65] = 3;
  for (int k = 0; k < 64; ++k) {
    // In a PCX the two top bits mark a run and the low six hold its length: 0xC1 is a run of one,
    // and the next byte is its value.
    b.push_back(0xC1);
    b.push_back(0);
  }
  return b;
}

// The BMP reproducer: 2 x 2 pixels of 24 bits but for a stray high bit of the bit count
// (0x1004).
Bytes bmpOfBitCount0x1004() {
  Bytes rows;
  // A row is two pixels of three bytes, 6 in all, padded with two zero bytes to the multiple of 4
  // that BMP rows need.
  for (int r = 0; r < 2; ++r) rows.insert(rows.end(), {0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
  Bytes b = text("BM");
  // 54 is the 14-byte file header and the 40-byte picture header. With 16 bytes of rows the file
  // is 70 bytes long, and the pixels begin at 54.
  putLE32(b, uint32_t(54 + rows.size()));
  putLE32(b, 0);
  putLE32(b, 54);
  for (uint32_t v : {40u, 2u, 2u}) putLE32(b, v);
  putLE16(b, 1);
  putLE16(b, 0x1004);
  for (uint32_t v : {0u, uint32_t(rows.size()), 2835u, 2835u, 0u, 0u}) putLE32(b, v);
  return concat(b, rows);
}
// Like xcfWith, this changes the description before the file is built, and it takes only lambdas
// without captures. It gives the bytes alone, so a case that needs a field broken afterwards edits
// a finished file at a fixed offset.
Bytes bmpWith(void (*edit)(BmpSpec&)) {
  BmpSpec spec;
  edit(spec);
  return bmpFile(spec);
}

// A TIFF of 8 grey rows a strip each, cut after the first five strips: libtiff reports the
// missing ones and SDL_image returns the picture with those rows missing.
Bytes tiffOfCutStrips() {
  constexpr uint32_t kRows = 8, kShort = 3, kLong = 4;
  Bytes b = text(std::string("II*\0", 4));
  putLE32(b, 8);
  // The directory starts at 8 and takes 2 bytes for the number of entries, 9 entries of 12 bytes
  // and 4 bytes for the next directory: it ends at 122. The strip offsets then begin at 122, the
  // strip lengths at 154 and the pixels at 186. Adding an entry means changing the number here, or
  // all three places are wrong.
  const uint32_t entries = 9, directoryEnd = 8 + 2 + entries * 12 + 4;
  const uint32_t offsets = directoryEnd, counts = offsets + kRows * 4, pixels = counts + kRows * 4;
  putLE16(b, entries);
  // Each row is tag, type, number of values, and the value or the place where the values lie. Tags
  // stand in ascending order, as TIFF requires. The two tables of 8 values do not fit in the four
  // bytes of an entry, so their entries hold offsets.
  const uint32_t fields[9][4] = {{256, kLong, 1, kWidth}, {257, kLong, 1, kRows}, {258, kShort, 1, 8},
                                 {259, kShort, 1, 1},     {262, kShort, 1, 1},    {273, kLong, kRows, offsets},
                                 {277, kShort, 1, 1},     {278, kLong, 1, 1},     {279, kLong, kRows, counts}};
  for (const auto& f : fields) {
    putLE16(b, f[0]);
    putLE16(b, f[1]);
    // A two-byte value fills the low half of its four-byte field; in little-endian order that is
    // the first half, where a reader looks for it.
    putLE32(b, f[2]);
    putLE32(b, f[3]);
  }
  putLE32(b, 0);
  for (uint32_t r = 0; r < kRows; ++r) putLE32(b, pixels + r * kWidth);
  for (uint32_t r = 0; r < kRows; ++r) putLE32(b, kWidth);
  for (uint32_t i = 0; i < kRows * kWidth; ++i) b.push_back(uint8_t(i * 2));
  // The file ends after 186 + 5 * 16 = 266 bytes, while the directory still announces 8 strips.
  // The three missing strips give three libtiff messages: the expected outcome quotes the first
  // and counts 2 more.
  return cut(b, pixels + 5 * kWidth);
}

// The report of a child that decoded a picture of kWidth x kHeight. The test recognises a case
// that must load by the leading word "texture " and its space.
const std::string kLoads = "texture 16 x 2";
// The format has to be spelled as pictureFormatName gives it: the test strips that same beginning
// before it compares the header check's answer. With another spelling that comparison is skipped,
// and only the log line of the child still shows the mistake.
std::string header(const char* format, const std::string& why) { return std::string(format) + " header: " + why; }
// The wording is shared by the formats, the limits included, so a change of the side limit is made
// here and in the cases that stand on its edge (8192 and 8193).
std::string sides(uint64_t w, uint64_t h) {
  return std::to_string(w) + " x " + std::to_string(h) + " pixels (each side must be 1 to 8192)";
}

// An outcome takes one of three forms: a texture's size, a refusal by the header check (it starts
// with the format and " header: "), or a refusal by the decoder, for which the header check's
// answer is not compared.
struct Case {
  const char* name;  // the file's name, whose extension picks the decoder
  Bytes file;
  std::string outcome;  // "texture W x H", or what follows "refused: " in the log line
};

// The cases are copies of a few well-formed files, each changed in one place, so that a refusal
// can be put down to that change. The unchanged base files are in the table too: were one of them
// to stop loading, its own case would show it.
std::vector<Case> refusalCases() {
  const Bytes xpmBase = xpm();
  // The edits count on this layout: the first chunk's name at 12 to 15, its length at 16 to 19 and
  // the width at 20. Byte 19 is the low byte of the length, so writing 2 there turns 20 into 2.
  const Bytes ilbmBase = ilbm();
  const size_t ilbmBody = find(ilbmBase, "BODY");
  // The offset of the first directory lies at 4. The directory is at 8 with a two-byte number of
  // entries, so its first entry starts at 10 and that entry's type at 12; type 2 there means text
  // instead of a number.
  const Bytes tiffBase = tiff();
  // In the header the width lies at 14 and the image type at 22, and the property list starts at
  // 26. A property has 8 bytes of number and length before its data, so its length lies at 26 + 4.
  // Places further on are taken from the offsets in XcfFile.
  const XcfFile xcfBase = xcfFile(XcfSpec());
  const Bytes& x = xcfBase.bytes;
  XcfSpec rle;
  rle.runLength = true;
  const XcfFile xcfRle = xcfFile(rle);
  // The number of pictures lies at 4 and the picture's offset at 18. The picture's header starts
  // at 22: width at 26, bits a pixel at 36, compression at 38, number of palette colours at 54.
  const Bytes icoBase = icon(1);
  // The screen takes 13 bytes and the colour table 6, so blocks can be inserted at 19, before the
  // image. The image descriptor runs from 19 to 28 with the width at 24, and the LZW code size is
  // at 29.
  const Bytes gifBase = gif();
  // The left corner lies at 4, the right one at 8 and the bytes a line at 66. Corners are
  // inclusive: 11999 on the right makes 12000 pixels, and a left corner of 20 beyond the right one
  // of 15 is reported as a width of 0.
  const Bytes pcxBase = pcxFile(PcxSpec());
  Bytes xpmUndefined = xpmBase;
  // The fourth pixel of the first row becomes a key that no colour line defines. The row keeps its
  // length, so the check of the row's width still passes and the key itself is what is refused.
  xpmUndefined[find(xpmUndefined, "aaaabbbbaaaabbbb") + 3] = 'z';
  Bytes manyProperties = xcfImageProperty(22, Bytes());
  {
    // 65536 empty properties before the end of the list: the walk's bound.
    const size_t at = xcfBase.imageProperties;
    Bytes more;
    // One property is already in the file, so 65535 more make 65536. The layer offsets are moved
    // for the first one alone; that has no effect on the outcome, because the refusal expected is
    // that of the property list, which is walked before the layers.
    for (int k = 0; k < 65535; ++k) putXcfProperty(more, 22, Bytes());
    manyProperties.insert(manyProperties.begin() + at, more.begin(), more.end());
  }
  XcfSpec levelsSpec;
  // Three levels give the file two smaller ones after the full-size level. Cases change one of
  // those, to show that the check goes on past the first level.
  levelsSpec.levels = 3;
  const XcfFile xcfLevels = xcfFile(levelsSpec);
  const Bytes bmpBase = bmpFile(BmpSpec());
  // A first pixel of four zero bytes, which may end a list that runs into the tile.
  const XcfFile xcfZeroFirst = xcfWith([](XcfSpec& s) {
    s.pixels = xcfPattern(s);
    std::fill(s.pixels.begin(), s.pixels.begin() + 4, 0);
  });
  XcfSpec channelSpec;
  // Property 8 is the visible flag, here 0: a hidden channel, which loads. The offsets kept in
  // xcfChannel let two further cases point the channel list at the end of the file or just before
  // it.
  channelSpec.channels.push_back(xcfProperty(8, be32(0)));
  const XcfFile xcfChannel = xcfFile(channelSpec);

  // The names matter beyond the report: their extension picks the decoder. Where one field could
  // break several rules, the expected text tells which check has to speak first, so reordering
  // checks in the tested code can fail cases here.
  return {
      // XPM: the values line, the colour lines, the pixel rows.
      {"Pics/a.xpm", xpmBase, kLoads},
      {"Pics/values.xpm", text("/* XPM */\nstatic char *x[];\n"), header("XPM", "an XPM without its values line")},
      {"Pics/three.xpm", xpmText("16 2 2", "\"a c red\"\n"),
       header("XPM", "an XPM values line without width, height, colours and characters per pixel")},
      {"Pics/wide.xpm", xpmText("8192 1 1 1", "\"a c red\",\n\"" + std::string(8192, 'a') + "\"\n};\n"),
       "texture 8192 x 1"},
      {"Pics/wider.xpm", xpmText("8193 1 1 1", "\"a c red\",\n\"" + std::string(8193, 'a') + "\"\n};\n"),
       header("XPM", "an XPM of " + sides(8193, 1))},
      {"Pics/empty.xpm", xpmText("0 1 1 1", "\"a c red\",\n\"\"\n"), header("XPM", "an XPM of " + sides(0, 1))},
      {"Pics/colours.xpm", xpmText("2 1 2 1", "\"a c red\",\n\"b c None\",\n\"ab\"\n};\n"), "texture 2 x 1"},
      {"Pics/colours3.xpm", xpmText("2 1 3 1", "\"a c red\",\n\"b c None\",\n\"c c red\",\n\"ab\"\n};\n"),
       header("XPM", "an XPM of 3 colours (must be 1 to width x height)")},
      {"Pics/nocolours.xpm", xpmText("2 1 0 1", "\"ab\"\n};\n"),
       header("XPM", "an XPM of 0 colours (must be 1 to width x height)")},
      {"Pics/cpp8.xpm", xpm(8), kLoads},
      {"Pics/cpp9.xpm", xpm(9), header("XPM", "an XPM of 9 characters per pixel (must be 1 to 8)")},
      {"Pics/cpp64.xpm", xpm(64), header("XPM", "an XPM of 64 characters per pixel (must be 1 to 8)")},
      {"Pics/cpp0.xpm", xpmText("2 1 1 0", "\"a c red\",\n\"ab\"\n"),
       header("XPM", "an XPM of 0 characters per pixel (must be 1 to 8)")},
      {"Pics/cutcolours.xpm", xpmText("16 2 2 1", "\"a c #ff0000\",\n"),
       header("XPM", "an XPM cut inside its colour lines")},
      {"Pics/shortkey.xpm", xpmText("1 1 1 2", "\"a\",\n\"aa\"\n"),
       header("XPM", "an XPM colour line shorter than its key")},
      {"Pics/named.xpm", xpm(1, "red"), kLoads},
      {"Pics/unknown.xpm", xpm(1, "fuchsia"), header("XPM", "an XPM colour line without a colour the reader knows")},
      {"Pics/short.xpm", xpm(1, "#f00"), kLoads},
      {"Pics/digits.xpm", xpm(1, "#ff000"), header("XPM", "an XPM colour \"#...\" of neither 3, 6 nor 12 digits")},
      {"Pics/rows.xpm", xpmWithoutPixelRows(),
       header("XPM", "an XPM whose pixel rows are missing or not of its width")},
      {"Pics/undefined.xpm", xpmUndefined, header("XPM", "an XPM pixel of a colour it does not define")},

      // ILBM: the chunks before the body, the bitmap header, the colour map.
      {"Pics/a.lbm", ilbmBase, kLoads},
      {"Pics/nobody.lbm", cut(ilbmBase, ilbmBody), header("ILBM", "an ILBM without its picture data")},
      {"Pics/cut.lbm", cut(ilbmBase, 30), header("ILBM", "an ILBM cut inside its bitmap header")},
      {"Pics/map256.lbm", ilbmFile(8, 256), kLoads},
      {"Pics/map257.lbm", ilbmFile(8, 257), header("ILBM", "an ILBM colour map of more than 256 colours")},
      {"Pics/cutmap.lbm", cut(ilbmBase, find(ilbmBase, "CMAP") + 10),
       header("ILBM", "an ILBM cut inside its colour map")},
      {"Pics/cutmodes.lbm", concat(cut(ilbmBase, ilbmBody), Bytes{'C', 'A', 'M', 'G', 0, 0, 0, 4, 0, 0}),
       header("ILBM", "an ILBM cut inside its view modes")},
      {"Pics/back.lbm", setByte(ilbmBase, 19, 2), header("ILBM", "an ILBM chunk shorter than its data")},
      {"Pics/long.lbm", concat(cut(ilbmBase, ilbmBody), Bytes{'A', 'N', 'N', 'O', 0, 0, 0x03, 0xE8, 'a', 'b', 'c'}),
       header("ILBM", "an ILBM chunk that reaches past the end of the file")},
      {"Pics/nohead.lbm", setByte(ilbmBase, 15, 'X'), header("ILBM", "an ILBM without its bitmap header")},
      {"Pics/empty.lbm", setByte(setByte(ilbmBase, 20, 0), 21, 0), header("ILBM", "an ILBM of " + sides(0, 2))},
      {"Pics/ham8.lbm", ilbmFile(8, 64, true), kLoads},
      {"Pics/ham1.lbm", ilbmFile(1, 2, true), header("ILBM", "a HAM ILBM of 1 planes (must be 6 or 8)")},
      {"Pics/ham8few.lbm", ilbmFile(8, 62, true), header("ILBM", "a HAM ILBM of 62 colours (its 8 planes need 64)")},
      {"Pics/ham8nomap.lbm", ilbmFile(8, 0, true), header("ILBM", "a HAM ILBM of 0 colours (its 8 planes need 64)")},
      {"Pics/planes8.lbm", ilbmFile(8, 2), kLoads},
      {"Pics/planes9.lbm", ilbmFile(9, 2), header("ILBM", "an ILBM of 9 planes (must be 1 to 8 or 24)")},
      {"Pics/planes24.lbm", ilbmFile(24, 0), kLoads},
      {"Pics/map24.lbm", ilbmFile(24, 2), header("ILBM", "a 24-plane ILBM with a colour map")},

      // TIFF: the first directory and its size tags.
      {"Pics/a.tif", tiffBase, kLoads},
      {"Pics/far.tif", setLE32(tiffBase, 4, uint32_t(tiffBase.size())),
       header("TIFF", "a TIFF whose first directory lies outside the file")},
      {"Pics/cut.tif", cut(tiffBase, 40), header("TIFF", "a TIFF whose first directory is cut")},
      {"Pics/text.tif", setLE16(tiffBase, 12, 2), header("TIFF", "a TIFF whose size tags are not numbers")},
      {"Pics/wide.tif", tiff(8192, 1), "texture 8192 x 1"},
      {"Pics/wider.tif", tiff(8193, 1), header("TIFF", "a TIFF of " + sides(8193, 1))},

      // XCF: the header, the properties, the layers, their pixels, the channels.
      {"Pics/a.xcf", x, kLoads},
      {"Pics/cut.xcf", cut(x, 20), header("XCF", "an XCF cut inside its header")},
      {"Pics/v3.xcf", xcfSigned("gimp xcf v003\0"), kLoads},
      {"Pics/v4.xcf", xcfSigned("gimp xcf v004\0"), header("XCF", "an XCF of version 4 (the reader takes 0 to 3)")},
      {"Pics/v7.xcf", xcfSigned("gimp xcf v007\0"), header("XCF", "an XCF of version 7 (the reader takes 0 to 3)")},
      {"Pics/empty.xcf", setBE32(x, 14, 0), header("XCF", "an XCF of " + sides(0, 2))},
      {"Pics/type.xcf", setBE32(x, 22, 3), header("XCF", "an XCF of an unknown image type")},
      {"Pics/cutproperties.xcf", cut(x, 30), header("XCF", "an XCF cut inside its properties")},
      {"Pics/map256.xcf", xcfIndexed(256, 255, false), kLoads},
      {"Pics/map257.xcf", xcfIndexed(257, 0, false), header("XCF", "an XCF colour map of more than 256 colours")},
      {"Pics/cutmap.xcf", cut(xcfIndexed(4, 0, false), 26 + 8 + 4 + 5),
       header("XCF", "an XCF cut inside its colour map")},
      {"Pics/compression2.xcf", xcfImageProperty(17, Bytes{1, 0}),
       header("XCF", "an XCF compression property not of one byte")},
      {"Pics/colour4.xcf", xcfImageProperty(16, Bytes{1, 2, 3, 4}),
       header("XCF", "an XCF colour property not of three bytes")},
      {"Pics/colour3.xcf", xcfImageProperty(16, Bytes{1, 2, 3}), kLoads},
      {"Pics/far.xcf", setBE32(xcfImageProperty(21, Bytes{0, 0, 0, 0}), 26 + 4, 0x7FFFFFFF),
       header("XCF", "an XCF property that reaches past the end of the file")},
      {"Pics/endless.xcf", manyProperties, header("XCF", "an XCF property list without its end")},
      {"Pics/endlesslayers.xcf", setBE32(cut(x, xcfBase.layerList + 4), xcfBase.layerList, 14),
       header("XCF", "an XCF offset list without its end")},
      {"Pics/outside.xcf", setBE32(x, xcfBase.layerList, uint32_t(x.size())),
       header("XCF", "an XCF offset outside the file")},
      {"Pics/cuttile.xcf", cut(x, xcfBase.tile + 20), header("XCF", "an XCF tile shorter than its pixels")},
      {"Pics/index.xcf", xcfIndexed(4, 4, false), header("XCF", "an XCF pixel outside its colour map")},
      {"Pics/indexrle.xcf", xcfIndexed(4, 4, true), header("XCF", "an XCF pixel outside its colour map")},
      {"Pics/lastindex.xcf", xcfIndexed(4, 3, true), kLoads},
      {"Pics/rle.xcf", xcfRle.bytes, kLoads},
      {"Pics/runs.xcf",
       setByte(setByte(setByte(xcfRle.bytes, xcfRle.tile, 0x80), xcfRle.tile + 1, 0xFF), xcfRle.tile + 2, 0xFF),
       header("XCF", "an XCF tile whose runs reach past it")},
      {"Pics/bpp5.xcf", setBE32(x, xcfBase.hierarchy + 8, 5), header("XCF", "an XCF layer of an unknown pixel size")},
      {"Pics/rgb3.xcf", xcfWith([](XcfSpec& s) { s.bytesPerPixel = 3; }).bytes, kLoads},
      {"Pics/rgb2.xcf", xcfWith([](XcfSpec& s) { s.bytesPerPixel = 2; }).bytes,
       header("XCF", "an XCF layer of one or two bytes a pixel in an RGB picture")},
      {"Pics/grey2.xcf", xcfWith([](XcfSpec& s) { s.type = 1, s.bytesPerPixel = 2; }).bytes, kLoads},
      {"Pics/layersize.xcf", setBE32(x, xcfBase.hierarchy, 0),
       header("XCF", "an XCF layer of a size outside 1 to the side limit")},
      {"Pics/cuthierarchy.xcf", setBE32(x, xcfBase.hierarchyField, uint32_t(x.size() - 4)),
       header("XCF", "an XCF cut inside a layer's hierarchy")},
      {"Pics/cutlevel.xcf", setBE32(x, xcfBase.hierarchy + 12, uint32_t(x.size() - 4)),
       header("XCF", "an XCF cut inside a layer's level")},
      {"Pics/levelsize.xcf", setBE32(x, xcfBase.level, 0),
       header("XCF", "an XCF level of a size outside 1 to the side limit")},
      {"Pics/cutlayer.xcf", setBE32(x, xcfBase.layerList, uint32_t(x.size() - 8)),
       header("XCF", "an XCF cut inside a layer")},
      {"Pics/nooffsets.xcf", xcfWith([](XcfSpec& s) { s.layerOffsets = false; }).bytes,
       header("XCF", "an XCF layer without its offsets property")},
      {"Pics/novisible.xcf", xcfWith([](XcfSpec& s) { s.layerVisible = false; }).bytes,
       header("XCF", "an XCF layer without its visible property")},
      {"Pics/lacks.xcf", setByte(xcfRle.bytes, xcfRle.imageProperties + 8, 2),
       header("XCF", "an XCF of a compression the reader lacks")},
      {"Pics/nomap.xcf", xcfWith([](XcfSpec& s) { s.type = 2, s.bytesPerPixel = 1; }).bytes,
       header("XCF", "an indexed XCF without a colour map")},
      {"Pics/hidden.xcf", xcfChannel.bytes, kLoads},
      {"Pics/selection.xcf", xcfOfChannel(concat(xcfProperty(4, Bytes()), xcfProperty(8, be32(1)))), kLoads},
      {"Pics/shown.xcf", xcfOfChannel(concat(xcfProperty(6, be32(255)), xcfProperty(8, be32(1)))),
       header("XCF", "an XCF channel shown over the picture (the reader paints it as one flat colour)")},
      {"Pics/unsaid.xcf", xcfOfChannel(concat(xcfProperty(6, be32(255)), xcfProperty(16, Bytes{1, 2, 3}))),
       header("XCF", "an XCF channel without its visible property")},
      {"Pics/cutchannel.xcf", setBE32(xcfChannel.bytes, xcfChannel.channelList, uint32_t(xcfChannel.bytes.size() - 4)),
       header("XCF", "an XCF cut inside a channel")},
      {"Pics/farchannel.xcf", setBE32(xcfChannel.bytes, xcfChannel.channelList, uint32_t(xcfChannel.bytes.size())),
       header("XCF", "an XCF offset outside the file")},

      // XCF: every level of each layer.
      {"Pics/levels.xcf", xcfWith([](XcfSpec& s) { s.levels = 3; }).bytes, kLoads},
      {"Pics/levelreproducer.xcf", setBE32(x, xcfBase.hierarchy + 16, 4),
       header("XCF", "an XCF level of a size outside 1 to the side limit")},
      {"Pics/tiledlevel.xcf", setBE32(xcfLevels.bytes, xcfLevels.laterLevels[0] + 8, uint32_t(xcfLevels.tile)),
       header("XCF", "an XCF layer with pixels in a level after its first (the reader draws them over the first)")},
      {"Pics/laterlevelsize.xcf", setBE32(xcfLevels.bytes, xcfLevels.laterLevels[1], 0),
       header("XCF", "an XCF level of a size outside 1 to the side limit")},
      {"Pics/cutlaterlevel.xcf",
       setBE32(xcfLevels.bytes, xcfLevels.hierarchy + 16, uint32_t(xcfLevels.bytes.size() - 4)),
       header("XCF", "an XCF cut inside a layer's level")},
      {"Pics/tilesdown.xcf", setBE32(xcfZeroFirst.bytes, xcfZeroFirst.level + 12, uint32_t(xcfZeroFirst.level + 8)),
       header("XCF", "an XCF tile list out of order (the reader sizes a tile up to the next)")},
      {"Pics/zerofirst.xcf", xcfZeroFirst.bytes, kLoads},
      {"Pics/overlap.xcf", setBE32(x, xcfBase.level + 8, uint32_t(xcfBase.layer)),
       "an XCF whose layer pixels overlap its other parts (its alpha cannot be read)"},
      {"Pics/nooverlap.xcf", setBE32(x, xcfBase.level + 8, uint32_t(xcfBase.tile + 64)), kLoads},
      {"Pics/firstlevel.xcf", setBE32(x, xcfBase.level, 8),
       header("XCF", "an XCF layer whose first level is not of its size")},

      // XV thumbnails: the header line, the comments, the size line.
      {"Pics/a.xv", xv(), kLoads},
      {"Pics/line.xv", text("P7 332" + std::string(1100, 'x')),
       header("XV", "an XV thumbnail without its header line")},
      {"Pics/builtin.xv", concat(text("P7 332\n#BUILTIN:grey\n#END_OF_COMMENTS\n16 2 255\n"), Bytes(32, 1)),
       header("XV", "an XV thumbnail of a built-in picture (no pixels)")},
      {"Pics/empty.xv", concat(text("P7 332\n#END_OF_COMMENTS\n0 2 255\n"), Bytes(32, 1)),
       header("XV", "an XV thumbnail of " + sides(0, 2))},
      {"Pics/nosize.xv", text("P7 332\n#XVVERSION:Version 2.28\n"),
       header("XV", "an XV thumbnail without its size line")},

      // PNM: the size and the largest value.
      {"Pics/a.ppm", ppm(), kLoads},
      {"Pics/cut.ppm", text("P6\n# a comment line\n16"), header("PNM", "a PNM cut inside its header")},
      {"Pics/nomax.ppm", text("P6\n# a comment line\n16 2 "), header("PNM", "a PNM cut inside its header")},
      {"Pics/empty.ppm", concat(text("P6\n0 2\n255\n"), Bytes(96, 1)), header("PNM", "a PNM of " + sides(0, 2))},
      {"Pics/max256.ppm", concat(text("P6\n16 2\n256\n"), Bytes(192, 1)),
       header("PNM", "a PNM whose largest value is not 1 to 255")},
      {"Pics/max0.pgm", concat(text("P5\n16 2\n0\n"), Bytes(32, 1)),
       header("PNM", "a PNM whose largest value is not 1 to 255")},

      // PCX: the header, the planes and bits the reader decodes, the bytes a line.
      {"Pics/a.pcx", pcxBase, kLoads},
      {"Pics/cut.pcx", cut(pcxBase, 100), header("PCX", "a PCX cut inside its header")},
      {"Pics/turned.pcx", setLE16(pcxBase, 4, 20), header("PCX", "a PCX of " + sides(0, 2))},
      {"Pics/bits1planes4.pcx", pcxFile({1, 4, 0}), kLoads},
      {"Pics/bits1planes1.pcx", pcxFile({1, 1, 0}), kLoads},
      {"Pics/bits8planes1.pcx", pcxFile({8, 1, 0}), kLoads},
      {"Pics/bits1planes5.pcx", pcxFile({1, 5, 0}),
       header("PCX", "a PCX of 1 bits in 5 planes (the reader takes 1 bit in 1 to 4 planes, or 8 bits in 1 or 3)")},
      {"Pics/bits8planes2.pcx", pcxFile({8, 2, 0}),
       header("PCX", "a PCX of 8 bits in 2 planes (the reader takes 1 bit in 1 to 4 planes, or 8 bits in 1 or 3)")},
      {"Pics/bits4planes1.pcx", pcxFile({4, 1, 2}),
       header("PCX", "a PCX of 4 bits in 1 planes (the reader takes 1 bit in 1 to 4 planes, or 8 bits in 1 or 3)")},
      {"Pics/reproducer.pcx", pcxOfNoBytesALine(),
       header("PCX", "a PCX of 0 bytes a line, fewer than its 16 pixels need (16)")},
      {"Pics/line0.pcx", pcxBytesPerLine(PcxSpec(), 0),
       header("PCX", "a PCX of 0 bytes a line, fewer than its 16 pixels need (16)")},
      {"Pics/line1.pcx", pcxBytesPerLine(PcxSpec(), 1),
       header("PCX", "a PCX of 1 bytes a line, fewer than its 16 pixels need (16)")},
      {"Pics/line15.pcx", pcxFile({8, 3, 15}),
       header("PCX", "a PCX of 15 bytes a line, fewer than its 16 pixels need (16)")},
      {"Pics/grey15.pcx", pcxFile({8, 1, 15}),
       header("PCX", "a PCX of 15 bytes a line, fewer than its 16 pixels need (16)")},
      {"Pics/line17.pcx", pcxFile({8, 3, 17}),
       header("PCX", "a PCX of three planes of 17 bytes a line for its 16 pixels (the reader misreads the padding)")},
      {"Pics/grey17.pcx", pcxFile({8, 1, 17}), kLoads},
      {"Pics/negative.pcx", pcxBytesPerLine(PcxSpec(), 0x8000),
       header("PCX", "a PCX of -32768 bytes a line, fewer than its 16 pixels need (16)")},
      {"Pics/bits1line1.pcx", pcxFile({1, 4, 1}),
       header("PCX", "a PCX of 1 bytes a line, fewer than its 16 pixels need (2)")},
      {"Pics/bits1line3.pcx", pcxFile({1, 4, 3}), kLoads},

      // ICO and CUR: the directory, the picked picture's header.
      {"Pics/a.ico", icoBase, kLoads},
      {"Pics/a.cur", icon(2), kLoads},
      {"Pics/directory.ico", setLE16(icoBase, 4, 20), header("ICO", "an icon file cut inside its directory")},
      {"Pics/outside.ico", setLE32(icoBase, 18, uint32_t(icoBase.size())),
       header("ICO", "an icon whose picture lies outside the file")},
      {"Pics/header.ico", setLE32(icoBase, 22, 12), header("ICO", "an icon picture without its 40-byte header")},
      {"Pics/compressed.ico", setLE32(icoBase, 38, 1), header("ICO", "a compressed icon picture")},
      {"Pics/bits24.ico", setLE16(icoBase, 36, 24), header("ICO", "an icon picture of 24 bits per pixel")},
      {"Pics/negative.ico", setLE32(icoBase, 26, 0xFFFFFFFF),
       header("ICO", "an icon picture of a negative or huge size")},
      {"Pics/empty.ico", setLE32(icoBase, 26, 0), header("ICO", "an icon picture of " + sides(0, 2))},
      {"Pics/palette256.ico", palettedIcon(256), kLoads},
      {"Pics/palette2.ico", palettedIcon(2), kLoads},
      {"Pics/used1.ico", setLE32(palettedIcon(2), 54, 1), header("ICO", "an icon pixel outside its palette")},
      {"Pics/cutpixels.ico", cut(icoBase, icoBase.size() - 1), header("ICO", "an icon picture cut inside its pixels")},
      {"Pics/palette257.ico", setLE32(palettedIcon(256), 54, 257),
       header("ICO", "an icon picture of more than 256 palette colours")},

      // GIF: the screen, the extensions, the first image.
      {"Pics/a.gif", gifBase, kLoads},
      {"Pics/extension.gif", concat(cut(gifBase, 19), Bytes{'!', 0xF9, 4, 'a', 'b'}),
       header("GIF", "a GIF cut inside an extension")},
      {"Pics/label.gif", concat(cut(gifBase, 19), Bytes{'!', 0xF9}), header("GIF", "a GIF cut inside an extension")},
      {"Pics/descriptor.gif", cut(gifBase, 25), header("GIF", "a GIF cut inside its image descriptor")},
      {"Pics/empty.gif", setLE16(gifBase, 24, 0), header("GIF", "a GIF image of " + sides(0, 2))},
      {"Pics/nodata.gif", cut(gifBase, 29), header("GIF", "a GIF cut before its image data")},
      {"Pics/code8.gif", gifOfCodeSize8(), kLoads},
      {"Pics/code9.gif", setByte(gifOfCodeSize8(), 29, 9),
       header("GIF", "a GIF image whose LZW code size is not 1 to 8")},
      {"Pics/code0.gif", setByte(gifBase, 29, 0), header("GIF", "a GIF image whose LZW code size is not 1 to 8")},
      {"Pics/noimage.gif", concat(cut(gifBase, 19), Bytes{';'}), header("GIF", "a GIF without an image")},
      {"Pics/control.gif", insertAt(gifBase, 19, Bytes{'!', 0xF9, 4, 0, 0, 0, 0, 0}), kLoads},
      {"Pics/controlempty.gif", insertAt(gifBase, 19, Bytes{'!', 0xF9, 0, 0}), kLoads},
      {"Pics/controlcut.gif", insertAt(gifBase, 19, Bytes{'!', 0xF9, 0, 0xFF}),
       header("GIF", "a GIF cut inside an extension")},
      {"Pics/commentempty.gif", insertAt(gifBase, 19, Bytes{'!', 0xFE, 0, 0xFF}), kLoads},
      {"Pics/cutdata.gif", cut(gifBase, gifBase.size() - 3), header("GIF", "a GIF cut inside its image data")},
      {"Pics/cutend.gif", cut(gifBase, gifBase.size() - 2), header("GIF", "a GIF cut inside its image data")},
      {"Pics/noend.gif", cut(gifBase, gifBase.size() - 1), kLoads},

      // BMP: the header's size, the planes, the bits, the compression and the masks, the palette,
      // the sides, where the pixels begin.
      {"Pics/a.bmp", bmpBase, kLoads},
      {"Pics/reproducer.bmp", bmpOfBitCount0x1004(),
       header("BMP", "a BMP of 4100 bits a pixel (the reader takes 1, 4, 8, 16, 24 or 32)")},
      {"Pics/bits4097.bmp", bmpWith([](BmpSpec& s) { s.bits = 0x1001, s.colours = 2; }),
       header("BMP", "a BMP of 4097 bits a pixel (the reader takes 1, 4, 8, 16, 24 or 32)")},
      {"Pics/bits8200.bmp", bmpWith([](BmpSpec& s) { s.bits = 0x2008; }),
       header("BMP", "a BMP of 8200 bits a pixel (the reader takes 1, 4, 8, 16, 24 or 32)")},
      {"Pics/bits2.bmp", bmpWith([](BmpSpec& s) { s.bits = 2, s.colours = 4; }),
       header("BMP", "a BMP of 2 bits a pixel (the reader takes 1, 4, 8, 16, 24 or 32)")},
      {"Pics/bits15.bmp", bmpWith([](BmpSpec& s) { s.bits = 15; }),
       header("BMP", "a BMP of 15 bits a pixel (the reader takes 1, 4, 8, 16, 24 or 32)")},
      {"Pics/bits1.bmp", bmpWith([](BmpSpec& s) { s.bits = 1, s.colours = 2; }), kLoads},
      {"Pics/bits4.bmp", bmpWith([](BmpSpec& s) { s.bits = 4, s.colours = 16; }), kLoads},
      {"Pics/bits16.bmp", bmpWith([](BmpSpec& s) { s.bits = 16; }), kLoads},
      {"Pics/bits32.bmp", bmpWith([](BmpSpec& s) { s.bits = 32; }), kLoads},
      {"Pics/core.bmp", bmpWith([](BmpSpec& s) { s.headerSize = 12; }), kLoads},
      {"Pics/core8.bmp", bmpWith([](BmpSpec& s) { s.headerSize = 12, s.bits = 8, s.colours = 256; }), kLoads},
      {"Pics/v5.bmp", bmpWith([](BmpSpec& s) { s.headerSize = 124; }), kLoads},
      {"Pics/header64.bmp", bmpWith([](BmpSpec& s) { s.headerSize = 64; }),
       header("BMP", "a BMP header of 64 bytes (the reader takes 12, 40, 52, 56, 108 or 124)")},
      {"Pics/planes0.bmp", bmpWith([](BmpSpec& s) { s.planes = 0; }), header("BMP", "a BMP of 0 planes (must be 1)")},
      {"Pics/planes2.bmp", bmpWith([](BmpSpec& s) { s.planes = 2; }), header("BMP", "a BMP of 2 planes (must be 1)")},
      {"Pics/narrow.bmp", bmpWith([](BmpSpec& s) { s.width = 1; }), "texture 1 x 2"},
      {"Pics/empty.bmp", bmpWith([](BmpSpec& s) { s.width = 0; }), header("BMP", "a BMP of " + sides(0, 2))},
      {"Pics/negative.bmp", bmpWith([](BmpSpec& s) { s.width = -16; }), header("BMP", "a BMP of " + sides(0, 2))},
      {"Pics/topdown.bmp", bmpWith([](BmpSpec& s) { s.height = -2; }), kLoads},
      {"Pics/jpeg.bmp", bmpWith([](BmpSpec& s) { s.compression = 4; }),
       header("BMP",
              "a BMP of compression 4 at 24 bits (the reader takes none, run-length at 8 or 4 bits, bit fields at 16 "
              "or 32)")},
      {"Pics/rle8.bmp", bmpWith([](BmpSpec& s) {
         // The run-length data are pairs: 16 pixels of colour 1, end of line (0, 0), 16 pixels of
         // colour 0, end of picture (0, 1). The stated number of palette colours is set to the 2
         // that are written, or the palette would count as cut.
         s.bits = 8, s.compression = 1, s.colours = s.used = 2, s.pixels = {16, 1, 0, 0, 16, 0, 0, 1};
       }),
       kLoads},
      {"Pics/rle8at24.bmp", bmpWith([](BmpSpec& s) { s.compression = 1, s.pixels = {16, 1, 0, 0, 16, 0, 0, 1}; }),
       header("BMP",
              "a BMP of compression 1 at 24 bits (the reader takes none, run-length at 8 or 4 bits, bit fields at 16 "
              "or 32)")},
      {"Pics/rle4.bmp", bmpWith([](BmpSpec& s) {
         // At 4 bits a run's byte holds two colours that take turns: 16, 0x10 gives the pixels 1,
         // 0, 1, 0 and so on, and 16, 1 gives 0, 1, 0, 1.
         s.bits = 4, s.compression = 2, s.colours = s.used = 2, s.pixels = {16, 0x10, 0, 0, 16, 1, 0, 1};
       }),
       kLoads},
      {"Pics/rle4at8.bmp", bmpWith([](BmpSpec& s) {
         // The pixel data are those of the 4-bit case that loads, and the palette is whole, so the
         // mismatch between compression 2 and 8 bits is what remains to refuse.
         s.bits = 8, s.compression = 2, s.colours = s.used = 2, s.pixels = {16, 0x10, 0, 0, 16, 1, 0, 1};
       }),
       header("BMP",
              "a BMP of compression 2 at 8 bits (the reader takes none, run-length at 8 or 4 bits, bit fields at 16 or "
              "32)")},
      {"Pics/rletopdown.bmp", bmpWith([](BmpSpec& s) {
         // A negative height marks rows stored from the top. That is accepted for plain pixels, as
         // the top-down case above shows, and refused together with run-length coding.
         s.bits = 8, s.compression = 1, s.colours = 2, s.height = -2, s.pixels = {16, 1, 0, 0, 16, 0, 0, 1};
       }),
       header("BMP", "a top-down BMP of run-length coded pixels")},
      {"Pics/fields16.bmp", bmpWith([](BmpSpec& s) {
         // The usual masks of 5, 6 and 5 bits: each is one unbroken run, and together they fill
         // the 16 bits without a shared one.
         s.bits = 16, s.compression = 3, s.masks = {0xF800, 0x07E0, 0x001F};
       }),
       kLoads},
      {"Pics/fields32.bmp", bmpWith([](BmpSpec& s) {
         // Four masks of 4 bytes follow the 54 bytes of headers, so the pixels begin at 70 and the
         // reader finds all four masks.
         s.bits = 32, s.compression = 3, s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
       }),
       kLoads},
      {"Pics/fields32three.bmp", bmpWith([](BmpSpec& s) {
         // Three masks end at 66, where the pixels start. At 32 bits the reader takes a fourth
         // mask from 66 to 69, which here would be the first pixel; the 16-bit case above loads
         // with three.
         s.bits = 32, s.compression = 3, s.masks = {0xFF0000, 0xFF00, 0xFF};
       }),
       header("BMP", "a BMP of bit masks cut by its pixels (the reader takes 4 masks from 54 on)")},
      {"Pics/fieldsgap.bmp", bmpWith([](BmpSpec& s) {
         // 0xF00F has bits 12 to 15 and 0 to 3, two runs with a gap between them. The other masks
         // keep to bits 5 to 10 and bit 4, so no overlap can be the reason for the refusal.
         s.bits = 16, s.compression = 3, s.masks = {0xF00F, 0x07E0, 0x0010};
       }),
       header("BMP", "a BMP bit mask that is not one run of bits inside its pixel")},
      {"Pics/fieldswide.bmp", bmpWith([](BmpSpec& s) {
         // 0x1F800 is one run, bits 11 to 16, but bit 16 lies outside a 16-bit pixel.
         s.bits = 16, s.compression = 3, s.masks = {0x1F800, 0x07E0, 0x001F};
       }),
       header("BMP", "a BMP bit mask that is not one run of bits inside its pixel")},
      {"Pics/fieldsnone.bmp", bmpWith([](BmpSpec& s) {
         // An empty mask has no run of bits at all and falls under the same refusal.
         s.bits = 16, s.compression = 3, s.masks = {0, 0x07E0, 0x001F};
       }),
       header("BMP", "a BMP bit mask that is not one run of bits inside its pixel")},
      {"Pics/fieldsoverlap.bmp", bmpWith([](BmpSpec& s) {
         // 0x0FE0 reaches from bit 5 to bit 11, and bit 11 (0x0800) also belongs to 0xF800. Each
         // mask alone is a proper run, so the case gets past the check of the single masks.
         s.bits = 16, s.compression = 3, s.masks = {0xF800, 0x0FE0, 0x001F};
       }),
       header("BMP", "a BMP of overlapping bit masks")},
      {"Pics/palette256.bmp", bmpWith([](BmpSpec& s) { s.bits = 8, s.colours = s.used = 256; }), kLoads},
      {"Pics/palette257.bmp", bmpWith([](BmpSpec& s) { s.bits = 8, s.colours = s.used = 257; }),
       header("BMP", "a BMP of 257 palette colours at 8 bits (at most 256)")},
      {"Pics/palette2.bmp", bmpWith([](BmpSpec& s) { s.bits = 1, s.colours = s.used = 2; }), kLoads},
      {"Pics/palette3.bmp", bmpWith([](BmpSpec& s) { s.bits = 1, s.colours = s.used = 3; }),
       header("BMP", "a BMP of 3 palette colours at 1 bits (at most 2)")},
      {"Pics/cutpalette.bmp", bmpWith([](BmpSpec& s) { s.bits = 8, s.colours = 2; }),
       header("BMP", "a BMP cut inside its palette")},
      {"Pics/usedpalette.bmp", bmpWith([](BmpSpec& s) { s.bits = 8, s.colours = s.used = 2; }), kLoads},
      {"Pics/pixelsinheader.bmp", setLE32(bmpBase, 10, 50),
       header("BMP", "a BMP whose pixels begin inside its headers")},

      // TIFF: strips missing, which libtiff reports and SDL_image leaves out of the picture.
      {"Pics/strips.tif", tiffOfCutStrips(),
       "libtiff: TIFFReadEncodedStrip: Read error at scanline 0; got 0 bytes, expected 16 (and 2 more messages)"},

      // The decoder's own refusals.
      {"Pics/text.png", text("neither a picture nor anything else"), "no decoder of the game reads its format"},
      {"Pics/a.webp", concat(concat(text("RIFF"), Bytes{32, 0, 0, 0}), text("WEBPVP8L........................")),
       "a WEBP picture, which the game does not read"},
      {"Pics/huge.pcx", setLE16(pcxBase, 8, 11999), "its header says 12000 x 2 pixels, more than 8192 on a side"},
      {"Pics/body.pcx", cut(pcxBase, 140), "SDL_image: file truncated"},
  };
}

// Every refusal of the checks and of the decoder has its case, each beside one just inside its
// bound that loads. The header check's own answer is compared first (a case fails at once
// without its check); then the decode in a child process gives the whole outcome: the texture's
// size, or the one log line naming the file and the cause, and nothing on stderr.
TEST(PictureHeadersTest, EveryRefusalHasItsCaseBesideOneJustInsideThatLoads) {
  for (const Case& c : refusalCases()) {
    SCOPED_TRACE(c.name);
    // The format is taken from the bytes, not from the file's name. A format recognised wrongly
    // shows further down: the prefix then differs from the outcome's, the first comparison is
    // skipped, and the log line of the child does not match.
    const PictureFormat format = identifyPicture(c.file.data(), c.file.size());
    const std::string formatPrefix = std::string(pictureFormatName(format)) + " header: ";
    const std::string refusal = pictureHeaderRefusal(format, c.file.data(), c.file.size());
    // Two of the three forms of outcome are compared here. A refusal that comes from the decoder
    // itself or from a library matches neither, and for it the child's report alone decides.
    if (c.outcome.compare(0, formatPrefix.size(), formatPrefix) == 0) {
      EXPECT_EQ(refusal, c.outcome.substr(formatPrefix.size()));
    } else if (c.outcome.compare(0, 8, "texture ") == 0) {
      EXPECT_EQ(refusal, "");
    }

    // Each case gets a child and a limit of ten seconds of its own, so a reader that hangs or
    // crashes costs one case and the loop goes on.
    const ChildDecode decode = decodeInChild(c.file, c.name, std::chrono::seconds(10));
    const std::string fault = childFault(decode);
    if (!fault.empty()) {
      ADD_FAILURE() << fault;
      // The report of a child that went wrong has no meaning to compare; going on would add
      // failures that only repeat the first.
      continue;
    }
    if (c.outcome.compare(0, 8, "texture ") == 0) {
      EXPECT_EQ(decode.report, c.outcome);
    } else {
      // One line, after the place in the source that wrote it.
      const std::string line = std::string("ERROR: Picture \"") + c.name + "\" refused: " + c.outcome + "\n";
      // The place in the source changes with every edit of the decoder, so the comparison starts
      // at the word ERROR and leaves out what stands before it.
      const size_t at = decode.report.find("ERROR: ");
      // The report of a refusal begins with "null" and a line feed, 5 characters, for the missing
      // texture. The log follows, and its first line feed has to be the report's last character: a
      // second log line, or a line without its end, fails.
      EXPECT_EQ(decode.report.compare(0, 5, "null\n"), 0) << decode.report;
      EXPECT_EQ(decode.report.find('\n', 5), decode.report.size() - 1) << decode.report;
      // Without an error line the whole report is compared, which shows it in the failure message;
      // substr would throw for the position that find returns on a miss.
      EXPECT_EQ(at == std::string::npos ? decode.report : decode.report.substr(at), line);
    }
    // Checked for both outcomes, since a library may print a message of its own even when the
    // picture loads.
    EXPECT_EQ(decode.standardError, "");
  }
}

// The refusals no whole file reaches through the decoder: fewer bytes than any picture (which
// pictureTooShort refuses first), a format no signature announces, no bytes at all.
TEST(PictureHeadersTest, TheChecksOfBytesTheDecoderNeverHandsOnRefuseThemToo) {
  // The format is given by hand because these bytes are not recognised or are turned away earlier.
  // The refusal is the bare text: the prefix with the format's name belongs to the log line, not
  // to the answer of pictureHeaderRefusal.
  struct Direct {
    PictureFormat format;
    Bytes bytes;
    std::string refusal;
  };
  // The cut files stop one byte short where they can: a GIF screen takes 13 bytes, a BMP with the
  // smallest header 14 + 12 = 26 and one with the 40-byte header 54. The lengths given for texts
  // with zero bytes keep those zeros in the file.
  const Direct cases[] = {
      {PictureFormat::kTiff, text(std::string("II*\0\x08\0", 6)), "a TIFF cut inside its header"},
      {PictureFormat::kGif, cut(gif(), 12), "a GIF cut inside its screen"},
      {PictureFormat::kIco, setLE16(icon(1), 4, 0), "an icon file without pictures"},
      {PictureFormat::kXcf, Bytes(), "no bytes"},
      {PictureFormat::kBmp, cut(bmpFile(BmpSpec()), 25), "a BMP cut inside its headers"},
      {PictureFormat::kBmp, cut(bmpFile(BmpSpec()), 53), "a BMP cut inside its headers"},
      {PictureFormat::kBmp, setLE32(bmpFile(BmpSpec()), 10, 1000), "a BMP whose pixels lie past its end"},
  };
  for (const Direct& c : cases) {
    SCOPED_TRACE(c.refusal);
    // An empty vector may return any pointer from data(), so a null one is passed on purpose: the
    // check has to look at the size before it reads a byte.
    EXPECT_EQ(pictureHeaderRefusal(c.format, c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size()), c.refusal);
  }
}

// A picture larger than SDL_image's stream can hold (more than 2 GB) is refused before a stream
// is made over it: a PCX header at the start of a mapping of zero pages that only the header's
// page is ever read from.
TEST(PictureHeadersTest, AFileLargerThanSdlImageReadsIsRefusedByName) {
  // 2147487744 bytes, one page more than 2 GB and so beyond the largest 32-bit signed number. The
  // 1 is widened before the shift, since shifting a plain int that far would overflow it.
  const size_t size = (size_t(1) << 31) + 4096;
  // Anonymous pages take memory when they are first touched, and MAP_NORESERVE asks for no swap
  // space to be set aside. The test therefore needs 2 GB of addresses but little memory.
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(mapping, MAP_FAILED);
  const Bytes pcx = pcxFile(PcxSpec());
  // 128 bytes are the whole PCX header. With a valid one at the start, the size of the file is the
  // reason left to refuse it.
  std::memcpy(mapping, pcx.data(), 128);
  {
    // The inner block makes the texture and the log capture end before the mapping is released.
    // The checks inside it are EXPECTs, which do not leave the function, so munmap is reached
    // after a failed check too.
    LogCapture log;
    std::unique_ptr<GxTexture> texture(decodeImageFromMemory(mapping, size, "Pics/large.pcx"));
    EXPECT_EQ(texture, nullptr);
    const std::string text = log.debugger();
    // If no error was logged, find gives the largest size_t and the minimum turns it into the
    // text's length. The comparison then sees an empty string and fails, where substr alone would
    // throw.
    EXPECT_EQ(text.substr(std::min(text.size(), text.find("ERROR: "))),
              "ERROR: Picture \"Pics/large.pcx\" refused: larger than SDL_image reads\n");
  }
  munmap(mapping, size);
}

// Well-formed variants of every format SDL_image reads for the game, each decoded and compared
// pixel by pixel with its reference: the pixels the file was written from (every XCF: with a
// hidden channel or the selection, run-length or plain tiles, version 3 or 0, opaque or with
// clear and half-clear pixels; 1-bit PCX and ILBM pictures of widths that are no multiple of 8
// or 16; 32-bit icons and cursors with alpha and without), or a reference file of the same
// picture (XPM keys of 1, 2 and 8 characters; TIFF in both byte orders; ASCII against binary
// PNM).
TEST(PictureHeadersTest, WellFormedVariantsOfEachFormatGiveTheReferencePixels) {
  // A row fills either reference or pixels and leaves the other empty. The rows of a reference are
  // added to a copy of pixels, so filling both would double the expected data and fail the check
  // of its size.
  struct Variant {
    const char* name;
    Bytes file;
    Bytes reference;  // a reference file (decoded too), or
    Bytes pixels;     // the RGBA pixels the picture holds
    // The expected width of the file under test. Reference files are always checked against
    // kWidth, so a picture of another width has to be compared with pixels.
    uint32_t width = kWidth;
    int tolerance = 0;  // a translucent XCF pixel's colours: SDL's blend keeps 8 bits of colour x alpha
  };
  XcfSpec hidden, selection, runLength, grey, indexed, indexedRunLength;
  // Property 6 is the opacity, here full, and 8 the visible flag, here 0: what keeps this channel
  // off the picture is that it is hidden.
  hidden.channels.push_back(concat(xcfProperty(6, be32(255)), xcfProperty(8, be32(0))));
  // Property 4 marks the channel as the selection. It is set visible and still must not change a
  // pixel of the result.
  selection.channels.push_back(concat(xcfProperty(4, Bytes()), xcfProperty(8, be32(1))));
  runLength.runLength = true;
  grey.type = 1;
  grey.bytesPerPixel = 2;
  indexed.type = indexedRunLength.type = 2;
  indexed.bytesPerPixel = indexedRunLength.bytesPerPixel = 1;
  indexed.colours = indexedRunLength.colours = 16;
  indexedRunLength.runLength = true;
  // Copied after grey has got its type and pixel size, so the two files hold the same pixels and
  // differ in their coding alone.
  XcfSpec greyRunLength = grey;
  greyRunLength.runLength = true;
  // The pixels of xcfFile's RGBA layer, and of its grey and indexed ones, all opaque.
  Bytes rgbaPixels, greyPixels, indexedPixels;
  {
    // The expected pixels come from the same pattern function that fills the file, with alpha set
    // to 255. A change of the pattern thus changes both sides together.
    const Bytes layer = xcfPattern(XcfSpec());
    for (size_t p = 0; p < layer.size(); p += 4)
      rgbaPixels.insert(rgbaPixels.end(), {layer[p], layer[p + 1], layer[p + 2], 255});
    const Bytes greyLayer = xcfPattern(grey);
    for (size_t p = 0; p < greyLayer.size(); p += 2)
      greyPixels.insert(greyPixels.end(), {greyLayer[p], greyLayer[p], greyLayer[p], 255});
    // An index i stands for the three map bytes from i * 3 on: index 5 takes its red, green and
    // blue from the map bytes 15, 16 and 17.
    const Bytes indexLayer = xcfPattern(indexed);
    for (uint8_t i : indexLayer)
      indexedPixels.insert(indexedPixels.end(),
                           {xcfMapByte(i * 3u), xcfMapByte(i * 3u + 1), xcfMapByte(i * 3u + 2), 255});
  }
  // Layers whose pixels are clear (alpha 0: they come out transparent black), half clear (128)
  // and opaque in turn, in their colours: RGBA, grey with alpha and indexed with alpha, plain and
  // run-length coded.
  const auto translucent = [](XcfSpec spec, Bytes& expected) {
    // One pass changes the alpha bytes of the file and appends the pixels expected from it, so
    // both follow the same rule. The description is a copy; the caller's stays opaque. The pixel
    // size must be 2 or 4, as the last byte of each pixel is taken for its alpha.
    spec.pixels = xcfPattern(spec);
    const uint32_t bpp = spec.bytesPerPixel;
    for (size_t p = 0; p < spec.pixels.size() / bpp; ++p) {
      // By position: pixel 0 is clear, 1 half clear, 2 opaque, 3 clear again. Neighbours differ,
      // so a reader that shifts pixels or mixes up alpha bytes shows at once.
      const uint8_t alpha = p % 3 == 0 ? 0 : p % 3 == 1 ? 128 : 255;
      spec.pixels[p * bpp + bpp - 1] = alpha;
      uint8_t rgb[3];
      for (uint32_t k = 0; k < 3; ++k) {
        // Four-byte pixels have a byte for each colour. Two-byte ones have a single byte before
        // the alpha, used three times: as the grey value itself, or as an index into the colour
        // map.
        const uint8_t v = spec.pixels[p * bpp + (bpp == 4 ? k : 0)];
        rgb[k] = spec.type == 2 ? xcfMapByte(v * 3u + k) : v;
      }
      // The reader leaves the colours of a clear pixel black, so zeros are expected there whatever
      // the file holds. Half-clear pixels keep their own colours and are allowed to differ by 1.
      for (uint8_t v : rgb) expected.push_back(alpha ? v : 0);
      expected.push_back(alpha);
    }
    return xcfFile(spec).bytes;
  };
  XcfSpec greyAlpha = grey, indexedAlpha;
  indexedAlpha.type = 2;
  indexedAlpha.bytesPerPixel = 2;
  indexedAlpha.colours = 16;
  XcfSpec runsAlpha = runLength, indexedRunsAlpha = indexedAlpha;
  indexedRunsAlpha.runLength = true;
  // One list for each file: translucent appends to the list it is given, so a shared one would
  // hold the pixels of several pictures.
  Bytes clearPixels, greyClearPixels, indexedClearPixels, runsClearPixels, indexedRunsClearPixels;
  const Bytes clear = translucent(XcfSpec(), clearPixels);
  const Bytes greyClear = translucent(greyAlpha, greyClearPixels);
  const Bytes indexedClear = translucent(indexedAlpha, indexedClearPixels);
  const Bytes runsClear = translucent(runsAlpha, runsClearPixels);
  const Bytes indexedRunsClear = translucent(indexedRunsAlpha, indexedRunsClearPixels);
  // The icon's pixels, alpha and all: rows bottom first in the file.
  const auto iconPixels = [](bool alpha) {
    Bytes rgba;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        // The file's index of the pixel at (x, y): for y = 0 it begins at 16, the second row
        // stored, and for y = 1 at 0. The colours follow from this index, so a picture decoded
        // upside down does not match.
        const uint32_t i = (kHeight - 1 - y) * kWidth + x;
        rgba.insert(rgba.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3), iconAlpha(i, alpha)});
      }
    return rgba;
  };
  // The XPM's red and transparent pixels.
  Bytes xpmPixels;
  // The same two rows that the XPM file holds: a is opaque red and b is the colour None, expected
  // as zeros in all four bytes.
  for (const char* row : {"aaaabbbbaaaabbbb", "bbbbaaaabbbbaaaa"})
    for (const char* c = row; *c; ++c)
      xpmPixels.insert(xpmPixels.end(), {uint8_t(*c == 'a' ? 255 : 0), 0, 0, uint8_t(*c == 'a' ? 255 : 0)});
  // The TIFF's and PNM's grey and colour pixels.
  Bytes tiffPixels, ppmPixels;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i)
    tiffPixels.insert(tiffPixels.end(), {uint8_t(i * 8), uint8_t(i * 8), uint8_t(i * 8), 255});
  std::string ppmText = "P3\n16 2\n255\n";
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    // Values past 255 wrap around: the last one is (31 * 3 + 2) * 5 = 475, stored as 219. The
    // pixel line below reaches the same number as 31 * 15 + 10, so text and pixels agree.
    for (uint32_t k = 0; k < 3; ++k) ppmText += std::to_string(uint8_t((i * 3 + k) * 5)) + " ";
    ppmPixels.insert(ppmPixels.end(), {uint8_t(i * 15), uint8_t(i * 15 + 5), uint8_t(i * 15 + 10), 255});
  }
  // 32-bit BMPs: the pixels bmpFile writes, their fourth bytes the alpha (or all 0: opaque).
  const auto bmp32 = [](bool alpha, Bytes& expected) {
    // Builds the file and its expected pixels from one set of bytes. Without alpha every fourth
    // byte is 0, and the picture is expected opaque, not invisible.
    BmpSpec spec;
    spec.bits = 32;
    for (uint32_t i = 0; i < kWidth * kHeight * 4; ++i)
      spec.pixels.push_back(i % 4 == 3 && !alpha ? 0 : uint8_t(i * 37));
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        // The bytes stand as blue, green, red, alpha and are turned round for the comparison. The
        // top left pixel starts at byte 64 and holds 64, 101, 138, 175; expected is 138, 101, 64,
        // 175.
        const uint8_t* p = spec.pixels.data() + ((kHeight - 1 - y) * kWidth + x) * 4;  // rows bottom first
        expected.insert(expected.end(), {p[2], p[1], p[0], alpha ? p[3] : uint8_t(255)});
      }
    return bmpFile(spec);
  };
  Bytes bmpOpaquePixels, bmpAlphaPixels;
  // The pixel lists are filled by these calls and copied into the table below, so the calls have
  // to come before it.
  const Bytes bmpOpaque = bmp32(false, bmpOpaquePixels), bmpAlpha = bmp32(true, bmpAlphaPixels);
  // Each file that serves as a reference (the plain PCX, XPM, TIFF, text PNM and icon) also has a
  // row of its own with known pixels. An error that hits a variant and its reference alike
  // therefore still shows.
  const Variant variants[] = {
      {"Pics/unusedalpha.bmp", bmpOpaque, Bytes(), bmpOpaquePixels},
      {"Pics/alpha.bmp", bmpAlpha, Bytes(), bmpAlphaPixels},
      {"Pics/plain.xcf", xcf(), Bytes(), rgbaPixels},
      {"Pics/hidden.xcf", xcfFile(hidden).bytes, Bytes(), rgbaPixels},
      {"Pics/selection.xcf", xcfFile(selection).bytes, Bytes(), rgbaPixels},
      {"Pics/runs.xcf", xcfFile(runLength).bytes, Bytes(), rgbaPixels},
      {"Pics/v3.xcf", xcfSigned("gimp xcf v003\0"), Bytes(), rgbaPixels},
      {"Pics/clear.xcf", clear, Bytes(), clearPixels, kWidth, 1},
      {"Pics/greyclear.xcf", greyClear, Bytes(), greyClearPixels, kWidth, 1},
      {"Pics/indexedclear.xcf", indexedClear, Bytes(), indexedClearPixels, kWidth, 1},
      {"Pics/runsclear.xcf", runsClear, Bytes(), runsClearPixels, kWidth, 1},
      {"Pics/indexedrunsclear.xcf", indexedRunsClear, Bytes(), indexedRunsClearPixels, kWidth, 1},
      {"Pics/grey.xcf", xcfFile(grey).bytes, Bytes(), greyPixels},
      {"Pics/greyruns.xcf", xcfFile(greyRunLength).bytes, Bytes(), greyPixels},
      {"Pics/indexed.xcf", xcfFile(indexed).bytes, Bytes(), indexedPixels},
      {"Pics/indexedruns.xcf", xcfFile(indexedRunLength).bytes, Bytes(), indexedPixels},
      {"Pics/rgb.pcx", pcxFile({8, 3, 0}), Bytes(), pcxPixels({8, 3, 0})},
      {"Pics/palette.pcx", pcxFile({8, 1, 0}), Bytes(), pcxPixels({8, 1, 0})},
      {"Pics/palettepadded.pcx", pcxFile({8, 1, 18}), pcxFile({8, 1, 0}), Bytes()},
      {"Pics/planes1.pcx", pcxFile({1, 1, 0}), Bytes(), pcxPixels({1, 1, 0})},
      {"Pics/planes2.pcx", pcxFile({1, 2, 0}), Bytes(), pcxPixels({1, 2, 0})},
      {"Pics/planes3.pcx", pcxFile({1, 3, 0}), Bytes(), pcxPixels({1, 3, 0})},
      {"Pics/planes4.pcx", pcxFile({1, 4, 0}), Bytes(), pcxPixels({1, 4, 0})},
      {"Pics/planes4padded.pcx", pcxFile({1, 4, 4}), pcxFile({1, 4, 0}), Bytes()},
      {"Pics/planes1wide20.pcx", pcxFile({1, 1, 0, 20}), Bytes(), pcxPixels({1, 1, 0, 20}), 20},
      {"Pics/planes1wide13.pcx", pcxFile({1, 1, 0, 13}), Bytes(), pcxPixels({1, 1, 0, 13}), 13},
      {"Pics/planes4wide20.pcx", pcxFile({1, 4, 0, 20}), Bytes(), pcxPixels({1, 4, 0, 20}), 20},
      {"Pics/planes2wide20even.pcx", pcxFile({1, 2, 4, 20}), Bytes(), pcxPixels({1, 2, 4, 20}), 20},
      {"Pics/a.lbm", ilbm(), Bytes(), ilbmPixels()},
      {"Pics/wide20.lbm", ilbm(20), Bytes(), ilbmPixels(20), 20},
      {"Pics/wide7.lbm", ilbm(7), Bytes(), ilbmPixels(7), 7},
      {"Pics/alpha.ico", icon(1, true), Bytes(), iconPixels(true)},
      {"Pics/alpha.cur", icon(2, true), Bytes(), iconPixels(true)},
      {"Pics/opaque.ico", icon(1), Bytes(), iconPixels(false)},
      {"Pics/maskonly.ico", icon(1, false, false), Bytes(), iconPixels(false)},
      {"Pics/cpp1.xpm", xpm(1), Bytes(), xpmPixels},
      {"Pics/cpp2.xpm", xpm(2), xpm(1), Bytes()},
      {"Pics/cpp8.xpm", xpm(8), xpm(1), Bytes()},
      {"Pics/named.xpm", xpm(1, "red"), xpm(1), Bytes()},
      {"Pics/short.xpm", xpm(1, "#f00"), xpm(1), Bytes()},
      {"Pics/little.tif", tiff(), Bytes(), tiffPixels},
      {"Pics/big.tif", tiff(kWidth, kHeight, true), tiff(), Bytes()},
      {"Pics/text.ppm", text(ppmText), Bytes(), ppmPixels},
      {"Pics/binary.ppm",
       concat(text("P6\n16 2\n255\n"),
              [&] {
                // Drops the alpha of the expected pixels, which leaves the three bytes a pixel of
                // a binary PNM: the same values that ppmText spells out as numbers.
                Bytes b;
                for (size_t p = 0; p < ppmPixels.size(); p += 4)
                  b.insert(b.end(), {ppmPixels[p], ppmPixels[p + 1], ppmPixels[p + 2]});
                return b;
              }()),
       text(ppmText), Bytes()},
      {"Pics/grey.pgm", pgm(), Bytes(), tiffPixels},
      {"Pics/a.cur", icon(2), icon(1), Bytes()},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    // A fresh capture for each variant, begun before the decoding, so the log checked at the end
    // belongs to this variant and its reference alone.
    LogCapture log;
    // Decoded in this process, unlike the refusals, because the texture's pixels are needed here.
    // A reader that crashes would end the whole test program.
    std::unique_ptr<GxTexture> texture(decodeImageFromMemory(v.file.data(), v.file.size(), v.name));
    // ASSERT leaves the test at the first variant that gives no texture, as the lines below use
    // it; the variants after it are then not run.
    ASSERT_NE(texture, nullptr) << log.debugger();
    Bytes expected = v.pixels;
    if (!v.reference.empty()) {
      std::unique_ptr<GxTexture> reference(decodeImageFromMemory(v.reference.data(), v.reference.size(), "reference"));
      ASSERT_NE(reference, nullptr) << log.debugger();
      ASSERT_EQ(reference->getWidth(), kWidth);
      ASSERT_EQ(reference->getHeight(), kHeight);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(reference->getPixels());
      for (uint32_t y = 0; y < kHeight; ++y) {
        // Rows lie getPaddedWidth() pixels apart, which may be more than the picture's width. The
        // step uses the padded width and the copy takes kWidth pixels, so the padding stays out of
        // the expected data.
        const uint8_t* row = bytes + size_t(y) * reference->getPaddedWidth() * 4;
        expected.insert(expected.end(), row, row + kWidth * 4);
      }
    }
    ASSERT_EQ(texture->getWidth(), v.width);
    ASSERT_EQ(texture->getHeight(), kHeight);
    // The comparison gets a bare pointer and no length. This check comes before it so that a list
    // of the wrong size fails here and is not read past its end.
    ASSERT_EQ(expected.size(), size_t(v.width) * kHeight * 4);
    const testpictures::Comparison result = testpictures::compare(texture.get(), expected.data(), v.width, kHeight);
    // The largest difference found counts. With a tolerance of 0 every pixel has to match exactly;
    // the translucent XCF files allow 1.
    EXPECT_LE(result.worst, v.tolerance) << result.firstMismatch;
    // A well-formed picture has to load without a word in the log: a message beside the right
    // pixels fails the variant too.
    EXPECT_EQ(log.debugger(), "");
  }
}

}  // namespace pictureheaderstest
