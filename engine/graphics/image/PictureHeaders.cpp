#include "engine/graphics/image/PictureHeaders.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/core/serial/ByteOrder.h"
#include "engine/graphics/image/ImageDecoders.h"

// The helpers live in a named namespace: in a unity build this file shares its unit with
// ImageDecoders.cpp, whose file-local names an anonymous namespace here would meet.
namespace pictureheaders {

bool hasPrefix(const uint8_t* bytes, size_t size, const char* prefix, size_t length) {
  return size >= length && std::memcmp(bytes, prefix, length) == 0;
}

bool sideOutOfRange(uint64_t side) { return side == 0 || side > kMaxPictureSide; }

std::string sidesText(uint64_t width, uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels (each side must be 1 to " +
         std::to_string(kMaxPictureSide) + ")";
}

// White space as the C library's isspace sees it in the "C" locale.
bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Larger than any value a check here accepts; numbers are capped at it while they are read.
constexpr uint64_t kNumberCap = 1000000000000000ull;

// ---- XPM ----

// The bytes of one string of the file, as a C string: a byte past the end or a zero byte ends it.
struct XpmString {
  const uint8_t* bytes;
  size_t length;
  uint8_t at(size_t i) const { return i < length ? bytes[i] : 0; }
};

// The XPM reader's walk over the file: a string is the bytes from after the next '"' up to the
// following '"'; a pixel row is read as a fixed count of bytes after its opening '"'.
class XpmWalk {
 public:
  XpmWalk(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
  bool nextString(XpmString& string) {
    const size_t open = find(m_at);
    if (open == m_size) return false;
    const size_t close = find(open + 1);
    if (close == m_size) return false;
    string = {m_bytes + open + 1, close - open - 1};
    m_at = close + 1;
    return true;
  }
  // The reader takes the row's characters, its closing quote and the two bytes after it (the
  // "," and the line break of a well-formed file) in one read.
  bool nextRow(size_t characters, const uint8_t*& row) {
    const size_t open = find(m_at);
    if (open == m_size) return false;
    const size_t begin = open + 1;
    constexpr size_t kTakenAfterRow = 3;
    if (m_size - begin < characters + kTakenAfterRow) return false;
    if (m_bytes[begin + characters] != '"') return false;  // shorter or longer than its width
    row = m_bytes + begin;
    m_at = begin + characters + kTakenAfterRow;
    return true;
  }

 private:
  size_t find(size_t from) const {
    for (size_t i = from; i < m_size; ++i) {
      if (m_bytes[i] == '"') return i;
    }
    return m_size;
  }
  const uint8_t* m_bytes;
  size_t m_size;
  size_t m_at = 0;
};

// One "%d" of sscanf: white space, a sign, at least one digit. The value is capped at
// kNumberCap; a negative number gives 0 (every value checked here must be at least 1).
bool scanNumber(const XpmString& s, size_t& i, uint64_t& value) {
  while (isSpace(s.at(i))) ++i;
  bool negative = false;
  if (s.at(i) == '+' || s.at(i) == '-') negative = s.at(i++) == '-';
  if (!isDigit(s.at(i))) return false;
  uint64_t n = 0;
  for (; isDigit(s.at(i)); ++i) n = std::min<uint64_t>(n * 10 + (s.at(i) - '0'), kNumberCap);
  value = negative ? 0 : n;
  return true;
}

// The reader's name comparison: equal up to n bytes and then both at the same byte.
bool readerNameEqual(const char* name, const XpmString& s, size_t begin, size_t n) {
  size_t k = 0;
  while (name[k] && s.at(begin + k) && n) {
    if (std::toupper(static_cast<unsigned char>(name[k])) != std::toupper(s.at(begin + k))) return false;
    ++k;
    --n;
  }
  return static_cast<uint8_t>(name[k]) == s.at(begin + k);
}

// Whether the reader finds a colour in the line: it looks at the pairs of words after the key
// (a kind and a value), skips symbolic ("s") ones and those whose value it does not know, and
// takes the first other. A "#" value must have 3, 6 or 12 digits (another length would be read
// from bytes it never set).
const char* xpmColourLineRefusal(const XpmString& line, size_t cpp) {
  static const char* const kNames[] = {"none", "black", "white", "red", "green", "blue"};
  size_t p = cpp + 1;
  for (;;) {
    while (isSpace(line.at(p))) ++p;
    if (!line.at(p)) return "an XPM colour line without a colour the reader knows";
    const uint8_t kind = line.at(p);
    while (line.at(p) && !isSpace(line.at(p))) ++p;
    while (isSpace(line.at(p))) ++p;
    const size_t name = p;
    while (line.at(p) && !isSpace(line.at(p))) ++p;
    const size_t nameLength = p - name;
    if (kind == 's') continue;
    if (line.at(name) == '#') {
      if (nameLength != 4 && nameLength != 7 && nameLength != 13) {
        return "an XPM colour \"#...\" of neither 3, 6 nor 12 digits";
      }
      return nullptr;
    }
    for (const char* known : kNames) {
      if (readerNameEqual(known, line, name, nameLength)) return nullptr;
    }
  }
}

std::string xpmRefusal(const uint8_t* bytes, size_t size) {
  XpmWalk walk(bytes, size);
  XpmString values{};
  if (!walk.nextString(values)) return "an XPM without its values line";
  uint64_t numbers[4] = {0, 0, 0, 0};
  size_t i = 0;
  for (uint64_t& n : numbers) {
    if (!scanNumber(values, i, n)) return "an XPM values line without width, height, colours and characters per pixel";
  }
  const uint64_t width = numbers[0], height = numbers[1], colours = numbers[2], cpp = numbers[3];
  constexpr uint64_t kMaxCharsPerPixel = 8;
  if (sideOutOfRange(width) || sideOutOfRange(height)) return "an XPM of " + sidesText(width, height);
  if (colours == 0 || colours > width * height) {
    return "an XPM of " + std::to_string(colours) + " colours (must be 1 to width x height)";
  }
  if (cpp == 0 || cpp > kMaxCharsPerPixel) {
    return "an XPM of " + std::to_string(cpp) + " characters per pixel (must be 1 to 8)";
  }

  // Colour lines: the reader takes the key from the first cpp bytes and its words from the byte
  // after the separator on.
  constexpr uint64_t kMaxIndexedColours = 256;
  const bool keyedByByte = cpp == 1 && colours <= kMaxIndexedColours;
  bool defined[256] = {};
  for (uint64_t c = 0; c < colours; ++c) {
    XpmString line{};
    if (!walk.nextString(line)) return "an XPM cut inside its colour lines";
    if (line.length < cpp + 1) return "an XPM colour line shorter than its key";
    if (const char* why = xpmColourLineRefusal(line, cpp)) return why;
    defined[line.bytes[0]] = true;
  }

  // Pixel rows, each at its full length. With one character per pixel and an 8-bit picture the
  // reader looks each pixel up without a fallback: every pixel must be a defined key.
  const size_t rowCharacters = static_cast<size_t>(width * cpp);
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* row = nullptr;
    if (!walk.nextRow(rowCharacters, row)) return "an XPM whose pixel rows are missing or not of its width";
    if (keyedByByte) {
      for (size_t x = 0; x < rowCharacters; ++x) {
        if (!defined[row[x]]) return "an XPM pixel of a colour it does not define";
      }
    }
  }
  return "";
}

// ---- ILBM ----

std::string lbmRefusal(const uint8_t* bytes, size_t size) {
  constexpr size_t kFormHeader = 12, kChunkHeader = 8, kBitmapHeader = 20, kMaxColourMap = 256 * 3;
  constexpr uint32_t kHamMode = 0x0800;
  const bool packed = std::memcmp(bytes + 8, "PBM ", 4) == 0;
  size_t at = kFormHeader;
  bool haveHeader = false, ham = false;
  uint32_t width = 0, height = 0, planes = 0, colours = 0;
  // The reader's walk to "BODY": each chunk's data is read (a header, a colour map, the view
  // modes) and the rest of the chunk, padded to even, skipped.
  for (;;) {
    if (size - at < kChunkHeader) return "an ILBM without its picture data";
    const uint8_t* id = bytes + at;
    const uint32_t length = loadBE32(bytes + at + 4);
    at += kChunkHeader;
    if (std::memcmp(id, "BODY", 4) == 0) break;
    size_t read = 0;     // bytes the reader takes
    uint32_t loaded = 0; // bytes it counts as taken
    if (std::memcmp(id, "BMHD", 4) == 0) {
      if (size - at < kBitmapHeader) return "an ILBM cut inside its bitmap header";
      width = loadBE16(bytes + at);
      height = loadBE16(bytes + at + 2);
      planes = bytes[at + 8];
      haveHeader = true;
      read = loaded = kBitmapHeader;
    } else if (std::memcmp(id, "CMAP", 4) == 0) {
      if (length > kMaxColourMap) return "an ILBM colour map of more than 256 colours";
      if (size - at < length) return "an ILBM cut inside its colour map";
      colours = length / 3;
      read = loaded = length;
    } else if (std::memcmp(id, "CAMG", 4) == 0) {
      if (size - at < 4) return "an ILBM cut inside its view modes";
      ham = (loadBE32(bytes + at) & kHamMode) != 0;
      read = 4;
      loaded = length;
    }
    const uint32_t padded = length + (length & 1u);
    if (loaded > padded) return "an ILBM chunk shorter than its data";
    const uint32_t skip = padded - loaded;
    at += read;
    if (skip > size - at) return "an ILBM chunk that reaches past the end of the file";
    at += skip;
  }
  if (!haveHeader) return "an ILBM without its bitmap header";
  if (sideOutOfRange(width) || sideOutOfRange(height)) return "an ILBM of " + sidesText(width, height);
  if (!packed) {
    constexpr uint32_t kTrueColourPlanes = 24, kMaxPalettePlanes = 8;
    if (ham && planes != 6 && planes != 8) return "a HAM ILBM of " + std::to_string(planes) + " planes (must be 6 or 8)";
    // HAM's base colours come from a table of the colour map's colours, the rest never set.
    const uint32_t baseColours = ham ? 1u << (planes - 2) : 0;
    if (ham && colours < baseColours) {
      return "a HAM ILBM of " + std::to_string(colours) + " colours (its " + std::to_string(planes) + " planes need " +
             std::to_string(baseColours) + ")";
    }
    if (planes == 0 || (planes > kMaxPalettePlanes && planes != kTrueColourPlanes)) {
      return "an ILBM of " + std::to_string(planes) + " planes (must be 1 to 8 or 24)";
    }
    if (planes == kTrueColourPlanes && colours > 0 && !ham) return "a 24-plane ILBM with a colour map";
  }
  return "";
}

// ---- TIFF ----

std::string tiffRefusal(const uint8_t* bytes, size_t size) {
  constexpr size_t kHeader = 8, kEntry = 12;
  constexpr uint16_t kWidthTag = 256, kHeightTag = 257, kShort = 3, kLong = 4;
  const bool little = bytes[0] == 'I';
  auto load16 = [&](size_t at) { return little ? loadLE16(bytes + at) : loadBE16(bytes + at); };
  auto load32 = [&](size_t at) { return little ? loadLE32(bytes + at) : loadBE32(bytes + at); };
  if (size < kHeader) return "a TIFF cut inside its header";
  const uint32_t directory = load32(4);
  if (directory < kHeader || directory > size - 2) return "a TIFF whose first directory lies outside the file";
  const uint32_t entries = load16(directory);
  if (entries > (size - directory - 2) / kEntry) return "a TIFF whose first directory is cut";
  uint64_t width = 0, height = 0;
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t at = directory + 2 + e * kEntry;
    const uint16_t tag = load16(at), type = load16(at + 2);
    if (tag != kWidthTag && tag != kHeightTag) continue;
    uint64_t value = 0;
    if (type == kShort) {
      value = load16(at + 8);
    } else if (type == kLong) {
      value = load32(at + 8);
    } else {
      return "a TIFF whose size tags are not numbers";
    }
    (tag == kWidthTag ? width : height) = value;
  }
  if (sideOutOfRange(width) || sideOutOfRange(height)) return "a TIFF of " + sidesText(width, height);
  return "";
}

// ---- XCF ----

// A read position that remembers whether the reader would run past the file.
class XcfReader {
 public:
  XcfReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
  bool seek(uint64_t at) {
    if (at > m_size) return false;
    m_at = static_cast<size_t>(at);
    return true;
  }
  bool skip(uint64_t n) { return n <= m_size - m_at && seek(m_at + n); }
  bool read32(uint32_t& value) {
    if (m_size - m_at < 4) return false;
    value = loadBE32(m_bytes + m_at);
    m_at += 4;
    return true;
  }
  size_t position() const { return m_at; }
  size_t left() const { return m_size - m_at; }
  const uint8_t* here() const { return m_bytes + m_at; }

