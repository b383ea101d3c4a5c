#include <cstdio>
#include <string>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxAnimUI.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIResource.h"
#include "engine/panes/PanesModule.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

// A line break shown as the two characters the data file uses for it.
std::string shown(const TavWString& text) {
  std::string out;
  const TavWStringToChar utf8(text);
  for (const char* c = utf8.c_str(); *c; ++c) {
    if (*c == '\n') {
      out += "\\n";
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace

// tavtool panes DATA LAYOUT [-v]: the pane module as the engine states see it. Loads the
// "Common" package and prints the engine string table read from "Common/Strings.xml" (id and
// text, line breaks shown as backslash-n), then loads the ".arc" layout LAYOUT
// ("PACKAGE/FILE.arc"), selects it on a pane layer with a root pane and an animation, and prints
// what the layer holds. Exits with 1 when the layout is not a layout resource.
static int runPanes(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2];
  if (!tavtoolParseDataArgs(argc, argv, positional, verbose)) return tavtoolUsage(argv[0]);

  if (!tavtoolOpenData("panes", positional[0], verbose)) return 1;
  initPanesModule();
  ResourceManager::getInstance()->loadPackage(TavWString("Common"), false, false);
  EngineStrings::loadStrings(true);
  // The layout first: nothing is printed for a layout that cannot be had.
  TavResource* resource = tavtoolLoadResource("panes", positional[0], positional[1]);
  GxUIResource* layout = dynamic_cast<GxUIResource*>(resource);
  if (!layout) {
    if (resource) std::fprintf(stderr, "tavtool panes: %s is not a pane layout (.arc)\n", positional[1]);
    shutdownPanesModule();
    return 1;
  }
  const EngineStrings::Table* strings = EngineStrings::getTable();
  std::printf("strings: %u\n", strings ? strings->size() : 0u);
  if (strings) {
    for (auto* node = strings->begin(); node != strings->end(); node = strings->next(node)) {
      std::printf("  %s = %s\n", TavWStringToChar(node->key).c_str(), shown(node->value).c_str());
    }
  }

  // A text with a numeric variable, as a pane would show it for one and for several.
  for (uint32_t count : {1u, 3u}) {
    std::printf("ITEMS_LEFT(%u) = %s\n", count,
                shown(EngineStrings::formatText(TavWString("ITEMS_LEFT"), count)).c_str());
  }

  GxLayerUI layer;
  const bool selected = layer.setLayout(layout, TavWString("MainMenu"));
  GxActorUIText* root = new GxActorUIText();
  root->bind(&layer, TavWString("RootPane"), TavWString("RootPane"));
  root->setLocID("TITLE");
  root->addAnimation(TavWString("In"), TavWString("MainMenu_In"), layout);
  layer.addActor(root, TavWString("RootPane"));
  std::printf("layout %s: %zu bytes, layer type %d, %s\n", positional[1], layout->getDataSize(),
              static_cast<int>(layer.getType()), selected ? "selected" : "refused");
  for (auto* node = layer.getPanes().begin(); node != layer.getPanes().end(); node = layer.getPanes().next(node)) {
    GxActorUIText* text = dynamic_cast<GxActorUIText*>(node->value);
    const TavWString* locID = text ? text->getLocID() : nullptr;
    std::printf("  pane %s (%s), %u animation(s), text \"%s\"\n", TavWStringToChar(node->key).c_str(),
                node->value->getClassName(), node->value->getAnimations().size(),
                locID ? shown(EngineStrings::getString(*locID)).c_str() : "");
  }
  layer.clearPanes();
  shutdownPanesModule();
  return 0;
}

TAVTOOL_COMMAND(panes, "panes DATA LAYOUT [-v]  print the engine strings and a pane layout as the engine reads them",
                runPanes);
