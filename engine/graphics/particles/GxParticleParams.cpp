/*
 * Converts particle parameters between memory and their 128-byte little-endian block. read and
 * write handle the first eight fields one by one at fixed offsets, then run the other 24 floats
 * through one shared pointer table, so both directions use the same order. Going field by field
 * keeps the block independent of the struct's padding and the machine's byte order.
 */
#include "engine/graphics/particles/GxParticleParams.h"

#include <cstring>

#include "engine/core/serial/ByteOrder.h"

namespace {
float loadFloat(const uint8_t* p) {
  const uint32_t bits = loadLE32(p);
  float f;
  // memcpy moves the bit pattern without converting the value or breaking the aliasing rules, as a
  // pointer cast would.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void storeFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  storeLE32(p, bits);
}

// The float fields from offset 32 on, in block order (offsets 32 to 124, four bytes each).
template <typename Params, typename Float>
void floatFields(Params& params, Float* out[24]) {
  // The place in this table fixes the file offset, 32 + 4 * i: sizeStart, entry 8, is at 64 and
  // alphaVariation, entry 23, at 124. Reordering entries changes the format.
  Float* fields[24] = {&params.speedMin,      &params.speedMax,      &params.gravityMin,     &params.gravityMax,
                       &params.radialMin,     &params.radialMax,     &params.tangentialMin,  &params.tangentialMax,
                       &params.sizeStart,     &params.sizeEnd,       &params.sizeVariation,  &params.spinStart,
                       &params.spinEnd,       &params.spinVariation, &params.colourStart[0], &params.colourStart[1],
                       &params.colourStart[2], &params.colourStart[3], &params.colourEnd[0],  &params.colourEnd[1],
                       &params.colourEnd[2],  &params.colourEnd[3],  &params.colourVariation, &params.alphaVariation};
  for (int i = 0; i < 24; ++i) out[i] = fields[i];
}
constexpr size_t kFloatFieldsOffset = 32;
}  // namespace

GxParticleParams::GxParticleParams() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

bool GxParticleParams::read(const void* bytes, size_t size) {
  if (!bytes || size < kBlockSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  sheetWord = loadLE32(p);
  emissionRate = static_cast<int32_t>(loadLE32(p + 4));
  duration = loadFloat(p + 8);
  lifeMin = loadFloat(p + 12);
  lifeMax = loadFloat(p + 16);
  direction = loadFloat(p + 20);
  spread = loadFloat(p + 24);
  relative = p[28];
  float* fields[24];
  floatFields(*this, fields);
  for (int i = 0; i < 24; ++i) *fields[i] = loadFloat(p + kFloatFieldsOffset + 4 * i);
  return true;
}

void GxParticleParams::write(uint8_t out[kBlockSize]) const {
  // Clears the padding at offsets 29 to 31, which no store below touches.
  std::memset(out, 0, kBlockSize);
  storeLE32(out, sheetWord);
  storeLE32(out + 4, static_cast<uint32_t>(emissionRate));
  storeFloat(out + 8, duration);
  storeFloat(out + 12, lifeMin);
  storeFloat(out + 16, lifeMax);
  storeFloat(out + 20, direction);
  storeFloat(out + 24, spread);
  out[28] = relative;
  const float* fields[24];
  floatFields(*this, fields);
  for (int i = 0; i < 24; ++i) storeFloat(out + kFloatFieldsOffset + 4 * i, *fields[i]);
}
