// A game screen's formatString over arbitrary format texts and arguments: the first byte gives
// the number of arguments (0 to 7), the next eight bytes per argument their values, the rest is
// the format (UTF-8, as a string table or a "$" key holds it). Whatever the text, the result is
// at most 255 UTF-16 units; a text without "%" comes back as it was written, cut at 255 units or
// one fewer where the cut would fall inside a surrogate pair.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/text/TavWString.h"
#include "fuzz/FuzzSupport.h"
#include "game/framework/GameState.h"

namespace {

bool isHighSurrogate(uint16_t unit) { return unit >= 0xD800u && unit <= 0xDBFFu; }
bool isLowSurrogate(uint16_t unit) { return unit >= 0xDC00u && unit <= 0xDFFFu; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  // One screen for the whole run (no user folder is set: its profile store never writes).
  static GameState* screen = new GameState();
  if (size < 1) return 0;
  const size_t count = data[0] % 8;
  size_t at = 1;
  std::vector<int64_t> args;
  for (size_t i = 0; i < count && at + 8 <= size; ++i, at += 8) {
    int64_t value;
    std::memcpy(&value, data + at, 8);
    args.push_back(value);
  }
  std::string text("$");
  text.append(reinterpret_cast<const char*>(data + at), size - at);
  text = text.substr(0, std::strlen(text.c_str()));  // a C string ends at its first 0
  const TavWString key(text.c_str());

  TavWString result;
  switch (args.size()) {
    case 0: result = screen->formatString(key); break;
    case 1: result = screen->formatString(key, {args[0]}); break;
    case 2: result = screen->formatString(key, {args[0], args[1]}); break;
    case 3: result = screen->formatString(key, {args[0], args[1], args[2]}); break;
    case 4: result = screen->formatString(key, {args[0], args[1], args[2], args[3]}); break;
    case 5: result = screen->formatString(key, {args[0], args[1], args[2], args[3], args[4]}); break;
    case 6: result = screen->formatString(key, {args[0], args[1], args[2], args[3], args[4], args[5]}); break;
    default: result = screen->formatString(key, {args[0], args[1], args[2], args[3], args[4], args[5], args[6]}); break;
  }
  const uint32_t length = result.length();
  TAV_FUZZ_CHECK(length <= GameState::kTextBufferUnits - 1);
  TAV_FUZZ_CHECK(result.startsWith(TavWString("$")));
  // The formatter sees the text as the UTF-8 decoder reads it, and as a C string: a 0 unit inside
  // it (the decoder reads the overlong pair C0 80 as one) ends it there, and an overlong form of
  // "%" (C0 A5) is a "%" all the same. Whether the text holds a conversion is judged on those
  // units, never on the bytes.
  uint32_t whole = 0;
  bool hasPercent = false;
  for (; whole < key.length() && key.charAt(whole) != 0; ++whole) {
    if (key.charAt(whole) == u'%') hasPercent = true;
  }
  if (!hasPercent) {
    // Unchanged, cut where the result ends.
    TAV_FUZZ_CHECK(length <= whole);
    for (uint32_t i = 0; i < length; ++i) TAV_FUZZ_CHECK(result.charAt(i) == key.charAt(i));
    TAV_FUZZ_CHECK(length == whole || length >= GameState::kTextBufferUnits - 2);
    // A cut never falls inside a pair.
    if (length < whole) TAV_FUZZ_CHECK(!(isHighSurrogate(key.charAt(length - 1)) && isLowSurrogate(key.charAt(length))));
  }
  return 0;
}
