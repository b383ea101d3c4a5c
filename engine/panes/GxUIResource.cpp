/*
 * Holds the placeholder handle for a layout archive and registers the class for "arc" resources.
 */
#include "engine/panes/GxUIResource.h"

#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/files/ResourceManager.h"

GxUIResource::GxUIResource() : m_pHandle(nullptr) {
  SetHeap heap(kHeapSlowGfx);
  m_pHandle = new (std::nothrow) char(0);
}

GxUIResource::~GxUIResource() {
  release();
  delete m_pHandle;
}

void GxUIResource::unload() {
  // The release precedes the base unload; the handle itself stays until the destructor.
  release();
  DataResource::unload();
}

void GxUIResource::registerType() {
  ResourceManager::getInstance()->addResourceType(staticClassID(), TavWString("arc"));
}
