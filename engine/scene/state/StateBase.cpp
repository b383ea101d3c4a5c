/*
 * Takes a scene state from its loading screen to its own UI and sounds. load fills the layer and
 * controller maps from the base XML and records the ids present at that moment as the loading
 * screen, so a derived state has to build its own layers after load. isLoading is then polled: it
 * waits, runs initState once and hands the remaining layers to the GraphicsManager. suspend,
 * resume, hideStateControllers and releaseLoadingScreen use the recorded ids to tell the two
 * groups apart.
 */
#include "engine/scene/state/StateBase.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <tinyxml.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"

const char* const StateBase::kBaseXmlFile = "Framework/Common/StateBase.xml";
const char* const StateBase::kSoundFile = "Common/Sound.xml";
const char* const StateBase::kSoundEffectPresetsFile = "Common/SoundEffectPresets.xml";

namespace {
const char* const kLoadingScreenId = "LoadingScreen";
const char* const kCursorLayerId = "CursorLayer";
const char* const kNoHomeId = "NoHome";

// The names the loading-screen update reads by position; the phases' text keys and the panes
// and animation of the loading phase that would follow them are not defined.
const char* const kLoadingScreenNames[] = {"NULL",        "Line1",       "Line2",       "Line3",      "Line4",
                                           "LoadingText", "LoadingDot1", "LoadingDot2", "LoadingDot3", "Rotation"};
// Positions past the line keys: the panes hidden outside the loading phase and its animation.
constexpr uint32_t kPhasePanesFirst = 25;
// The text keys of phases 0 to 4 take positions 5 to 24, four for each phase, which is why the
// pane names start at 25.
constexpr uint32_t kPhasePanesLast = 28;
constexpr uint32_t kPhaseAnimation = 29;

// Returns a std::string, which copies the characters before the temporary converter dies; a
// caller's c_str() then lasts through its log call.
std::string utf8(const TavWString& text) { return TavWStringToChar(text).c_str(); }

// The factory that initUILayers hands to PaneStateReaders. A failed allocation gives null instead
// of throwing.
GxUIBaseController* makeController(State* owner, GxLayerUI* layer) {
  return new (std::nothrow) GxUIController(owner, layer);
}

// Visits the entries in map order and passes over null values. The next node is read from the
// current one after the visit, so a visitor may delete the value but must not remove the entry.
template <class Map, class Visit>
void forEach(Map& map, Visit visit) {
  for (auto* node = map.begin(); node != map.end(); node = map.next(node)) {
    if (node->value) visit(node->key, node->value);
  }
}
}  // namespace

StateBase::StateBase()
    : m_pCursorLayer(nullptr),
      m_pXMLStateElement(nullptr),
      m_pBaseXml(nullptr),
      m_bInitialised(false),
      m_uFramesToWait(0),
      m_iFrameCounter(0),
      m_bLoadingScreenLoaded(false),
      m_bLoadingScreenShown(false),
      m_bTextLinesShown(false),
      m_pLoadingScreen(nullptr),
      m_bReady(false) {
  // The order of the names matters: updateLoadingScreen finds panes and text keys by their
  // position in this list.
  for (const char* name : kLoadingScreenNames) m_loadingScreenNames.add(TavWString(name));
}

StateBase::~StateBase() {
  forEach(m_layers, [](const TavWString&, GxLayerUI* layer) {
    // A layer leaves the manager before it is deleted, so that the manager is not left with a
    // pointer to freed memory. Without a manager the layer is still deleted.
    if (GraphicsManager* manager = GraphicsManager::peekInstance()) manager->removeLayer(layer);
    delete layer;
  });
  // The values are already deleted, so the map holds dangling pointers until this call.
  m_layers.clear();
  forEach(m_controllers, [](const TavWString&, GxUIBaseController* controller) { delete controller; });
  m_controllers.clear();
  m_bLoadingScreenShown = false;
  clearSounds();
}

