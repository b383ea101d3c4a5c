// The JSON reader over arbitrary bytes; a document that parses is written, read again and
// written again: both texts must be the same (write-then-read gives the same tree), and the
// UTF-16 and UTF-8 forms of the text must agree. The same bytes read through a plain Reader
// (the character-by-character way) must give the same result, the same tree and stop at the
// same byte as the in-place reading of text in memory.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/JOM.h"
#include "engine/core/text/Utf.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/JsonByteReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  // An exact-size copy with no terminator, so AddressSanitizer catches a read past the end.
  std::vector<char> bytes(data, data + size);
  JOM doc;
  JOM::StringReader reader(bytes.data(), size);
  const bool parsed = doc.parse(reader);
  JOM plain;
  JsonByteReader byteReader(bytes.data(), size);
  TAV_FUZZ_CHECK(plain.parse(byteReader) == parsed);
  if (!parsed) {
    TAV_FUZZ_CHECK(doc.getRoot() == nullptr);
    return 0;
  }
  TAV_FUZZ_CHECK(byteReader.consumed() == reader.getPosition());
  TavArray<char> first;
  doc.getRoot()->toJSONUtf8(first);
  TavArray<char> plainText;
  plain.getRoot()->toJSONUtf8(plainText);
  TAV_FUZZ_CHECK(plainText.size() == first.size());
  TAV_FUZZ_CHECK(std::memcmp(plainText.data(), first.data(), first.size()) == 0);
  std::unique_ptr<TavWString> wide(doc.getRoot()->toJSON());
  TavWStringToChar wideUtf8(*wide);
  TAV_FUZZ_CHECK(wideUtf8.byteLength() == first.size() - 1);
  TAV_FUZZ_CHECK(std::memcmp(wideUtf8.c_str(), first.data(), first.size() - 1) == 0);

  JOM again;
  JOM::StringReader reader2(first.data(), first.size() - 1);
  TAV_FUZZ_CHECK(again.parse(reader2));
  TavArray<char> second;
  again.getRoot()->toJSONUtf8(second);
  TAV_FUZZ_CHECK(second.size() == first.size());
  TAV_FUZZ_CHECK(std::memcmp(first.data(), second.data(), first.size()) == 0);
  return 0;
}
