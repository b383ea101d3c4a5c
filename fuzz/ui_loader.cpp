// The UI loader on arbitrary XML text: every "UIManager" element of the document read into a
// manager (includes, inherits, styles, handler sets, layers and actors, the classes made by
// name), its initial layer activated, scripted input delivered over a few updates, the texts
// reloaded and the whole written back. Whatever the data, nothing asserts or runs away (chains
// that loop and handlers that re-send their own events included).
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/XmlResource.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIManager.h"
#include "fuzz/FuzzSupport.h"

namespace {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  registerUIClasses();
}

void input(UIManager& manager, int32_t type, uint16_t x, uint16_t y, uint32_t code) {
  PCInputEvent event;
  event.setType(type);
  event.setPosition(x, y);
  event.setCode(code);
  manager.onInputEvent(event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  setUp();
  XmlResource resource;
  void* buffer = allocateResourceBuffer(size);
  if (size) std::memcpy(buffer, data, size);
  if (!resource.load(buffer, size)) return 0;
  const TiXmlElement* root = resource.getRootElement();
  if (!root) return 0;
  for (const TiXmlElement* e = root->FirstChildElement("UIManager"); e; e = e->NextSiblingElement("UIManager")) {
    UIManager manager;
    UILoader::load(&resource, e, &manager);
    manager.setActiveLayer(manager.getInitLayer());
    for (int i = 0; i < 10; ++i) manager.update(16);
    static const uint16_t kPoints[][2] = {{0, 0}, {10, 10}, {100, 100}, {512, 384}, {1023, 767}};
    for (const auto& p : kPoints) {
      input(manager, PCInputEvent::StylusDown, p[0], p[1], 0);
      input(manager, PCInputEvent::StylusMove, p[1], p[0], 0);
      input(manager, PCInputEvent::StylusUp, p[0], p[1], 0);
      input(manager, PCInputEvent::KeyDown, 0, 0, 0x1B);
      input(manager, PCInputEvent::KeyUp, 0, 0, 0x1B);
      manager.update(16);
      if (UILayer* layer = manager.getActiveLayer()) layer->update(0.016f);
    }
    UILoader::reloadTexts(&resource, e, &manager);
    manager.setLoadAll(false);
    manager.update(16);
    XmlTreeWriter writer;
    manager.serialize(writer);
    TAV_FUZZ_CHECK(writer.balanced());
  }
  return 0;
}
