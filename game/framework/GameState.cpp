/*
 * Carries a game screen through its life, frame, stylus input and layer order. initFromXML fills
 * the UI manager from the state XML, and addLayers then keeps pointers into that manager, so
 * forgetUIPointers has to run before the manager is deleted. Presses only set flags, which the
 * next update turns into sounds after the UI manager has delivered its events. The glow and dust
 * overlays sit in one record shared by every screen but belong to the UI of a single one. Reload
 * and refresh requests wait as marks in the GameManager until resume consumes them.
 */
#include "game/framework/GameState.h"

#include <cstdio>

#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/Task.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILoader.h"
#include "game/framework/BackHook.h"
#include "game/framework/BufferedEffect.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameUIManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ScreenDataFailure.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/PageEffect.h"

namespace {

// The overlays every screen shares, from the UI of the screen that first had them.
struct SharedOverlays {
  // Both entries point into the owner's UI manager and are invalid once that manager is deleted.
  UILayerPtr* glow = nullptr;
  UILayerPtr* dust = nullptr;
  const GameState* owner = nullptr;  // whose UI holds them
  bool glowHidden = false;
};
SharedOverlays g_overlays;

const char* const kHudLayer = "HudLayer";
const char* const kGlowLayer = "Glow";
const char* const kDustLayer = "Dust";
const char* const kDifficultyKey = "profile.difficulty";
const char* const kHard = "hard";

// Above this a limit counts as more than an hour in hard difficulty.
constexpr double kHourLimit = 3599.999;
// Outside hard difficulty the test is "at or below", so exactly 3600 s counts as short there,
// while in hard difficulty it already counts as long.
constexpr double kHour = 3600.0;

// May be null, so callers test it before they touch the layer lists.
GraphicsManager* graphics() { return GraphicsManager::peekInstance(); }

}  // namespace

TavWString randomClickSound() {
  // Three random bits give 0 to 7, and 5, 6 and 7 are drawn again, so the five sounds stay equally
  // likely; a remainder by 5 would favour the first three. A draw of 4 gives Click5.wav.
  uint32_t n;
  do {
    n = gameRandom.nextInt() & 7u;
  } while (n > 4);
  return TavWString("Sound/Click") + TavWString::fromUnsigned(n + 1) + ".wav";
}

TavWString randomNegativeClickSound() {
  uint32_t n;
  do {
    // Two bits give 0 to 3 and 3 is drawn again, for the same even chance among three sounds.
    n = gameRandom.nextInt() & 3u;
  } while (n == 3);
  return TavWString("Sound/Click_Negative") + TavWString::fromUnsigned(n + 1) + ".wav";
}

// Listeners

void GameState::GameStylusListener::onStylusMove(StylusEvent event) { m_pOwner->onStylusMove(event); }

// A press held back here never sets the pressed flag, so it makes no click sound either.
void GameState::GameStylusListener::onStylusDown(StylusEvent event) {
  if (!m_pOwner->hasRunningEffects()) m_pOwner->onStylusDown(event);
}

// An effect that starts between a press and its release swallows the release, so a screen's
// handlers cannot count on the two coming in pairs.
void GameState::GameStylusListener::onStylusUp(StylusEvent event) {
  if (!m_pOwner->hasRunningEffects()) m_pOwner->onStylusUp(event);
}

// Life

