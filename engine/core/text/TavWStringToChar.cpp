/*
 * Sizes the array exactly before encoding, so the text is measured first and then written once.
 */
#include "engine/core/text/TavWStringToChar.h"

#include "engine/core/text/Utf.h"

TavWStringToChar::TavWStringToChar(const TavWString& string) {
  uint32_t units = string.size() ? string.size() - 1 : 0;
  size_t bytes = utf8LengthOfUnits(string.units(), units);
  // This bound keeps bytes + 1 from wrapping uint32_t.
  if (bytes >= 0xFFFFFFFFu || !setSize(static_cast<uint32_t>(bytes) + 1)) {
    if (setSize(1)) m_pData[0] = 0;
    return;
  }
  size_t written = utf16ToUtf8(string.units(), units, m_pData);
  m_pData[written] = 0;
}
