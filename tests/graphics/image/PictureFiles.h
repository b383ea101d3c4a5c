#pragma once
// Small well-formed files of the picture formats that have no encoder in tools/images, written
// byte by byte from their layouts, and broken ones that once crashed or hung a reader. Each
// well-formed file is 16 x 2 pixels (ILBM rows are whole multiples of 16 pixels).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The alpha of pixel i of icon()'s picture: opaque, or (with alpha) 255, 128, 0 and 1 in turn.
inline uint8_t iconAlpha(uint32_t i, bool alpha) {
  static const uint8_t kAlphas[4] = {255, 128, 0, 1};
  return alpha ? kAlphas[i % 4] : 255;
}
// An icon (type 1) or cursor (type 2) file: one 32-bit picture, pixel i of colour i * 0x010203
// and alpha iconAlpha (or 0 in every pixel: alphaBytes false), and its 1-bit mask, all clear.
inline Bytes icon(uint16_t type, bool alpha = false, bool alphaBytes = true) {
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
  for (uint32_t i = 0; i < kWidth * kHeight; ++i)
    putLE32(b, (alphaBytes ? uint32_t(iconAlpha(i, alpha)) << 24 : 0u) | (i * 0x010203u));
  b.resize(b.size() + maskRow * kHeight, 0);
  return b;
}

// An ILBM: one plane, two colours, uncompressed rows of whole 16-pixel words, their bytes 0xA5
// and 0x0F in turn.
inline Bytes ilbm(uint32_t width = kWidth) {
  Bytes body;
  putText(body, "ILBM");
  putText(body, "BMHD");
  putBE32(body, 20);
  putBE16(body, width);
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
  putBE16(body, width);
  putBE16(body, kHeight);
  putText(body, "CMAP");
  putBE32(body, 6);
  for (uint8_t v : {0x10, 0x20, 0x30, 0xF0, 0xE0, 0xD0}) body.push_back(v);
  putText(body, "BODY");
  const uint32_t rowBytes = (width + 15) / 16 * 2;
  putBE32(body, rowBytes * kHeight);
  for (uint32_t i = 0; i < rowBytes * kHeight; ++i) body.push_back(i & 1 ? 0x0F : 0xA5);
  Bytes b;
  putText(b, "FORM");
  putBE32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The RGBA pixels of ilbm(width)'s picture.
inline Bytes ilbmPixels(uint32_t width = kWidth) {
  const uint32_t rowBytes = (width + 15) / 16 * 2;
  Bytes rgba;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t i = y * rowBytes + x / 8;
      const bool set = ((i & 1 ? 0x0F : 0xA5) >> (7 - x % 8)) & 1;
      rgba.insert(rgba.end(),
                  {uint8_t(set ? 0xF0 : 0x10), uint8_t(set ? 0xE0 : 0x20), uint8_t(set ? 0xD0 : 0x30), 255});
    }
  return rgba;
}

// A TIFF, little-endian ("II") or big-endian ("MM"): 8-bit grey, one uncompressed strip; pixel
// i is i * 8.
inline Bytes tiff(uint32_t width = kWidth, uint32_t height = kHeight, bool bigEndian = false) {
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  constexpr uint16_t kShort = 3, kLong = 4;
  const Entry entries[] = {
      {256, kLong, 1, width},  {257, kLong, 1, height}, {258, kShort, 1, 8},  {259, kShort, 1, 1},
      {262, kShort, 1, 1},     {273, kLong, 1, 0},      {277, kShort, 1, 1},  {278, kLong, 1, height},
      {279, kLong, 1, width * height},
  };
  const uint32_t count = sizeof entries / sizeof entries[0];
  const uint32_t pixels = 8 + 2 + count * 12 + 4;
  Bytes b;
  const auto put16 = [&b, bigEndian](uint32_t v) { bigEndian ? putBE16(b, v) : putLE16(b, v); };
  const auto put32 = [&b, bigEndian](uint32_t v) { bigEndian ? putBE32(b, v) : putLE32(b, v); };
  putText(b, bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4));
  put32(8);
  put16(count);
  for (const Entry& e : entries) {
    put16(e.tag);
    put16(e.type);
    put32(e.count);
    const uint32_t value = e.tag == 273 ? pixels : e.value;
    if (e.type == kShort) {  // a short sits in the first two bytes of the field
      put16(value);
      put16(0);
    } else {
      put32(value);
    }
  }
  put32(0);  // no next directory
  for (uint32_t i = 0; i < width * height; ++i) b.push_back(uint8_t(i * 8));
  return b;
}