 private:
  const uint8_t* m_bytes;
  size_t m_size;
  size_t m_at = 0;
};

enum XcfProperty : uint32_t {
  kXcfEnd = 0,
  kXcfColourMap = 1,
  kXcfSelection = 4,
  kXcfOpacity = 6,
  kXcfVisible = 8,
  kXcfOffsets = 15,
  kXcfColour = 16,
  kXcfCompression = 17,
};
enum XcfImageType : uint32_t { kXcfRgb = 0, kXcfGrey = 1, kXcfIndexed = 2 };
constexpr uint32_t kXcfRle = 1;

struct XcfImage {
  uint32_t type = 0;          // RGB, grey or indexed
  uint32_t compression = 0;   // none or run-length
  uint32_t colours = 0;       // entries of the colour map
  size_t colourMap = 0;       // where the colour map's entries begin in the file
};

// What a layer's or a channel's property list says of the fields the reader keeps without a
// default: a layer's place and visibility, a channel's visibility; absent, the reader uses
// memory it never set.
struct XcfItemProperties {
  bool offsets = false;    // a place was given
  bool visible = false;    // a visibility was given
  bool shown = false;      // that visibility, when given
  bool selection = false;  // the channel is the selection mask (never painted)
};

// A property list up to its end, as the reader takes it: the colour map, offsets, opacity and
// visibility by their fields, compression and colour by their length, any other skipped. The
// image's fields go to image and a layer's or a channel's to item (either may be null).
const char* xcfPropertiesRefusal(XcfReader& reader, XcfImage* image, XcfItemProperties* item) {
  constexpr uint32_t kMaxColours = 256;
  constexpr uint32_t kMaxPropertyCount = 1u << 16;
  for (uint32_t count = 0; count < kMaxPropertyCount; ++count) {
    uint32_t id = 0, length = 0;
    if (!reader.read32(id) || !reader.read32(length)) return "an XCF cut inside its properties";
    uint32_t value = 0;
    switch (id) {
      case kXcfColourMap: {
        uint32_t colours = 0;
        if (!reader.read32(colours)) return "an XCF cut inside its colour map";
        if (colours > kMaxColours) return "an XCF colour map of more than 256 colours";
        const size_t entries = reader.position();
        if (!reader.skip(uint64_t(colours) * 3)) return "an XCF cut inside its colour map";
        if (image) {
          image->colours = colours;
          image->colourMap = entries;
        }
        break;
      }
      case kXcfOffsets:
        if (!reader.read32(value) || !reader.read32(value)) return "an XCF cut inside its properties";
        if (item) item->offsets = true;
        break;
      case kXcfOpacity:
        if (!reader.read32(value)) return "an XCF cut inside its properties";
        break;
      case kXcfVisible:
        if (!reader.read32(value)) return "an XCF cut inside its properties";
        if (item) {
          item->visible = true;
          item->shown = value != 0;
        }
        break;
      case kXcfCompression:
        if (length != 1 || reader.left() < 1) return "an XCF compression property not of one byte";
        if (image) image->compression = *reader.here();
        reader.skip(1);
        break;
      case kXcfColour:
        if (length != 3 || !reader.skip(3)) return "an XCF colour property not of three bytes";
        break;
      default:
        if (!reader.skip(length)) return "an XCF property that reaches past the end of the file";
        if (id == kXcfSelection && item) item->selection = true;
    }
    if (id == kXcfEnd) return nullptr;
  }
  return "an XCF property list without its end";
}

// A zero-ended list of offsets, each inside the file.
const char* xcfOffsetsRefusal(XcfReader& reader, std::vector<uint32_t>& offsets, size_t fileSize) {
  for (;;) {
    uint32_t offset = 0;
    if (!reader.read32(offset)) return "an XCF offset list without its end";
    if (offset == 0) return nullptr;
    if (offset >= fileSize) return "an XCF offset outside the file";
    offsets.push_back(offset);
  }
}

// One tile as the reader loads it: the length bytes at its offset that the file holds;
// run-length tiles decoded here the way the reader decodes them, each run inside those bytes. Indexed pixels (the first
// byte of each) must lie inside the colour map. With white set (the same tile in a copy of the file), every colour byte
// of the copy's tile is made 255: the bytes of each pixel before its alpha, but for an indexed picture's index.
const char* xcfTileRefusal(const uint8_t* tile, size_t length, uint32_t bpp, uint32_t pixels, const XcfImage& image,
                           uint8_t* white) {
  const bool indexed = image.type == kXcfIndexed;
  constexpr uint32_t kRgbBytesPerPixel = 3;
  const uint32_t colourBytes = indexed ? 0 : bpp >= kRgbBytesPerPixel ? kRgbBytesPerPixel : 1;
  if (image.compression != kXcfRle) {
    if (length < size_t(pixels) * bpp) return "an XCF tile shorter than its pixels";
    if (indexed) {
      for (size_t p = 0; p < pixels; ++p) {
        if (tile[p * bpp] >= image.colours) return "an XCF pixel outside its colour map";
      }
    }
    if (white) {
      for (size_t p = 0; p < pixels; ++p) std::memset(white + p * bpp, 0xFF, colourBytes);
    }
    return nullptr;
  }
  size_t t = 0;
  for (uint32_t plane = 0; plane < bpp; ++plane) {
    uint32_t left = pixels;
    while (left > 0) {
      if (t >= length) return "an XCF tile whose runs reach past it";
      uint32_t run = tile[t++];
      const bool literal = run >= 128;
      run = literal ? 256 - run : run + 1;
      if (run == 128) {
        if (length - t < 2) return "an XCF tile whose runs reach past it";
        run = (uint32_t(tile[t]) << 8) | tile[t + 1];
        t += 2;
      }
      if (run > left) return "an XCF tile whose runs reach past it";
      const size_t taken = literal ? run : 1;
      if (length - t < taken) return "an XCF tile whose runs reach past it";
      if (indexed && plane == 0) {
        for (size_t k = 0; k < taken; ++k) {
          if (tile[t + k] >= image.colours) return "an XCF pixel outside its colour map";
        }
      }
      if (white && plane < colourBytes) std::memset(white + t, 0xFF, taken);
      t += taken;
      left -= run;
    }
  }
  return nullptr;
}

// A layer's pixels: its hierarchy and every level of it, as the reader walks them. The reader
// reads every level's tiles and draws them all over the layer, each from its top left: GIMP
// writes the layer's pixels in the first level, of the layer's size, and levels after it without
// tiles; a file with tiles in a later level, or a first level of another size, is drawn wrong
// (over or beside the first level's pixels). white: as for xcfTileRefusal.
const char* xcfLayerPixelsRefusal(const uint8_t* bytes, size_t size, uint32_t hierarchyOffset, uint32_t layerWidth,
                                  uint32_t layerHeight, const XcfImage& image, uint8_t* white) {
  constexpr uint32_t kTileSide = 64, kMaxBytesPerPixel = 4;
  XcfReader reader(bytes, size);
  uint32_t width = 0, height = 0, bpp = 0;
  if (!reader.seek(hierarchyOffset) || !reader.read32(width) || !reader.read32(height) || !reader.read32(bpp)) {
    return "an XCF cut inside a layer's hierarchy";
  }
  if (bpp == 0 || bpp > kMaxBytesPerPixel) return "an XCF layer of an unknown pixel size";
  // The reader takes one or two bytes a pixel as an index or a grey value, with an alpha byte;
  // in an RGB picture it has neither and stops the layer with a line of its own on stderr.
  constexpr uint32_t kRgbBytesPerPixel = 3;
  if (image.type == kXcfRgb && bpp < kRgbBytesPerPixel) {
    return "an XCF layer of one or two bytes a pixel in an RGB picture";
  }
  if (sideOutOfRange(width) || sideOutOfRange(height)) return "an XCF layer of a size outside 1 to the side limit";
  std::vector<uint32_t> levels;
  if (const char* why = xcfOffsetsRefusal(reader, levels, size)) return why;
  for (size_t level = 0; level < levels.size(); ++level) {
    uint32_t levelWidth = 0, levelHeight = 0;
    if (!reader.seek(levels[level]) || !reader.read32(levelWidth) || !reader.read32(levelHeight)) {
      return "an XCF cut inside a layer's level";
    }
    if (sideOutOfRange(levelWidth) || sideOutOfRange(levelHeight)) {
      return "an XCF level of a size outside 1 to the side limit";
    }
    std::vector<uint32_t> tiles;
    if (const char* why = xcfOffsetsRefusal(reader, tiles, size)) return why;
    if (tiles.empty()) continue;
    if (level > 0) return "an XCF layer with pixels in a level after its first (the reader draws them over the first)";
    if (levelWidth != layerWidth || levelHeight != layerHeight)
      return "an XCF layer whose first level is not of its size";
    uint32_t tx = 0, ty = 0;
    for (size_t j = 0; j < tiles.size(); ++j) {
      const uint32_t ox = tx + kTileSide > levelWidth ? levelWidth % kTileSide : kTileSide;
      const uint32_t oy = ty + kTileSide > levelHeight ? levelHeight % kTileSide : kTileSide;
      constexpr uint32_t kUnboundedTileBytesPerPixel = 6;
      uint64_t length = uint64_t(ox) * oy * kUnboundedTileBytesPerPixel;
      // The reader takes a tile's length as the next tile's offset less its own, but for the last.
      const uint32_t next = j + 1 < tiles.size() ? tiles[j + 1] : 0;
      if (next != 0 && next <= tiles[j])
        return "an XCF tile list out of order (the reader sizes a tile up to the next)";
      if (next != 0) length = next - tiles[j];
      // The reader allocates the length and reads what the file holds of it; only those bytes count.
      const size_t held = static_cast<size_t>(std::min<uint64_t>(length, size - tiles[j]));
      if (const char* why =
              xcfTileRefusal(bytes + tiles[j], held, bpp, ox * oy, image, white ? white + tiles[j] : nullptr)) {
        return why;
      }
      tx += kTileSide;
      if (tx >= levelWidth) {
        tx = 0;
        ty += kTileSide;
      }
      if (ty >= levelHeight) break;
    }
  }
  return nullptr;
}

// A channel as the reader reads it: its size, name and properties, then its hierarchy's offset,
// which it never follows (it reads no channel pixels). It paints a channel that is not the
// selection and is visible as one flat colour over the whole picture, which is not what the
// channel holds: only hidden channels and the selection load, to the pixels of the layers alone.
const char* xcfChannelRefusal(const uint8_t* bytes, size_t size, uint32_t channel) {
  XcfReader walk(bytes, size);
  uint32_t width = 0, height = 0, nameLength = 0, hierarchy = 0;
  if (!walk.seek(channel) || !walk.read32(width) || !walk.read32(height) || !walk.read32(nameLength) ||
      !walk.skip(nameLength)) {
    return "an XCF cut inside a channel";
  }
  XcfItemProperties properties;
  if (const char* why = xcfPropertiesRefusal(walk, nullptr, &properties)) return why;
  if (!walk.read32(hierarchy)) return "an XCF cut inside a channel";
  if (properties.selection) return nullptr;
  if (!properties.visible) return "an XCF channel without its visible property";
  if (properties.shown) return "an XCF channel shown over the picture (the reader paints it as one flat colour)";
  return nullptr;
}

// The checks; with white set (a copy of the file), every colour byte of the copy's layer pixels
// and colour map made 255.
std::string xcfRefusal(const uint8_t* bytes, size_t size, uint8_t* white = nullptr) {
  constexpr size_t kSignature = 14;
  constexpr uint32_t kLastVersion = 3;  // later versions add fields the readers disagree on
  if (size < kSignature + 12) return "an XCF cut inside its header";
  if (bytes[9] == 'v' && isDigit(bytes[10]) && isDigit(bytes[11]) && isDigit(bytes[12])) {
    const uint32_t version = (bytes[10] - '0') * 100u + (bytes[11] - '0') * 10u + (bytes[12] - '0');
    if (version > kLastVersion) return "an XCF of version " + std::to_string(version) + " (the reader takes 0 to 3)";
  }
  XcfReader reader(bytes, size);
  reader.seek(kSignature);
  uint32_t width = 0, height = 0;
  XcfImage image;
  reader.read32(width);
  reader.read32(height);
  reader.read32(image.type);
  if (sideOutOfRange(width) || sideOutOfRange(height)) return "an XCF of " + sidesText(width, height);
  if (image.type > kXcfIndexed) return "an XCF of an unknown image type";
  if (const char* why = xcfPropertiesRefusal(reader, &image, nullptr)) return why;
  if (image.compression > kXcfRle) return "an XCF of a compression the reader lacks";
  if (image.type == kXcfIndexed && image.colours == 0) return "an indexed XCF without a colour map";
  // The layer list, then the channel list, each ended by a zero offset.
  std::vector<uint32_t> layers, channels;
  if (const char* why = xcfOffsetsRefusal(reader, layers, size)) return why;
  if (const char* why = xcfOffsetsRefusal(reader, channels, size)) return why;
  for (uint32_t layer : layers) {
    XcfReader walk(bytes, size);
    uint32_t layerWidth = 0, layerHeight = 0, layerType = 0, nameLength = 0;
    if (!walk.seek(layer) || !walk.read32(layerWidth) || !walk.read32(layerHeight) || !walk.read32(layerType) ||
        !walk.read32(nameLength) || !walk.skip(nameLength)) {
      return "an XCF cut inside a layer";
    }
    XcfItemProperties properties;
    if (const char* why = xcfPropertiesRefusal(walk, nullptr, &properties)) return why;
    if (!properties.offsets) return "an XCF layer without its offsets property";
    if (!properties.visible) return "an XCF layer without its visible property";
    uint32_t hierarchy = 0, mask = 0;
    if (!walk.read32(hierarchy) || !walk.read32(mask)) return "an XCF cut inside a layer";
    if (const char* why = xcfLayerPixelsRefusal(bytes, size, hierarchy, layerWidth, layerHeight, image, white)) {
      return why;
    }
  }
  for (uint32_t channel : channels) {
    if (const char* why = xcfChannelRefusal(bytes, size, channel)) return why;
  }
  if (white && image.colours) std::memset(white + image.colourMap, 0xFF, size_t(image.colours) * 3);
  return "";
}

// ---- XV thumbnails ----

// One line as the reader reads it: carriage returns dropped, at most 1024 other bytes, ended by
// a line break (which must be there).
bool xvLine(const uint8_t* bytes, size_t size, size_t& at, std::string& line) {
  constexpr size_t kMaxLine = 1024;
  line.clear();
  while (at < size) {
    const uint8_t c = bytes[at++];
    if (c == '\r') continue;
    if (c == '\n') return true;
    if (line.size() == kMaxLine) return false;
    line.push_back(static_cast<char>(c));
  }
  return false;
}

std::string xvRefusal(const uint8_t* bytes, size_t size) {
  size_t at = 0;
  std::string line;
  if (!xvLine(bytes, size, at, line) || line.compare(0, 6, "P7 332") != 0) return "an XV thumbnail without its header line";
  while (xvLine(bytes, size, at, line)) {
    if (line.compare(0, 9, "#BUILTIN:") == 0) return "an XV thumbnail of a built-in picture (no pixels)";
    if (line.compare(0, 16, "#END_OF_COMMENTS") != 0) continue;
    if (!xvLine(bytes, size, at, line)) break;
    const XpmString sizes{reinterpret_cast<const uint8_t*>(line.data()), line.size()};
    size_t i = 0;
    uint64_t width = 0, height = 0;
    if (!scanNumber(sizes, i, width) || !scanNumber(sizes, i, height)) break;
    if (sideOutOfRange(width) || sideOutOfRange(height)) return "an XV thumbnail of " + sidesText(width, height);
    return "";
  }
  return "an XV thumbnail without its size line";
}

// ---- PNM ----

// One number as the reader reads it: white space and "#" comments (to the end of their line)
// before it, then its digits and one byte after them. False when the file ends first.
bool pnmNumber(const uint8_t* bytes, size_t size, size_t& at, uint64_t& value) {
  uint8_t c = 0;
  do {
    if (at >= size) return false;
    c = bytes[at++];
    if (c == '#') {
      do {
        if (at >= size) return false;
        c = bytes[at++];
      } while (c != '\r' && c != '\n');
    }
  } while (isSpace(c));
  if (!isDigit(c)) return false;
  uint64_t n = 0;
  do {
    n = std::min<uint64_t>(n * 10 + (c - '0'), kNumberCap);
    if (at >= size) return false;
    c = bytes[at++];
  } while (isDigit(c));
  value = n;
  return true;
}

std::string pnmRefusal(const uint8_t* bytes, size_t size) {
  constexpr uint64_t kMaxValue = 255;
  const bool bitmap = bytes[1] == '1' || bytes[1] == '4';
  size_t at = 2;
  uint64_t width = 0, height = 0, maxValue = 1;
  if (!pnmNumber(bytes, size, at, width) || !pnmNumber(bytes, size, at, height)) return "a PNM cut inside its header";
  if (sideOutOfRange(width) || sideOutOfRange(height)) return "a PNM of " + sidesText(width, height);
  if (!bitmap && !pnmNumber(bytes, size, at, maxValue)) return "a PNM cut inside its header";
  if (maxValue == 0 || maxValue > kMaxValue) return "a PNM whose largest value is not 1 to 255";
  return "";
}

// ---- PCX ----

// The reader's header: 128 bytes, the corners signed and inclusive. It decodes 1 bit a pixel in
// 1 to 4 planes (to 16 colours) and 8 bits in 1 plane (256 colours) or 3 (red, green, blue),
// and runs each row's bytes per line for every plane into a buffer of that size, from which it
// then takes the row's pixels, all of them: the bytes per line must hold the width (and with
// three planes be exactly the width).
std::string pcxRefusal(const uint8_t* bytes, size_t size) {
  constexpr size_t kHeader = 128;
  if (size < kHeader) return "a PCX cut inside its header";
  const uint32_t bits = bytes[3], planes = bytes[65];
  const auto signed16 = [bytes](size_t at) { return int32_t(int16_t(loadLE16(bytes + at))); };
  const int64_t width = int64_t(signed16(8)) - signed16(4) + 1, height = int64_t(signed16(10)) - signed16(6) + 1;
  const int32_t bytesPerLine = signed16(66);
  if (width < 1 || height < 1 || sideOutOfRange(uint64_t(width)) || sideOutOfRange(uint64_t(height))) {
    return "a PCX of " + sidesText(uint64_t(std::max<int64_t>(width, 0)), uint64_t(std::max<int64_t>(height, 0)));
  }
  constexpr uint32_t kMaxBitPlanes = 4;
  const bool bitPlanes = bits == 1 && planes >= 1 && planes <= kMaxBitPlanes;
  const bool bytePlanes = bits == 8 && (planes == 1 || planes == 3);
  if (!bitPlanes && !bytePlanes) {
    return "a PCX of " + std::to_string(bits) + " bits in " + std::to_string(planes) +
           " planes (the reader takes 1 bit in 1 to 4 planes, or 8 bits in 1 or 3)";
  }
  const int64_t needed = bitPlanes ? (width + 7) / 8 : width;
  if (bytesPerLine < needed) {
    return "a PCX of " + std::to_string(bytesPerLine) + " bytes a line, fewer than its " + std::to_string(width) +
           " pixels need (" + std::to_string(needed) + ")";
  }
  // With three planes the reader takes each plane's line as the width long, so the planes of a
  // line padded past the width are read from the wrong bytes.
  if (bytePlanes && planes == 3 && bytesPerLine != width) {
    return "a PCX of three planes of " + std::to_string(bytesPerLine) + " bytes a line for its " +
           std::to_string(width) + " pixels (the reader misreads the padding)";
  }
  return "";
}

// ---- ICO and CUR ----

constexpr size_t kIconHeader = 6, kIconEntry = 16;

// The offset of the picture the reader takes: the entry of most colours (0 is 256), the first of
// them on a tie.
uint32_t iconPictureOffset(const uint8_t* bytes, uint32_t count) {
  uint32_t mostColours = 0, offset = 0;
  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t* entry = bytes + kIconHeader + e * kIconEntry;
    const uint32_t colours = entry[2] ? entry[2] : 256;
    if (colours > mostColours) {
      mostColours = colours;
      offset = loadLE32(entry + 12);
    }
  }
  return offset;
}

