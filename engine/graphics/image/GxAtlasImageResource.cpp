/*
 * Serves a rectangle of an atlas image by borrowing that image's texture through the resource
 * manager. Setting the path drops the cached pointer, because it belongs to the former path, and
 * the next getTexture looks it up again. setRect resets the offsets and trimmed size, so
 * setOffsets has to follow it.
 */
#include "engine/graphics/image/GxAtlasImageResource.h"

#include "engine/files/ResourceManager.h"

GxAtlasImageResource::GxAtlasImageResource()
    : m_pAtlasTexture(nullptr),
      m_iX(0),
      m_iY(0),
      m_iWidth(0),
      m_iHeight(0),
      m_iXOffset(0),
      m_iYOffset(0),
      m_iTransWidth(0),
      m_iTransHeight(0) {}

GxAtlasImageResource::~GxAtlasImageResource() {}

bool GxAtlasImageResource::load(void* data, size_t) {
  if (data) freeResourceBuffer(data);
  return true;
}

GxTexture* GxAtlasImageResource::getTexture() {
  // A null result is looked up again on the next call, so an atlas image loaded later is still
  // found.
  if (!m_pAtlasTexture) {
    if (ResourceManager* manager = ResourceManager::peekInstance()) {
      m_pAtlasTexture = imageResourceTexture(manager->getResource(m_atlasImagePath));
    }
  }
  return m_pAtlasTexture;
}

void GxAtlasImageResource::setAtlasImagePath(const TavWString& path) {
  m_pAtlasTexture = nullptr;
  m_atlasImagePath = path;
}

void GxAtlasImageResource::setRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  m_iX = x;
  m_iY = y;
  m_iWidth = width;
  m_iHeight = height;
  m_iXOffset = 0;
  m_iYOffset = 0;
  m_iTransWidth = width;
  m_iTransHeight = height;
}

void GxAtlasImageResource::setOffsets(int32_t xOffset, int32_t yOffset, int32_t transWidth, int32_t transHeight) {
  m_iXOffset = xOffset;
  m_iYOffset = yOffset;
  m_iTransWidth = transWidth;
  m_iTransHeight = transHeight;
}

void GxAtlasImageResource::reloadTexture() {
  m_pAtlasTexture = nullptr;
  getTexture();
}