// Compares with the ids recorded at the end of load. The answer is false for every id before that,
// and again once releaseLoadingScreen has emptied the list.
bool StateBase::isLoadingLayer(const TavWString& id) const {
  for (uint32_t i = 0; i < m_loadingLayerNames.size(); ++i) {
    if (m_loadingLayerNames[i] == id) return true;
  }
  return false;
}

bool StateBase::isLoadingController(const TavWString& id) const {
  for (uint32_t i = 0; i < m_loadingControllerNames.size(); ++i) {
    if (m_loadingControllerNames[i] == id) return true;
  }
  return false;
}

const TavWString* StateBase::loadingScreenName(uint32_t position) const {
  return position < m_loadingScreenNames.size() ? &m_loadingScreenNames[position] : nullptr;
}

// Layers of the loading screen are left alone, and popping makes no difference here.
void StateBase::suspend(bool popping) {
  (void)popping;
  GraphicsManager* manager = GraphicsManager::peekInstance();
  if (!manager) return;
  forEach(m_layers, [&](const TavWString& id, GxLayerUI* layer) {
    if (!isLoadingLayer(id)) manager->suspendLayer(layer);
  });
}

void StateBase::resume() {
  onLayersShown();
  if (GraphicsManager* manager = GraphicsManager::peekInstance()) {
    // The loading list is emptied and then refilled from this state's layers, so repeated resumes
    // do not add the same layer twice.
    manager->clearLoadingLayers();
    forEach(m_layers, [&](const TavWString& id, GxLayerUI* layer) {
      if (!isLoadingLayer(id)) {
        manager->resumeLayer(layer);
      } else if (m_bLoadingScreenLoaded) {
        manager->addLoadingLayer(layer);
      }
    });
  }
  // Applies to the loading controllers too, and also when there is no GraphicsManager.
  forEach(m_controllers, [](const TavWString&, GxUIBaseController* controller) { controller->markFirstFrame(); });
}

void StateBase::update(float seconds) {
  (void)seconds;
  const StateManager* states = StateManager::peekInstance();
  // m_bReady is a latch: once loading is over and no transition is pending it becomes true, and
  // later calls do not reset it. A missing StateManager counts as no pending transition.
  if (!s_bLoading && !(states && states->isTransitionPending())) m_bReady = true;
}

void StateBase::load() {
  m_pBaseXml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kBaseXmlFile)));
  // The cast gives null both for a missing resource and for one that is not XML. Leaving here
  // means no layers, no strings and empty loading lists.
  if (!m_pBaseXml) {
    TAV_LOG_AT("ERROR: Unable to find xml resource: StateBase.xml");
    return;
  }
  m_pXMLStateElement = m_pBaseXml->getElement(TavWString("State"), TavWString("StateBase"));
  if (!m_pXMLStateElement) {
    TAV_LOG_AT("ERROR: Unable to find <State> element in StateBase.xml");
    return;
  }
  if (const TiXmlElement* layers = m_pXMLStateElement->FirstChildElement("UILayers")) loadUILayers(layers);
  loadStrings();

  // Everything built so far is the loading screen.
  GraphicsManager* manager = GraphicsManager::peekInstance();
  if (manager) manager->clearLoadingLayers();
  // This records whatever the maps hold now. A layer or controller added before this point would
  // be treated as part of the loading screen and be deleted with it by releaseLoadingScreen.
  forEach(m_layers, [&](const TavWString& id, GxLayerUI* layer) {
    if (manager) manager->addLoadingLayer(layer);
    m_loadingLayerNames.add(id);
  });
  if (manager) manager->setLoading(true);
  forEach(m_controllers, [&](const TavWString& id, GxUIBaseController* controller) {
    m_loadingControllerNames.add(id);
    controller->hide(true);
    controller->show(false);
  });
  // Stays false when the XML had no layer with the id "LoadingScreen", even if other layers were
  // built.
  m_bLoadingScreenShown = m_bLoadingScreenLoaded;
}

