/*
 * Creates power-of-two texture storage, uploads a picture into it and answers alpha queries per
 * stored pixel. The constructors size and clear the pixel buffer, upload hands it to OpenGL and
 * records whether the picture is opaque, and dropPixels uses that record to choose between keeping
 * no alpha data and building a byte mask. getAlphaAt then reads whichever source is left. Pixel
 * rows lie the padded width apart, so the picture's own width must not be used as the stride.
 */
#include "engine/graphics/texture/GxTexture.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

// Doubles from 1, so 300 gives 512 and 512 stays 512. The second condition stops at 2^31, because
// one more shift would make the value 0 and the loop would never end.
uint32_t GxTexture::paddedSize(uint32_t size) {
  uint32_t padded = 1;
  while (padded < size && padded < 0x80000000u) padded <<= 1;
  return padded;
}

GxTexture::GxTexture(uint32_t width, uint32_t height, bool mipmapped, bool keepPixels)
    : GxColourBuffer(width, height, mipmapped) {
  m_uPaddedWidth = paddedSize(width);
  m_uPaddedHeight = paddedSize(height);
  m_fTexelWidth = 1.0f / static_cast<float>(m_uPaddedWidth);
  m_fTexelHeight = 1.0f / static_cast<float>(m_uPaddedHeight);
  if (keepPixels) {
    // Padded sizes are powers of two: their product fits size_t on a 64-bit system, but the
    // allocation may still be refused; the texture then has no pixels.
    const size_t count = pixelCount();
    if (count <= SIZE_MAX / sizeof(uint32_t)) m_pPixels = new (std::nothrow) uint32_t[count]();
  }
}

GxTexture::GxTexture(uint32_t width, uint32_t height, bool mipmapped, PictureWrittenNext)
    : GxTexture(width, height, mipmapped, false) {
  const size_t count = pixelCount();
  if (count > SIZE_MAX / sizeof(uint32_t)) return;
  m_pPixels = new (std::nothrow) uint32_t[count];
  if (!m_pPixels) return;
  const size_t paddedWidth = m_uPaddedWidth, rows = std::min<size_t>(height, m_uPaddedHeight);
  const size_t columns = std::min<size_t>(width, paddedWidth);
  if (columns < paddedWidth) {
    // For a 300 x 200 picture in 512 x 256 storage, this clears columns 300 to 511 of the first
    // 200 rows, and the last memset clears the 56 rows below.
    for (size_t y = 0; y < rows; ++y)
      std::memset(m_pPixels + y * paddedWidth + columns, 0, (paddedWidth - columns) * sizeof(uint32_t));
  }
  std::memset(m_pPixels + rows * paddedWidth, 0, (m_uPaddedHeight - rows) * paddedWidth * sizeof(uint32_t));
}

GxTexture::~GxTexture() {}

void GxTexture::upload() {
  glEnable(m_uTarget);
  glBindTexture(m_uTarget, m_uTextureName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (m_uTarget == GL_TEXTURE_2D) {
    if (m_bMipmapped) {
      gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, static_cast<GLint>(m_uPaddedWidth), static_cast<GLint>(m_uPaddedHeight),
                        GL_RGBA, GL_UNSIGNED_BYTE, m_pPixels);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(m_uPaddedWidth),
                   static_cast<GLsizei>(m_uPaddedHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pPixels);
    }
  } else {
    // Only the first padded-width pixels are read here: a 1D texture has a single row.
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, static_cast<GLsizei>(m_uPaddedWidth), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_pPixels);
  }
  glDisable(m_uTarget);
  m_bOpaque = picturePixelsOpaque();
  markContentChanged();
}

bool GxTexture::picturePixelsOpaque() const {
  if (!m_pPixels || m_uWidth == 0 || m_uHeight == 0) return false;
  // Alpha is the highest byte of the little-endian pixel word.
  for (uint32_t y = 0; y < m_uHeight; ++y) {
    const uint32_t* row = m_pPixels + static_cast<size_t>(y) * m_uPaddedWidth;
    for (uint32_t x = 0; x < m_uWidth; ++x)
      if ((row[x] >> 24) != 0xFFu) return false;
  }
  return true;
}

void GxTexture::reupload() {
  if (!m_pPixels) return;
  createTexture();
  upload();
}

uint32_t* GxTexture::takePixels() {
  uint32_t* pixels = m_pPixels;
  m_pPixels = nullptr;
  return pixels;
}

void GxTexture::adoptPixels(uint32_t* pixels) {
  // Without this check the buffer would be freed and then kept.
  if (pixels == m_pPixels) return;
  delete[] m_pPixels;
  m_pPixels = pixels;
  if (pixels) {
    m_bDropped = false;
    // A byte mask kept in place of the pixels says nothing the pixels do not.
    if (m_pMask && !m_bMaskIsBits) {
      delete[] m_pMask;
      m_pMask = nullptr;
    }
  }
}

void GxTexture::dropPixels() {
  if (!m_pPixels || m_pMask) return;
  // The opaque flag describes the pixels last uploaded: only those may be dropped.
  if (!m_bOpaque || !picturePixelsOpaque()) makeMask(true, false, 0);
  // After makeMask the pixels are already freed and the pointer is null, so this delete[] has work
  // to do only for an opaque picture.
  delete[] m_pPixels;
  m_pPixels = nullptr;
  m_bDropped = true;
}

size_t GxTexture::getMaskSize() const {
  if (!m_pMask) return 0;
  return m_bMaskIsBits ? (pixelCount() + 7) / 8 : pixelCount();
}

int32_t GxTexture::getAlphaAt(uint32_t index) const {
  if (index >= pixelCount()) return -1;
  if (m_pMask) {
    if (m_bMaskIsBits) return (m_pMask[index / 8] & (0x80u >> (index % 8))) ? 255 : 0;
    return m_pMask[index];
  }
  if (m_bDropped && m_bOpaque) {
    // With width 300 and padded width 512, index 811 is row 1, column 299 and gives 255; index 812
    // is column 300, in the padding, and gives 0.
    const uint32_t column = index % m_uPaddedWidth, row = index / m_uPaddedWidth;
    return column < m_uWidth && row < m_uHeight ? 255 : 0;
  }
  if (m_pPixels) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_pPixels + index);
    return bytes[3];
  }
  return -1;
}

void GxTexture::makeMask(bool keep, bool asBits, uint8_t threshold) {
  if (!m_pPixels) return;
  const size_t count = pixelCount();
  if (keep) {
    // An existing mask keeps its format and size, and asBits then has no effect; it is refilled
    // below from the current pixels.
    if (!m_pMask) {
      m_pMask = new (std::nothrow) uint8_t[asBits ? (count + 7) / 8 : count]();
      m_bMaskIsBits = asBits;
    }
    if (m_pMask) {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_pPixels);
      if (m_bMaskIsBits) {
        // The loop only sets bits, so old ones must be cleared first.
        std::fill(m_pMask, m_pMask + (count + 7) / 8, uint8_t{0});
        for (size_t i = 0; i < count; ++i) {
          if (bytes[i * 4 + 3] >= threshold) m_pMask[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
        }
      } else {
        for (size_t i = 0; i < count; ++i) m_pMask[i] = bytes[i * 4 + 3];
      }
    }
  }
  delete[] m_pPixels;
  m_pPixels = nullptr;
}
