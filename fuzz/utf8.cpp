// The UTF-8 decoder: arbitrary bytes become a TavWString; its UTF-8 copy must decode back to the
// same units, and the bounded decoder must step through the bytes without reading past them.
#include <cstring>
#include <vector>

#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/core/text/Utf.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  // An exact-size copy, so AddressSanitizer catches a read one byte past the input.
  std::vector<char> bytes(data, data + size);
  const char* text = bytes.empty() ? "" : bytes.data();

  size_t pos = 0;
  size_t units = 0;
  while (pos < size) {
    size_t consumed = 0;
    bool malformed = false;
    uint32_t cp = utf8DecodeQuiet(text + pos, size - pos, consumed, malformed);
    TAV_FUZZ_CHECK(consumed >= 1 && consumed <= size - pos);
    TAV_FUZZ_CHECK(cp <= 0x10FFFFu);
    TAV_FUZZ_CHECK(!malformed || cp == kUtfReplacement);
    units += cp >= 0x10000u ? 2 : 1;
    pos += consumed;
  }
  TAV_FUZZ_CHECK(units == utf16LengthOfUtf8(text, size));

  TavWString decoded(text, size);
  TAV_FUZZ_CHECK(decoded.length() == units);
  TAV_FUZZ_CHECK(decoded.getHash() == decoded.computeHash());

  // Units -> UTF-8 -> units is exact (embedded 0 units end the C string, so compare the units
  // up to the first one).
  TavWStringToChar utf8(decoded);
  uint32_t firstZero = 0;
  while (firstZero < decoded.length() && decoded.charAt(firstZero)) ++firstZero;
  TavWString again(utf8.c_str());
  TAV_FUZZ_CHECK(again.length() == firstZero);
  TAV_FUZZ_CHECK(std::memcmp(again.units(), decoded.units(), firstZero * sizeof(uint16_t)) == 0);
  TAV_FUZZ_CHECK(again.getHash() == hashString(utf8.c_str()));

  // The same bytes read as raw UTF-16 units survive the trip through UTF-8 too.
  std::vector<uint16_t> raw(size / 2);
  if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * 2);
  std::vector<char> out(utf8LengthOfUnits(raw.data(), raw.size()) + 1);
  size_t written = utf16ToUtf8(raw.data(), raw.size(), out.data());
  TAV_FUZZ_CHECK(written == out.size() - 1);
  std::vector<uint16_t> back(utf16LengthOfUtf8(out.data(), written) + 1);
  size_t n = utf8ToUtf16(out.data(), written, back.data());
  TAV_FUZZ_CHECK(n == raw.size());
  TAV_FUZZ_CHECK(n == 0 || std::memcmp(back.data(), raw.data(), n * 2) == 0);

  // The hash of the units equals the hash of their UTF-8 form (which ends at the first 0).
  TAV_FUZZ_CHECK(hashUtf16AsUtf8UpToZero(raw.data(), raw.size()) == hashString(out.data()));
  if (std::strlen(out.data()) == written) {
    TAV_FUZZ_CHECK(hashUtf16AsUtf8(raw.data(), raw.size()) == hashString(out.data()));
  }
  return 0;
}
