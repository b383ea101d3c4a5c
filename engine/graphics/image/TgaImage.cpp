/*
 * Turns the bytes of a TGA picture into an owned array of 32-bit RGBA pixels. loadFile fetches the
 * bytes and hands them to parse, which checks the header, works out where the palette and pixels
 * start, expands the pixels in stored order through PixelReader and then turns rows over or
 * mirrors them in place. The pixels and sizes become members in the last step, so after a failed
 * parse the size is zero and there are no pixels. The palette is stored earlier, because
 * PixelReader looks colours up in it.
 */
#include "engine/graphics/image/TgaImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/serial/ByteOrder.h"
#include "engine/files/IOFile.h"

namespace {

enum ImageType : uint8_t { kColourMapped = 1, kTrueColour = 2, kColourMappedRle = 9, kTrueColourRle = 10 };

constexpr uint8_t kDescriptorAlphaBits = 0x0F;
constexpr uint8_t kDescriptorRightToLeft = 0x10;
constexpr uint8_t kDescriptorTopToBottom = 0x20;
constexpr uint8_t kDescriptorInterleave = 0xC0;

// Turns one stored pixel into RGBA.
struct PixelReader {
  uint32_t bytes;          // bytes a stored pixel takes
  bool mapped;             // an index into the palette
  bool alphaBit;           // 15/16-bit pixels: the top bit is alpha
  const uint8_t* palette;  // 256 RGB entries when mapped

