#pragma once
// Shared by the text and button tests: the resource modules with one string table loaded, and
// DejaVu Sans as a pixmap font, which measures without an OpenGL context.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/font/GxFont.h"
#include "tests/ui/UITestSupport.h"

namespace uitext {

// The string table every text test reads: "GREETING", "TWO_LINES" (a backslash-n pair) and
// "EMPTY_TEXT" (an empty text).
constexpr const char* kTableId = "UITextTest/strings.str";

inline void loadStringTable() {
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  ensureResourceModules();
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  const std::string text =
      "<TAV><Strings>"
      "<String id=\"GREETING\" text=\"Hello lantern\"/>"
      "<String id=\"TWO_LINES\" text=\"first\\nsecond\"/>"
      "</Strings></TAV>";
  void* buffer = allocateResourceBuffer(text.size());
  std::memcpy(buffer, text.data(), text.size());
  ResourceManager::getInstance()->assignData(TavWString(kTableId), buffer, text.size());
}

// DejaVu Sans at 20 pixels, as a pixmap font (glyphs measured without OpenGL).
inline std::unique_ptr<GxFont> makeFont() {
  std::ifstream in(TAV_SOURCE_DIR "/data/Common/Fonts/DejaVuSans.ttf", std::ios::binary);
  auto bytes = std::make_shared<const std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
  auto font = std::make_unique<GxFont>(GxFont::kClassPixmap, bytes, TavWString("DejaVuSans.ttf"));
  font->setSize(20);
  return font;
}

}  // namespace uitext