// Meant to be called repeatedly, since each call advances the wait by one frame. With resources
// complete and m_uFramesToWait at 2, the first two calls return true while the count drops to 0;
// the third initialises and returns false. Later calls skip both branches but still render a
// loading frame.
bool StateBase::isLoading() {
  SetHeap heap(kHeapGeneral);
  GraphicsManager* manager = GraphicsManager::peekInstance();
  ResourceManager* resources = ResourceManager::getInstance();
  if (!m_bInitialised && resources->isLoadComplete() && m_uFramesToWait == 0) {
    // Resources are finished before initState, which already fetches the sound description from
    // the ResourceManager.
    resources->finishLoading();
    TAV_LOG_AT("calling initState");
    onBeforeInitState();
    initState();
    onLayersShown();
    // The flag is shared by all states and is cleared only after initState and onLayersShown. If
    // an earlier call had to wait, code run from those two still sees it set.
    s_bLoading = false;
    m_bInitialised = true;
    forEach(m_layers, [&](const TavWString& id, GxLayerUI* layer) {
      // The loading layers were given to the manager's loading list by load, so only the state's
      // own layers are added.
      if (manager && !isLoadingLayer(id)) manager->addLayer(layer);
    });
    if (manager) manager->setLoading(false);
  } else if (!m_bInitialised) {
    if (manager) manager->setLoading(true);
    updateLoadingScreen(kLoadingPhase);
    s_bLoading = true;
  }
  if (m_uFramesToWait > 0) --m_uFramesToWait;
  if (manager) manager->renderLoadingFrame();
  return !m_bInitialised;
}

// Can run more than once, because reinitState calls it again; an override should tolerate that.
void StateBase::initState() {
  if (GxUIBaseController* noHome = findController(TavWString(kNoHomeId))) noHome->hide(true);
  loadSounds();
  onSoundsLoaded();
}

void StateBase::loadUILayers(const TiXmlElement* layers) {
  readUILayers(layers);
  // The whole layer map is passed, so layers from earlier calls go through the translation again
  // along with the new ones.
  PaneStateReaders::translateTextPanes(m_layers, &EngineStrings::getString, true);
}

// Inherited groups are looked up in the base XML even when the given element comes from a derived
// state's own document, so m_pBaseXml should be set by load first.
void StateBase::readUILayers(const TiXmlElement* layers) {
  class Builder : public PaneStateReaders::LayerVisitor {
  public:
    explicit Builder(StateBase& state) : m_state(state) {}
    void onLayer(const TiXmlElement* element) override {
      const char* id = element->Attribute("id");
      GxLayerUI* layer = m_state.initUILayers(element, id, element->Attribute("arcFile"), element->Attribute("layout"));
      const char* visible = element->Attribute("visible");
      // Only the exact text "false" hides the layer. Without the attribute, or with a value such
      // as "False", it stays as it was created.
      if (layer && visible && std::strcmp(visible, "false") == 0) layer->hide();
      if (id && std::strcmp(id, kLoadingScreenId) == 0) {
        // The controller is looked up after initUILayers, which is what enters it in the map. It
        // may be null while the loaded flag is true, so users of m_pLoadingScreen test both.
        m_state.m_pLoadingScreen = m_state.findController(TavWString(kLoadingScreenId));
        m_state.m_bLoadingScreenLoaded = true;
        logMessage("Loading screen is now loaded");
      }
    }

  private:
    StateBase& m_state;
  };
  Builder builder(*this);
  PaneStateReaders::readLayerGroups(layers, m_pBaseXml, "inheritFrom", builder);
}

GxLayerUI* StateBase::initUILayers(const TiXmlElement* element, const char* id, const char* arcFile,
                                   const char* layout) {
  char prefix[160];
  // The log prefix is cut to fit the buffer when the source path is long, and it lives only until
  // this method returns.
  std::snprintf(prefix, sizeof(prefix), "TW initUILayers(%s@%d): ", __FILE__, __LINE__);
  PaneStateReaders::LayerTables tables{m_layers, m_controllers, this, this, &makeController, {"TW initUILayers", prefix}};
  return PaneStateReaders::createLayer(tables, element, id, arcFile, layout);
}

