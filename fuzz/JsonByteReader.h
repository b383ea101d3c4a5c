#pragma once
// Gives the characters of a byte buffer as JOM::StringReader does, through the plain Reader
// interface: the character-by-character reading the in-place reading of text in memory is
// checked against.
#include <cstddef>

#include "engine/core/text/Utf.h"
#include "engine/files/JOM.h"

class JsonByteReader final : public JOM::Reader {
public:
  JsonByteReader(const char* text, size_t length) : m_pText(text), m_uLength(length) {}
  const char* nextChar() override {
    if (m_uPosition >= m_uLength || m_pText[m_uPosition] == 0) return nullptr;
    const char* p = m_pText + m_uPosition;
    size_t n = 1;
    bool malformed;
    if (static_cast<unsigned char>(*p) >= 0x80) utf8DecodeQuiet(p, m_uLength - m_uPosition, n, malformed);
    m_uPosition += n;
    m_uCharLength = n;
    return p;
  }
  // The bytes read, less a character pushed back.
  size_t consumed() const { return m_uPosition - (hasPushedBack() ? m_uCharLength : 0); }

private:
  const char* m_pText;
  size_t m_uLength;
  size_t m_uPosition = 0;
};