// What an XCF file holds, for xcfFile: one layer of the picture's size in one tile (run-length
// coded or not), and channels after it.
struct XcfSpec {
  std::string signature = std::string("gimp xcf file\0", 14);
  uint32_t type = 0;             // RGB, grey, indexed
  uint32_t bytesPerPixel = 4;    // of the layer's hierarchy
  bool runLength = false;        // the compression property, run-length coded tiles
  uint32_t colours = 0;          // a colour map of this many entries
  bool layerOffsets = true;      // the layer's offsets property
  bool layerVisible = true;      // the layer's visible property
  Bytes pixels;                  // the layer's pixels, bytesPerPixel each (empty: a pattern)
  uint32_t levels = 1;           // the first and levels after it without tiles, as GIMP writes them
  std::vector<Bytes> channels;   // each channel's properties, without the end of the list
};

// Where xcfFile put the parts a test may change.
struct XcfFile {
  Bytes bytes;
  size_t imageProperties = 0, layerList = 0, channelList = 0, layer = 0, layerProperties = 0;
  size_t hierarchyField = 0, hierarchy = 0, level = 0, tile = 0;
  std::vector<size_t> laterLevels;  // each a level's sides, its tile list's end and a spare 0
  std::vector<size_t> channels;
};

inline void putXcfProperty(Bytes& b, uint32_t id, const Bytes& data) {
  putBE32(b, id);
  putBE32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}
inline Bytes be32(uint32_t v) {
  Bytes b;
  putBE32(b, v);
  return b;
}
inline Bytes xcfProperty(uint32_t id, const Bytes& data) {
  Bytes b;
  putXcfProperty(b, id, data);
  return b;
}

// A run-length coded plane as GIMP writes it: literal runs of up to 127 bytes.
inline void putXcfLiteralRuns(Bytes& b, const Bytes& plane) {
  for (size_t at = 0; at < plane.size();) {
    const size_t n = std::min<size_t>(127, plane.size() - at);
    b.push_back(uint8_t(256 - n));
    b.insert(b.end(), plane.begin() + at, plane.begin() + at + n);
    at += n;
  }
}

// The colour map entry i of xcfFile's colour maps.
inline uint8_t xcfMapByte(uint32_t i) { return uint8_t(i / 3 * 16 + i % 3 * 5); }

// A layer pixel of xcfFile's pattern: an index (or grey value) then alpha for one or two bytes a
// pixel, red, green, blue (and alpha) for three or four. Every pixel is opaque.
inline Bytes xcfPattern(const XcfSpec& spec) {
  Bytes pixels;
  for (uint32_t p = 0; p < kWidth * kHeight; ++p)
    for (uint32_t channel = 0; channel < spec.bytesPerPixel; ++channel) {
      const bool alpha = spec.bytesPerPixel == 2 ? channel == 1 : channel == 3;
      if (alpha) {
        pixels.push_back(0xFF);
      } else if (spec.bytesPerPixel <= 2) {
        pixels.push_back(uint8_t(spec.colours ? p % spec.colours : p * 7));
      } else {
        pixels.push_back(uint8_t(p * 7 + channel * 50));
      }
    }
  return pixels;
}

