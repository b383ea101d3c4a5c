#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"

// Appending to the physics world's per-step lists, which hold one entry per touching pair or
// per contact: a few in a quiet scene, hundreds of thousands when a crowd of bodies overlaps.
//
// TavArray grows by at most its grow limit (512 elements) at a time, so a list appended to one
// entry at a time up to a size of n is copied n / 512 times: quadratic in n. These lists double
// their capacity instead, so filling one costs a constant amount per entry. Their storage is
// kept from step to step (a shrink never frees), as it was.

// Room for at least wanted elements, the capacity at least doubling when it grows. The size is
// unchanged. False (after the array's own report) when the buffer could not grow.
template <class T>
bool physicsReserve(TavArray<T>& array, uint32_t wanted) {
  if (wanted <= array.capacity()) return true;
  constexpr uint32_t kFirstCapacity = 64;
  uint64_t capacity = array.capacity() < kFirstCapacity ? kFirstCapacity : 2ull * array.capacity();
  if (capacity < wanted) capacity = wanted;
  if (capacity > TavArray<T>::invalidIndex - 1) capacity = TavArray<T>::invalidIndex - 1;
  const uint32_t size = array.size();
  // When the doubled buffer cannot be had, the size asked for may still be.
  if (!array.setSize(static_cast<uint32_t>(capacity)) && !array.setSize(wanted)) return false;
  array.setSize(size);
  return true;
}

// Appends a copy of value (not an element of the same array) and returns its index, or
// invalidIndex when the array could not grow.
template <class T>
uint32_t physicsAppend(TavArray<T>& array, const T& value) {
  if (array.size() == TavArray<T>::invalidIndex - 1 || !physicsReserve(array, array.size() + 1))
    return TavArray<T>::invalidIndex;
  return array.add(value);
}
