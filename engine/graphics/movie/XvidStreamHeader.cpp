#include "engine/graphics/movie/XvidStreamHeader.h"

#include <algorithm>

namespace {

constexpr uint32_t kStartCodePrefix = 0x000001;
constexpr uint32_t kVisualObjectSequenceStart = 0x1B0;
constexpr uint32_t kVisualObjectSequenceEnd = 0x1B1;
constexpr uint32_t kGroupOfPicturesStart = 0x1B3;
constexpr uint32_t kVisualObjectStart = 0x1B5;
constexpr uint32_t kPictureStart = 0x1B6;
constexpr uint32_t kVideoObjectFirst = 0x100, kVideoObjectLast = 0x11F;
constexpr uint32_t kVideoObjectLayerFirst = 0x120, kVideoObjectLayerLast = 0x12F;
constexpr uint32_t kVisualObjectTypeVideo = 1;
constexpr uint32_t kExtendedPixelAspectRatio = 15;
constexpr uint32_t kRectangularShape = 0;
constexpr uint32_t kIntraCodedPicture = 0;
constexpr size_t kVbvParameterBits = 79;   // bit rate, buffer size and occupancy with their markers
constexpr size_t kGroupOfPicturesBits = 20;  // hours, minutes, marker, seconds, closed, broken link

// MSB-first bits of a byte range; bits beyond its end read as zero.
class BitReader {
public:
  BitReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size), m_pos(0) {}

  size_t bytePos() const { return m_pos >> 3; }
  void skip(size_t bits) { m_pos += bits; }
  void alignToByte() { m_pos = (m_pos + 7) & ~static_cast<size_t>(7); }
  uint32_t byteAt(size_t index) const { return index < m_size ? m_bytes[index] : 0u; }
  size_t size() const { return m_size; }

  uint32_t read(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++m_pos) {
      value = (value << 1) | ((byteAt(m_pos >> 3) >> (7 - (m_pos & 7))) & 1u);
    }
    return value;
  }

  // The 32 bits from the current byte boundary on, without moving.
  uint32_t peekWord() const {
    const size_t at = bytePos();
    return (byteAt(at) << 24) | (byteAt(at + 1) << 16) | (byteAt(at + 2) << 8) | byteAt(at + 3);
  }

private:
  const uint8_t* m_bytes;
  size_t m_size;
  size_t m_pos;  // bits
};

int32_t bitLength(uint32_t value) {
  int32_t bits = 0;
  for (; value; value >>= 1) ++bits;
  return bits;
}

// The video object layer header from its start code up to its height; false for a shape other
// than rectangular, which announces no size.
bool readLayerSize(BitReader& bits, XvidAnnouncedSize& announced) {
  bits.skip(32);     // start code
  bits.skip(1 + 8);  // random accessible layer, object type
  if (bits.read(1)) bits.skip(4 + 3);  // layer version and priority
  if (bits.read(4) == kExtendedPixelAspectRatio) bits.skip(8 + 8);
  if (bits.read(1)) {  // control parameters
    bits.skip(2 + 1);  // chroma format, low delay
    if (bits.read(1)) bits.skip(kVbvParameterBits);
  }
  if (bits.read(2) != kRectangularShape) return false;
  bits.skip(1);  // marker
  const uint32_t timeResolution = bits.read(16);
  const int32_t timeIncrementBits = timeResolution > 0 ? std::max(bitLength(timeResolution - 1), 1) : 1;
  bits.skip(1);  // marker
  if (bits.read(1)) bits.skip(static_cast<size_t>(timeIncrementBits));  // fixed picture rate
  bits.skip(1);
  announced.width = static_cast<int32_t>(bits.read(13));
  bits.skip(1);
  announced.height = static_cast<int32_t>(bits.read(13));
  announced.timeIncrementBits = timeIncrementBits;
  return true;
}

}  // namespace

// Whether the picture header from its coding type on is one the library decodes before its first
// picture: intra-coded and coded.
bool decodedAsFirstPicture(BitReader& bits, int32_t timeIncrementBits) {
  if (bits.read(2) != kIntraCodedPicture) return false;
  while (bits.bytePos() < bits.size() && bits.read(1)) {
  }  // whole seconds
  bits.skip(1);  // marker
  bits.skip(static_cast<size_t>(std::max(timeIncrementBits, 0)));
  bits.skip(1);  // marker
  return bits.read(1) != 0;  // coded
}

XvidCallMeets lookAheadOfDecodeCall(const uint8_t* stream, size_t size, bool beforeFirstPicture,
                                    int32_t timeIncrementBits, XvidAnnouncedSize& announced) {
  if (!stream) return XvidCallMeets::kNothing;
  BitReader bits(stream, size);
  while (bits.bytePos() + 4 <= size) {
    bits.alignToByte();
    const uint32_t word = bits.peekWord();
    if ((word >> 8) != kStartCodePrefix) {
      bits.skip(8);
      continue;
    }
    const uint32_t code = word & 0x1FF;
    if (code == kVisualObjectSequenceStart) {
      bits.skip(32 + 8);
    } else if (code == kVisualObjectSequenceEnd) {
      bits.skip(32);
    } else if (code == kVisualObjectStart) {
      bits.skip(32);
      if (bits.read(1)) bits.skip(4 + 3);  // object version and priority
      if (bits.read(4) != kVisualObjectTypeVideo) return XvidCallMeets::kNothing;
      if (bits.read(1)) {  // video signal type
        bits.skip(3 + 1);  // format, range
        if (bits.read(1)) bits.skip(8 + 8 + 8);  // colour description
      }
    } else if (code >= kVideoObjectFirst && code <= kVideoObjectLast) {
      bits.skip(32);
    } else if (code >= kVideoObjectLayerFirst && code <= kVideoObjectLayerLast) {
      return readLayerSize(bits, announced) ? XvidCallMeets::kPictureSize : XvidCallMeets::kNothing;
    } else if (code == kGroupOfPicturesStart) {
      bits.skip(32 + kGroupOfPicturesBits);
    } else if (code == kPictureStart) {
      bits.skip(32);
      if (!beforeFirstPicture || decodedAsFirstPicture(bits, timeIncrementBits)) return XvidCallMeets::kPicture;
      // The library reads this picture's header and looks on behind it; the look-ahead goes on
      // from the byte after the header's first bits and meets the same start codes (the few
      // bytes of a picture header hold none).
    } else {
      bits.skip(8);
    }
  }
  return XvidCallMeets::kNothing;
}