// Null for an unknown id. The by-id methods below rely on this and leave the state unchanged on a
// miss; only showController and showControllerPane also log it.
GxUIBaseController* StateBase::findController(const TavWString& id) const {
  auto* node = m_controllers.find(id);
  return node != m_controllers.end() ? node->value : nullptr;
}

GxLayerUI* StateBase::findLayer(const TavWString& id) const {
  auto* node = m_layers.find(id);
  return node != m_layers.end() ? node->value : nullptr;
}

void StateBase::showLayer(const TavWString& id) {
  if (GxLayerUI* layer = findLayer(id)) layer->show();
}

void StateBase::hideLayer(const TavWString& id) {
  if (GxLayerUI* layer = findLayer(id)) layer->hide();
}

void StateBase::showController(const TavWString& id) {
  if (GxUIBaseController* controller = findController(id)) {
    controller->show(false);
  } else {
    logMessage("TW unable to show GxUIController '%s'", utf8(id).c_str());
  }
}

void StateBase::hideController(const TavWString& id, bool instant) {
  if (GxUIBaseController* controller = findController(id)) controller->hide(instant);
}

void StateBase::showControllerPane(const TavWString& controller, const TavWString& pane) {
  if (GxUIBaseController* found = findController(controller)) {
    found->showPane(pane);
  } else {
    logMessage("TW unable to show GxUIController->actor '%s'->'%s'", utf8(controller).c_str(), utf8(pane).c_str());
  }
}

void StateBase::hideControllerPane(const TavWString& controller, const TavWString& pane) {
  if (GxUIBaseController* found = findController(controller)) found->hidePane(pane);
}

void StateBase::setControllerPaneText(const TavWString& controller, const TavWString& pane, const TavWString& text) {
  if (GxUIBaseController* found = findController(controller)) found->setPaneText(pane, text, false);
}

// Includes the controllers of the loading screen, unlike hideStateControllers, which spares them.
void StateBase::showAllControllers() {
  forEach(m_controllers, [](const TavWString&, GxUIBaseController* controller) { controller->show(false); });
}

void StateBase::hideStateControllers() {
  forEach(m_controllers, [&](const TavWString& id, GxUIBaseController* controller) {
    if (!isLoadingController(id)) controller->hide(false);
  });
}

GxUIBaseController* StateBase::getCursorLayer() {
  // Only a successful lookup is kept, so a cursor controller built later is still found.
  // releaseLoadingScreen resets the pointer if it deletes that controller.
  if (!m_pCursorLayer) m_pCursorLayer = findController(TavWString(kCursorLayerId));
  return m_pCursorLayer;
}

void StateBase::showCursorLayer() {
  GxUIBaseController* cursor = getCursorLayer();
  if (!cursor) return;
  cursor->show(false);
  // Shows the cursors of players 0 to 3 on this one controller, whereas StateBase::showCursor
  // addresses every controller.
  for (uint8_t player = 0; player < kPlayers; ++player) cursor->showCursor(player);
}

void StateBase::hideCursor(uint8_t player) {
  forEach(m_controllers, [&](const TavWString&, GxUIBaseController* controller) { controller->hideCursor(player); });
}

void StateBase::showCursor(uint8_t player) {
  forEach(m_controllers, [&](const TavWString&, GxUIBaseController* controller) { controller->showCursor(player); });
}

void StateBase::hideAllCursors() {
  for (uint8_t player = 0; player < kPlayers; ++player) hideCursor(player);
}

// Changes no state: it logs and, if there is a "NoHome" controller, plays its "All" animation.
void StateBase::goHome() {
  TAV_LOG_AT("ZP: NO HOME");
  if (GxUIBaseController* noHome = findController(TavWString(kNoHomeId))) noHome->playRootAnimation(TavWString("All"));
}

