#include "engine/graphics/image/GxImageResource.h"

#include <cstring>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/image/ImageDecoders.h"
#include "engine/graphics/image/TextureCache.h"
#include "engine/graphics/texture/GxTexture.h"

GxImageResource::GxImageResource() : m_pTexture(nullptr) { m_cacheName[0] = 0; }

GxImageResource::~GxImageResource() { GxImageResource::unload(); }

void GxImageResource::registerTypes() {
  ResourceManager* manager = ResourceManager::getInstance();
  for (const char* extension : kImageExtensions) manager->addResourceType(staticClassID(), TavWString(extension));
}

void GxImageResource::unload() {
  DataResource::unload();
  delete m_pTexture;
  m_pTexture = nullptr;
}

GxTexture* GxImageResource::getTexture() { return m_pTexture; }

GxTexture* GxImageResource::textureFromCache() const {
  DataResource cached;
  if (!ResourceManager::getInstance()->loadCachedFile(TavWString(m_cacheName), &cached)) return nullptr;
  GxTexture* texture = readTextureCache(cached.getData(), cached.getDataSize());
  if (!texture) {
    TAV_LOG_AT("WARNING: Cache file %s of \"%s\" is not valid; decoding the image again", m_cacheName,
               TavWStringToChar(getResID()).c_str());
  }
  return texture;
}

GxTexture* GxImageResource::decode(const void* data, size_t size) const {
  GxTexture* texture = decodeImageByExtension(data, size, getFileExtension(getFileName()).toLower(),
                                              TavWStringToChar(getResID()).c_str());
  if (texture) texture->upload();
  return texture;
}

void GxImageResource::writeCache(GxTexture* texture) const {
  // Without a cache folder, or when a step fails, the texture is used all the same; the next run
  // decodes again.
  if (ResourceManager::getInstance()->getCachePath().isEmptyString()) return;
  if (!storeTextureCache(texture, TavWString(m_cacheName))) {
    TAV_LOG_AT("WARNING: Could not write the cache file of \"%s\"", TavWStringToChar(getResID()).c_str());
  }
}

bool GxImageResource::load(void* data, size_t size) {
  // The resource owns the bytes from here on, whichever way the texture comes.
  DataResource::load(data, size);
  textureCacheName(getData(), getDataSize(), m_cacheName);

  GxTexture* texture = textureFromCache();
  if (texture) {
    texture->upload();
  } else {
    texture = decode(getData(), getDataSize());
    if (texture) writeCache(texture);
  }
  m_pTexture = texture;

  if (texture) {
    GraphicsManager* graphics = GraphicsManager::getInstance();
    graphics->registerTextureName(getResID());
    // The pixels are uploaded: only what the hit tests read stays in memory. A new OpenGL
    // context gets them again from the cache or the source file (restoreTexture).
    if (graphics->isHitMaskEnabled()) texture->makeMask(true, true, kHitMaskThreshold);
    else texture->dropPixels();
  } else {
    TAV_LOG_AT("ERROR: No decoder reads the image \"%s\"; it has no texture", TavWStringToChar(getResID()).c_str());
  }
  DataResource::unload();
  return texture != nullptr;
}

void GxImageResource::restoreTexture() {
  if (!m_pTexture) return;
  if (!m_pTexture->getPixels() && (m_pTexture->getMask() || m_pTexture->hasDroppedPixels())) {
    // The pixels of an image that keeps only its hit mask or alpha: from the cache file, else
    // from the source file under the first root that holds bytes of the same digest.
    const bool dropped = m_pTexture->hasDroppedPixels();
    GxTexture* fresh = textureFromCache();
    if (!fresh) {
      ResourceManager* manager = ResourceManager::getInstance();
      const TavWString roots[3] = {manager->getLanguagePath(), manager->getAlternatePath(), TavWString()};
      for (const TavWString& root : roots) {
        if (fresh) break;
        size_t size = 0;
        void* data = readWholeFile(root + getResID(), size);
        if (!data) continue;
        char name[TavMD5::kHexSize];
        textureCacheName(data, size, name);
        if (std::strcmp(name, m_cacheName) == 0) fresh = decode(data, size);
        memoryFree(data);
      }
    }
    if (fresh && fresh->getWidth() == m_pTexture->getWidth() && fresh->getHeight() == m_pTexture->getHeight()) {
      m_pTexture->adoptPixels(fresh->takePixels());
    } else {
      TAV_LOG_AT("ERROR: The pixels of \"%s\" cannot be found again; its texture stays empty",
                 TavWStringToChar(getResID()).c_str());
    }
    delete fresh;
    if (m_pTexture->getPixels()) {
      m_pTexture->reupload();
      if (dropped) m_pTexture->dropPixels();
      else m_pTexture->makeMask(true, true, kHitMaskThreshold);
    }
    return;
  }
  m_pTexture->reupload();
}

GxTexture* imageResourceTexture(TavResource* resource) {
  GxImageResource* image = dynamic_cast<GxImageResource*>(resource);
  return image ? image->getTexture() : nullptr;
}
