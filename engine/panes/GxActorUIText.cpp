/*
 * Replaces a text pane's localisation id, freeing the old copy before allocating another.
 */
#include "engine/panes/GxActorUIText.h"

#include <new>

#include "engine/core/memory/MemoryCore.h"

void GxActorUIText::setLocID(const char* utf8) {
  delete m_pLocID;
  m_pLocID = nullptr;
  if (!utf8) return;
  SetHeap heap(kHeapSlowGfx);
  m_pLocID = new (std::nothrow) TavWString(utf8);
}