GameState::GameState()
    : m_pLoadingLayer(nullptr),
      m_pSecondLayer(nullptr),
      m_pPopupLayer(nullptr),
      m_bCursorShown(true),
      m_fTimeLimit(0.0),
      m_fTimeLeft(0.0),
      m_fResultDelay(0.0f),
      m_fTimeDelay(0.0f),
      m_iShowInterval(-1),
      m_iRedStart(-1),
      m_iRedInterval(-1),
      m_iLastFlySecond(-1),
      m_globalProperties(nullptr),
      m_musicProperties(nullptr),
      m_stringTable(nullptr),
      m_pLastSlider(nullptr),
      m_pDragSlider(nullptr),
      m_stylusPos(-1.0f, -1.0f),
      m_tooltipPos(16.0f, 742.0f),
      m_bLayersVisible(false),
      m_fClickTimer(0.0f),
      m_bStylusPressed(false),
      m_bNegativeClick(false),
      m_bClickHit(false),
      m_keyListener(this),
      m_stylusListener(this),
      m_pGameLayer(nullptr),
      m_pMainLayer(nullptr),
      m_pHudLayer(nullptr),
      m_bOrphaned(false),
      m_pStateXml(nullptr),
      m_pUIManager(nullptr),
      m_pProfile(nullptr),
      m_fTorchLevel(0.0f),
      m_fTorchSwitch(0.0f),
      m_iClassID(0),
      m_pTimeText(nullptr),
      m_pPauseButton(nullptr),
      m_pPauseText(nullptr),
      m_iRibbonTarget(0),
      m_iPauseTextOffset(0),
      m_bPauseHovered(false) {
  // Made at once, so that the other methods can use the manager without a null test. The name
  // starts as the id of this still empty manager, and initFromXML compares against it later.
  m_pUIManager = new GameUIManager();
  registerWith(m_pUIManager);
  m_name = m_pUIManager->getId();
  m_pProfile = ProfileManager::getInstance();
}

GameState::~GameState() {
  clearBackHook(this);  // the slot never names a screen that is gone
  if (!m_bOrphaned) {
    // peekInstance, because getInstance would create a new manager during the shut-down.
    if (GameManager* manager = GameManager::peekInstance()) manager->unregisterState(m_name, this);
  }
  forgetUIPointers();
  // Has to go before the UI manager, whose game layer holds the curl.
  delete m_pPageCurl;  // leaves the game layer
  m_pPageCurl = nullptr;
  delete m_pUIManager;  // its layers leave the graphics lists
  m_pUIManager = nullptr;
  // Effects still running are deleted without the release and finish calls that a completed one
  // gets.
  for (auto* n = m_effects.begin(); n != m_effects.end(); n = m_effects.next(n)) delete n->value;
  m_effects.clear();
  if (ProfileManager* profile = ProfileManager::peekInstance()) profile->save();
}

void GameState::suspend(bool removeLayers) {
  // The update of the next current screen fills the hook only when it is empty, so it is emptied
  // here.
  clearBackHook();
  hideCursor();
  m_pUIManager->unregisterListeners();
  m_keyListener.unregisterListener();
  m_stylusListener.unregisterListener();
  // Addresses of the members rather than copies, so that the removal below can set the members
  // themselves to null.
  UILayerPtr** held[] = {&m_pMainLayer, &m_pGameLayer, &m_pLoadingLayer, &m_pHudLayer};
  if (removeLayers) {
    for (UILayerPtr** entry : held) {
      removeFromGraphics(gameui::layerOf(*entry));
      *entry = nullptr;
    }
  }
  // After a removal nothing is held any more, so the layers just taken off keep their active and
  // visible state.
  for (UILayerPtr** entry : held) {
    if (UILayer* layer = gameui::layerOf(*entry)) {
      layer->setActive(false);
      layer->setVisible(m_bLayersVisible);
    }
  }
  if (ProfileManager* profile = ProfileManager::peekInstance()) profile->save();
}

void GameState::leaveApplication() {
  if (ProfileManager* profile = ProfileManager::peekInstance()) profile->beginLeave();
}

