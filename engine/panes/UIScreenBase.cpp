/*
 * Builds one screen from XML and keeps its layers and controllers in two maps keyed by name;
 * showing, hiding, suspending and resuming all look up or walk those maps. Names on the two shared
 * lists mark entries that several of these walks leave alone and that unloadShared deletes early.
 * Texts come from a static table used by all screens, while sound settings are kept per screen.
 * Order matters: the XML resource must be set before layers that inherit are read, strings must be
 * loaded before applyLocIDs translates the panes, and controllers must exist before
 * loadConnections wires them.
 */
#include "engine/panes/UIScreenBase.h"

#include <cstring>
#include <new>

#include <tinyxml.h>

#include "engine/core/math/Random.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/Clock.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/panes/GxUIResource.h"
#include "engine/panes/PaneStateReaders.h"
#include "engine/panes/UIConnection.h"

const char* const UIScreenBase::kStringsFile = "Common/Strings.xml";

namespace {
const char* const kLoadingScreen = "LoadingScreen";
const char* const kDefaultSoundFile = "ZRTEnglish.brsar";

const char* const kSystemTextIDs[] = {
    "NULL",           "Line1",           "Line2",           "Line3",           "Line4",      "DVD:Fatal1",
    "DVD:Fatal2",     "DVD:Fatal3",      "DVD:Fatal4",      "DVD:Retry1",      "DVD:Retry2", "DVD:Retry3",
    "DVD:Retry4",     "DVD:DemoNoDisc1", "DVD:DemoNoDisc2", "DVD:DemoNoDisc3", "DVD:DemoNoDisc4",
    "DVD:NoDisc1",    "DVD:NoDisc2",     "DVD:NoDisc3",     "DVD:NoDisc4",     "DVD:Load1",  "DVD:Load2",
    "DVD:Load3",      "DVD:Load4",       "LoadingText",     "LoadingDot1",     "LoadingDot2", "LoadingDot3",
    "Rotation"};

GraphicsManager* graphics() { return GraphicsManager::peekInstance(); }

// Copies the converted text into a std::string, because the converter is a temporary and its
// buffer must not be used once it is gone.
std::string utf8(const TavWString& text) { return TavWStringToChar(text).c_str(); }

// createUILayer hands this function to PaneStateReaders as a callback. The nothrow new gives null
// when memory runs out, so the result needs a test before use.
GxUIBaseController* makeController(State* owner, GxLayerUI* layer) {
  return new (std::nothrow) GxUIBaseController(owner, layer);
}


}  // namespace

UIScreenBase::UIScreenBase()
    : m_pXMLStateElement(nullptr),
      m_pXMLResource(nullptr),
      m_bLoadingScreenLoaded(false),
      m_bLoadingScreenActive(false),
      m_bPopOnLeave(true),
      m_pLoadingController(nullptr) {
  // The table is static: the first screen creates it and later ones find it in place.
  // loadStringElement creates it again if releaseStrings has deleted it.
  if (!s_pStrings) s_pStrings = new (std::nothrow) ParamMap();
  TavRandom::getInstance().seed(getTimeMilliseconds());
  for (const char* id : kSystemTextIDs) m_systemTextIDs.add(TavWString(id));
}

UIScreenBase::~UIScreenBase() {
  for (auto* node = m_layers.begin(); node != m_layers.end(); node = m_layers.next(node)) {
    if (!node->value) continue;
    if (GraphicsManager* manager = graphics()) manager->removeLayer(node->value);
    delete node->value;
  }
  m_layers.clear();
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    delete node->value;
  }
  m_controllers.clear();
  // A virtual call made in a destructor reaches this class's own version, so an override in a
  // derived screen does not run here.
  clearLoadingScreen();
  // The array holds plain pointers to maps made by loadSoundConfig. The screen owns them, so they
  // are deleted one by one.
  for (uint32_t i = 0; i < m_listenerParams.size(); ++i) delete m_listenerParams[i];
}

// Compares names one after another, which costs a full scan for each name that is not shared. It
// serves both the layer list and the controller list.
bool UIScreenBase::isShared(const TavArray<TavWString>& list, const TavWString& id) const {
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list[i] == id) return true;
  }
  return false;
}

// Shared layers are passed over and so keep running while this screen is suspended. A pop and a
// plain suspend are treated alike.
void UIScreenBase::suspend(bool popping) {
  (void)popping;
  GraphicsManager* manager = graphics();
  if (!manager) return;
  for (auto* node = m_layers.begin(); node != m_layers.end(); node = m_layers.next(node)) {
    if (node->value && !isShared(m_sharedLayers, node->key)) manager->suspendLayer(node->value);
  }
}

