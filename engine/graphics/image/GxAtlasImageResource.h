#pragma once
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "engine/graphics/image/GxImageResource.h"

// One rectangle of an atlas image, registered under the path of the separate image file it
// stands for (GxAtlasResource makes it), so that sprites and screens use it like any image. It
// holds no pixels: it borrows the texture of the atlas image, looked up by path on first use and
// cached. That texture must stay loaded as long as the sub-image is used; after the atlas image
// is loaded again (a new texture object), resetTexture or reloadTexture forgets the old one.
class GxAtlasImageResource : public GxImageResource {
public:
  TAV_CLASS_NAME(GxAtlasImageResource)

  GxAtlasImageResource();
  ~GxAtlasImageResource() override;

  // A sub-image has no file of its own: bytes handed to it are released, nothing is loaded.
  bool load(void* data, size_t size) override;
  void unload() override {}
  // The atlas image's texture (looked up and cached when none is cached), or null while the
  // atlas image is not loaded.
  GxTexture* getTexture() override;
  // The texture is the atlas image's: that resource restores it.
  void restoreTexture() override {}

  // Forgets the cached texture and stores the ResID of the atlas image.
  void setAtlasImagePath(const TavWString& path);
  const TavWString& getAtlasImagePath() const { return m_atlasImagePath; }
  // The rectangle in the atlas image; the offsets become 0 and the trimmed size the rectangle's.
  void setRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void setOffsets(int32_t xOffset, int32_t yOffset, int32_t transWidth, int32_t transHeight);

  // Each field, when the atlas image's texture is found; else 0.
  int32_t getX() { return getTexture() ? m_iX : 0; }
  int32_t getY() { return getTexture() ? m_iY : 0; }
  int32_t getWidth() { return getTexture() ? m_iWidth : 0; }
  int32_t getHeight() { return getTexture() ? m_iHeight : 0; }
  int32_t getXOffset() { return getTexture() ? m_iXOffset : 0; }
  int32_t getYOffset() { return getTexture() ? m_iYOffset : 0; }
  int32_t getTransWidth() { return getTexture() ? m_iTransWidth : 0; }
  int32_t getTransHeight() { return getTexture() ? m_iTransHeight : 0; }

  // Forgets the cached texture; reloadTexture then looks it up again.
  void resetTexture() { m_pAtlasTexture = nullptr; }
  void reloadTexture();

private:
  GxTexture* m_pAtlasTexture;  // not owned: the atlas image's
  TavWString m_atlasImagePath;
  int32_t m_iX, m_iY, m_iWidth, m_iHeight;
  int32_t m_iXOffset, m_iYOffset;
  int32_t m_iTransWidth, m_iTransHeight;  // the trimmed size ("transWidth", "transHeight")
};