inline XcfFile xcfFile(const XcfSpec& spec) {
  XcfFile f;
  Bytes& b = f.bytes;
  putText(b, spec.signature);
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  putBE32(b, spec.type);
  f.imageProperties = b.size();
  if (spec.colours) {
    Bytes map;
    putBE32(map, spec.colours);
    for (uint32_t i = 0; i < spec.colours * 3; ++i) map.push_back(xcfMapByte(i));
    putXcfProperty(b, 1, map);
  }
  if (spec.runLength) putXcfProperty(b, 17, Bytes{1});
  putXcfProperty(b, 0, Bytes());
  f.layerList = b.size();
  putBE32(b, 0);  // the layer, set below
  putBE32(b, 0);
  f.channelList = b.size();
  for (size_t c = 0; c <= spec.channels.size(); ++c) putBE32(b, 0);
  // The layer.
  f.layer = b.size();
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  putBE32(b, spec.type * 2 + (spec.bytesPerPixel % 2 == 0 ? 1 : 0));
  putBE32(b, 2);
  putText(b, std::string("L\0", 2));
  f.layerProperties = b.size();
  if (spec.layerVisible) putXcfProperty(b, 8, be32(1));
  if (spec.layerOffsets) putXcfProperty(b, 15, Bytes(8, 0));
  putXcfProperty(b, 0, Bytes());
  f.hierarchyField = b.size();
  putBE32(b, 0);
  putBE32(b, 0);  // no mask
  // The channels: size, name, properties, hierarchy (never read).
  for (size_t c = 0; c < spec.channels.size(); ++c) {
    const size_t at = b.size();
    f.channels.push_back(at);
    for (int k = 0; k < 4; ++k) b[f.channelList + c * 4 + k] = uint8_t(at >> (24 - 8 * k));
    putBE32(b, kWidth);
    putBE32(b, kHeight);
    putBE32(b, 2);
    putText(b, std::string("C\0", 2));
    b.insert(b.end(), spec.channels[c].begin(), spec.channels[c].end());
    putXcfProperty(b, 0, Bytes());
    putBE32(b, 0);
  }
  // The hierarchy, its one level and the level's one tile.
  f.hierarchy = b.size();
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  putBE32(b, spec.bytesPerPixel);
  const size_t levelList = b.size();
  putBE32(b, uint32_t(b.size() + 4 * (spec.levels + 1)));
  for (uint32_t l = 0; l < spec.levels; ++l) putBE32(b, 0);  // later levels, set below; the end
  f.level = b.size();
  putBE32(b, kWidth);
  putBE32(b, kHeight);
  putBE32(b, uint32_t(b.size() + 8));
  putBE32(b, 0);
  f.tile = b.size();
  const Bytes pixels = spec.pixels.empty() ? xcfPattern(spec) : spec.pixels;
  if (spec.runLength) {
    for (uint32_t channel = 0; channel < spec.bytesPerPixel; ++channel) {
      Bytes plane;
      for (size_t i = channel; i < pixels.size(); i += spec.bytesPerPixel) plane.push_back(pixels[i]);
      putXcfLiteralRuns(b, plane);
    }
  } else {
    b.insert(b.end(), pixels.begin(), pixels.end());
  }
  // The reader takes a last tile as six bytes a pixel long: the file holds them.
  b.resize(f.tile + kWidth * kHeight * 6, 0);
  for (uint32_t l = 1; l < spec.levels; ++l) {
    const size_t at = b.size();
    f.laterLevels.push_back(at);
    for (int k = 0; k < 4; ++k) b[levelList + l * 4 + k] = uint8_t(at >> (24 - 8 * k));
    putBE32(b, std::max(1u, kWidth >> l));
    putBE32(b, std::max(1u, kHeight >> l));
    putBE32(b, 0);
    putBE32(b, 0);
  }
  for (int k = 0; k < 4; ++k) b[f.layerList + k] = uint8_t(f.layer >> (24 - 8 * k));
  for (int k = 0; k < 4; ++k) b[f.hierarchyField + k] = uint8_t(f.hierarchy >> (24 - 8 * k));
  return f;
}

// A GIMP XCF of version 0: an RGB picture of one visible RGBA layer, uncompressed, one tile.
inline Bytes xcf() { return xcfFile(XcfSpec()).bytes; }

// A ZSoft PCX picture of version 5, run-length coded (each byte a run of one), kWidth by kHeight:
// 1 bit in 1 to 4 planes (colours from the header's 16), 8 bits in 1 plane (colours from the 256
// after the pixels) or in 3 (red, green, blue). bytesPerLine 0: what the width needs.
struct PcxSpec {
  uint32_t bits = 8, planes = 3, bytesPerLine = 0;
  uint32_t width = kWidth;
};
inline uint8_t pcxIndex(uint32_t x, uint32_t y, uint32_t colours) { return uint8_t((x * 3 + y * 5) % colours); }
inline uint8_t pcxChannel(uint32_t x, uint32_t y, uint32_t plane) { return uint8_t(x * 13 + y * 71 + plane * 90); }
inline Bytes pcxFile(const PcxSpec& spec) {
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = uint8_t(spec.bits);
  const uint32_t width = spec.width;
  b[8] = uint8_t(width - 1);
  b[10] = uint8_t(kHeight - 1);
  for (uint32_t i = 0; i < 48; ++i) b[16 + i] = uint8_t(i * 5);  // the 16-colour palette
  b[65] = uint8_t(spec.planes);
  const uint32_t natural = spec.bits == 1 ? (width + 7) / 8 : width;
  const uint32_t bytesPerLine = spec.bytesPerLine ? spec.bytesPerLine : natural;
  b[66] = uint8_t(bytesPerLine);
  b[67] = uint8_t(bytesPerLine >> 8);
  b[68] = 1;
  const uint32_t colours = spec.bits == 1 ? 1u << spec.planes : 256;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t plane = 0; plane < spec.planes; ++plane)
      for (uint32_t i = 0; i < bytesPerLine; ++i) {
        uint8_t v = 0;
        if (spec.bits == 8 && i < width) {
          v = spec.planes == 3 ? pcxChannel(i, y, plane) : pcxIndex(i, y, colours);
        } else if (spec.bits == 1) {
          for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t x = i * 8 + k;
            if (x < width && (pcxIndex(x, y, colours) >> plane & 1)) v |= uint8_t(0x80 >> k);
          }
        }
        b.push_back(0xC1);
        b.push_back(v);
      }
  if (spec.bits == 8 && spec.planes == 1) {
    b.push_back(12);
    for (uint32_t i = 0; i < 256 * 3; ++i) b.push_back(uint8_t(255 - i / 3));
  }
  return b;
}
// The RGBA pixels of pcxFile's picture.
inline Bytes pcxPixels(const PcxSpec& spec) {
  Bytes rgba;
  const uint32_t colours = spec.bits == 1 ? 1u << spec.planes : 256;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < spec.width; ++x) {
      if (spec.bits == 8 && spec.planes == 3) {
        for (uint32_t plane = 0; plane < 3; ++plane) rgba.push_back(pcxChannel(x, y, plane));
      } else {
        const uint8_t index = pcxIndex(x, y, colours);
        for (uint32_t k = 0; k < 3; ++k) {
          rgba.push_back(spec.bits == 1 ? uint8_t((index * 3 + k) * 5) : uint8_t(255 - index));
        }
      }
      rgba.push_back(255);
    }
  return rgba;
}