std::string iconRefusal(const uint8_t* bytes, size_t size) {
  constexpr size_t kHeader = kIconHeader, kEntry = kIconEntry, kInfoHeader = 40;
  constexpr uint32_t kMaxPalette = 256, kMaxIconSide = 0xFFFFFF;
  const uint32_t count = loadLE16(bytes + 4);
  if (count == 0) return "an icon file without pictures";
  if (size < kHeader + size_t(count) * kEntry) return "an icon file cut inside its directory";
  const uint32_t offset = iconPictureOffset(bytes, count);
  // The reader takes the offset as a signed number.
  if (offset > size || size - offset < kInfoHeader) return "an icon whose picture lies outside the file";
  const uint8_t* info = bytes + offset;
  if (loadLE32(info) != kInfoHeader) return "an icon picture without its 40-byte header";
  const int32_t width = static_cast<int32_t>(loadLE32(info + 4)), height = static_cast<int32_t>(loadLE32(info + 8));
  const uint32_t bits = loadLE16(info + 14), compression = loadLE32(info + 16), used = loadLE32(info + 32);
  if (compression != 0) return "a compressed icon picture";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 32) return "an icon picture of " + std::to_string(bits) + " bits per pixel";
  if (width < 0 || height < 0 || uint32_t(width) > kMaxIconSide || uint32_t(height) > kMaxIconSide) {
    return "an icon picture of a negative or huge size";
  }
  // The height counts the colour and the mask rows.
  if (sideOutOfRange(uint32_t(width)) || sideOutOfRange(uint32_t(height) >> 1)) {
    return "an icon picture of " + sidesText(uint32_t(width), uint32_t(height) >> 1);
  }
  if (bits <= 8 && used > kMaxPalette) return "an icon picture of more than 256 palette colours";
  // The palette, the pixels and the mask, rows of whole 32-bit words. The reader turns the pixels
  // to colours through a table of the palette's colours, the rest of it never set: every index
  // must be one of them.
  const uint32_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
  const size_t rows = uint32_t(height) >> 1;
  const size_t rowBytes = (size_t(width) * bits + 31) / 32 * 4, maskBytes = (size_t(width) + 31) / 32 * 4;
  const uint64_t needed = uint64_t(colours) * 4 + (uint64_t(rowBytes) + maskBytes) * rows;
  if (size - offset - kInfoHeader < needed) return "an icon picture cut inside its pixels";
  if (bits <= 8 && colours < (1u << bits)) {
    const uint8_t* pixels = info + kInfoHeader + size_t(colours) * 4;
    for (size_t y = 0; y < rows; ++y) {
      for (size_t x = 0; x < size_t(uint32_t(width)); ++x) {
        const size_t bit = x * bits;
        const uint32_t index = (pixels[y * rowBytes + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= colours) return "an icon pixel outside its palette";
      }
    }
  }
  return "";
}

