#include "engine/panes/GxActorUIText.h"

#include <new>

#include "engine/core/memory/Memory.h"

void GxActorUIText::setLocID(const char* utf8) {
  delete m_pLocID;
  m_pLocID = utf8 ? new (kHeapSlowGfx, 4) TavWString(utf8) : nullptr;
}
