#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

const char* const kClassNames[GxFont::kClassCount] = {"bitmap",  "pixmap",  "outline", "polygon",
                                                       "extrude", "texture", "buffer"};

void registerFontType() {
  if (!FactoryManager::getInstance()->getClassFactory(GxFontResource::staticClassID())) {
    new (std::nothrow) ClassFactoryInstance<GxFontResource>(GxFontResource::staticClassID());
  }
  ResourceManager* manager = ResourceManager::getInstance();
  if (manager->getResourceClassID(TavWString("font")) == 0) GxFontResource::registerType();
}

}  // namespace

// tavtool font DATA RESID [TEXT] [-v]: builds the fonts of a font description as the game does
// and prints each one (ids in order): its class, size, ascender, descender and line height in
// pixels, and with a text (UTF-8) the text's advance and the width and height of its bounding
// box. The measures come from an outline font of the same bytes and size (the glyph outlines are
// the same in every class, and it needs no OpenGL context). Exit code 1 when the file is not a
// font description, does not parse (the file, row and column on stderr), holds no font, or the
// engine left one of its fonts out (the reason on stderr).
static int runFont(int argc, char** argv) {
  bool verbose = false;
  const char* positional[3];
  const int count = tavtoolParseArgs(argc, argv, positional, 2, 3, verbose);
  if (count < 0) return tavtoolUsage(argv[0]);

  if (!tavtoolOpenData("font", positional[0], verbose)) return 1;
  registerFontType();
  TavResource* resource = tavtoolLoadResource("font", positional[0], positional[1]);
  if (!resource) return 1;
  GxFontResource* fonts = dynamic_cast<GxFontResource*>(resource);
  if (!fonts) {
    std::fprintf(stderr, "tavtool font: %s is not a font description\n", positional[1]);
    return 1;
  }
  // A description that does not parse is refused whole, although the engine builds the fonts of
  // the part before the fault: the rest of the file, fonts among it, is lost.
  if (const TiXmlDocument* document = fonts->getDocument()) {
    if (document->Error()) {
      std::fprintf(stderr, "tavtool font: %s: does not parse: %s at row %d, column %d\n",
                   TavWStringToChar(fonts->getResID()).c_str(), document->ErrorDesc(), document->ErrorRow(),
                   document->ErrorCol());
      return 1;
    }
  }
  // What the engine refuses while it builds the fonts (a missing file, a size out of range) is
  // left out of the description: said on stderr, and the exit code is 1.
  const size_t problemsBefore = tavtoolEngineProblems().size();
  ResourceManager::getInstance()->finishLoading();
  const std::vector<std::string> problems(tavtoolEngineProblems().begin() + static_cast<std::ptrdiff_t>(problemsBefore),
                                          tavtoolEngineProblems().end());
  for (const std::string& problem : problems) std::fprintf(stderr, "tavtool font: %s\n", problem.c_str());
  const GxFontResource::FontMap& map = fonts->getFonts();
  if (map.count() == 0) {
    std::fprintf(stderr, "tavtool font: %s holds no font\n", positional[1]);
    return 1;
  }
  const TavWString text(positional[2] ? positional[2] : "");
  for (auto* node = map.begin(); node != map.end(); node = map.next(node)) {
    const GxFont::Data& data = node->value->getData();
    GxFont outline(GxFont::kClassOutline, data.fileBytes, data.fileName);
    outline.selectUnicode();
    outline.setSize(data.size);
    std::printf("%s class=%s size=%d ascender=%.3f descender=%.3f lineHeight=%.3f",
                TavWStringToChar(node->key).c_str(), kClassNames[data.fontClass], data.size, outline.getAscender(),
                outline.getDescender(), outline.getLineHeight());
    if (positional[2]) {
      float lowerX, lowerY, upperX, upperY;
      outline.getBBox(text, lowerX, lowerY, upperX, upperY);
      std::printf(" advance=%.3f width=%.3f height=%.3f", outline.getAdvance(text), upperX - lowerX,
                  upperY - lowerY);
    }
    std::printf("\n");
  }
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tavtool font: write failed\n");
    return 1;
  }
  if (!problems.empty()) {
    std::fprintf(stderr, "tavtool font: %s: the engine left out part of the description\n", positional[1]);
    return 1;
  }
  return 0;
}

TAVTOOL_COMMAND(font, "font DATA RESID [TEXT] [-v]  the fonts of a font description and a text's measures", runFont);
