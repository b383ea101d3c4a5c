/*
 * Turns a cell number into texture coordinates and a position, rotation and scale into four
 * corners, both kept in one quad that is handed to the shared renderer. setFrame is the centre:
 * playback, a new texture, a new rectangle and a flip all end there, because the coordinates
 * depend on each of them. Drawing only rewrites the corner positions, so the cell, colours and
 * depth stay from one draw to the next. play or setMode sets the start frame and direction, and
 * update then steps from there.
 */
#include "engine/graphics/particles/GxParticleSheet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {
constexpr float kSmallestScale = 0.00001f;
}

GxParticleSheet::GxParticleSheet(GxTexture* texture, int32_t frameCount, float framesPerSecond, float x, float y,
                                 float width, float height)
    : m_fX(x), m_fY(y), m_fWidth(width), m_fHeight(height), m_fTexWidth(1.0f), m_fTexHeight(1.0f), m_fHotX(0.0f),
      m_fHotY(0.0f), m_bFlipX(false), m_bFlipY(false), m_bFlipHotSpot(false), m_iTextureWidth(0), m_bPlaying(false),
      m_fSecondsPerFrame(1.0f / (framesPerSecond > 0.0f ? framesPerSecond : 1.0f)), m_fTimer(-1.0f),
      m_iMode(kModeLoop), m_iStep(1), m_iFrameCount(frameCount > 0 ? frameCount : 1), m_iCurrentFrame(0),
      m_pRenderer(GxQuadRenderer::acquire(GxQuadRenderer::kInterfaceVersion)) {
  m_quad.texture = texture;
  m_quad.blend = kDefaultBlend;
  for (GxQuadVertex& v : m_quad.v) {
    v.x = v.y = 0.0f;
    v.z = 0.5f;
    v.colour = kOpaqueWhite;
    v.u = v.v = 0.0f;
  }
  if (texture) {
    m_fTexWidth = static_cast<float>(GxQuadRenderer::getTextureWidth(texture));
    m_fTexHeight = static_cast<float>(GxQuadRenderer::getTextureHeight(texture));
    m_iTextureWidth = static_cast<int32_t>(GxQuadRenderer::getTextureWidth(texture));
  }
  // A zero frame time would keep the loop in update running for ever, since subtracting it never
  // lowers the timer.
  if (!(m_fSecondsPerFrame > 0.0f)) m_fSecondsPerFrame = 1.0f;  // an endless rate
  // Has to follow the texture set-up above: the row wrap needs the texture's width and the
  // coordinates its texel size.
  setFrame(0);
}

// Copies the whole state, playback included, and shares the texture pointer, but acquires its own
// renderer reference because each destructor releases one.
GxParticleSheet::GxParticleSheet(const GxParticleSheet& other)
    : m_quad(other.m_quad), m_fX(other.m_fX), m_fY(other.m_fY), m_fWidth(other.m_fWidth), m_fHeight(other.m_fHeight),
      m_fTexWidth(other.m_fTexWidth), m_fTexHeight(other.m_fTexHeight), m_fHotX(other.m_fHotX), m_fHotY(other.m_fHotY),
      m_bFlipX(other.m_bFlipX), m_bFlipY(other.m_bFlipY), m_bFlipHotSpot(other.m_bFlipHotSpot),
      m_iTextureWidth(other.m_iTextureWidth), m_bPlaying(other.m_bPlaying),
      m_fSecondsPerFrame(other.m_fSecondsPerFrame), m_fTimer(other.m_fTimer), m_iMode(other.m_iMode),
      m_iStep(other.m_iStep), m_iFrameCount(other.m_iFrameCount), m_iCurrentFrame(other.m_iCurrentFrame),
      m_pRenderer(GxQuadRenderer::acquire(GxQuadRenderer::kInterfaceVersion)) {}

GxParticleSheet::~GxParticleSheet() {
  if (m_pRenderer) m_pRenderer->release();
}

void GxParticleSheet::applyTexCoords(float left, float top, float right, float bottom) {
  // Pixels to texture coordinates: over the texture's stored (padded) size.
  const GxTexture* texture = m_quad.texture;
  const float sx = texture ? texture->getTexelWidth() : 1.0f / m_fTexWidth;
  const float sy = texture ? texture->getTexelHeight() : 1.0f / m_fTexHeight;
  float l = left * sx, r = right * sx, t = top * sy, b = bottom * sy;
  // A flip swaps texture coordinates only; the corners stay in place, so the quad's outline and
  // drawing order do not change.
  if (m_bFlipX) std::swap(l, r);
  if (m_bFlipY) std::swap(t, b);
  m_quad.v[0].u = l;
  m_quad.v[0].v = t;
  m_quad.v[1].u = r;
  m_quad.v[1].v = t;
  m_quad.v[2].u = r;
  m_quad.v[2].v = b;
  m_quad.v[3].u = l;
  m_quad.v[3].v = b;
}

