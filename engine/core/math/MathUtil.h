#pragma once
#include <cstdint>
#include <cstring>

// Small numeric helpers shared by the math, colour and timing code.

constexpr float kTavPi = 3.14159265358979323846f;
// Angles are radians in memory and degrees in data files.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// True when |a - b| < 0.001 (strict).
inline bool floatEquals(float a, float b) {
  float d = a - b;
  if (d < 0.0f) d = -d;
  return d < 0.001f;
}

// Approximates 1 / sqrt(x) with the magic constant 0x5F3759DF and one refinement step.
inline float fastInverseSqrt(float x) {
  int32_t i;
  std::memcpy(&i, &x, sizeof(i));
  i = 0x5F3759DF - (i >> 1);
  float y;
  std::memcpy(&y, &i, sizeof(y));
  return y * (1.5f - y * y * (x * 0.4999f));
}

// Float to integer conversions that never invoke undefined behaviour: the value is truncated
// towards zero and clamped to the target's range; not-a-number gives 0.
inline int32_t saturateToInt32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

inline uint32_t saturateToUInt32(double value) {
  if (!(value == value) || value <= 0.0) return 0;
  if (value >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

inline int64_t saturateToInt64(double value) {
  if (!(value == value)) return 0;
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Truncates and clamps to 0..255.
inline uint8_t saturateToByte(double value) {
  if (!(value == value) || value <= 0.0) return 0;
  if (value >= 255.0) return 255;
  return static_cast<uint8_t>(value);
}

template <typename T>
constexpr T tavClamp(T value, T low, T high) {
  return value < low ? low : (high < value ? high : value);
}