// ---- BMP ----

// A bit mask the reader takes: one run of set bits inside the pixel's bits.
bool bmpMaskUsable(uint32_t mask, uint32_t bits) {
  if (mask == 0 || (bits < 32 && (mask >> bits) != 0)) return false;
  const uint32_t low = mask & (0u - mask);  // the lowest set bit
  return ((mask + low) & mask) == 0;        // adding it clears the run and leaves no bit behind
}

// The reader's header: the 12-byte core header (16-bit sides, no compression, palette entries
// of three bytes) or the information header and its longer versions, of which it reads the
// first 40 bytes (palette entries of four). It decodes 1, 4 and 8 bits a pixel through a
// palette of up to 256 colours, read from just after the header; 16, 24 and 32 bits straight;
// run-length coded 8 and 4 bits. It takes bit masks, from just after the first 40 bytes, for bit
// fields (three for 16 bits, four for 32: red, green, blue and alpha) and for 16 and 32 bits whose
// pixels do not follow the header straight away; others give it nothing it can read (a bit count
// such as 0x1004 comes out as a surface of 4 bits a pixel without a palette, which no conversion
// reads).
std::string bmpRefusal(const uint8_t* bytes, size_t size) {
  constexpr size_t kFileHeader = 14, kCoreHeader = 12, kInfoHeader = 40;
  constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
  if (size < kFileHeader + kCoreHeader) return "a BMP cut inside its headers";
  const uint32_t headerSize = loadLE32(bytes + kFileHeader);
  const uint32_t pixelOffset = loadLE32(bytes + 10);
  const bool core = headerSize == kCoreHeader;
  if (!core && headerSize != kInfoHeader && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    return "a BMP header of " + std::to_string(headerSize) + " bytes (the reader takes 12, 40, 52, 56, 108 or 124)";
  }
  if (size - kFileHeader < headerSize) return "a BMP cut inside its headers";
  const uint8_t* h = bytes + kFileHeader;
  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = kRgb, used = 0;
  if (core) {
    width = loadLE16(h + 4);
    height = loadLE16(h + 6);
    planes = loadLE16(h + 8);
    bits = loadLE16(h + 10);
  } else {
    width = int32_t(loadLE32(h + 4));
    height = int32_t(loadLE32(h + 8));
    planes = loadLE16(h + 12);
    bits = loadLE16(h + 14);
    compression = loadLE32(h + 16);
    used = loadLE32(h + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width < 1 || height < 1 || sideOutOfRange(uint64_t(width)) || sideOutOfRange(uint64_t(height))) {
    return "a BMP of " + sidesText(uint64_t(std::max<int64_t>(width, 0)), uint64_t(height));
  }
  if (planes != 1) return "a BMP of " + std::to_string(planes) + " planes (must be 1)";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "a BMP of " + std::to_string(bits) + " bits a pixel (the reader takes 1, 4, 8, 16, 24 or 32)";
  }
  const bool compressionFits = compression == kRgb || (compression == kRle8 && bits == 8) ||
                               (compression == kRle4 && bits == 4) ||
                               (compression == kBitFields && (bits == 16 || bits == 32));
  if (!compressionFits) {
    return "a BMP of compression " + std::to_string(compression) + " at " + std::to_string(bits) +
           " bits (the reader takes none, run-length at 8 or 4 bits, bit fields at 16 or 32)";
  }
  if (topDown && (compression == kRle8 || compression == kRle4)) return "a top-down BMP of run-length coded pixels";
  const size_t afterHeader = kFileHeader + headerSize;
  if (pixelOffset < afterHeader) return "a BMP whose pixels begin inside its headers";
  if (pixelOffset > size) return "a BMP whose pixels lie past its end";
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    if (used > most) {
      return "a BMP of " + std::to_string(used) + " palette colours at " + std::to_string(bits) + " bits (at most " +
             std::to_string(most) + ")";
    }
    const uint64_t paletteBytes = uint64_t(used ? used : most) * (core ? 3 : 4);
    if (size - afterHeader < paletteBytes) return "a BMP cut inside its palette";
    return "";
  }
  const bool masksRead = compression == kBitFields || (bits != 24 && pixelOffset != afterHeader);
  if (!masksRead) return "";
  const size_t masksAt = kFileHeader + (core ? kCoreHeader : kInfoHeader);
  const size_t maskCount = bits == 32 ? 4 : 3;
  if (pixelOffset < masksAt + maskCount * 4) {
    return "a BMP of bit masks cut by its pixels (the reader takes " + std::to_string(maskCount) + " masks from " +
           std::to_string(masksAt) + " on)";
  }
  uint32_t masks[4] = {0, 0, 0, 0};
  for (size_t m = 0; m < maskCount; ++m) masks[m] = loadLE32(bytes + masksAt + m * 4);
  for (size_t m = 0; m < maskCount; ++m) {
    const bool alpha = m == 3;
    if (alpha && masks[m] == 0) continue;
    if (!bmpMaskUsable(masks[m], bits)) return "a BMP bit mask that is not one run of bits inside its pixel";
    for (size_t n = 0; n < m; ++n) {
      if (masks[m] & masks[n]) return "a BMP of overlapping bit masks";
    }
  }
  return "";
}

