/*
 * Owns the OpenGL texture object behind a picture, from creation to deletion, and can fill the
 * pixels kept in memory. Constructed on the main thread, a buffer gets its texture name at once;
 * on another thread the name stays 0. createTexture and setWrap bind the name themselves, while
 * sampleMipmaps acts on whatever the caller has bound. fill writes to memory only and changes
 * neither the texture nor the serial.
 */
#include "engine/graphics/texture/GxColourBuffer.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <atomic>
#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsManager.h"

GxColourBuffer::GxColourBuffer(uint32_t width, uint32_t height, bool mipmapped)
    : m_uWidth(width),
      m_uHeight(height),
      m_uPaddedWidth(0),
      m_uPaddedHeight(0),
      m_pPixels(nullptr),
      m_pMask(nullptr),
      m_bMaskIsBits(false),
      m_uTarget(height == 1 ? GL_TEXTURE_1D : GL_TEXTURE_2D),
      m_uTextureName(0),
      m_fTexelWidth(0.0f),
      m_fTexelHeight(0.0f),
      m_bMipmapped(mipmapped) {
  markContentChanged();
  if (isMainThread()) createTexture();
}

void GxColourBuffer::markContentChanged() {
  // Buffers are made on loading threads too.
  static std::atomic<uint64_t> s_nextSerial{1};
  // The atomic increment alone keeps two threads from drawing the same number; relaxed order
  // suffices because no other data is published through the counter.
  m_uContentSerial = s_nextSerial.fetch_add(1, std::memory_order_relaxed);
}

GxColourBuffer::~GxColourBuffer() {
  // The manager's cache must not name a texture that is gone.
  if (GraphicsManager* graphics = GraphicsManager::peekInstance()) {
    if (graphics->getBoundTexture() == this) graphics->forgetBoundTexture();
  }
  if (m_uTextureName) {
    GLuint name = m_uTextureName;
    glDeleteTextures(1, &name);
  }
  delete[] m_pPixels;
  delete[] m_pMask;
}

bool GxColourBuffer::isOneDimensional() const { return m_uTarget == GL_TEXTURE_1D; }

void GxColourBuffer::createTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  m_uTextureName = name;
  markContentChanged();
  // A name takes its dimensionality from its first bind, so the target is settled before it: 256 x
  // 1 gives GL_TEXTURE_1D, 256 x 2 gives GL_TEXTURE_2D.
  m_uTarget = m_uHeight == 1 ? GL_TEXTURE_1D : GL_TEXTURE_2D;
  glBindTexture(m_uTarget, name);
  // OpenGL clamps each channel to 1.0: opaque white border, white environment of alpha 0.
  const GLfloat white[4] = {255.0f, 255.0f, 255.0f, 0.0f};
  glTexParameterfv(m_uTarget, GL_TEXTURE_BORDER_COLOR, white);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(m_uTarget, GL_TEXTURE_MIN_FILTER, m_bMipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(m_uTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Comes after the other texture parameters because it leaves 0 bound. During construction the
  // virtual call runs this class's version, not an override.
  setWrap(false, false);
  // glGetError hands out one recorded error per call, hence the loop; errors left by earlier
  // OpenGL calls are reported here too.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    logMessageAt(SourcePosition("GxColourBuffer", __LINE__), "OpenGL Error: %s",
                 reinterpret_cast<const char*>(gluErrorString(error)));
  }
}

void GxColourBuffer::sampleMipmaps(bool mipmaps) {
  if (!m_bMipmapped) return;
  // Set at every draw: a mesh's material sets the filters of the textures it draws with too.
  glTexParameteri(m_uTarget, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

void GxColourBuffer::setWrap(bool repeatHorizontally, bool repeatVertically) {
  glBindTexture(m_uTarget, m_uTextureName);
  glTexParameteri(m_uTarget, GL_TEXTURE_WRAP_S, repeatHorizontally ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(m_uTarget, GL_TEXTURE_WRAP_T, repeatVertically ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glBindTexture(m_uTarget, 0);
  markContentChanged();
}

void GxColourBuffer::fill(const TavColour& colour) {
  if (!m_pPixels) return;
  const uint8_t bytes[4] = {colour.r, colour.g, colour.b, colour.a};
  uint32_t word = 0;
  static_assert(sizeof word == sizeof bytes, "a pixel is four bytes");
  // Copying the bytes keeps red first in memory whatever the machine's byte order.
  std::memcpy(&word, bytes, sizeof word);
  // A 100 x 60 picture padded to 128 x 64 gets 128 * 60 = 7680 pixels; the last four rows keep
  // their content.
  const size_t count = static_cast<size_t>(m_uPaddedWidth) * (m_uHeight < m_uPaddedHeight ? m_uHeight : m_uPaddedHeight);
  for (size_t i = 0; i < count; ++i) m_pPixels[i] = word;
}
