#pragma once
#include <cstdint>

// The 32-bit Mersenne Twister MT19937 (Matsumoto and Nishimura's reference initialisation and
// generation with its standard tempering), plus float draws made from the low 16 bits.
class TavRandom {
public:
  static constexpr int32_t kStateSize = 624;
  static constexpr int32_t kUnseeded = 625;

  // Unseeded: the first draw seeds the generator with 5489, the reference default.
  constexpr TavRandom() : m_state{}, m_index(kUnseeded) {}
  constexpr explicit TavRandom(uint32_t value) : m_state{}, m_index(kUnseeded) { seed(value); }

  // The reference initialisation from one 32-bit seed.
  constexpr void seed(uint32_t value) {
    m_state[0] = value;
    for (int32_t i = 1; i < kStateSize; ++i) {
      uint32_t prev = m_state[i - 1];
      m_state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    m_index = kStateSize;
  }

  uint32_t next() {
    if (m_index >= kStateSize) refill();
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
  }
  uint32_t nextInt() { return next(); }

  // (next() & 0xFFFF) * 65537 / 2^32: 65536 values in [0, 1], both ends included.
  float nextFloat() { return static_cast<float>((next() & 0xFFFFu) * kUnitStep); }
  // a + u * (b - a) with u as in nextFloat; both ends can be returned.
  float range(float a, float b) {
    double u = (next() & 0xFFFFu) * kUnitStep;
    return static_cast<float>(a + u * (static_cast<double>(b) - a));
  }
  // In [-1, 1].
  float nextSigned() { return (nextFloat() - 0.5f) / 0.5f; }

  constexpr bool isSeeded() const { return m_index != kUnseeded; }

  // The shared generator, created on the first call and seeded from the tick count.
  static TavRandom& getInstance();

private:
  static constexpr double kUnitStep = 65537.0 / 4294967296.0;
  void refill();

  uint32_t m_state[kStateSize];
  int32_t m_index;
};

// The process-wide generator seeded with 14 (constant-initialised, so it is ready before any
// static constructor runs); the scenes and mini-games draw from it, and its sequence is the
// same in every run.
extern TavRandom gameRandom;
