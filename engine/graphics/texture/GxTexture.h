#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/graphics/texture/GxColourBuffer.h"

// A picture in an OpenGL texture with power-of-two storage: the padded width is the smallest
// power of two not below the width (1 for widths 0 and 1), likewise the height. It may keep a
// copy of its pixels (all padded-width x padded-height of them, transparent black where the
// picture does not reach) so that it can be uploaded again after the OpenGL context is
// recreated, and a hit mask for pixel-accurate hit tests.
//
// Hit mask: one entry per stored pixel, index = row x padded width + column. As bytes, each
// entry is the pixel's alpha. As bits, pixel i is bit 7 - (i mod 8) of byte i / 8, set when the
// alpha is at least the threshold the mask was built with; the byte count is the pixel count
// / 8 rounded up and the unused low bits of the last byte are 0.
class GxTexture : public GxColourBuffer {
public:
  TAV_CLASS_NAME(GxTexture)

  // With keepPixels, a zeroed pixel buffer of the padded size (none when it cannot be
  // allocated); without, the maker uploads the pixels itself and the texture cannot be
  // re-uploaded.
  GxTexture(uint32_t width, uint32_t height, bool mipmapped, bool keepPixels);
  // For a maker that writes every pixel of the picture next (the image decoders, the texture
  // cache): a kept pixel buffer of the padded size whose picture pixels are left as the heap
  // gave them and whose padding (right of the rows, below them) is cleared here; none when it
  // cannot be allocated.
  struct PictureWrittenNext {};
  GxTexture(uint32_t width, uint32_t height, bool mipmapped, PictureWrittenNext);
  ~GxTexture() override;

  // Loads the kept pixels (or, without them, undefined storage) at the padded size, through
  // mipmap building when mipmapped; the target is enabled for it and disabled afterwards, and
  // the texture stays bound.
  void upload() override;
  // Whether the picture last uploaded from the kept pixels is opaque: every pixel of its width
  // by height has alpha 255 (the padding does not count). False before the first such upload
  // and after an upload without kept pixels.
  bool isOpaque() const { return m_bOpaque; }
  uint32_t* getPixels() override { return m_pPixels; }
  const uint8_t* getMask() const { return m_pMask; }
  bool isMaskBits() const { return m_bMaskIsBits; }
  // Bytes the mask holds (0 without one).
  size_t getMaskSize() const;

  // After the OpenGL context was recreated: a new texture name and an upload, when the texture
  // keeps its pixels; otherwise nothing.
  void reupload();

  // The alpha of the stored pixel at index (row x padded width + column): 255 or 0 from a bit
  // mask, the byte of a byte mask, else the alpha of the kept pixel (or of the opaque picture
  // whose pixels were dropped); -1 when the texture keeps neither, or the index lies outside
  // the storage.
  int32_t getAlphaAt(uint32_t index) const;

  // Builds the hit mask from the pixels' alpha (when keep is set) and frees the pixels in any
  // case, so the texture can no longer be re-uploaded. Nothing without pixels.
  void makeMask(bool keep, bool asBits, uint8_t threshold);

  // Frees the kept pixels once they are uploaded, keeping what the hit tests read: nothing for
  // an opaque picture (getAlphaAt knows its alpha: 255 in the picture, 0 in the padding), else
  // the alpha as a byte mask. The texture can then no longer be re-uploaded by itself: its
  // maker gets the pixels back (adoptPixels), uploads and drops them again. Nothing without
  // pixels, or while a mask is kept already.
  void dropPixels();
  // Whether dropPixels freed the pixels (until adoptPixels gives pixels back).
  bool hasDroppedPixels() const { return m_bDropped; }

  // Hands the kept pixels to the caller (who frees them with delete[]) and forgets them.
  uint32_t* takePixels();
  // Keeps pixels (padded width x padded height, allocated with new[]) in place of any kept
  // before: a hit-mask image gets its pixels back to be uploaded again.
  void adoptPixels(uint32_t* pixels);

  // The smallest power of two not below size (1 for 0 and 1).
  static uint32_t paddedSize(uint32_t size);

private:
  // Every pixel of the picture (not the padding) in the kept pixels has alpha 255.
  bool picturePixelsOpaque() const;
  size_t pixelCount() const { return static_cast<size_t>(m_uPaddedWidth) * m_uPaddedHeight; }
  bool m_bOpaque = false;   // the uploaded picture is opaque
  bool m_bDropped = false;  // dropPixels freed the pixels
};
