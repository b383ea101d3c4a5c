#include "engine/physics/PhysicsArbiterIndex.h"

namespace {

constexpr uint32_t kFirstCapacity = 64;
constexpr uint32_t kLargestCapacity = 1u << 30;

}  // namespace

bool PhysicsArbiterIndex::grow(uint32_t capacity) {
  // The entries aside, then the larger table, then the entries in their new places.
  TavArray<Slot> entries;
  if (!entries.setSize(m_uCount)) return false;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m_slots.size(); ++i) {
    if (m_slots[i].key != kEmptyKey) entries[kept++] = m_slots[i];
  }
  if (!m_slots.setSize(capacity)) return false;  // the old table is still whole
  for (uint32_t i = 0; i < capacity; ++i) m_slots[i] = Slot{kEmptyKey, nullptr};
  m_uMask = capacity - 1;
  m_uShift = 32;
  for (uint32_t c = capacity; c > 1; c >>= 1) --m_uShift;
  for (uint32_t i = 0; i < kept; ++i) {
    uint32_t at = home(entries[i].key);
    while (m_slots[at].key != kEmptyKey) at = (at + 1) & m_uMask;
    m_slots[at] = entries[i];
  }
  return true;
}

bool PhysicsArbiterIndex::insert(uint32_t key, Node* node) {
  if (key == kEmptyKey) return false;
  const uint32_t capacity = m_slots.size();
  if (2 * (m_uCount + 1) > capacity) {
    const uint32_t wanted = capacity == 0 ? kFirstCapacity : capacity * 2;
    if (capacity >= kLargestCapacity || !grow(wanted)) return false;
  }
  uint32_t at = home(key);
  while (m_slots[at].key != kEmptyKey) at = (at + 1) & m_uMask;
  m_slots[at] = Slot{key, node};
  ++m_uCount;
  return true;
}

void PhysicsArbiterIndex::erase(uint32_t key) {
  if (m_uCount == 0) return;
  uint32_t hole = home(key);
  while (m_slots[hole].key != key) {
    if (m_slots[hole].key == kEmptyKey) return;
    hole = (hole + 1) & m_uMask;
  }
  // Backward shift: each later entry of the run whose home does not lie cyclically in
  // (hole, its slot] moves into the hole, which then moves on to where it was.
  for (uint32_t i = (hole + 1) & m_uMask; m_slots[i].key != kEmptyKey; i = (i + 1) & m_uMask) {
    const uint32_t h = home(m_slots[i].key);
    const bool stays = hole <= i ? (hole < h && h <= i) : (hole < h || h <= i);
    if (stays) continue;
    m_slots[hole] = m_slots[i];
    hole = i;
  }
  m_slots[hole] = Slot{kEmptyKey, nullptr};
  --m_uCount;
}

void PhysicsArbiterIndex::clear() {
  for (uint32_t i = 0; i < m_slots.size(); ++i) m_slots[i] = Slot{kEmptyKey, nullptr};
  m_uCount = 0;
}