// Unshared layers are resumed, the counterpart of suspend. Shared layers were not suspended; they
// are registered as loading layers instead, provided the loading screen has been built.
void UIScreenBase::resume() {
  if (GraphicsManager* manager = graphics()) {
    // Must come before the loop, which registers this screen's own loading layers; clearing
    // afterwards would throw them away again.
    manager->clearLoadingLayers();
    for (auto* node = m_layers.begin(); node != m_layers.end(); node = m_layers.next(node)) {
      if (!node->value) continue;
      if (!isShared(m_sharedLayers, node->key)) {
        manager->resumeLayer(node->value);
      } else if (m_bLoadingScreenLoaded) {
        manager->addLoadingLayer(node->value);
      }
    }
  }
  // Runs even without a GraphicsManager and includes shared controllers, unlike the layer walk
  // above.
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    if (node->value) node->value->markFirstFrame();
  }
}

// Hides the "NoHome" controller if the screen has one, then runs hooks 2 and 3 in that order. A
// derived screen whose handlesInit returns true takes over that part, and neither hook is called
// from here.
void UIScreenBase::initScreen() {
  if (GxUIBaseController* noHome = findController(TavWString("NoHome"))) noHome->setHidden();
  if (!handlesInit()) {
    onInitHook2();
    onInitHook3();
  }
}

void UIScreenBase::renderLoadingFrame() {
  if (GraphicsManager* manager = graphics()) manager->renderLoadingFrame();
}

void UIScreenBase::onPaneEnter(uint8_t player, GxActorUI* pane) {
  (void)player;
  // Buttons get 0.5 here and 1.0 in onPaneLeave; other pane types are left unchanged. Players are
  // not counted, so with two pointers on one button the latest event decides the value.
  if (pane && pane->getPaneType() == GxActorUI::kPaneButton) pane->setFloatAttribute(0.5f);
}

void UIScreenBase::onPaneLeave(uint8_t player, GxActorUI* pane) {
  (void)player;
  if (pane && pane->getPaneType() == GxActorUI::kPaneButton) pane->setFloatAttribute(1.0f);
}

// Gives the helper both maps, this screen as state and as listener, and the controller callback.
// initUILayers looks the controller up right after this call, so it has to be in the map on
// return.
GxLayerUI* UIScreenBase::createUILayer(const TiXmlElement* element, const char* id, const char* arcFile,
                                       const char* layout) {
  PaneStateReaders::LayerTables tables{m_layers, m_controllers, this, this, &makeController, {"TW GxActorUI", ""}};
  return PaneStateReaders::createLayer(tables, element, id, arcFile, layout);
}

void UIScreenBase::initUILayers(const TiXmlElement* layers) {
  // Each layer is built; the one named "LoadingScreen" marks the loading screen.
  class Builder : public PaneStateReaders::LayerVisitor {
  public:
    explicit Builder(UIScreenBase& screen) : m_screen(screen) {}
    void onLayer(const TiXmlElement* layer) override {
      const char* id = layer->Attribute("id");
      m_screen.createUILayer(layer, id, layer->Attribute("arcFile"), layer->Attribute("layout"));
      // The id is tested first because strcmp must not be given a null pointer, and the attribute
      // may be absent.
      if (id && std::strcmp(id, kLoadingScreen) == 0) {
        // This lookup works only after createUILayer, which is what brings the controller into
        // being.
        m_screen.m_pLoadingController = m_screen.findController(TavWString(kLoadingScreen));
        m_screen.m_bLoadingScreenLoaded = true;
        logMessage("Loading screen is now loaded");
      }
    }

  private:
    UIScreenBase& m_screen;
  };
  Builder builder(*this);
  // The resource is passed along so that "inheritsFrom" can be followed to other elements; set it
  // with setXMLResource beforehand.
  PaneStateReaders::readLayerGroups(layers, m_pXMLResource, "inheritsFrom", builder);
}



// Layers come first because applyLocIDs walks m_layers and would find no panes to translate in an
// empty map.
void UIScreenBase::initUILayersAndTexts(const TiXmlElement* layers) {
  initUILayers(layers);
  applyLocIDs();
}

// Uses getString as the translator, so loadStrings should already have run; with an empty table
// each lookup gives an empty text.
void UIScreenBase::applyLocIDs() { PaneStateReaders::translateTextPanes(m_layers, &getString, false); }

