#pragma once
// Small well-formed files of the picture formats that have no encoder in tools/images, written
// byte by byte from their layouts, and broken ones that once crashed or hung a reader. Each
// well-formed file is 16 x 2 pixels (ILBM rows are whole multiples of 16 pixels).
#include <cstdint>
#include <string>
#include <vector>

namespace picturefiles {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWidth = 16, kHeight = 2;

inline void putLE16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void putLE32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
inline void putBE16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void putBE32(Bytes& b, uint32_t v) {
  for (int k = 3; k >= 0; --k) b.push_back(uint8_t(v >> (8 * k)));
}
inline void putText(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
inline Bytes text(const std::string& t) { return Bytes(t.begin(), t.end()); }

// An icon (type 1) or cursor (type 2) file: one 32-bit picture and its 1-bit mask.
inline Bytes icon(uint16_t type) {
  Bytes b;
  putLE16(b, 0);
  putLE16(b, type);
  putLE16(b, 1);
  // Directory entry: width, height, colours, reserved, planes/hotspot x, bits/hotspot y, bytes, offset.
  const uint32_t maskRow = (kWidth + 31) / 32 * 4;
  const uint32_t pictureBytes = 40 + kWidth * kHeight * 4 + maskRow * kHeight;
  b.push_back(uint8_t(kWidth));
  b.push_back(uint8_t(kHeight));
  b.push_back(0);
  b.push_back(0);
  putLE16(b, 1);
  putLE16(b, 32);
  putLE32(b, pictureBytes);
  putLE32(b, 6 + 16);
  // BITMAPINFOHEADER: the height counts the colour and the mask rows.
  putLE32(b, 40);
  putLE32(b, kWidth);
  putLE32(b, kHeight * 2);
  putLE16(b, 1);
  putLE16(b, 32);
  for (int k = 0; k < 6; ++k) putLE32(b, 0);
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) putLE32(b, 0xFF000000u | (i * 0x010203u));
  b.resize(b.size() + maskRow * kHeight, 0);
  return b;
}

// An ILBM: one plane, two colours, uncompressed rows.
inline Bytes ilbm() {
  Bytes body;
  putText(body, "ILBM");
  putText(body, "BMHD");
  putBE32(body, 20);
  putBE16(body, kWidth);
  putBE16(body, kHeight);
  putBE16(body, 0);
  putBE16(body, 0);
  body.push_back(1);  // planes
  body.push_back(0);  // mask
  body.push_back(0);  // compression
  body.push_back(0);
  putBE16(body, 0);   // transparent colour
  body.push_back(1);  // aspect
  body.push_back(1);
  putBE16(body, kWidth);
  putBE16(body, kHeight);
  putText(body, "CMAP");
  putBE32(body, 6);
  for (uint8_t v : {0x10, 0x20, 0x30, 0xF0, 0xE0, 0xD0}) body.push_back(v);
  putText(body, "BODY");
  const uint32_t rowBytes = (kWidth + 15) / 16 * 2;
  putBE32(body, rowBytes * kHeight);
  for (uint32_t i = 0; i < rowBytes * kHeight; ++i) body.push_back(i & 1 ? 0x0F : 0xA5);
  Bytes b;
  putText(b, "FORM");
  putBE32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A little-endian TIFF: 8-bit grey, one uncompressed strip.
inline Bytes tiff() {
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  constexpr uint16_t kShort = 3, kLong = 4;
  const Entry entries[] = {
      {256, kShort, 1, kWidth},   {257, kShort, 1, kHeight}, {258, kShort, 1, 8},  {259, kShort, 1, 1},
      {262, kShort, 1, 1},        {273, kLong, 1, 0},        {277, kShort, 1, 1},  {278, kShort, 1, kHeight},
      {279, kLong, 1, kWidth * kHeight},
  };
  const uint32_t count = sizeof entries / sizeof entries[0];
  const uint32_t pixels = 8 + 2 + count * 12 + 4;
  Bytes b;
  putText(b, std::string("II*\0", 4));
  putLE32(b, 8);
  putLE16(b, count);
  for (const Entry& e : entries) {
    putLE16(b, e.tag);
    putLE16(b, e.type);
    putLE32(b, e.count);
    putLE32(b, e.tag == 273 ? pixels : e.value);
  }
  putLE32(b, 0);  // no next directory
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) b.push_back(uint8_t(i * 8));
  return b;
}

// A GIMP XCF of version 0: an RGB picture of one visible RGBA layer, uncompressed, one tile.
inline Bytes xcf() {
  Bytes b;
  putText(b, std::string("gimp xcf file\0", 14));
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  putBE32(b, 0);  // RGB
  putBE32(b, 0);  // end of the image's properties
  putBE32(b, 0);
  const size_t layerList = b.size();
  putBE32(b, 0);  // the layer's offset, set below
  putBE32(b, 0);  // end of the layers
  putBE32(b, 0);  // no channels
  const uint32_t layer = uint32_t(b.size());
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  putBE32(b, 1);  // RGBA layer
  putBE32(b, 2);
  putText(b, std::string("L\0", 2));
  putBE32(b, 8);  // visible
  putBE32(b, 4);
  putBE32(b, 1);
  putBE32(b, 15);  // offsets
  putBE32(b, 8);
  putBE32(b, 0);
  putBE32(b, 0);
  putBE32(b, 0);  // end of the layer's properties
  putBE32(b, 0);
  const uint32_t hierarchy = uint32_t(b.size() + 8);
  putBE32(b, hierarchy);
  putBE32(b, 0);  // no mask
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  putBE32(b, 4);  // bytes per pixel
  const uint32_t level = uint32_t(b.size() + 8);
  putBE32(b, level);
  putBE32(b, 0);
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  const uint32_t tile = uint32_t(b.size() + 8);
  putBE32(b, tile);
  putBE32(b, 0);
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) putBE32(b, (i * 0x01020300u) | 0xFF);
  // The reader takes a last tile as six bytes a pixel long: the file holds them.
  b.resize(b.size() + kWidth * kHeight * 2, 0);
  for (int k = 0; k < 4; ++k) b[layerList + k] = uint8_t(layer >> (24 - 8 * k));
  return b;
}

