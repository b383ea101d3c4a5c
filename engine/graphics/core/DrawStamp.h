#pragma once
// A 64-bit FNV-1a digest of everything a draw reads: actors add their draw state to it, and a
// layer whose digest matches the one of its last draw (into a render target that nothing else
// has drawn into since) would draw the same picture again.
//
// Values are added by their bytes: add floats and integers of fixed size, never structs with
// padding. Pointers may be added as identities only where the pointed-to object's own state is
// added too (an address reused by a new object with the same state draws the same picture).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class DrawStamp {
public:
  void addBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_uHash ^= bytes[i];
      m_uHash *= kPrime;
    }
  }
  template <typename T>
  void add(const T& value) {
    static_assert(std::is_arithmetic<T>::value || std::is_pointer<T>::value || std::is_enum<T>::value,
                  "DrawStamp adds plain values only");
    addBytes(&value, sizeof(value));
  }
  uint64_t value() const { return m_uHash; }

private:
  static constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
  static constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t m_uHash = kOffsetBasis;
};
