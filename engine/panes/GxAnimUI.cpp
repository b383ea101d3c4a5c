/*
 * Sets up a pane animation's rate and placeholder handle; load gathers the archive handles and the
 * resource name without starting anything.
 */
#include "engine/panes/GxAnimUI.h"

#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIResource.h"

GxAnimUI::GxAnimUI() : m_pHandle(nullptr) {
  m_fRate = kPaneFrameRate / kAnimFrameRate;
  SetHeap heap(kHeapSlowGfx);
  m_pHandle = new (std::nothrow) char(0);
}

GxAnimUI::~GxAnimUI() {
  release();
  delete m_pHandle;
}

void GxAnimUI::reset() {
  // The release comes before the base reset; the handle byte outlives a reset and goes in the
  // destructor.
  release();
  GxAnim::reset();
}

void GxAnimUI::load(const TavWString& resourceName, GxUIResource* resource, GxLayerUI* layer) {
  // What the pane runtime would be handed: both archive objects and the animation's name.
  void* archive = resource ? resource->getHandle() : nullptr;
  void* layout = layer ? layer->getArchiveHandle() : nullptr;
  TavWStringToChar name(resourceName);
  (void)archive, (void)layout, (void)name;
}