void GameState::resume() {
  for (UILayerPtr* entry : {m_pGameLayer, m_pMainLayer, m_pLoadingLayer}) {
    if (UILayer* layer = gameui::layerOf(entry)) layer->setActive(true);
  }
  if (GameManager* manager = GameManager::peekInstance()) {
    // Reload comes before refresh because initFromXML sets the refresh mark: a rebuild that passes
    // through it gets its music in this same call. The reload mark is cleared after the work, so a
    // request made during the reload is dropped, while a refresh requested during refresh stays
    // pending.
    if (manager->isReloadPending()) {
      reload();
      manager->clearReloadPending();
    }
    if (manager->isRefreshPending()) {
      manager->clearRefreshPending();
      refresh();
    }
  }
  m_keyListener.registerListener();
  m_stylusListener.registerListener();
  m_pUIManager->registerListeners();
  // From here on the next suspend hides the layers, unless setLayersVisible(true) is called in
  // between.
  m_bLayersVisible = false;
  if (UILayer* hud = gameui::layerOf(m_pHudLayer)) hud->setActive(true);
  // The screen above may have moved the shared overlays beneath its own main layer; this brings
  // them back under this one.
  placeOverlayLayers();
}

void GameState::reload() {
  // Takes the layers off the graphics lists while the pointers to them still hold; only then may
  // the manager be deleted.
  suspend(true);
  unregisterFrom(m_pUIManager);
  forgetUIPointers();
  delete m_pUIManager;
  m_pUIManager = new GameUIManager();
  registerWith(m_pUIManager);
  initState();
  // The suspend took the screen's own listeners off; a screen reloaded while current must go on
  // hearing the stylus (a resume registers them again anyway).
  m_keyListener.registerListener();
  m_stylusListener.registerListener();
}

void GameState::forgetUIPointers() {
  m_pLoadingLayer = m_pSecondLayer = m_pPopupLayer = nullptr;
  m_pGameLayer = m_pMainLayer = m_pHudLayer = nullptr;
  m_pLastSlider = m_pDragSlider = nullptr;
  m_pTimeText = m_pPauseButton = m_pPauseText = nullptr;
  m_globalProperties = m_musicProperties = m_stringTable = nullptr;
  // Only the owner clears the shared entries, after which the next screen with overlays can supply
  // its own. The hidden mark is a setting, not a pointer, so it survives.
  if (g_overlays.owner == this) g_overlays = SharedOverlays{nullptr, nullptr, nullptr, g_overlays.glowHidden};
}

void GameState::serialize(Serializer& serializer) {
  // Does nothing when reading or when the element is refused, so endElement is reached only after
  // a successful beginElement.
  if (!serializer.isWriting() || !serializer.beginElement("State")) return;
  serializer.writeAttribute("id", "GameState");
  m_pUIManager->serialize(serializer);
  serializer.endElement();
}

// The frame

bool GameState::popOnBack(GameState*) {
  GameManager* manager = GameManager::peekInstance();
  if (!manager) return false;
  // Only counts a pop, so the screen is still alive when this returns. The owner is not used: the
  // pop takes the top screen, whichever one installed the handler.
  manager->popStates(1);
  return true;
}

void GameState::update(float seconds) {
  if (!getBackHook()) setBackHook(&GameState::popOnBack, this);
  clampTimeToDifficulty();
  // Halves the distance to the switch value each frame, whatever the frame time: from 0 towards 1
  // it goes 0.5, 0.75, 0.875.
  m_fTorchLevel = (m_fTorchLevel + m_fTorchSwitch) * 0.5f;
  updateEffects(seconds);
  // Runs before the click feedback, so that a hit or negative click set by a UI handler counts in
  // this same frame.
  m_pUIManager->update(secondsToMilliseconds(seconds));
  if (gameui::layerOf(m_pMainLayer)) updateCursor();
  updateClickFeedback(seconds);
  if (m_pPauseButton) updatePauseRibbon(seconds);
  updateOverlays(seconds);
}

void GameState::clampTimeToDifficulty() {
  // The tests read the time left but set both fields. With 7200 s left, hard difficulty sets both
  // to 600, which then count down undisturbed. In any other difficulty, or without a profile, a
  // fresh screen's 0 becomes 432000 in its first update, and so does a time that has sunk to an
  // hour.
  const bool hard = m_pProfile && m_pProfile->getString(TavWString(kDifficultyKey)) == kHard;
  if (hard) {
    if (m_fTimeLeft > kHourLimit) m_fTimeLimit = m_fTimeLeft = kHardTimeLimit;
  } else if (m_fTimeLeft <= kHour) {
    m_fTimeLimit = m_fTimeLeft = kNoTimeLimit;
  }
}