void StateBase::releaseLoadingScreen() {
  GraphicsManager* manager = GraphicsManager::peekInstance();
  for (uint32_t i = 0; i < m_loadingLayerNames.size(); ++i) {
    auto* node = m_layers.find(m_loadingLayerNames[i]);
    if (node == m_layers.end()) continue;
    // The layer pointer must reach the manager before the next call deletes the layer.
    if (manager && node->value) manager->removeLayer(node->value);
    m_layers.removeAndDelete(m_loadingLayerNames[i]);
  }
  for (uint32_t i = 0; i < m_loadingControllerNames.size(); ++i) {
    auto* node = m_controllers.find(m_loadingControllerNames[i]);
    if (node == m_controllers.end()) continue;
    // The cached pointers are cleared before the controller they refer to is deleted, so
    // getCursorLayer and updateLoadingScreen do not use freed memory.
    if (node->value == m_pLoadingScreen) m_pLoadingScreen = nullptr;
    if (node->value == m_pCursorLayer) m_pCursorLayer = nullptr;
    m_controllers.removeAndDelete(m_loadingControllerNames[i]);
  }
  // Emptied last, as the loops above read the ids from these lists. A second call then finds
  // nothing to release. m_bLoadingScreenLoaded stays true, so it does not prove that the
  // controller still exists.
  m_loadingLayerNames.resize(0);
  m_loadingControllerNames.resize(0);
}

void StateBase::updateLoadingScreen(uint32_t phase) {
  // In the loading phase the screen appears only while the pop-up flag is set. Otherwise each poll
  // from isLoading ends here with the loading controllers hidden.
  if (!s_bPopupLoading && phase == kLoadingPhase) {
    if (m_pLoadingScreen) m_pLoadingScreen->hide(false);
    for (uint32_t i = 0; i < m_loadingControllerNames.size(); ++i) hideController(m_loadingControllerNames[i]);
    return;
  }
  for (uint32_t i = 0; i < m_loadingControllerNames.size(); ++i) showController(m_loadingControllerNames[i]);
  if (!m_bLoadingScreenLoaded || !m_pLoadingScreen) {
    logMessage("The loading screen is not loaded yet");
    return;
  }
  m_pLoadingScreen->show(false);
  for (uint32_t k = 1; k <= 4; ++k) {
    // All four line panes are hidden first, so a line without text in the new phase does not keep
    // showing the previous one.
    if (const TavWString* pane = loadingScreenName(k)) m_pLoadingScreen->hidePane(*pane);
  }
  if (phase != kLoadingPhase) {
    for (uint32_t k = kPhasePanesFirst; k <= kPhasePanesLast; ++k) {
      if (const TavWString* pane = loadingScreenName(k)) m_pLoadingScreen->hidePane(*pane);
    }
    m_pLoadingScreen->stopRootAnimation();
    // Remembers that another phase stopped the animation. The next loading phase restarts it once
    // and clears the flag; without it, every poll would start the animation again.
    m_bTextLinesShown = true;
  } else if (m_bTextLinesShown) {
    if (const TavWString* pane = loadingScreenName(kPhasePanesFirst)) m_pLoadingScreen->showPane(*pane);
    if (const TavWString* animation = loadingScreenName(kPhaseAnimation)) m_pLoadingScreen->playRootAnimation(*animation);
    m_bTextLinesShown = false;
  }
  // A key past the end of the list is an empty line.
  const TavWString* emptyMarker = loadingScreenName(kEmptyLineMarker);
  for (uint32_t k = 1; k <= 4; ++k) {
    const TavWString* key = loadingScreenName(4 * phase + 4 + k);
    const TavWString* pane = loadingScreenName(k);
    if (!key || !pane) continue;
    const TavWString text = EngineStrings::getString(*key);
    // The translated text, not the key, is compared with the marker at position 0, so a text
    // reading "NULL" also leaves its line hidden.
    if (text.isEmptyString() || (emptyMarker && text == *emptyMarker)) continue;
    m_pLoadingScreen->setPaneText(*pane, text, false);
    m_pLoadingScreen->showPane(*pane);
  }
}

void StateBase::loadStrings() { EngineStrings::loadStrings(m_pXMLStateElement != nullptr); }