// An XPM of two colours, one character a pixel.
inline Bytes xpm() {
  std::string t = "/* XPM */\nstatic char *picture[] = {\n\"16 2 2 1\",\n\"a c #ff0000\",\n\"b c None\",\n";
  t += "\"aaaabbbbaaaabbbb\",\n\"bbbbaaaabbbbaaaa\"\n};\n";
  return text(t);
}

// An XV thumbnail: 3-3-2 pixels after its header lines.
inline Bytes xv() {
  Bytes b = text("P7 332\n#XVVERSION:Version 2.28  Rev: 9/26/92\n#IMGINFO:16x2 Grey\n#END_OF_COMMENTS\n16 2 255\n");
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) b.push_back(uint8_t(i * 7));
  return b;
}

// Binary PGM (grey) and PPM (colour) pictures.
inline Bytes pgm() {
  Bytes b = text("P5\n# grey\n16 2\n255\n");
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) b.push_back(uint8_t(i * 8));
  return b;
}
inline Bytes ppm() {
  Bytes b = text("P6\n16 2\n255\n");
  for (uint32_t i = 0; i < kWidth * kHeight * 3; ++i) b.push_back(uint8_t(i * 5));
  return b;
}

// A GIF: screen and image 16 x 2, a two-colour table, the pixels as LZW codes of 3 bits.
inline Bytes gif() {
  Bytes b = text("GIF89a");
  putLE16(b, kWidth);
  putLE16(b, kHeight);
  b.push_back(0x80);  // a global table of two colours
  b.push_back(0);
  b.push_back(0);
  for (uint8_t v : {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}) b.push_back(v);
  b.push_back(0x2C);
  putLE16(b, 0);
  putLE16(b, 0);
  putLE16(b, kWidth);
  putLE16(b, kHeight);
  b.push_back(0);
  b.push_back(2);  // minimum code size
  // Clear, then every pixel as a literal 0 (codes of 3 bits, growing to 4 after 4 new entries;
  // a clear code every few pixels keeps the width at 3), then end.
  std::vector<uint32_t> codes;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    if (i % 2 == 0) codes.push_back(4);  // clear
    codes.push_back(0);
  }
  codes.push_back(5);  // end of information
  Bytes data;
  uint32_t accumulator = 0, bits = 0;
  for (uint32_t code : codes) {
    accumulator |= code << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(uint8_t(accumulator));
      accumulator >>= 8;
      bits -= 8;
    }
  }
  if (bits) data.push_back(uint8_t(accumulator));
  b.push_back(uint8_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// The XPM files that crashed and hung SDL_image's reader.
inline Bytes xpmWithoutPixelRows() { return text("/* XPM */\n\"4 4 1 1\",\n\"a c #ff0000\",\n"); }
inline Bytes xpmOfTwoBillionColours() {
  return text("/* XPM */\nstatic char *x[] = {\n\"4 4 2000000000 1\",\n\"a c #ff0000\",\n};\n");
}

}  // namespace picturefiles