void GameState::updateEffects(float seconds) {
  for (auto* n = m_effects.begin(); n != m_effects.end();) {
    // Fetched first, because erasing n below would lose the way to the next node.
    auto* following = m_effects.next(n);
    BufferedEffect* effect = n->value;
    if (!effect->update(seconds)) {
      // The effect is still in the list during release and finish, so hasRunningEffects counts it
      // until the erase.
      effect->release();
      effect->finish();
      delete effect;
      m_effects.erase(n);
    }
    n = following;
  }
}

void GameState::addEffect(BufferedEffect* effect) {
  // From here updateEffects deletes the effect once its update answers false; until then the
  // stylus listener holds back presses and releases.
  if (effect) m_effects.pushBack(effect);
}

void GameState::updateClickFeedback(float seconds) {
  // A hit outranks a negative click, and both cancel a click sound still waiting.
  if (m_bClickHit) {
    m_fClickTimer = 0.0f;
  } else if (m_bNegativeClick) {
    playFeedbackSound(randomNegativeClickSound());
    m_fClickTimer = 0.0f;
  } else {
    // Counting down comes before arming, so the arming frame's own time is not subtracted. With
    // frames of 0.06 s the timer goes 0.2, 0.14, 0.08, 0.02, -0.04 and sounds in the fourth frame
    // after the press.
    if (m_fClickTimer > 0.0f) {
      m_fClickTimer -= seconds;
      if (m_fClickTimer <= 0.0f) playFeedbackSound(randomClickSound());
    }
    // A press while the timer runs does not restart it, so two quick presses give one sound.
    if (m_bStylusPressed && m_fClickTimer <= 0.0f) m_fClickTimer = kClickDelay;
  }
  // The flags last for one update only; whatever sets them must do so again for the next.
  m_bStylusPressed = false;
  m_bNegativeClick = false;
  m_bClickHit = false;
}

void GameState::playFeedbackSound(const TavWString& name) {
  if (isAudioModuleRunning()) AudioManager::getInstance()->playSound(name, 0, 0);
}

// Input

void GameState::onStylusMove(StylusEvent event) {
  m_stylusPos.set(event.getX(), event.getY());
  if (GameManager* manager = GameManager::peekInstance()) manager->setLastStylusEvent(event);
  if (areTooltipsEnabled()) updateTooltip(event.getX(), event.getY());
}

void GameState::onStylusDown(StylusEvent event) {
  if (GameManager* manager = GameManager::peekInstance()) manager->setLastStylusEvent(event);
  m_bStylusPressed = true;
  m_stylusPos.set(event.getX(), event.getY());
}

void GameState::onStylusUp(StylusEvent event) {
  // The pressed flag stays set, so a press and release between two updates still count as a click.
  if (GameManager* manager = GameManager::peekInstance()) manager->setLastStylusEvent(event);
  m_stylusPos.set(event.getX(), event.getY());
}

// The state XML

