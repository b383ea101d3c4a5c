// The attribute parsers every XML loader uses, the string slice parsers and the formatter for
// data-supplied formats, over arbitrary text.
#include <cstring>
#include <string>

#include "engine/core/math/Colour.h"
#include "engine/core/text/SafeFormat.h"
#include "engine/core/text/StringSlice.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWString.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();  // stops at an embedded 0, as attribute texts do

  int32_t i = stringToInt(s);
  float f = stringToFloat(s);
  TavVector2D v = stringToVector2D(s);
  TavColour c = stringToColour(s);
  bool b = stringToBool(s);
  static const char* const kList[] = {"left", "right", "top", "bottom", nullptr};
  int32_t index = stringListIndex(s, kList, -1);
  TAV_FUZZ_CHECK(index >= -1 && index < 4);
  (void)i; (void)f; (void)v; (void)c; (void)b;

  // The wide parsers agree with the byte parsers on ASCII text.
  bool ascii = true;
  for (const char* p = s; *p; ++p) ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
  if (ascii) {
    TavWString w(s);
    TAV_FUZZ_CHECK(w.toInt() == i);
    float wf = w.toFloat();
    TAV_FUZZ_CHECK((wf != wf && f != f) || wf == f);
  }

  TavStringSlice whole(s);
  TAV_FUZZ_CHECK(static_cast<size_t>(whole.length()) == std::strlen(s));
  int32_t cut = whole.length() ? static_cast<int32_t>(data[0]) % (whole.length() + 1) : 0;
  TavStringSlice part = whole.slice(cut, -1);
  part.toVector3D();
  part.toVector2D();
  TAV_FUZZ_CHECK(part.length() == whole.length() - cut);
  if (whole.length()) TAV_FUZZ_CHECK(stringFind(s + cut, s, 0, -1, true) <= cut);

  char out[96];
  const int64_t args[3] = {static_cast<int64_t>(i), -7, static_cast<int64_t>(size)};
  SafeFormatResult r = formatSafe(out, sizeof out, s, args, 3);
  TAV_FUZZ_CHECK(r.length < sizeof out);
  TAV_FUZZ_CHECK(std::strlen(out) == r.length);
  return 0;
}
