#include "engine/panes/GxUIResource.h"

#include <new>

#include "engine/core/memory/Memory.h"
#include "engine/files/ResourceManager.h"

GxUIResource::GxUIResource() : m_pHandle(new (kHeapSlowGfx, 1) char(0)) {}

GxUIResource::~GxUIResource() {
  release();
  delete m_pHandle;
}

void GxUIResource::unload() {
  release();
  DataResource::unload();
}

void GxUIResource::registerType() {
  ResourceManager::getInstance()->addResourceType(staticClassID(), TavWString("arc"));
}
