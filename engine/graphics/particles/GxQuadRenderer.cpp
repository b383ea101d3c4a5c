/*
 * Draws textured quads through fixed-function OpenGL, either one at a time or gathered into a
 * batch. renderQuad is the entry for both ways: in batching mode it copies vertices into member
 * arrays and calls flush before a quad that cannot join them. One reference-counted instance
 * serves all callers, so mode and batch are shared between them.
 */
#include "engine/graphics/particles/GxQuadRenderer.h"

#include <GL/glew.h>

#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {
GxQuadRenderer* g_pRenderer = nullptr;

// Reorders a packed colour into the red, green, blue, alpha bytes OpenGL reads: 0x80ff4020 becomes
// 255, 64, 32, 128.
void colourBytes(uint32_t colour, uint8_t out[4]) {
  out[0] = static_cast<uint8_t>(colour >> 16);
  out[1] = static_cast<uint8_t>(colour >> 8);
  out[2] = static_cast<uint8_t>(colour);
  out[3] = static_cast<uint8_t>(colour >> 24);
}
}  // namespace

GxQuadRenderer::GxQuadRenderer()
    : m_uMode(kModeImmediate), m_iReferences(0), m_uVertexCount(0), m_pBatchTexture(nullptr), m_iBatchBlend(-1),
      m_uDrawCount(0) {}

GxQuadRenderer* GxQuadRenderer::acquire(int32_t version) {
  if (version != kInterfaceVersion) return nullptr;
  if (!g_pRenderer) g_pRenderer = new GxQuadRenderer();
  ++g_pRenderer->m_iReferences;
  return g_pRenderer;
}

void GxQuadRenderer::release() {
  if (--m_iReferences > 0) return;
  // Cleared before the delete so that the next acquire creates a new renderer.
  if (g_pRenderer == this) g_pRenderer = nullptr;
  delete this;
}

GxQuadRenderer* GxQuadRenderer::peek() { return g_pRenderer; }

uint32_t GxQuadRenderer::getTextureWidth(const GxTexture* texture) { return texture ? texture->getWidth() : 0; }
uint32_t GxQuadRenderer::getTextureHeight(const GxTexture* texture) { return texture ? texture->getHeight() : 0; }

void GxQuadRenderer::applyBlend(int32_t flags) {
  glBlendFunc(GL_SRC_ALPHA, (flags & kBlendAlpha) ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
}

void GxQuadRenderer::renderQuad(const GxQuad* quad) {
  if (m_uMode == kModeImmediate) {
    if (!quad || !quad->texture) return;
    GraphicsManager* graphics = GraphicsManager::getInstance();
    graphics->bindTexture(quad->texture);
    graphics->restoreShader();
    applyBlend(quad->blend);
    glDisable(GL_MULTISAMPLE);
    glBegin(GL_QUADS);
    for (const GxQuadVertex& v : quad->v) {
      uint8_t rgba[4];
      colourBytes(v.colour, rgba);
      glTexCoord2f(v.u, v.v);
      glColor4ub(rgba[0], rgba[1], rgba[2], rgba[3]);
      glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glEnable(GL_MULTISAMPLE);
    ++m_uDrawCount;
    return;
  }

  // Quads add four vertices and 4096 is a multiple of four, so the count reaches the limit
  // exactly: 1024 quads fit and the next one flushes first. A capacity not divisible by four would
  // let a quad run past the arrays.
  const bool mustFlush = !quad || m_uVertexCount >= kBatchVertices || quad->texture != m_pBatchTexture ||
                         quad->blend != m_iBatchBlend;
  // Must precede the two assignments below, because flush draws with the stored texture and blend.
  if (mustFlush && m_uVertexCount > 0) flush();
  if (!quad) return;
  m_pBatchTexture = quad->texture;
  m_iBatchBlend = quad->blend;
  for (const GxQuadVertex& v : quad->v) {
    float* p = &m_positions[m_uVertexCount * 3];
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
    colourBytes(v.colour, &m_colours[m_uVertexCount * 4]);
    m_texCoords[m_uVertexCount * 2] = v.u;
    m_texCoords[m_uVertexCount * 2 + 1] = v.v;
    ++m_uVertexCount;
  }
}

void GxQuadRenderer::flush() {
  GraphicsManager* graphics = GraphicsManager::getInstance();
  applyBlend(m_iBatchBlend);
  graphics->bindTexture(m_pBatchTexture);
  graphics->restoreShader();
  glDisable(GL_MULTISAMPLE);
  // Through the manager's client-state cache, so that the next mesh finds it true.
  glVertexPointer(3, GL_FLOAT, 0, m_positions);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colours);
  // Selects the texture unit that the following glTexCoordPointer applies to.
  glClientActiveTexture(GL_TEXTURE0);
  glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords);
  const uint32_t before = graphics->getClientStates();
  graphics->setClientStates(GraphicsManager::kClientVertex | GraphicsManager::kClientColour |
                            GraphicsManager::kClientTexCoord0);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(m_uVertexCount));
  // Puts the other client states back but leaves these three arrays off, as their pointers now
  // refer to this renderer's own memory.
  graphics->setClientStates(before & ~(GraphicsManager::kClientVertex | GraphicsManager::kClientColour |
                                       GraphicsManager::kClientTexCoord0));
  glEnable(GL_MULTISAMPLE);
  m_uVertexCount = 0;
  ++m_uDrawCount;
}

void GxQuadRenderer::setBatching(uint8_t mode) {
  // Runs under the old mode: once the mode is immediate, a null quad returns early and the
  // gathered vertices would stay undrawn.
  renderQuad(nullptr);
  m_uMode = mode;
}