TavWString StateBase::getString(const TavWString& id) { return EngineStrings::getString(id); }

void StateBase::clearSounds() {
  m_soundProperties.clear();
  // The array holds owning raw pointers, so each table is deleted before the array is shortened.
  // The groups are held by value and need no such step.
  for (uint32_t i = 0; i < m_listenerProperties.size(); ++i) delete m_listenerProperties[i];
  m_listenerProperties.resize(0);
  m_soundGroups.resize(0);
}

void StateBase::loadSounds() {
  // A state reads the description again when it rebuilds itself: the new reading replaces the
  // old one instead of listing every group twice.
  clearSounds();
  loadSoundEffectPresets(kSoundEffectPresetsFile);
  const XmlResource* sound =
      dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kSoundFile)));
  // The old description has been cleared by now, so a missing or non-XML sound file leaves the
  // state with no groups or listener tables.
  if (!sound) return;
  readSoundElement(sound->getElement(TavWString("Sound"), TavWString("Sound")));
}

void StateBase::readSoundElement(const TiXmlElement* sound) {
  if (!sound) {
    logMessage("MQ: (WARNING) <Sound> tag doesn't exist.");
    return;
  }
  readSoundProperties(m_soundProperties, sound);
  if (const TiXmlElement* groups = sound->FirstChildElement("Groups")) {
    for (const TiXmlElement* group = groups->FirstChildElement("Group"); group;
         group = group->NextSiblingElement("Group")) {
      const char* id = group->Attribute("id");
      if (!id) continue;
      const char* path = group->Attribute("path");
      if (!path || !*path) {
        TAV_LOG_AT("ERROR: Should specify a path for all sound resources (group \"%s\")", id);
        continue;
      }
      const char* level = group->Attribute("level");
      SoundGroup entry;
      entry.path = TavWString(path);
      entry.id = TavWString(id);
      // An absent or empty level becomes kNoSoundLevel, which keeps it distinct from an explicit
      // level="0".
      entry.level = level && *level ? stringToInt(level) : kNoSoundLevel;
      // Ids are not compared with earlier entries, so two groups with the same id are both listed.
      m_soundGroups.add(entry);
    }
  }
  if (const TiXmlElement* sound3D = sound->FirstChildElement("Sound3D")) {
    // Goes into the same table as the properties of "Sound" itself, so the two elements share one
    // set of names.
    readSoundProperties(m_soundProperties, sound3D);
    for (const TiXmlElement* listener = sound3D->FirstChildElement("Listener"); listener;
         listener = listener->NextSiblingElement("Listener")) {
      PropertyMap* properties = nullptr;
      {
        // The inner block limits the audio heap to the allocation of the table object; its
        // properties are read after the block has ended.
        SetHeap heap(kHeapAudio);
        properties = new (std::nothrow) PropertyMap();
      }
      // A listener whose table cannot be allocated is left out, so positions in
      // m_listenerProperties may not match the order of the elements.
      if (!properties) continue;
      readSoundProperties(*properties, listener);
      // The array now owns the table, and clearSounds frees it.
      m_listenerProperties.add(properties);
    }
  }
}

// This and the static helpers below hold no state of their own; they forward to PaneStateReaders,
// so a change in parsing there reaches them all.
void StateBase::readSoundProperties(PropertyMap& properties, const TiXmlElement* element) {
  PaneStateReaders::readProperties(properties, element);
}

void StateBase::setSoundProperty(PropertyMap& properties, const TavWString& name, const TavWString& value) {
  PaneStateReaders::setProperty(properties, name, value);
}

void StateBase::copySoundProperties(const PropertyMap& source, PropertyMap& target) {
  PaneStateReaders::copyProperties(source, target);
}

float StateBase::readFloatElement(const TiXmlElement* element, const char* child) {
  return PaneStateReaders::readFloatChild(element, child);
}

int32_t StateBase::readIntElement(const TiXmlElement* element, const char* child) {
  return PaneStateReaders::readIntChild(element, child);
}
