#pragma once
// A font description for the UI tests, which have no window: while a FontResourceScope lives,
// "UIFonts/fonts.font" describes the pixmap font "Sans" (DejaVu Sans, 20 pixels; its glyphs are
// made without OpenGL), loaded from bytes in memory through the resource manager, so that
// GxFontResource::findFont answers "Sans". The resource modules and the font resource class stay
// registered for the rest of the process, as the other UI tests expect.
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"
#include "tests/ui/UITestSupport.h"

namespace uitest {

class FontResourceScope {
public:
  FontResourceScope() {
    ensureResourceModules();
    XmlResource::setRootElementName(TavWString("TAV"));
    ResourceManager* resources = ResourceManager::getInstance();
    if (!FactoryManager::getInstance()->isRegistered(GxFontResource::staticClassID())) {
      new (std::nothrow) ClassFactoryInstance<GxFontResource>(GxFontResource::staticClassID());
      GxFontResource::registerType();
    }
    std::ifstream in(TAV_SOURCE_DIR "/data/Common/Fonts/DejaVuSans.ttf", std::ios::binary);
    assign("UIFonts/DejaVuSans.ttf", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    assign(
        "UIFonts/fonts.font",
        "<TAV><Fonts><Font id=\"Sans\" file=\"UIFonts/DejaVuSans.ttf\" class=\"pixmap\" size=\"20\"/></Fonts></TAV>");
    resources->finishLoading();
  }
  ~FontResourceScope() { ResourceManager::getInstance()->unloadResource(TavWString("UIFonts/")); }
  FontResourceScope(const FontResourceScope&) = delete;
  FontResourceScope& operator=(const FontResourceScope&) = delete;

  GxFont* font() const { return GxFontResource::findFont(TavWString("Sans")); }

private:
  static void assign(const char* resID, const std::string& bytes) {
    void* buffer = allocateResourceBuffer(bytes.size());
    std::memcpy(buffer, bytes.data(), bytes.size());
    ResourceManager::getInstance()->assignData(TavWString(resID), buffer, bytes.size());
  }
};

}  // namespace uitest