// An absent name gives null rather than an error, and showLayer and hideLayer then do nothing.
GxLayerUI* UIScreenBase::findLayer(const TavWString& id) const {
  auto* node = m_layers.find(id);
  return node != m_layers.end() ? node->value : nullptr;
}

GxUIBaseController* UIScreenBase::findController(const TavWString& id) const {
  auto* node = m_controllers.find(id);
  return node != m_controllers.end() ? node->value : nullptr;
}

void UIScreenBase::showLayer(const TavWString& id) {
  if (GxLayerUI* layer = findLayer(id)) layer->show();
}

void UIScreenBase::hideLayer(const TavWString& id) {
  if (GxLayerUI* layer = findLayer(id)) layer->hide();
}

// Shared layers are skipped here; they reach the GraphicsManager as loading layers through resume.
void UIScreenBase::addLayersToGraphics() {
  for (auto* node = m_layers.begin(); node != m_layers.end(); node = m_layers.next(node)) {
    if (!node->value || isShared(m_sharedLayers, node->key)) continue;
    GraphicsManager::getInstance()->addLayer(node->value);
  }
}

void UIScreenBase::showAllControllers() {
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    if (node->value) node->value->show(false);
  }
}

// Not the mirror of showAllControllers: that one shows shared controllers too, while this one
// leaves them visible.
void UIScreenBase::hideAllControllers() {
  for (auto* node = m_controllers.begin(); node != m_controllers.end(); node = m_controllers.next(node)) {
    if (node->value && !isShared(m_sharedControllers, node->key)) node->value->hide(false);
  }
}

// An unknown name is logged here, whereas hideController ignores it silently. The pane versions
// below follow the same pattern.
void UIScreenBase::showController(const TavWString& id) {
  if (GxUIBaseController* controller = findController(id)) {
    controller->show(false);
  } else {
    logMessage("TW unable to show UIBaseController '%s'", utf8(id).c_str());
  }
}

void UIScreenBase::hideController(const TavWString& id, bool instant) {
  if (GxUIBaseController* controller = findController(id)) controller->hide(instant);
}

void UIScreenBase::showControllerPane(const TavWString& controller, const TavWString& pane) {
  if (GxUIBaseController* found = findController(controller)) {
    found->showPane(pane);
  } else {
    logMessage("TW unable to show UIBaseController->actor '%s'->'%s'", utf8(controller).c_str(), utf8(pane).c_str());
  }
}

void UIScreenBase::hideControllerPane(const TavWString& controller, const TavWString& pane) {
  if (GxUIBaseController* found = findController(controller)) found->hidePane(pane);
}

// Each shared layer leaves the GraphicsManager before it is deleted, so the manager is not left
// drawing a dead layer. The name lists are kept, so a layer built later under the same name counts
// as shared again.
void UIScreenBase::unloadShared() {
  for (uint32_t i = 0; i < m_sharedLayers.size(); ++i) {
    auto* node = m_layers.find(m_sharedLayers[i]);
    // Covers names that were never built and names listed twice, whose layer is already gone on
    // the second pass.
    if (node == m_layers.end()) continue;
    if (node->value) {
      if (GraphicsManager* manager = graphics()) manager->removeLayer(node->value);
    }
    m_layers.removeAndDelete(m_sharedLayers[i]);
  }
  for (uint32_t i = 0; i < m_sharedControllers.size(); ++i) m_controllers.removeAndDelete(m_sharedControllers[i]);
}

void UIScreenBase::loadConnections(const TiXmlElement* element) { loadUIConnections(element, m_controllers); }

// Deleting the table, nulling the pointer and clearing the flag belong together: the null lets the
// table be created again, and the flag lets loadStrings read the file again.
void UIScreenBase::releaseStrings() {
  delete s_pStrings;
  s_pStrings = nullptr;
  s_bStringsLoaded = false;
}

// The flag is set at the end whatever was found, so one call counts for all screens and later
// calls return at once until releaseStrings.
void UIScreenBase::loadStrings() {
  if (s_bStringsLoaded) return;
  if (m_pXMLStateElement) {
    const XmlResource* strings =
        dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kStringsFile)));
    if (strings) {
      // This element is read before "Menu", and the first text stored for an id is kept, so it
      // wins where both define the same id.
      loadStringElement(strings->getElement(TavWString("Strings"), TavWString()));
      if (const TiXmlElement* menu = strings->getElement(TavWString("Strings"), TavWString("Menu"))) {
        loadStringElement(menu);
      } else {
        logMessage("*** NO <Strings id='Menu'> defined in Strings.xml");
      }
    }
  }
  s_bStringsLoaded = true;
}

