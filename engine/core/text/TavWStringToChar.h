#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

// A temporary UTF-8 copy of a TavWString, for calls that take C strings. Its elements are the
// UTF-8 bytes followed by a 0 byte; the data stays valid for as long as the object lives.
// A surrogate pair becomes one 4-byte sequence and a lone surrogate its 3-byte form, so the text
// survives the trip back through TavWString.
class TavWStringToChar : public TavArray<char> {
public:
  explicit TavWStringToChar(const TavWString& string);
  ~TavWStringToChar() override {}

  const char* c_str() const { return m_pData ? m_pData : ""; }
  operator const char*() const { return c_str(); }
  // Bytes of the C string, terminator excluded.
  uint32_t byteLength() const { return m_uSize ? m_uSize - 1 : 0; }
};