// Example with a 256 pixel wide texture, 64 pixel cells and cell 0 at x 0: cell 5 starts at x =
// 320, past 192, the last start that fits. Taking off the 4 cells of the first row leaves 1, so
// the cell is at x = 64, one row down.
void GxParticleSheet::setFrame(int32_t n) {
  n %= m_iFrameCount;
  if (n < 0) n += m_iFrameCount;
  m_iCurrentFrame = n;

  const float cw = m_fWidth;
  const int32_t cellWidth = static_cast<int32_t>(cw);
  float x = cw * static_cast<float>(n) + m_fX;
  float y = m_fY;
  // Past the row's end: on along the rows below (not for cells narrower than a pixel).
  if (cellWidth > 0 && x > static_cast<float>(m_iTextureWidth) - cw) {
    const int32_t perRow = m_iTextureWidth / cellWidth;
    // The first row may start at m_fX and so hold fewer cells, while the rows below start at x =
    // 0. With m_fX = 64 in a 256 pixel texture, 64 pixel cells give 3 in the first row and 4 in
    // each later one.
    n -= (m_iTextureWidth - static_cast<int32_t>(m_fX)) / cellWidth;
    // Zero when the texture is narrower than a cell or absent; the test avoids a division by zero
    // and leaves the rectangle on the first row.
    if (perRow > 0) {
      x = cw * static_cast<float>(n % perRow);
      y += static_cast<float>(n / perRow + 1) * m_fHeight;
    }
  }
  applyTexCoords(x, y, x + cw, y + m_fHeight);
}

void GxParticleSheet::setColor(uint32_t colour, int32_t vertex) {
  if (vertex < 0) {
    for (GxQuadVertex& v : m_quad.v) v.colour = colour;
  } else if (vertex < 4) {
    m_quad.v[vertex].colour = colour;
  }
}

uint32_t GxParticleSheet::getColor(int32_t vertex) const { return vertex >= 0 && vertex < 4 ? m_quad.v[vertex].colour : 0; }

void GxParticleSheet::setZ(float z, int32_t vertex) {
  if (vertex < 0) {
    for (GxQuadVertex& v : m_quad.v) v.z = z;
  } else if (vertex < 4) {
    m_quad.v[vertex].z = z;
  }
}

// Takes the new texture's size, then sets the current frame again, since both the row wrap and the
// texel scale may differ. Without a texture the divisors become 1.
void GxParticleSheet::rescaleTexture() {
  const GxTexture* texture = m_quad.texture;
  m_fTexWidth = texture ? static_cast<float>(texture->getWidth()) : 1.0f;
  m_fTexHeight = texture ? static_cast<float>(texture->getHeight()) : 1.0f;
  m_iTextureWidth = texture ? static_cast<int32_t>(texture->getWidth()) : 0;
  setFrame(m_iCurrentFrame);
}

void GxParticleSheet::setTexture(GxTexture* texture) {
  m_quad.texture = texture;
  rescaleTexture();
}

void GxParticleSheet::setTextureRect(float x, float y, float width, float height, bool resize) {
  m_fX = x;
  m_fY = y;
  if (resize) {
    m_fWidth = width;
    m_fHeight = height;
  }
  setFrame(m_iCurrentFrame);
}

// Mirroring the hotspot twice restores it: with a width of 32, 10 becomes 22 and then 10 again.
// The old mirror is therefore undone under the old flags before the new flags are stored, or
// repeated calls would mix the two.
void GxParticleSheet::setFlip(bool x, bool y, bool hotspot) {
  if (m_bFlipHotSpot && m_bFlipX) m_fHotX = m_fWidth - m_fHotX;  // undo the old mirror
  if (m_bFlipHotSpot && m_bFlipY) m_fHotY = m_fHeight - m_fHotY;
  m_bFlipX = x;
  m_bFlipY = y;
  m_bFlipHotSpot = hotspot;
  if (m_bFlipHotSpot && m_bFlipX) m_fHotX = m_fWidth - m_fHotX;
  if (m_bFlipHotSpot && m_bFlipY) m_fHotY = m_fHeight - m_fHotY;
  setFrame(m_iCurrentFrame);
}