// A BMP: the information header (or the 12-byte core header), a palette of `colours` entries
// for 1 to 8 bits (the header's count of them: used), bit masks after the first 40 bytes of the
// header, then rows bottom first of pixel i's bytes i * 37 + k, each row padded to 4 bytes.
struct BmpSpec {
  uint32_t headerSize = 40, bits = 24, compression = 0, planes = 1;
  int32_t width = int32_t(kWidth), height = int32_t(kHeight);
  uint32_t colours = 0, used = 0;
  std::vector<uint32_t> masks;
  Bytes pixels;  // in place of the rows (run-length coded pixels)
};
inline Bytes bmpFile(const BmpSpec& spec) {
  const bool core = spec.headerSize == 12;
  Bytes h;
  putLE32(h, spec.headerSize);
  if (core) {
    putLE16(h, uint32_t(spec.width));
    putLE16(h, uint32_t(spec.height));
    putLE16(h, spec.planes);
    putLE16(h, spec.bits);
  } else {
    putLE32(h, uint32_t(spec.width));
    putLE32(h, uint32_t(spec.height));
    putLE16(h, spec.planes);
    putLE16(h, spec.bits);
    putLE32(h, spec.compression);
    putLE32(h, 0);
    putLE32(h, 2835);
    putLE32(h, 2835);
    putLE32(h, spec.used);
    putLE32(h, 0);
    for (uint32_t m : spec.masks) putLE32(h, m);
  }
  h.resize(std::max<size_t>(h.size(), spec.headerSize), 0);
  for (uint32_t c = 0; c < spec.colours; ++c) {
    for (uint32_t k = 0; k < 3; ++k) h.push_back(uint8_t(c * 3 + k * 70));
    if (!core) h.push_back(0);
  }
  Bytes pixels = spec.pixels;
  if (pixels.empty()) {
    const uint32_t width = uint32_t(std::abs(spec.width)), height = uint32_t(std::abs(spec.height));
    const uint32_t rowBytes = (width * spec.bits + 31) / 32 * 4;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t i = 0; i < rowBytes; ++i)
        pixels.push_back(uint8_t((y * rowBytes + i) * 37 % (spec.bits <= 8 ? 2 : 256)));
  }
  Bytes b = text("BM");
  putLE32(b, uint32_t(14 + h.size() + pixels.size()));
  putLE32(b, 0);
  putLE32(b, uint32_t(14 + h.size()));
  b.insert(b.end(), h.begin(), h.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// An XPM of two colours (red, given as red, and none), each key the given number of characters.
inline Bytes xpm(uint32_t charactersPerPixel = 1, const std::string& red = "#ff0000") {
  const std::string a = "a" + std::string(charactersPerPixel - 1, '.');
  const std::string b = "b" + std::string(charactersPerPixel - 1, '.');
  std::string t = "/* XPM */\nstatic char *picture[] = {\n\"16 2 2 " + std::to_string(charactersPerPixel) + "\",\n";
  t += "\"" + a + " c " + red + "\",\n\"" + b + " c None\",\n";
  for (const char* row : {"aaaabbbbaaaabbbb", "bbbbaaaabbbbaaaa"}) {
    t += "\"";
    for (const char* c = row; *c; ++c) t += *c == 'a' ? a : b;
    t += "\",\n";
  }
  t += "};\n";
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