void UIScreenBase::loadStringElement(const TiXmlElement* strings) {
  if (!strings) return;
  if (!s_pStrings) s_pStrings = new (std::nothrow) ParamMap();
  if (!s_pStrings) return;
  for (const TiXmlElement* entry = strings->FirstChildElement("String"); entry;
       entry = entry->NextSiblingElement("String")) {
    const char* raw = entry->Attribute("text");
    TavWString text(raw);
    bool found = false;
    convertLineBreaks(text, found);
    const TavWString key(entry->Attribute("id"));
    // The first entry wins. With id "A" given as "one" and then as "two", the table keeps "one"
    // and the log shows A --> two.
    if (s_pStrings->find(key) != s_pStrings->end()) {
      logMessage("TW: duplicate string in Strings.xml:   %s  --> %s", utf8(key).c_str(), raw ? raw : "");
      continue;
    }
    // The map takes the value first and the key second. Line breaks are already converted, so
    // getString returns text ready for use.
    s_pStrings->insert(text, key);
  }
}

// A missing table and an unknown id both give an empty text, so callers cannot tell the two apart.
TavWString UIScreenBase::getString(const TavWString& id) {
  if (!s_pStrings) return TavWString();
  auto* node = s_pStrings->find(id);
  return node != s_pStrings->end() ? node->value : TavWString();
}

// The filler gets four values each time, and omitted ones are 0: a call with only 7 passes {7, 0,
// 0, 0}.
TavWString UIScreenBase::translateWithValues(const TavWString& id, uint32_t value1, uint32_t value2, uint32_t value3,
                                             uint32_t value4) {
  const uint32_t values[4] = {value1, value2, value3, value4};
  return EngineStrings::fillVariables(getString(id), values);
}

void UIScreenBase::convertLineBreaks(TavWString& text, bool& found) { EngineStrings::convertLineBreaks(text, found); }

// Groups and listeners are added to the arrays without clearing them, so a second call adds to
// what the first one read.
void UIScreenBase::loadSoundConfig(const TiXmlElement* sound) {
  if (!sound) {
    logMessage("MQ: (WARNING) <Sound> tag doesn't exist.");
    return;
  }
  readParams(m_soundParams, sound);
  if (const TiXmlElement* groups = sound->FirstChildElement("Groups")) {
    for (const TiXmlElement* group = groups->FirstChildElement("Group"); group;
         group = group->NextSiblingElement("Group")) {
      const char* id = group->Attribute("id");
      if (!id) continue;
      const char* file = group->Attribute("file");
      SoundGroup entry;
      // A group with an absent or empty "file" falls back to the default sound file; a group
      // without an id was already skipped above.
      entry.file = TavWString(file && *file ? file : kDefaultSoundFile);
      entry.id = TavWString(id);
      m_soundGroups.add(entry);
    }
  }
  if (const TiXmlElement* sound3D = sound->FirstChildElement("Sound3D")) {
    // Goes into the same map as the properties of the "Sound" element, so both share one set of
    // keys. Listeners get a map each.
    readParams(m_soundParams, sound3D);
    for (const TiXmlElement* listener = sound3D->FirstChildElement("Listener"); listener;
         listener = listener->NextSiblingElement("Listener")) {
      ParamMap* params = new (std::nothrow) ParamMap();
      if (!params) continue;
      readParams(*params, listener);
      m_listenerParams.add(params);
    }
  }
}

void UIScreenBase::readParams(ParamMap& params, const TiXmlElement* element) {
  PaneStateReaders::readProperties(params, element);
}

void UIScreenBase::setParam(ParamMap& params, const TavWString& key, const TavWString& value) {
  PaneStateReaders::setProperty(params, key, value);
}

// The map written to comes second here, while readParams and setParam take it first.
void UIScreenBase::copyParams(const ParamMap& source, ParamMap& target) {
  PaneStateReaders::copyProperties(source, target);
}

float UIScreenBase::readFloatChild(const TiXmlElement* element, const char* child) {
  return PaneStateReaders::readFloatChild(element, child);
}

int32_t UIScreenBase::readIntChild(const TiXmlElement* element, const char* child) {
  return PaneStateReaders::readIntChild(element, child);
}
