#include "engine/core/math/Random.h"

#include "engine/core/object/TavConstinit.h"
#include "platform/Tick.h"

// Proves at compile time that a seeded generator is a constant expression, so gameRandom below
// is constant-initialised and never depends on the order of static constructors.
static_assert(TavRandom(14).isSeeded(), "seeding must be a constant expression");

TAV_CONSTINIT TavRandom gameRandom(14);

void TavRandom::refill() {
  if (m_index == kUnseeded) seed(5489u);
  static constexpr uint32_t kMag[2] = {0u, 0x9908B0DFu};
  constexpr int32_t n = kStateSize, m = 397;
  uint32_t* s = m_state;
  int32_t k = 0;
  for (; k < n - m; ++k) {
    uint32_t y = (s[k] & 0x80000000u) | (s[k + 1] & 0x7FFFFFFFu);
    s[k] = s[k + m] ^ (y >> 1) ^ kMag[y & 1u];
  }
  for (; k < n - 1; ++k) {
    uint32_t y = (s[k] & 0x80000000u) | (s[k + 1] & 0x7FFFFFFFu);
    s[k] = s[k + (m - n)] ^ (y >> 1) ^ kMag[y & 1u];
  }
  uint32_t y = (s[n - 1] & 0x80000000u) | (s[0] & 0x7FFFFFFFu);
  s[n - 1] = s[m - 1] ^ (y >> 1) ^ kMag[y & 1u];
  m_index = 0;
}

TavRandom& TavRandom::getInstance() {
  static TavRandom instance(platformGetTickCount());
  return instance;
}