// ---- GIF ----

// The reader's walk to the first image: after the screen and its colour table it skips
// extensions (a label, then sub-blocks up to an empty one) and any byte that starts no block.
// Its LZW decoder holds 12-bit codes: an image's starting code size must be 1 to 8. Every
// sub-block it reads lies inside the file.
std::string gifRefusal(const uint8_t* bytes, size_t size) {
  constexpr size_t kScreen = 13, kDescriptor = 9;
  constexpr uint8_t kColourTable = 0x80, kMaxCodeSize = 8, kGraphicControl = 0xF9;
  size_t at = kScreen;
  if (size < kScreen) return "a GIF cut inside its screen";
  if (bytes[10] & kColourTable) at += 3u * (2u << (bytes[10] & 7));
  while (at < size) {
    const uint8_t c = bytes[at++];
    if (c == ';') break;
    if (c == '!') {
      if (at >= size) break;
      // The reader takes a graphic control extension's first sub-block whatever its length (0
      // too), then, as for every extension, sub-blocks up to an empty one; one the file cuts
      // short it tries again for ever.
      bool first = bytes[at++] == kGraphicControl;
      for (;;) {
        if (at >= size) return "a GIF cut inside an extension";
        const uint8_t n = bytes[at++];
        if (size - at < n) return "a GIF cut inside an extension";
        at += n;
        if (n == 0 && !first) break;
        first = false;
      }
      continue;
    }
    if (c != ',') continue;
    if (size - at < kDescriptor) return "a GIF cut inside its image descriptor";
    const uint32_t width = loadLE16(bytes + at + 4), height = loadLE16(bytes + at + 6);
    const uint8_t flags = bytes[at + 8];
    at += kDescriptor;
    if (sideOutOfRange(width) || sideOutOfRange(height)) return "a GIF image of " + sidesText(width, height);
    if (flags & kColourTable) at += 3u * (2u << (flags & 7));
    if (at >= size) return "a GIF cut before its image data";
    if (bytes[at] == 0 || bytes[at] > kMaxCodeSize) return "a GIF image whose LZW code size is not 1 to 8";
    // The image's data: sub-blocks up to an empty one, each inside the file.
    for (++at;;) {
      if (at >= size) return "a GIF cut inside its image data";
      const uint8_t n = bytes[at++];
      if (n == 0) return "";
      if (size - at < n) return "a GIF cut inside its image data";
      at += n;
    }
  }
  return "a GIF without an image";
}

}  // namespace pictureheaders

