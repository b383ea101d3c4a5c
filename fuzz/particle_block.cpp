// Particle parameter blocks of any bytes and size: the emitter takes only whole blocks, never
// holds more than its limit of particles however the numbers run (infinities and NaNs included),
// and the block it read writes back to the same bytes (padding aside).
#include <cstring>

#include "engine/graphics/particles/GxParticleEmitter.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  GxParticleParams params;
  const bool read = params.read(data, size);
  TAV_FUZZ_CHECK(read == (size >= GxParticleParams::kBlockSize));
  if (!read) return 0;
  uint8_t again[GxParticleParams::kBlockSize];
  params.write(again);
  TAV_FUZZ_CHECK(std::memcmp(again, data, 29) == 0);
  TAV_FUZZ_CHECK(std::memcmp(again + 32, data + 32, GxParticleParams::kBlockSize - 32) == 0);

  setParticleRandomState(0);
  GxParticleEmitter emitter(params, nullptr);
  emitter.setBoundsTracking(true);
  emitter.fireAt(100.0f, 100.0f);
  const float steps[] = {0.016f, 0.1f, 0.001f, 0.05f, 0.033f, 0.1f, 0.1f, 0.0f};
  for (int i = 0; i < 8; ++i) {
    emitter.moveTo(100.0f + static_cast<float>(i) * 7.0f, 100.0f, (i & 1) != 0);
    emitter.update(steps[i]);
    TAV_FUZZ_CHECK(emitter.getParticleCount() >= 0 && emitter.getParticleCount() <= GxParticleEmitter::kMaxParticles);
  }
  GxParticleBounds bounds;
  emitter.getBounds(bounds);
  return 0;
}
