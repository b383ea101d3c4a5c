#pragma once
#include <cstddef>
#include <cstdint>

// The parameters of a particle emitter: the file format of particle parameter resources (".psi"),
// 128 bytes, little-endian, floats in IEEE single precision:
//
//   offset size type   field
//   0      4    u32    sheet word: low 16 bits the cell to show, high 16 bits the blend flags
//                      (bit 1 set: alpha blending; clear: additive)
//   4      4    i32    emission rate, particles per second
//   8      4    f32    duration, seconds; negative: emits until stopped
//   12     8    2 f32  particle life, minimum and maximum, seconds
//   20     4    f32    direction, radians; 0 emits towards -y (up), positive turns clockwise
//   24     4    f32    spread, radians (whole width of the cone)
//   28     1    u8     relative: non-zero adds the direction of the emitter's own movement
//   29     3           padding (written as 0)
//   32     8    2 f32  speed, minimum and maximum (pixels per second)
//   40     8    2 f32  gravity, minimum and maximum (added to the y velocity per second)
//   48     8    2 f32  radial acceleration, minimum and maximum (away from the emitter)
//   56     8    2 f32  tangential acceleration, minimum and maximum
//   64     12   3 f32  size at birth, at death, variation (0 to 1)
//   76     12   3 f32  spin at birth, at death, variation (radians per second)
//   88     16   4 f32  colour at birth (red, green, blue, alpha, 0 to 1; red below 0: keep the
//                      sheet's colour and animate only the alpha)
//   104    16   4 f32  colour at death
//   120    4    f32    colour variation (red, green, blue)
//   124    4    f32    alpha variation
//
// The emitter keeps its sheet as a pointer of its own beside these fields (a pointer does not fit
// the 32-bit sheet word on every platform): the sheet word stays what the file said.
struct GxParticleParams {
  static constexpr size_t kBlockSize = 128;

  uint32_t sheetWord;       // cell (low 16 bits) and blend flags (high 16 bits)
  int32_t emissionRate;     // particles per second
  float duration;           // seconds, negative: until stopped
  float lifeMin, lifeMax;   // seconds
  float direction;          // radians
  float spread;             // radians
  uint8_t relative;         // add the emitter's own direction
  float speedMin, speedMax;
  float gravityMin, gravityMax;
  float radialMin, radialMax;
  float tangentialMin, tangentialMax;
  float sizeStart, sizeEnd, sizeVariation;
  float spinStart, spinEnd, spinVariation;
  float colourStart[4];     // red, green, blue, alpha
  float colourEnd[4];
  float colourVariation;    // red, green, blue
  float alphaVariation;

  // All zero: rate 0 and duration 0, an emitter that stops at once and never emits.
  GxParticleParams();

  // Reads a block; false (and nothing changed) when fewer than kBlockSize bytes are given.
  bool read(const void* bytes, size_t size);
  // Writes the kBlockSize bytes of the block.
  void write(uint8_t out[kBlockSize]) const;
};