PictureFormat identifyPicture(const void* data, size_t size) {
  using pictureheaders::hasPrefix;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes) return PictureFormat::kUnknown;
  static const char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
  static const char kJp2[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', '\r', '\n', '\x87', '\n'};
  static const char kCodestream[4] = {'\xFF', 'O', '\xFF', 'Q'};
  if (hasPrefix(bytes, size, kPng, sizeof kPng)) return PictureFormat::kPng;
  if (hasPrefix(bytes, size, "\xFF\xD8\xFF", 3)) return PictureFormat::kJpeg;
  if (hasPrefix(bytes, size, "GIF87a", 6) || hasPrefix(bytes, size, "GIF89a", 6)) return PictureFormat::kGif;
  if (hasPrefix(bytes, size, "BM", 2)) return PictureFormat::kBmp;
  if (hasPrefix(bytes, size, kJp2, sizeof kJp2) || hasPrefix(bytes, size, kCodestream, sizeof kCodestream)) {
    return PictureFormat::kJpeg2000;
  }
  if (hasPrefix(bytes, size, "/* XPM */", 9)) return PictureFormat::kXpm;
  if (hasPrefix(bytes, size, "gimp xcf ", 9)) return PictureFormat::kXcf;
  if (hasPrefix(bytes, size, "II*\0", 4) || hasPrefix(bytes, size, "MM\0*", 4)) return PictureFormat::kTiff;
  if (size >= 12 && hasPrefix(bytes, size, "FORM", 4) &&
      (std::memcmp(bytes + 8, "ILBM", 4) == 0 || std::memcmp(bytes + 8, "PBM ", 4) == 0)) {
    return PictureFormat::kLbm;
  }
  if (size >= 12 && hasPrefix(bytes, size, "RIFF", 4) && std::memcmp(bytes + 8, "WEBP", 4) == 0) return PictureFormat::kWebp;
  if (hasPrefix(bytes, size, "P7 332", 6)) return PictureFormat::kXv;
  if (size >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return PictureFormat::kPnm;
  if (size >= 6 && loadLE16(bytes) == 0 && loadLE16(bytes + 4) != 0) {
    if (loadLE16(bytes + 2) == 1) return PictureFormat::kIco;
    if (loadLE16(bytes + 2) == 2) return PictureFormat::kCur;
  }
  // PCX: the maker byte, a version up to 5, run-length coding.
  if (size >= 3 && bytes[0] == 0x0A && bytes[1] <= 5 && bytes[2] == 1) return PictureFormat::kPcx;
  return PictureFormat::kUnknown;
}

const char* pictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng: return "PNG";
    case PictureFormat::kJpeg: return "JPEG";
    case PictureFormat::kGif: return "GIF";
    case PictureFormat::kBmp: return "BMP";
    case PictureFormat::kIco: return "ICO";
    case PictureFormat::kCur: return "CUR";
    case PictureFormat::kPcx: return "PCX";
    case PictureFormat::kPnm: return "PNM";
    case PictureFormat::kTiff: return "TIFF";
    case PictureFormat::kXcf: return "XCF";
    case PictureFormat::kXpm: return "XPM";
    case PictureFormat::kXv: return "XV";
    case PictureFormat::kLbm: return "ILBM";
    case PictureFormat::kJpeg2000: return "JPEG-2000";
    case PictureFormat::kWebp: return "WEBP";
    case PictureFormat::kUnknown: break;
  }
  return "unknown";
}

