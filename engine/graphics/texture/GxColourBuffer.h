#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math/Colour.h"
#include "engine/core/object/TavObject.h"

// The OpenGL side of every picture: a texture object and the picture's size.
//
// Pixels are 32-bit RGBA, four bytes per pixel in the order red, green, blue, alpha (a
// little-endian word with red in the lowest byte), rows top row first, each row padded-width
// pixels long. The padded sizes are set by GxTexture (0 in a bare colour buffer); drawing takes
// its texture coordinates from the texel sizes (1 / padded size), so the padding is never drawn.
//
// A texture of height 1 is one-dimensional (GL_TEXTURE_1D); every other one two-dimensional.
// OpenGL is called on the main thread only: a buffer constructed on another thread has no
// texture name until it is uploaded again (GxTexture::reupload).
class GxColourBuffer : public TavObject {
public:
  TAV_CLASS_NAME(GxColourBuffer)

  GxColourBuffer(uint32_t width, uint32_t height, bool mipmapped);
  ~GxColourBuffer() override;
  GxColourBuffer(const GxColourBuffer&) = delete;
  GxColourBuffer& operator=(const GxColourBuffer&) = delete;

  virtual void upload() = 0;
  virtual uint32_t* getPixels() = 0;
  // Every pixel of the first height rows (all padded-width columns of each) becomes the colour;
  // nothing when the buffer keeps no pixels.
  virtual void fill(const TavColour& colour);
  // Binds the texture, sets each wrap mode to repeat (true) or clamp to the edge (false), and
  // binds 0.
  virtual void setWrap(bool repeatHorizontally, bool repeatVertically);

  // A new texture name with the buffer's filters and environment (modulate), wrap clamped to
  // the edge; OpenGL errors raised on the way are logged and cleared.
  void createTexture();

  uint32_t getWidth() const { return m_uWidth; }
  uint32_t getHeight() const { return m_uHeight; }
  uint32_t getPaddedWidth() const { return m_uPaddedWidth; }
  uint32_t getPaddedHeight() const { return m_uPaddedHeight; }
  uint32_t getTarget() const { return m_uTarget; }
  uint32_t getTextureName() const { return m_uTextureName; }
  float getTexelWidth() const { return m_fTexelWidth; }
  float getTexelHeight() const { return m_fTexelHeight; }
  bool isMipmapped() const { return m_bMipmapped; }
  // Takes effect at the next upload.
  void setMipmapped(bool mipmapped) { m_bMipmapped = mipmapped; }
  // The bound texture's minifying filter for the draws that follow: its mipmaps
  // (GL_LINEAR_MIPMAP_LINEAR) or its first level alone (GL_LINEAR). Only on a mipmapped buffer.
  void sampleMipmaps(bool mipmaps);
  bool isOneDimensional() const;
  // A number that changes whenever what a draw samples from the texture may have changed (a
  // new texture name, an upload, a render into it, new wrap modes); never the same for two
  // different pictures of one run, of this buffer or another.
  uint64_t getContentSerial() const { return m_uContentSerial; }

protected:
  // The picture changed: a new content serial.
  void markContentChanged();

  uint32_t m_uWidth;
  uint32_t m_uHeight;
  uint32_t m_uPaddedWidth;
  uint32_t m_uPaddedHeight;
  uint32_t* m_pPixels;   // padded width x padded height pixels, or null
  uint8_t* m_pMask;      // hit mask (see GxTexture), or null
  bool m_bMaskIsBits;    // one bit per pixel instead of one byte
  uint32_t m_uTarget;    // GL_TEXTURE_1D when the height is 1, else GL_TEXTURE_2D
  uint32_t m_uTextureName;
  float m_fTexelWidth;   // 1 / padded width
  float m_fTexelHeight;  // 1 / padded height
  bool m_bMipmapped;
  uint64_t m_uContentSerial = 0;  // see getContentSerial
};