// Scales the cell's edges relative to the hotspot, rotates them about it and adds the position.
// The order is top left, top right, bottom right, bottom left, matching applyTexCoords. A false
// result leaves out untouched.
bool GxParticleSheet::placeCorners(float x, float y, float rotation, float hs, float vs, float out[4][2]) const {
  if (vs == 0.0f) {
    // Only the single-scale form has this lower limit, which also refuses negative scales; an
    // explicit vs skips it.
    if (hs < kSmallestScale) return false;
    vs = hs;
  }
  const float x1 = -m_fHotX * hs, y1 = -m_fHotY * vs;
  const float x2 = (m_fWidth - m_fHotX) * hs, y2 = (m_fHeight - m_fHotY) * vs;
  const float corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  if (rotation == 0.0f) {
    for (int i = 0; i < 4; ++i) {
      out[i][0] = x + corners[i][0];
      out[i][1] = y + corners[i][1];
    }
  } else {
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (int i = 0; i < 4; ++i) {
      out[i][0] = x + corners[i][0] * c - corners[i][1] * s;
      out[i][1] = y + corners[i][0] * s + corners[i][1] * c;
    }
  }
  return true;
}

void GxParticleSheet::renderEx(float x, float y, float rotation, float hs, float vs) {
  float corners[4][2];
  if (!placeCorners(x, y, rotation, hs, vs, corners)) return;
  for (int i = 0; i < 4; ++i) {
    m_quad.v[i].x = corners[i][0];
    m_quad.v[i].y = corners[i][1];
  }
  // The renderer either draws at once or copies the vertices into its batch, so the next draw may
  // overwrite m_quad.
  if (m_pRenderer) m_pRenderer->renderQuad(&m_quad);
}

void GxParticleSheet::renderStretch(float x1, float y1, float x2, float y2) {
  render4V(x1, y1, x2, y1, x2, y2, x1, y2);
}

void GxParticleSheet::render4V(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  const float corners[4][2] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
  for (int i = 0; i < 4; ++i) {
    m_quad.v[i].x = corners[i][0];
    m_quad.v[i].y = corners[i][1];
  }
  if (m_pRenderer) m_pRenderer->renderQuad(&m_quad);
}

void GxParticleSheet::getBoundingBoxEx(float x, float y, float rotation, float hs, float vs, float out[4]) const {
  float corners[4][2];
  // Nothing would be drawn, so the box shrinks to the point itself.
  if (!placeCorners(x, y, rotation, hs, vs, corners)) {
    out[0] = out[2] = x;
    out[1] = out[3] = y;
    return;
  }
  out[0] = out[2] = corners[0][0];
  out[1] = out[3] = corners[0][1];
  for (int i = 1; i < 4; ++i) {
    out[0] = std::min(out[0], corners[i][0]);
    out[1] = std::min(out[1], corners[i][1]);
    out[2] = std::max(out[2], corners[i][0]);
    out[3] = std::max(out[3], corners[i][1]);
  }
}

void GxParticleSheet::play() {
  m_bPlaying = true;
  rewind();
}

// Resets timer, direction and frame but not m_bPlaying, so setMode on a sheet at rest changes the
// frame without starting playback.
void GxParticleSheet::rewind() {
  m_fTimer = -1.0f;
  if (m_iMode & kModeReverse) {
    m_iStep = -1;
    setFrame(m_iFrameCount - 1);
  } else {
    m_iStep = 1;
    setFrame(0);
  }
}

void GxParticleSheet::setMode(int32_t mode) {
  m_iMode = mode;
  rewind();
}

void GxParticleSheet::update(float dt) {
  if (!m_bPlaying) return;
  // The first update after a rewind only starts the timer and drops its dt, so a long gap before
  // it cannot skip frames.
  m_fTimer = m_fTimer == -1.0f ? 0.0f : m_fTimer + dt;
  // One call may step several frames and keeps the rest: 0.25 s at 0.1 s per frame steps twice and
  // leaves 0.05 s.
  while (m_bPlaying && m_fTimer >= m_fSecondsPerFrame) {
    m_fTimer -= m_fSecondsPerFrame;
    // Past the last frame, modes 0 and 3 stop there and 2, 6 and 7 turn back; the others go on to
    // setFrame, whose modulo wraps to frame 0. With three frames, mode 2 shows 0, 1, 2, 1, 0 and
    // stops.
    if (m_iCurrentFrame + m_iStep == m_iFrameCount) {
      if (m_iMode == 0 || m_iMode == 3) m_bPlaying = false;
      if (m_iMode == 2 || m_iMode == 6 || m_iMode == 7) m_iStep = -m_iStep;
    } else if (m_iCurrentFrame + m_iStep < 0) {
      if (m_iMode == 1 || m_iMode == 2) m_bPlaying = false;
      if (m_iMode == 3 || m_iMode == 6 || m_iMode == 7) m_iStep = -m_iStep;
    }
    if (m_bPlaying) setFrame(m_iCurrentFrame + m_iStep);
  }
}