std::string pictureHeaderRefusal(PictureFormat format, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes) return "no bytes";
  switch (format) {
    case PictureFormat::kGif: return pictureheaders::gifRefusal(bytes, size);
    case PictureFormat::kBmp: return pictureheaders::bmpRefusal(bytes, size);
    case PictureFormat::kXpm: return pictureheaders::xpmRefusal(bytes, size);
    case PictureFormat::kLbm: return pictureheaders::lbmRefusal(bytes, size);
    case PictureFormat::kTiff: return pictureheaders::tiffRefusal(bytes, size);
    case PictureFormat::kXcf: return pictureheaders::xcfRefusal(bytes, size);
    case PictureFormat::kXv: return pictureheaders::xvRefusal(bytes, size);
    case PictureFormat::kPnm: return pictureheaders::pnmRefusal(bytes, size);
    case PictureFormat::kPcx: return pictureheaders::pcxRefusal(bytes, size);
    case PictureFormat::kIco:
    case PictureFormat::kCur: return pictureheaders::iconRefusal(bytes, size);
    default: return "";
  }
}

bool iconPicturePlace(const void* data, size_t size, size_t& offset) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < pictureheaders::kIconHeader) return false;
  const uint32_t count = loadLE16(bytes + 4);
  if (count == 0 || size < pictureheaders::kIconHeader + size_t(count) * pictureheaders::kIconEntry) return false;
  offset = pictureheaders::iconPictureOffset(bytes, count);
  return offset < size;
}