void GameState::initFromXML(const TavWString& path) {
  // A resource of another type also gives null here and is treated like a missing file.
  m_pStateXml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(path));
  // A screen is built only from a whole state XML and with its fonts; a damaged one is not shown
  // empty or half built: the player is told which file is damaged and the game ends
  // (reportScreenDataFailure).
  const TiXmlDocument* document = m_pStateXml ? m_pStateXml->getDocument() : nullptr;
  const TiXmlElement* element =
      document && !document->Error() ? m_pStateXml->getElement(TavWString("UIManager"), TavWString()) : nullptr;
  // The missing document is tested first, since the later branches call methods on it.
  if (!document && isStateXmlOptional()) {
    // A screen that goes on without a UI of its own (the intro goes on to the menu).
    logMessage("WARNING: State XML \"%s\" is not there - Screen left empty", TavWStringToChar(path).c_str());
  } else if (!document) {
    // Any other screen would stay empty, with nothing to click: a dead end.
    reportScreenDataFailure(path, "is not there");
  } else if (document->Error()) {
    char cause[200];
    std::snprintf(cause, sizeof cause, "does not parse (%s at row %d, column %d)", document->ErrorDesc(),
                  document->ErrorRow(), document->ErrorCol());
    reportScreenDataFailure(path, cause);
  } else if (!element) {
    reportScreenDataFailure(path, "has no \"UIManager\" element");
  } else {
    TAV_ASSERT_MSG(m_pUIManager, "m_pUIManager is NULL");
    UILoader::load(m_pStateXml, element, m_pUIManager);
    m_pUIManager->setActiveLayer(m_pUIManager->getInitLayer());
    // A text whose font did not load would draw nothing.
    TavWString fontFile;
    const char* fontCause = nullptr;
    if (findTextWithFailedFont(fontFile, fontCause)) reportScreenDataFailure(fontFile, fontCause);
  }
  m_globalProperties = m_pUIManager->findStyle(TavWString("global_properties"));
  m_musicProperties = m_pUIManager->findStyle(TavWString("music_properties"));
  m_stringTable = m_pUIManager->findStyle(TavWString("string_table"));
  GameManager* manager = GameManager::getInstance();
  // The music is not started here: the mark leaves it to a later refresh, once the screen is
  // current.
  manager->setRefreshPending();
  // A screen built again under another name (or none) leaves its old entry first: left behind,
  // it would outlive the screen.
  const TavWString name = m_pUIManager->getId();
  if (name != m_name) {
    // unregisterState removes a named entry whichever screen holds it, so the entry is removed
    // only while it is still this screen's. Without a name the screen sits in the unnamed list,
    // where it is looked up by pointer.
    if (m_name.isEmptyString() || manager->findNamedState(m_name) == this) manager->unregisterState(m_name, this);
  }
  m_name = name;
  // The answer is not tested, because a screen without a name is kept and still answered with
  // false.
  manager->registerState(m_name, this);
}

bool GameState::findTextWithFailedFont(TavWString& file, const char*& cause) const {
  const TavMap<UILayerPtr, TavWString>& layers = m_pUIManager->getLayers();
  for (auto* layer = layers.begin(); layer != layers.end(); layer = layers.next(layer)) {
    // Entries whose layer is not loaded yet are passed over, so their texts are not checked by
    // this call.
    if (!layer->value.m_pLayer) continue;
    const UILayer::ActorList& actors = layer->value.m_pLayer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      const UIActorText* text = dynamic_cast<const UIActorText*>(n->value);
      if (text && GxFontResource::findFailedFont(text->getFontId(), file, cause)) return true;
    }
  }
  return false;
}

void GameState::preloadResources(const TavWString& path) { GameManager::getInstance()->preloadXmlResources(path); }

void GameState::refresh() {
  // Without the style, or with "bg_music" absent or empty, nothing is called and the music already
  // playing goes on.
  if (!m_musicProperties) return;
  UIAttribute* music = m_musicProperties->getAttribute("bg_music");
  if (!music || music->m_value.isEmptyString()) return;
  UIAttribute* fade = m_musicProperties->getAttribute("bg_music_fadeIn");
  if (isAudioModuleRunning()) AudioManager::getInstance()->playMusic(music->m_value, -1, fade ? fade->asInt() : 0);
}

// Layers

void GameState::showLayer(UILayer* layer) {
  if (!layer) return;
  layer->setActive(true);
  GraphicsManager* g = graphics();
  if (!g) return;
  // A layer listed twice would be drawn twice and stay listed after its deletion.
  if (gameui::isActiveLayer(g, layer)) {
    g->moveLayerToTop(layer);
  } else {
    g->addLayer(layer);
  }
}

void GameState::removeFromGraphics(UILayer* layer) {
  GraphicsManager* g = graphics();
  if (layer && g && gameui::isActiveLayer(g, layer)) g->removeLayer(layer);
}