  // Reads one stored pixel and writes four bytes without checking either buffer; parse makes sure
  // beforehand that both are large enough.
  void read(const uint8_t* in, uint8_t* out) const {
    if (mapped) {
      // Any 8-bit index is in range: index 255 ends at byte 255 * 3 + 2 = 767, the last of the
      // palette.
      std::memcpy(out, palette + in[0] * 3u, 3);
      out[3] = 255;
      return;
    }
    switch (bytes) {
      case 2: {
        const uint16_t v = loadLE16(in);
        // Five bits a channel, spread over eight.
        const uint8_t r = static_cast<uint8_t>((v >> 10) & 31), g = static_cast<uint8_t>((v >> 5) & 31),
                      b = static_cast<uint8_t>(v & 31);
        // Repeating the top three bits at the bottom reaches the full range: 31 gives 248 | 7 =
        // 255, 16 gives 128 | 4 = 132, and 0 stays 0.
        out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        out[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
        out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        out[3] = alphaBit ? ((v & 0x8000) ? 255 : 0) : 255;
        break;
      }
      case 3:
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
        break;
      // Four-byte pixels keep their stored alpha, whatever the descriptor says about alpha bits.
      default:
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
        break;
    }
  }
};

}  // namespace

TgaImage::TgaImage()
    : m_uWidth(0), m_uHeight(0), m_iBitsPerPixel(0), m_uImageType(0), m_pPixels(nullptr), m_pPalette(nullptr) {}

TgaImage::~TgaImage() { clear(); }

void TgaImage::clear() {
  delete[] m_pPixels;
  delete[] m_pPalette;
  m_pPixels = nullptr;
  m_pPalette = nullptr;
  m_uWidth = m_uHeight = 0;
  m_iBitsPerPixel = 0;
  m_uImageType = 0;
}

// The sizes and the palette stay as they were. A second call returns null, and clear no longer
// frees the array handed out.
uint8_t* TgaImage::takePixels() {
  uint8_t* pixels = m_pPixels;
  m_pPixels = nullptr;
  return pixels;
}

// The texts are fragments without capital or full stop, to be set into a caller's sentence. The
// limits they list mirror the checks in parse and have to change with them.
const char* TgaImage::describeResult(int32_t result) {
  switch (result) {
    case kOk:
      return "read";
    case kNoData:
      return "there are no bytes to read";
    case kOutOfMemory:
      return "there is not enough memory for its pixels";
    case kBadData:
      return "it is damaged or cut short (shorter than its header, no width or height, a colour map that does not "
             "match its image type, or fewer pixel bytes than its size needs)";
    case kUnsupported:
      return "it is in a form the game does not read (image types 1, 2, 9 and 10 only; a colour map of 256 24-bit "
             "entries; 8-bit indices or 15, 16, 24 or 32 bits a pixel; no interleaving)";
    default:
      return "an unknown result";
  }
}

int32_t TgaImage::parse(const void* data, size_t size) {
  clear();
  if (!data) return kNoData;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (size < kHeaderSize) return kBadData;

  // The header.
  const uint8_t idLength = bytes[0];
  const uint8_t mapType = bytes[1];
  const uint8_t type = bytes[2];
  const uint16_t mapFirst = loadLE16(bytes + 3);
  const uint16_t mapLength = loadLE16(bytes + 5);
  const uint8_t mapEntryBits = bytes[7];
  const uint32_t width = loadLE16(bytes + 12);
  const uint32_t height = loadLE16(bytes + 14);
  const uint8_t bitsPerPixel = bytes[16];
  const uint8_t descriptor = bytes[17];

  if (mapType >= 2 || type >= 12) return kUnsupported;
  // Accepting this one shape of map lets the code below use the fixed kPaletteSize, 256 * 3 = 768
  // bytes, for both the offset and the copy.
  if (mapType == 1 && (mapFirst != 0 || mapLength != 256 || mapEntryBits != 24)) return kUnsupported;
  // The row and column swaps at the end start from height - 1 and width - 1, which would wrap
  // round if a side were zero.
  if (width == 0 || height == 0) return kBadData;
  if (descriptor & kDescriptorInterleave) return kUnsupported;

  const bool mapped = type == kColourMapped || type == kColourMappedRle;
  const bool runLength = type == kColourMappedRle || type == kTrueColourRle;
  if (mapped) {
    if (mapType != 1) return kBadData;
    if (bitsPerPixel != 8) return kUnsupported;
  } else if (type == kTrueColour || type == kTrueColourRle) {
    if (mapType != 0) return kBadData;
    if (bitsPerPixel != 15 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return kUnsupported;
  } else {
    return kUnsupported;
  }

  const size_t paletteOffset = kHeaderSize + idLength;
  const size_t pixelOffset = paletteOffset + (mapType == 1 ? kPaletteSize : 0);
  // The offset is at most 18 + 255 + 768 = 1041, so it cannot overflow; this test keeps the
  // subtraction below from wrapping.
  if (pixelOffset > size) return kBadData;
  const size_t remaining = size - pixelOffset;
  // Rounds up to whole bytes, so 15-bit pixels take (15 + 7) / 8 = 2.
  const uint32_t pixelBytes = (bitsPerPixel + 7u) / 8u;
  const size_t pixelCount = static_cast<size_t>(width) * height;

  // What the pixel data can hold at most: every stored pixel, or 128 pixels for every two bytes
  // of run-length packets. A file promising more is refused before anything is allocated.
  if (!runLength) {
    size_t needed = 0;
    if (!checkedMultiply(pixelCount, pixelBytes, &needed) || needed > remaining) return kBadData;
  } else if (pixelCount / 64 > remaining) {
    // For example, 1024 x 1024 run-length pixels need at least 1048576 / 64 = 16384 bytes.
    return kBadData;
  }

  if (mapType == 1) {
    m_pPalette = new (std::nothrow) uint8_t[kPaletteSize];
    if (!m_pPalette) return kOutOfMemory;
    for (size_t i = 0; i < 256; ++i) {
      const uint8_t* entry = bytes + paletteOffset + i * 3;
      m_pPalette[i * 3 + 0] = entry[2];
      m_pPalette[i * 3 + 1] = entry[1];
      m_pPalette[i * 3 + 2] = entry[0];
    }
  }

  size_t outBytes = 0;
  // 65535 x 65535 pixels still fit a 32-bit size_t, but four times as many bytes do not.
  if (!checkedMultiply(pixelCount, 4, &outBytes)) return kOutOfMemory;
  uint8_t* out = new (std::nothrow) uint8_t[outBytes];
  if (!out) {
    clear();
    return kOutOfMemory;
  }

  const uint8_t alphaBits = descriptor & kDescriptorAlphaBits;
  const PixelReader reader{pixelBytes, mapped, alphaBits > 0, m_pPalette};
  const uint8_t* in = bytes + pixelOffset;
  const uint8_t* end = bytes + size;
  if (!runLength) {
    for (size_t i = 0; i < pixelCount; ++i) reader.read(in + i * pixelBytes, out + i * 4);
  } else {
    // Packets: a control byte c; with the top bit set the next pixel is repeated (c & 127) + 1
    // times, else the next c + 1 pixels follow as stored.
    size_t done = 0;
    while (done < pixelCount) {
      if (in >= end) {
        delete[] out;
        clear();
        return kBadData;
      }
      const uint8_t control = *in++;
      // Keeps writes inside the output: with 5 pixels left, control 0x87 asks for 8 and yields 5.
      const size_t count = std::min<size_t>((control & 127u) + 1u, pixelCount - done);
      if (control & 0x80) {
        if (static_cast<size_t>(end - in) < pixelBytes) {
          delete[] out;
          clear();
          return kBadData;
        }
        uint8_t pixel[4];
        reader.read(in, pixel);
        in += pixelBytes;
        for (size_t k = 0; k < count; ++k) std::memcpy(out + (done + k) * 4, pixel, 4);
      } else {
        const size_t stored = (control & 127u) + 1u;
        // All the pixels a literal packet announces must be present, even those cut off at the
        // picture's end. Dividing the remaining bytes avoids any overflow, and pixelBytes is at
        // least 1.
        if (static_cast<size_t>(end - in) / pixelBytes < stored) {
          delete[] out;
          clear();
          return kBadData;
        }
        for (size_t k = 0; k < count; ++k) reader.read(in + k * pixelBytes, out + (done + k) * 4);
        in += stored * pixelBytes;
      }
      done += count;
    }
  }

  // Rows into top-left-first order.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // The two indices meet in the middle: with 5 rows, 0 and 4 then 1 and 3 are swapped, and row 2
  // stays.
  if (!(descriptor & kDescriptorTopToBottom)) {
    for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(out + top * rowBytes, out + (top + 1) * rowBytes, out + bottom * rowBytes);
    }
  }
  if (descriptor & kDescriptorRightToLeft) {
    for (uint32_t row = 0; row < height; ++row) {
      uint8_t* line = out + row * rowBytes;
      for (uint32_t left = 0, right = width - 1; left < right; ++left, --right) {
        std::swap_ranges(line + left * 4, line + left * 4 + 4, line + right * 4);
      }
    }
  }

  m_pPixels = out;
  m_uWidth = width;
  m_uHeight = height;
  m_iBitsPerPixel = bitsPerPixel;
  m_uImageType = type;
  return kOk;
}

int32_t TgaImage::loadFile(const TavWString& path) {
  // Dropped here as well as in parse, so that an unreadable file does not leave the earlier
  // picture in place.
  clear();
  size_t size = 0;
  void* data = readWholeFile(path, size);
  if (!data) return kNoData;
  const int32_t result = parse(data, size);
  // parse copies what it keeps, so no member points into this buffer.
  memoryFree(data);
  return result;
}
