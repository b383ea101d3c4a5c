#pragma once
// Fonts for the UI tests, which have no window: DejaVu Sans as a pixmap font (its glyphs are
// made without OpenGL), and a font description loaded through the resource manager so that
// GxFontResource::findFont answers its ids.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"

namespace uitest {

inline std::string sansBytes() {
  std::ifstream in(TAV_SOURCE_DIR "/data/Common/Fonts/DejaVuSans.ttf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// DejaVu Sans at the size, drawn as pixmaps.
inline std::unique_ptr<GxFont> makeSans(int32_t size) {
  const std::string bytes = sansBytes();
  auto shared = std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
  std::unique_ptr<GxFont> font(new GxFont(GxFont::kClassPixmap, shared, TavWString("DejaVuSans.ttf")));
  font->selectUnicode();
  font->setSize(size);
  return font;
}

// While it lives: "UIFonts/fonts.font" describing the pixmap font "Sans" (size 20), loaded from
// the bytes in memory through the resource manager, so that GxFontResource::findFont answers
// "Sans". It registers only the resource classes that are missing, and takes them out again
// with the resource manager when it goes, so later tests register them as they expect.
class SansResource {
public:
  SansResource() {
    ResourceManager::destroyInstance();  // a fresh one, whatever an earlier test left
    FactoryManager* factory = FactoryManager::getInstance();
    m_bData = !factory->isRegistered(DataResource::staticClassID());
    if (m_bData) new (std::nothrow) ClassFactoryInstance<DataResource>(DataResource::staticClassID());
    m_bFont = !factory->isRegistered(GxFontResource::staticClassID());
    if (m_bFont) new (std::nothrow) ClassFactoryInstance<GxFontResource>(GxFontResource::staticClassID());
    XmlResource::setRootElementName(TavWString("TAV"));
    ResourceManager* resources = ResourceManager::getInstance();
    resources->addResourceType(DataResource::staticClassID(), TavWString("ttf"));
    GxFontResource::registerType();
    const auto assign = [resources](const char* resID, const std::string& bytes) {
      void* buffer = allocateResourceBuffer(bytes.size());
      std::memcpy(buffer, bytes.data(), bytes.size());
      resources->assignData(TavWString(resID), buffer, bytes.size());
    };
    assign("UIFonts/DejaVuSans.ttf", sansBytes());
    assign("UIFonts/fonts.font",
           "<TAV><Fonts><Font id=\"Sans\" file=\"UIFonts/DejaVuSans.ttf\" class=\"pixmap\" size=\"20\"/></Fonts></TAV>");
    resources->finishLoading();
  }
  ~SansResource() {
    ResourceManager::destroyInstance();
    if (m_bData) unregisterClassFactory(DataResource::staticClassID());
    if (m_bFont) unregisterClassFactory(GxFontResource::staticClassID());
  }
  SansResource(const SansResource&) = delete;
  SansResource& operator=(const SansResource&) = delete;

  GxFont* font() const { return GxFontResource::findFont(TavWString("Sans")); }

private:
  bool m_bData;
  bool m_bFont;
};

}  // namespace uitest
