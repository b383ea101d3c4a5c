// Text measures: the text actor's measure of UTF-16 engine text (converted to 32-bit characters,
// then FTGL's bounding box) against FTGL's bounding box of the same text already in 32-bit
// characters, and the UTF-16 to UTF-32 conversion alone against ICU's u_strToUTF32WithSub, into a
// stack buffer and into a new string of 32-bit characters as the engine's conversion builds. The
// font is DejaVu Sans at 24 pixels as a polygon font (no OpenGL context needed to measure).
#include <unicode/ustring.h>

#include <FTGL/ftgl.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/WideText.h"

namespace {

GxFont& font() {
  static GxFont* f = [] {
    std::ifstream in(TAV_SOURCE_DIR "/data/Common/Fonts/DejaVuSans.ttf", std::ios::binary);
    auto bytes = std::make_shared<const std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                                    std::istreambuf_iterator<char>());
    GxFont* made = new GxFont(GxFont::kClassPolygon, bytes, TavWString("DejaVuSans.ttf"));
    made->selectUnicode();
    made->setSize(24);
    return made;
  }();
  return *f;
}

// An 84-unit line of a story page: accents and one character beyond the BMP.
const TavWString& sample() {
  static const TavWString text(u"The caf\u00e9's na\u00efve owner \u00c5sa read \U0001D538 aloud, then "
                               u"closed the old book twice.");
  return text;
}

void tavMeasure(benchmark::State& state) {
  GxActor2DText actor;
  actor.setFont(&font());
  actor.measureTextWidth(sample());  // glyphs loaded before timing
  for (auto _ : state) benchmark::DoNotOptimize(actor.measureTextWidth(sample()));
}
void baseMeasure(benchmark::State& state) {
  const std::wstring wide = toWideText(sample());
  FTFont* ft = font().getFTFont();
  for (auto _ : state) {
    const FTBBox box = ft->BBox(wide.c_str(), -1, FTPoint(), FTPoint());
    benchmark::DoNotOptimize(box.Upper().Xf() - box.Lower().Xf());
  }
}

void tavToUtf32(benchmark::State& state) {
  for (auto _ : state) {
    std::wstring wide = toWideText(sample());
    benchmark::DoNotOptimize(wide.data());
  }
}
void baseToUtf32(benchmark::State& state) {
  const TavWString& text = sample();
  for (auto _ : state) {
    UChar32 out[128];
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF32WithSub(out, 128, &length, reinterpret_cast<const UChar*>(text.units()),
                        static_cast<int32_t>(text.length()), 0xFFFD, nullptr, &error);
    benchmark::DoNotOptimize(out);
  }
}

// The same conversion building what the engine builds: a new string of 32-bit characters, sized
// for the text's units, filled by ICU and cut to the characters written.
void baseToUtf32String(benchmark::State& state) {
  const TavWString& text = sample();
  for (auto _ : state) {
    tavbench::SysWString wide(text.length(), L'\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF32WithSub(reinterpret_cast<UChar32*>(&wide[0]), static_cast<int32_t>(wide.size()), &length,
                        reinterpret_cast<const UChar*>(text.units()), static_cast<int32_t>(text.length()), 0xFFFD,
                        nullptr, &error);
    wide.resize(static_cast<size_t>(length));
    benchmark::DoNotOptimize(wide.data());
  }
}

}  // namespace

BENCHMARK(tavMeasure)->Name("tav/measure 84 units (FTGL bbox of 32-bit text)");
BENCHMARK(baseMeasure)->Name("base/measure 84 units (FTGL bbox of 32-bit text)");
BENCHMARK(tavToUtf32)->Name("tav/utf16 to utf32 (ICU, stack buffer)");
BENCHMARK(baseToUtf32)->Name("base/utf16 to utf32 (ICU, stack buffer)");
BENCHMARK(tavToUtf32)->Name("tav/utf16 to utf32 (ICU, new wstring)");
BENCHMARK(baseToUtf32String)->Name("base/utf16 to utf32 (ICU, new wstring)");

TAV_BENCH_MAIN()
