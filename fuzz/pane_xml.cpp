// The pane module's XML readers: the engine string table ("Common/Strings.xml") and a screen's
// connections element. Mode byte bit 0 clear: the rest is a strings file, read into a fresh
// table whose every text is then formatted. Bit 0 set: the rest is a document whose root's first
// "Connections" element is wired over one controller's panes ("Sender", "A", "B"), and every
// signal wired is emitted.
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/UIConnection.h"
#include "engine/panes/UIScreenManager.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"

namespace {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  tavFuzzStartResources();
}

class LayerController : public UIPaneSource {
public:
  explicit LayerController(GxLayerUI* layer) : m_layer(layer) {}
  GxActorUI* findPane(const TavWString& id) const override { return m_layer->findPane(id); }

private:
  GxLayerUI* m_layer;
};

void fuzzStrings(XmlResource& resource) {
  EngineStrings::release();
  EngineStrings::loadStrings(&resource);
  TAV_FUZZ_CHECK(EngineStrings::isLoaded());
  const EngineStrings::Table* table = EngineStrings::getTable();
  TAV_FUZZ_CHECK(table != nullptr);
  const TavWString pair("\\n");
  for (auto* node = table->begin(); node != table->end(); node = table->next(node)) {
    TAV_FUZZ_CHECK(node->value.find(pair) < 0);  // every line break converted
    TAV_FUZZ_CHECK(EngineStrings::getString(node->key) == node->value);
    EngineStrings::formatText(node->key, 1, 22, 333, 4294967295u);
  }
  EngineStrings::release();
}

void fuzzConnections(XmlResource& resource) {
  const TiXmlElement* root = resource.getRootElement();
  const TiXmlElement* element = root ? root->FirstChildElement("Connections") : nullptr;
  GxLayerUI layer;
  for (const char* id : {"Sender", "A", "B"}) {
    GxActorUI* pane = new GxActorUI();
    pane->bind(&layer, TavWString(id), TavWString(id));
    layer.addActor(pane, TavWString(id));
  }
  LayerController controller(&layer);
  TavMap<LayerController*, TavWString> controllers;
  controllers.insert(&controller, TavWString("Menu"));
  UIScreenManager::getInstance();
  loadUIConnections(element, controllers);
  for (auto* pane = layer.getPanes().begin(); pane != layer.getPanes().end(); pane = layer.getPanes().next(pane)) {
    UIConnection* connections = pane->value->getConnections();
    TAV_FUZZ_CHECK(connections != nullptr);
    for (auto* signal = connections->getSignals().begin(); signal != connections->getSignals().end();
         signal = connections->getSignals().next(signal)) {
      const std::string name = TavWStringToChar(signal->key).c_str();
      TAV_FUZZ_CHECK(pane->value->emitSignal(name.c_str(), &layer.getPanes()));
    }
  }
  UIScreenManager::destroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  setUp();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  void* buffer = allocateResourceBuffer(size - 1);
  if (!buffer) return 0;
  if (size > 1) std::memcpy(buffer, data + 1, size - 1);
  XmlResource resource;
  if (!resource.load(buffer, size - 1)) return 0;
  if (mode & 1) {
    fuzzConnections(resource);
  } else {
    fuzzStrings(resource);
  }
  return 0;
}
