/*
 * Builds, controls and frees one emitter with its sheet. setup checks all its input first, then
 * replaces the old pair, applies the parameters and fires. The remaining calls pass through to the
 * emitter and do nothing, or return a default, while there is none.
 */
#include "engine/graphics/particles/GxParticleSystem.h"

#include "engine/core/object/Assert.h"
#include "engine/graphics/particles/GxParticleEmitter.h"
#include "engine/graphics/particles/GxParticleSheet.h"
#include "engine/graphics/texture/GxTexture.h"

bool GxParticleSystem::setup(const void* block, size_t size, GxTexture* texture, uint32_t columns, uint32_t rows,
                             float framesPerSecond) {
  if (!texture) {
    TAV_LOG_AT("ERROR: No valid texture specified for GxActor2DEffect.");
    return false;
  }
  if (block && size != GxParticleParams::kBlockSize) {
    TAV_LOG_AT("ERROR: Invalid resource size for GxActor2DEffect.");
    return false;
  }
  // The grid: cells of at least one pixel, a frame count that fits.
  const uint32_t cellWidth = columns ? texture->getWidth() / columns : 0;
  const uint32_t cellHeight = rows ? texture->getHeight() / rows : 0;
  // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32.
  if (cellWidth == 0 || cellHeight == 0 || static_cast<uint64_t>(columns) * rows > INT32_MAX) {
    TAV_LOG_AT("ERROR: Invalid cell grid %u x %u on a %u x %u texture for GxActor2DEffect.", columns, rows,
               texture->getWidth(), texture->getHeight());
    return false;
  }

  // Comes after the last refusal, so a rejected setup leaves the running effect alone.
  release();
  m_pSheet = new GxParticleSheet(texture, static_cast<int32_t>(columns * rows), framesPerSecond, 0.0f, 0.0f,
                                 static_cast<float>(cellWidth), static_cast<float>(cellHeight));
  m_pSheet->setHotSpot(static_cast<float>(cellWidth) / 2.0f, static_cast<float>(cellHeight) / 2.0f);
  m_pEmitter = new GxParticleEmitter(GxParticleParams(), m_pSheet);
  if (block) m_pEmitter->getParams().read(block, size);
  // The sheet word: the cell in its low half, the blend flags in its high half.
  const uint32_t word = m_pEmitter->getParams().sheetWord;
  // A word of 0x00020005 shows cell 5 with alpha blending. Without a block the word is 0, which
  // gives cell 0 and replaces the sheet's default blend with additive.
  m_pSheet->setFrame(static_cast<int32_t>(word & 0xffffu));
  m_pSheet->setBlend(static_cast<int32_t>(word >> 16));
  m_pEmitter->setBoundsTracking(true);
  m_pEmitter->fire();
  return true;
}

void GxParticleSystem::release() {
  // The emitter goes first because it holds a pointer to the sheet.
  delete m_pEmitter;
  delete m_pSheet;
  m_pEmitter = nullptr;
  m_pSheet = nullptr;
}

void GxParticleSystem::restart() {
  if (m_pEmitter) m_pEmitter->fire();
}

void GxParticleSystem::stop(bool kill) {
  if (m_pEmitter) m_pEmitter->stop(kill);
}

bool GxParticleSystem::isStopped() const { return !m_pEmitter || m_pEmitter->getAge() == GxParticleEmitter::kStopped; }

float GxParticleSystem::getDuration() const { return m_pEmitter ? m_pEmitter->getParams().duration : 0.0f; }

void GxParticleSystem::setDuration(float seconds) {
  // Changes the parameter only, not the clock, and the next setup replaces it.
  if (m_pEmitter) m_pEmitter->getParams().duration = seconds;
}
