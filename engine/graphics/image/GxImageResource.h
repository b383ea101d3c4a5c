#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math/MD5.h"
#include "engine/files/DataResource.h"

class GxTexture;

// An image file of the data folder as a texture. The ResourceManager hands load the whole file;
// load turns it into a GxTexture through the decoded-texture cache (engine/graphics/image/
// TextureCache.h) or a decoder (ImageDecoders.h), uploads it, registers the image's name with
// the GraphicsManager and releases the file's bytes before it returns:
//   - the cache file named by the bytes' digest, when it is there and valid, gives the texture;
//   - else the decoder chosen by the file's extension ("tga": the TGA reader; any other: SDL_image,
//     then OpenJPEG) makes it, and the cache file is written for the next run (a unique temporary
//     file renamed into place, so a half-written file is never read);
//   - an image no decoder reads is logged and the resource stays without texture;
//   - while the GraphicsManager's hit-mask flag is set the texture keeps only a one-bit mask of
//     its pixels whose alpha is 25 or more (the cache file still holds the full pixels);
//   - otherwise it keeps only what pixel hit tests read (GxTexture::dropPixels: the alpha, or
//     nothing for an opaque picture): the pixels are in the texture and the cache file.
// Extensions: the sixteen of kImageExtensions (engine/files/RawGraphicsResources.h).
class GxImageResource : public DataResource {
public:
  TAV_CLASS_NAME(GxImageResource)

  static constexpr uint8_t kHitMaskThreshold = 25;

  GxImageResource();
  ~GxImageResource() override;

  bool load(void* data, size_t size) override;
  // Releases the bytes and deletes the texture.
  void unload() override;
  // The texture, or null (not loaded, or no decoder read the file).
  virtual GxTexture* getTexture();
  // After the OpenGL context was recreated: the texture into the new context (a new texture
  // name, the same object). Its pixels are gone: it first gets them back from its cache file
  // or, failing that, from its source file, and then keeps its mask or alpha again.
  virtual void restoreTexture();

  // Registers the sixteen image extensions for this class with the ResourceManager.
  static void registerTypes();

  // The cache file name of the loaded bytes (empty before a load).
  const char* getCacheName() const { return m_cacheName; }

protected:
  GxTexture* m_pTexture;  // owned

private:
  // The texture of a cache file, of the source bytes (decoded by extension), or null.
  GxTexture* textureFromCache() const;
  GxTexture* decode(const void* data, size_t size) const;
  // Writes the texture's pixels as the cache file of the loaded bytes.
  void writeCache(GxTexture* texture) const;

  char m_cacheName[TavMD5::kHexSize];
};

// The texture of an image resource, or null for any other resource (the GraphicsManager's
// findTexture reaches image textures through it).
GxTexture* imageResourceTexture(TavResource* resource);
