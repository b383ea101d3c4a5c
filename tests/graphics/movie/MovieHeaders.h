#pragma once
// Stream headers written bit by bit after the MPEG-4 part 2 syntax, for the movie tests: a video
// object layer header with every optional field the syntax allows before the picture size, and
// the small packets around it (sequence, visual object, group of pictures, user data, a picture
// that is not coded). The Xvid library is the oracle that they read as intended.
#include <cstdint>
#include <string>
#include <vector>

namespace movieheaders {

using Bytes = std::vector<uint8_t>;

class BitWriter {
public:
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (m_used == 0) m_bytes.push_back(0);
      if ((value >> i) & 1u) m_bytes.back() |= uint8_t(0x80u >> m_used);
      m_used = (m_used + 1) % 8;
    }
  }
  // MPEG-4's stuffing up to the next byte: a 0, then 1s (a whole byte when already aligned).
  void stuff() {
    put(0, 1);
    while (m_used != 0) put(1, 1);
  }
  void startCode(uint32_t code) {
    while (m_used != 0) put(0, 1);
    put(0x000001, 24);
    put(code & 0xFF, 8);
  }
  const Bytes& bytes() const { return m_bytes; }

private:
  Bytes m_bytes;
  int m_used = 0;  // bits used in the last byte
};

struct LayerOptions {
  uint32_t width = 64;
  uint32_t height = 64;
  bool layerIdentifier = false;  // version and priority given
  bool extendedAspect = false;   // aspect ratio 15 with its width and height
  bool controlParameters = false;
  bool vbvParameters = false;    // inside the control parameters
  uint32_t timeResolution = 30;
  bool fixedRate = false;        // a fixed picture time increment of the resolution's bit length
  uint32_t shape = 0;            // 0 rectangular
};

inline uint32_t bitLength(uint32_t value) {
  uint32_t bits = 0;
  for (; value; value >>= 1) ++bits;
  return bits;
}

// The bits a picture header spends on its time increment under a layer of this resolution.
inline int timeIncrementBits(uint32_t resolution) {
  const int bits = resolution > 0 ? int(bitLength(resolution - 1)) : 1;
  return bits < 1 ? 1 : bits;
}

inline void putLayer(BitWriter& out, const LayerOptions& o) {
  out.startCode(0x20);
  out.put(0, 1);  // random accessible
  out.put(1, 8);  // simple object type
  out.put(o.layerIdentifier, 1);
  if (o.layerIdentifier) {
    out.put(1, 4);  // version 1
    out.put(1, 3);  // priority
  }
  out.put(o.extendedAspect ? 15 : 1, 4);
  if (o.extendedAspect) out.put(0x2A55, 16);
  out.put(o.controlParameters, 1);
  if (o.controlParameters) {
    out.put(1, 2);  // 4:2:0
    out.put(1, 1);  // low delay
    out.put(o.vbvParameters, 1);
    if (o.vbvParameters) {
      out.put(0x5555, 15), out.put(1, 1), out.put(0x2AAA, 15), out.put(1, 1);  // bit rate
      out.put(0x7FFF, 15), out.put(1, 1), out.put(5, 3);                      // buffer size
      out.put(0x3FF, 11), out.put(1, 1), out.put(0x1234, 15), out.put(1, 1);  // occupancy
    }
  }
  out.put(o.shape, 2);
  out.put(1, 1);
  out.put(o.timeResolution, 16);
  out.put(1, 1);
  out.put(o.fixedRate, 1);
  if (o.fixedRate) out.put(1, timeIncrementBits(o.timeResolution));
  out.put(1, 1);
  out.put(o.width, 13);
  out.put(1, 1);
  out.put(o.height, 13);
  out.put(1, 1);
  out.put(0, 1);  // not interlaced
  out.put(1, 1);  // no overlapped motion compensation
  out.put(0, 1);  // no sprite
  out.put(0, 1);  // 8-bit
  out.put(0, 1);  // H.263 quantisation
  out.put(1, 1);  // no complexity estimation
  out.put(1, 1);  // no resync markers
  out.put(0, 1);  // not partitioned
  out.put(0, 1);  // no scalability
  out.stuff();
}

inline Bytes layerHeader(const LayerOptions& options) {
  BitWriter out;
  putLayer(out, options);
  return out.bytes();
}

// The packets that MPEG-4 allows before a layer header.
inline void putSequenceStart(BitWriter& out) {
  out.startCode(0xB0);
  out.put(0xF5, 8);  // profile and level
}

inline void putVisualObject(BitWriter& out, bool identified, uint32_t type, bool signalType, bool colour) {
  out.startCode(0xB5);
  out.put(identified, 1);
  if (identified) out.put(2, 4), out.put(1, 3);
  out.put(type, 4);
  if (type == 1) {
    out.put(signalType, 1);
    if (signalType) {
      out.put(5, 3), out.put(0, 1);
      out.put(colour, 1);
      if (colour) out.put(1, 8), out.put(1, 8), out.put(1, 8);
    }
  }
  out.stuff();
}

inline void putVideoObject(BitWriter& out) { out.startCode(0x00); }

inline void putGroupOfPictures(BitWriter& out) {
  out.startCode(0xB3);
  out.put(1, 5), out.put(2, 6), out.put(1, 1), out.put(3, 6), out.put(1, 1), out.put(0, 1);
  out.stuff();
}

inline void putUserData(BitWriter& out, const std::string& text) {
  out.startCode(0xB2);
  for (char c : text) out.put(uint8_t(c), 8);
}

// A picture header whose picture is not coded ("vop_coded" 0): the library decodes nothing from
// it. kind 0 intra, 1 predicted.
inline void putUncodedPicture(BitWriter& out, uint32_t kind, uint32_t timeResolution) {
  out.startCode(0xB6);
  out.put(kind, 2);
  out.put(0, 1);  // no whole seconds
  out.put(1, 1);
  out.put(0, timeIncrementBits(timeResolution));
  out.put(1, 1);
  out.put(0, 1);  // not coded
  out.stuff();
}

}  // namespace movieheaders
