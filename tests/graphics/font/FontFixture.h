#pragma once
// The image-resource fixture with plain data files (the TrueType files) and the engine's XML
// root tags, DejaVu Sans and Sans Mono below the data folder, and helpers that write and load a
// font description. The sample's DejaVu Sans is cut down to the characters the game shows; the
// whole face (Debian's fonts-dejavu-core) is there too, for texts beyond them.
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"
#include "tests/graphics/image/ImageResourceFixture.h"

class FontFixture : public ImageResourceFixture {
protected:
  static constexpr const char* kSans = "Fonts/DejaVuSans.ttf";
  static constexpr const char* kMono = "Fonts/DejaVuSansMono.ttf";
  static constexpr const char* kWholeSans = "Fonts/DejaVuSansWhole.ttf";

  void SetUp() override {
    ImageResourceFixture::SetUp();
    if (!FactoryManager::getInstance()->getClassFactory(DataResource::staticClassID())) {
      new (std::nothrow) ClassFactoryInstance<DataResource>(DataResource::staticClassID());
    }
    if (!FactoryManager::getInstance()->getClassFactory(XmlResource::staticClassID())) {
      new (std::nothrow) ClassFactoryInstance<XmlResource>(XmlResource::staticClassID());
    }
    resources->addResourceType(DataResource::staticClassID(), TavWString("ttf"));
    XmlResource::setRootElementName(TavWString("TAV"));
    XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
    data.write(kSans, sansBytes());
    data.write(kMono, readFile(TAV_SOURCE_DIR "/data/Common/Fonts/DejaVuSansMono.ttf"));
    data.write(kWholeSans, wholeSansBytes());
    resources->loadPackage(TavWString("Fonts"), false, false);
  }

  static std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static const std::string& sansBytes() {
    static const std::string* bytes = new std::string(readFile(TAV_SOURCE_DIR "/data/Common/Fonts/DejaVuSans.ttf"));
    return *bytes;
  }
  static const std::string& wholeSansBytes() {
    static const std::string* bytes = new std::string(readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return *bytes;
  }

  // Writes "<folder>/<name>.font" holding the Font elements, loads the folder as a package and
  // runs the post-load step.
  GxFontResource* loadFonts(const std::string& folder, const std::string& fontElements,
                            const std::string& name = "fonts") {
    const std::string resID = folder + "/" + name + ".font";
    data.write(resID, "<TAV><Fonts>" + fontElements + "</Fonts></TAV>");
    resources->loadPackage(TavWString(folder.c_str()), false, false);
    resources->finishLoading();
    return resource<GxFontResource>(resID.c_str());
  }
};