bool lbmHeaderSize(const void* data, size_t size, uint32_t& width, uint32_t& height) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  constexpr size_t kFormHeader = 12, kChunkHeader = 8, kBitmapHeader = 20;
  if (!bytes || size < kFormHeader) return false;
  for (size_t at = kFormHeader; size - at >= kChunkHeader;) {
    const uint32_t length = loadBE32(bytes + at + 4);
    if (std::memcmp(bytes + at, "BMHD", 4) == 0) {
      if (size - at - kChunkHeader < kBitmapHeader) return false;
      width = loadBE16(bytes + at + kChunkHeader);
      height = loadBE16(bytes + at + kChunkHeader + 2);
      return true;
    }
    const uint64_t next = uint64_t(at) + kChunkHeader + length + (length & 1u);
    if (next > size) return false;
    at = static_cast<size_t>(next);
  }
  return false;
}

bool xcfWhiteCopy(const void* data, size_t size, std::vector<uint8_t>& copy) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes) return false;
  copy.assign(bytes, bytes + size);
  if (!pictureheaders::xcfRefusal(bytes, size, copy.data()).empty()) return false;
  // Pixels that overlap the file's other parts (a tile placed over the lists and headers) change
  // those parts in the copy: the copy must pass the same checks, and its own pixels, found the
  // same way, must be those already made white.
  std::vector<uint8_t> again(copy);
  return pictureheaders::xcfRefusal(copy.data(), copy.size(), again.data()).empty() && again == copy;
}
