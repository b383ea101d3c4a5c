// Font descriptions: arbitrary text as a font XML, built against one real TrueType file (Debian's
// DejaVu Sans Mono, "Fonts/mono.ttf") and one file that is not a font ("Fonts/bad.ttf"). Bad
// elements are logged and skipped; every font kept has an FTGL font of a known class at a size
// from 1 to the bound (a nonsense size leaves the font out), is found by its id, and everything
// goes with the resource. Without the system font file the missing-file paths are what runs.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/object/ClassFactory.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"

namespace {

const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  tavFuzzStartResources();
  if (FILE* file = std::fopen(kSystemFont, "rb")) {
    std::vector<char> bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    tavFuzzAssignResource("Fonts/mono.ttf", bytes.data(), bytes.size());
  }
  const char bad[] = "not a font";
  tavFuzzAssignResource("Fonts/bad.ttf", bad, sizeof bad);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  setUp();
  GxFontResource* resource = new GxFontResource();
  resource->setPath(TavWString("Fuzz/fonts.font"));
  void* buffer = allocateResourceBuffer(size);
  if (size) std::memcpy(buffer, data, size);
  resource->load(buffer, size);
  resource->postLoad();
  TAV_FUZZ_CHECK(resource->getDocument() == nullptr);
  const GxFontResource::FontMap& fonts = resource->getFonts();
  for (auto* node = fonts.begin(); node != fonts.end(); node = fonts.next(node)) {
    const GxFont* font = node->value;
    TAV_FUZZ_CHECK(font && font->getFTFont());
    TAV_FUZZ_CHECK(font->getClass() >= 0 && font->getClass() < GxFont::kClassCount);
    TAV_FUZZ_CHECK(font->getSize() >= 1 && font->getSize() <= GxFontResource::kMaxFontSize);
    TAV_FUZZ_CHECK(!node->key.isEmptyString());
    TAV_FUZZ_CHECK(GxFontResource::findFont(node->key) == font);
  }
  delete resource;
  TAV_FUZZ_CHECK(GxFontResource::getFontResources().count() == 0);
  return 0;
}
