#pragma once
#include <cstddef>
#include <cstdint>

class GxParticleEmitter;
class GxParticleSheet;
class GxTexture;

// The particle effect of an effect actor: one emitter and the sheet its particles are cut from,
// both owned, both null until setup.
class GxParticleSystem {
public:
  GxParticleSystem() : m_pEmitter(nullptr), m_pSheet(nullptr) {}
  ~GxParticleSystem() { release(); }
  GxParticleSystem(const GxParticleSystem&) = delete;
  GxParticleSystem& operator=(const GxParticleSystem&) = delete;

  // A new emitter and sheet: the texture cut into columns x rows equal cells played at
  // framesPerSecond, the hotspot at the cell's centre, the emitter's parameters from the block
  // (exactly GxParticleParams::kBlockSize bytes; null gives an emitter that never emits), its
  // sheet word selecting the cell and the blend; then the emitter fires with bounds tracking.
  // Refused with a log line, the previous effect kept running, when the texture is null, the
  // block's size is wrong, or the grid is empty or has cells narrower or lower than a pixel.
  bool setup(const void* block, size_t size, GxTexture* texture, uint32_t columns, uint32_t rows,
             float framesPerSecond);
  void release();
  void restart();
  void stop(bool kill);
  // True without an emitter or when its clock is stopped.
  bool isStopped() const;
  float getDuration() const;
  void setDuration(float seconds);

  GxParticleEmitter* getEmitter() const { return m_pEmitter; }
  GxParticleSheet* getSheet() const { return m_pSheet; }

private:
  GxParticleEmitter* m_pEmitter;
  GxParticleSheet* m_pSheet;
};
