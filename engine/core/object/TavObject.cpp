/*
 * Implements the name hash behind class IDs and the owner-checked lock that engine objects
 * inherit.
 */
#include "engine/core/object/TavObject.h"

#include "engine/core/object/Assert.h"

uint32_t hashString(const char* text) {
  if (!text) return 0;
  uint32_t h = 0;
  for (const char* p = text; *p; ++p) {
    // "ab" gives 97 * 31 + 98 = 3105; a byte of 0xFF sign-extends and adds 4294967295.
    h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  }
  return h;
}

uint32_t TavObject::getClassID() const {
  TAV_ASSERT_MSG(false, "getClassID called on invalid class");
  return 0;
}

void TavObject::serialize(Serializer&) {}

bool TavObject::lock(void* owner) {
  // A held lock refuses even its own owner, so locking cannot nest.
  if (m_uLock) return false;
  m_uLock = 1;
  m_pLockOwner = owner;
  return true;
}

bool TavObject::unlock(void* owner) {
  if (!m_uLock) return true;
  if (m_pLockOwner != owner) return false;
  m_uLock = 0;
  m_pLockOwner = nullptr;
  return true;
}
