// The pane controllers' and screens' XML readers. Mode byte, low two bits: 0: the rest is a
// document whose first "UIActor" element builds a controller on a fresh layer, which is then
// shown, hidden and updated; 1: the rest is a screen's XML resource whose first "UILayers"
// element builds a screen's layers and controllers (following "inheritsFrom" within the
// document), then its "Connections", "Sound" and "Strings" elements are read; 2: the rest is a
// screen-flow description read by a fresh screen manager, which then runs a few frames and
// requests every screen it read.
#include <cstring>

#include <tinyxml.h>

#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/panes/PanesModule.h"
#include "engine/panes/UIScreenBase.h"
#include "engine/panes/UIScreenManager.h"
#include "fuzz/FuzzSupport.h"

namespace {

const char* const kArc = "Panes/fuzz.arc";

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  initResourceModule();
  initPlatformModule();
  initPanesModule();
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  void* bytes = allocateResourceBuffer(3);
  if (!bytes) return;
  std::memcpy(bytes, "ARC", 3);
  ResourceManager::getInstance()->assignData(TavWString(kArc), bytes, 3);
}

class FuzzScreen : public UIScreenBase {
public:
  explicit FuzzScreen(XmlResource* resource) {
    setXMLResource(resource);
    m_pXMLStateElement = resource->getRootElement();
  }
};

const TiXmlElement* first(const XmlResource& resource, const char* tag) {
  const TiXmlElement* root = resource.getRootElement();
  return root ? root->FirstChildElement(tag) : nullptr;
}

void fuzzController(const XmlResource& resource) {
  GxLayerUI layer;
  GxUIBaseController controller(nullptr, &layer);
  controller.initFromXML(first(resource, "UIActor"), nullptr);
  controller.hide(false);
  controller.update(0.016f);
  controller.show(false);
  controller.update(0.016f);
  for (uint8_t player = 0; player < 4; ++player) controller.hideCursor(player);
  TAV_FUZZ_CHECK(!controller.isShowing() || !controller.isHiding());
}

void fuzzScreen(XmlResource& resource) {
  UIScreenBase::releaseStrings();
  FuzzScreen screen(&resource);
  screen.initUILayersAndTexts(first(resource, "UILayers"));
  screen.loadConnections(first(resource, "Connections"));
  screen.loadSoundConfig(first(resource, "Sound"));
  UIScreenBase::loadStringElement(first(resource, "Strings"));
  for (auto* node = screen.getControllers().begin(); node != screen.getControllers().end();
       node = screen.getControllers().next(node)) {
    TAV_FUZZ_CHECK(node->value != nullptr);
    TAV_FUZZ_CHECK(node->value->getLayer() != nullptr);
  }
  screen.hideAllControllers();
  screen.showAllControllers();
  screen.unloadShared();
  UIScreenBase::releaseStrings();
}

void fuzzFlow(const XmlResource& resource) {
  UIScreenManager* screens = UIScreenManager::getInstance();
  screens->init(&resource);
  for (auto* node = screens->getScreens().begin(); node != screens->getScreens().end();
       node = screens->getScreens().next(node)) {
    screens->update(16);
    screens->goToScreen(node->value->stateID);
  }
  screens->update(16);
  UIScreenManager::destroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  setUp();
  if (size == 0) return 0;
  const uint8_t mode = data[0] & 3;
  void* buffer = allocateResourceBuffer(size - 1);
  if (!buffer) return 0;
  if (size > 1) std::memcpy(buffer, data + 1, size - 1);
  XmlResource resource;
  if (!resource.load(buffer, size - 1)) return 0;
  if (mode == 0) {
    fuzzController(resource);
  } else if (mode == 1) {
    fuzzScreen(resource);
  } else if (mode == 2) {
    fuzzFlow(resource);
  }
  return 0;
}
