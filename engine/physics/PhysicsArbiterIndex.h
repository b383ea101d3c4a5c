#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/physics/PhysicsArbiter.h"

// The world's arbiters by pair key, for the lookup of every contact of a step. The world's map
// keeps the arbiters (and the key order in which the solver visits them); this table only finds
// a map node by its key in about one probe instead of a walk down the tree.
//
// Open addressing with linear probing over a power-of-two table kept at most half full; an
// erase shifts the following entries of its run back, so there are no tombstones and a probe
// ends at the first empty slot. The key 0xFFFFFFFF marks an empty slot: a pair key never takes
// it (its two ids differ). A node stays in the table until the world erases it from both.
class PhysicsArbiterIndex {
public:
  using Node = TavMapNode<PhysicsArbiter, uint32_t>;
  static constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;

  PhysicsArbiterIndex() {}
  PhysicsArbiterIndex(const PhysicsArbiterIndex&) = delete;
  PhysicsArbiterIndex& operator=(const PhysicsArbiterIndex&) = delete;

  // The node of the key, or nullptr.
  Node* find(uint32_t key) const {
    if (m_uCount == 0) return nullptr;
    const Slot* slots = m_slots.data();
    for (uint32_t i = home(key);; i = (i + 1) & m_uMask) {
      if (slots[i].key == key) return slots[i].node;
      if (slots[i].key == kEmptyKey) return nullptr;
    }
  }
  // Adds a key that is not in the table. False, with the table unchanged, when it could not
  // grow (or for the empty key).
  bool insert(uint32_t key, Node* node);
  // Removes the key when present.
  void erase(uint32_t key);
  // Empties the table (its storage is kept).
  void clear();
  uint32_t size() const { return m_uCount; }

private:
  struct Slot {
    uint32_t key;
    Node* node;
  };
  // Fibonacci hashing: the top bits of key x 2^32 / golden ratio.
  uint32_t home(uint32_t key) const { return (key * 2654435769u) >> m_uShift; }
  bool grow(uint32_t capacity);

  TavArray<Slot> m_slots;
  uint32_t m_uCount = 0;
  uint32_t m_uMask = 0;    // capacity - 1
  uint32_t m_uShift = 32;  // 32 - log2(capacity)
};