void GameState::addLayers() {
  // Each showLayer puts its layer on top, so the order of the calls here is the drawing order from
  // bottom to top.
  m_pGameLayer = m_pUIManager->findLayerPtr(m_gameLayerName);
  showLayer(gameui::layerOf(m_pGameLayer));
  initHUD();
  if (GameManager* manager = GameManager::peekInstance()) {
    const TavWString key("addLayers");
    const TavWString extra = manager->getValue(key);
    if (!extra.isEmptyString()) {
      // Removed before use, so the extra layers go to one screen only, the next to add its layers.
      // A value "A,B" has two fields and shows A, then B above it.
      manager->removeValue(key);
      const int32_t count = extra.countFields(',');
      for (int32_t i = 0; i < count; ++i)
        showLayer(gameui::layerOf(m_pUIManager->findLayerPtr(extra.getField(i, ','))));
    }
  }
  addOverlayLayers();
  m_pMainLayer = m_pUIManager->findLayerPtr(m_mainLayerName);
  showLayer(gameui::layerOf(m_pMainLayer));
  m_pLoadingLayer = m_pUIManager->findLayerPtr(m_loadingLayerName);
  showLayer(gameui::layerOf(m_pLoadingLayer));
  // A hidden glow that was already listed has not been moved so far; this puts it in its place
  // below the main layer.
  placeOverlayLayers();
}

void GameState::initHUD() {
  m_pHudLayer = m_pUIManager->findLayerPtr(TavWString(kHudLayer));
  showLayer(gameui::layerOf(m_pHudLayer));
  initHUDActors();
}

void GameState::addOverlayLayers() {
  if (!g_overlays.glow || !g_overlays.dust) {
    UILayerPtr* glow = m_pUIManager->findLayerPtr(TavWString(kGlowLayer));
    UILayerPtr* dust = m_pUIManager->findLayerPtr(TavWString(kDustLayer));
    if (glow || dust) {
      // Taken as a pair even when one is null, because a single owner stands for both and
      // forgetUIPointers drops them together.
      g_overlays.glow = glow;
      g_overlays.dust = dust;
      g_overlays.owner = this;
      resetOverlayFade();
    }
  }
  showLayer(gameui::layerOf(g_overlays.dust));
  if (UILayer* glow = gameui::layerOf(g_overlays.glow)) {
    if (!g_overlays.glowHidden) {
      showLayer(glow);
    } else if (GraphicsManager* g = graphics(); g && !gameui::isActiveLayer(g, glow)) {
      g->addLayer(glow);
    }
  }
}

void GameState::placeOverlayLayers() {
  GraphicsManager* g = graphics();
  UILayer* main = gameui::layerOf(m_pMainLayer);
  if (!g || !main || !gameui::isActiveLayer(g, main)) return;
  // Each move lands directly below the main layer, so dust goes first and ends up beneath the
  // glow.
  for (UILayerPtr* overlay : {g_overlays.dust, g_overlays.glow}) {
    UILayer* layer = gameui::layerOf(overlay);
    if (layer && layer != main && gameui::isActiveLayer(g, layer)) g->moveLayerBelow(layer, main);
  }
}

void GameState::setLayersVisible(bool visible) {
  for (UILayerPtr* entry : {m_pGameLayer, m_pMainLayer, m_pHudLayer, m_pLoadingLayer}) {
    if (UILayer* layer = gameui::layerOf(entry)) layer->setVisible(visible);
  }
  // Remembered for suspend, which applies it again to the layers; the shared overlays are not
  // touched here.
  m_bLayersVisible = visible;
}

UILayerPtr* GameState::getGlowOverlay() { return g_overlays.glow; }
UILayerPtr* GameState::getDustOverlay() { return g_overlays.dust; }
// Only stores the mark; a glow already showing stays as it is, and addOverlayLayers reads the mark
// the next time.
void GameState::setGlowHidden(bool hidden) { g_overlays.glowHidden = hidden; }
bool GameState::isGlowHidden() { return g_overlays.glowHidden; }
