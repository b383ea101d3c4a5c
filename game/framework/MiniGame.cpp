/*
 * Carries what the mini-games share around their own play: resources and layers coming in, the
 * steps of a frame, the result screen, the points and the way out. A game passes its frame through
 * stepResultPause and then runClock, and the two are joined by m_fResultDelay, whose sign is the
 * state: zero is play, above zero is a running pause, below zero is a result already due or shown.
 * The skip path zeroes the points and still goes through commitScore, so a skipped and a finished
 * game leave the profile by one route. Layer entries are kept as pointers and looked through on
 * each use, since the layer behind one may be absent.
 */
#include "game/framework/MiniGame.h"

#include <tinyxml.h>

#include <cmath>
#include <limits>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BackHook.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/ResultScreen.h"

namespace {

const char* const kCommonPackage = "MinigameCommon";
const char* const kCommonLayer = "MinigameCommonLayer";
const char* const kMinigameHudLayer = "MinigameHudLayer";
const char* const kMiniGameHudLayer = "HudLayer";
const char* const kSkipButton = "SKIP_BTN";
const char* const kSkipButtonText = "SKIP_BTN_text";
const char* const kPointsKey = "currentPoints";
const char* const kNextAutoPlayKey = "incrementNextAutoPlay";

// The element's "timelimit" in seconds, as a whole number or a decimal one; false when the
// element or the attribute is missing or the attribute is no number.
bool readTimeLimit(const TiXmlElement* element, bool wholeSeconds, double& seconds) {
  // On a missing element or attribute, seconds keeps the value it came with, so the caller can try
  // one element after another with the same variable. A whole-second read stops at the decimal
  // point: "90.5" gives 90.
  if (!element) return false;
  if (!wholeSeconds) return element->QueryDoubleAttribute("timelimit", &seconds) == TIXML_SUCCESS;
  int value = 0;
  if (element->QueryIntAttribute("timelimit", &value) != TIXML_SUCCESS) return false;
  seconds = value;
  return true;
}

}  // namespace

UILayer* MiniGame::loadedLayer(UILayerPtr* entry) { return entry ? entry->m_pLayer : nullptr; }

// The layout name table

bool LayoutNameTable::add(const TavWString& name) {
  // A name of exactly m_uMaxLength units still fits; one unit more is refused. Nothing here looks
  // for duplicates, so a repeated name takes a second place in the table.
  if (name.length() > m_uMaxLength) {
    logMessage("WARNING: %s: Layout name \"%s\" is longer than %u characters - Skipped", m_owner,
               TavWStringToChar(name).c_str(), m_uMaxLength);
    return false;
  }
  // Checked before the append, so the table never grows past m_uMaxCount.
  if (m_names.size() >= m_uMaxCount) {
    logMessage("WARNING: %s: Layout holds more than %u names - \"%s\" skipped", m_owner, m_uMaxCount,
               TavWStringToChar(name).c_str());
    return false;
  }
  m_names.add(name);
  return true;
}

// The mini-game base

const char* const MiniGame::kHiddenHudActors[13] = {
    "paperbg", "lockit", "lockit_shadow", "score", "score_shadow", "points", "points_shadow",
    "timer", "timer_shadow", "bonus", "pauseButton", "pauseText", "lockittext"};

void MiniGame::returnToMenu() {
  MainMenu* menu = MainMenu::getInstance();
  if (!menu) {
    logMessage("WARNING: MiniGame: No main menu - Menu button ignored");
    return;
  }
  menu->returnToMainMenu();
}

MiniGame::MiniGame()
    : m_iPoints(0),
      m_bCompleted(false),
      m_pCommonLayer(nullptr),
      m_pMinigameHud(nullptr),
      m_iSkipDelayFrames(0),
      m_fSkipDelay(0.0f) {}

MiniGame::~MiniGame() {}

void MiniGame::load() {
  if (MainMenu* menu = MainMenu::getInstance()) menu->unloadMenuResources();
  ResourceManager::getInstance()->loadPackage(TavWString(kCommonPackage), false, false);
}

void MiniGame::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  // Without "global_properties" the four timing fields keep the values they had; with it, a
  // missing attribute sets its field to 0.
  if (!m_globalProperties) return;
  const char* const names[] = {"show_interval", "red_start", "red_interval", "time_delay"};
  // Filled in the order of names; the assignments below read it by fixed index, so both must
  // change together.
  UIAttribute* values[4];
  for (uint32_t i = 0; i < 4; ++i) {
    values[i] = m_globalProperties->getAttribute(names[i]);
    if (!values[i]) {
      logMessage("WARNING: MiniGame: \"global_properties\" of \"%s\" has no \"%s\" - 0 used",
                 TavWStringToChar(path).c_str(), names[i]);
    }
  }
  m_iShowInterval = values[0] ? values[0]->asInt() : 0;
  m_iRedStart = values[1] ? values[1]->asInt() : 0;
  m_iRedInterval = values[2] ? values[2]->asInt() : 0;
  m_fTimeDelay = values[3] ? values[3]->asFloat() : 0.0f;
}

void MiniGame::addLayers() {
  GameState::addLayers();
  m_pHudLayer = m_pUIManager->findLayerPtr(TavWString(kMiniGameHudLayer));
  GraphicsManager* graphics = GraphicsManager::peekInstance();

  // The common backdrop: behind everything.
  m_pCommonLayer = m_pUIManager->findLayerPtr(TavWString(kCommonLayer));
  if (UILayer* common = loadedLayer(m_pCommonLayer)) {
    showLayer(common);
    // The layer moves in this method build the final order: this one goes to the bottom,
    // "HudLayer" to the top, and the main layer last, above "HudLayer".
    if (graphics) graphics->moveLayerToBottom(common);
  }

  // The skip and menu buttons; skip starts disabled.
  m_pMinigameHud = m_pUIManager->findLayerPtr(TavWString(kMinigameHudLayer));
  if (UILayer* hud = loadedLayer(m_pMinigameHud)) {
    showLayer(hud);
    sendHudEvent(kSkipButton, "disableEvent");
  }

  // The hidden-object HUD is not used by the mini-games.
  if (UILayer* hud = loadedLayer(m_pHudLayer)) {
    for (const char* id : kHiddenHudActors) {
      // A missing actor is passed over without a log line.
      if (UIActor* actor = hud->findActor(TavWString(id))) actor->hide();
    }
    if (graphics) graphics->moveLayerToTop(hud);
  }
  if (UILayer* main = loadedLayer(m_pMainLayer)) {
    if (graphics) graphics->moveLayerToTop(main);
  }

  // Both parts of the skip wait start again whenever the layers are added, matching the
  // "disableEvent" sent above.
  m_iSkipDelayFrames = kSkipDelayFrames;
  m_fSkipDelay = kSkipDelaySeconds;
  hideTooltip();
  showTooltipAtStylus();
}

// The back key is turned into a tap on the button, so it runs the button's own handlers and cannot
// drift from what a real tap does. An owner that is no mini-game, or a disabled button, gives
// false and sends nothing.
bool MiniGame::onBackKey(GameState* owner) {
  MiniGame* game = dynamic_cast<MiniGame*>(owner);
  UILayerPtr* hud = game ? game->getUIManager()->findLayerPtr(TavWString("MinigameHudLayer")) : nullptr;
  UIActor* menu = hud && hud->m_pLayer ? hud->m_pLayer->findActor(TavWString("MENU_BTN")) : nullptr;
  if (!menu || !menu->isEnabled()) return false;
  UIEvent tap(TavWString("stylusTap"), menu->getId());
  menu->handleUIEvent(&tap);
  return true;
}

void MiniGame::update(float seconds) {
  GameState::update(seconds);
  setBackHook(&MiniGame::onBackKey, this);
}

// Frames are counted before time: calls 1 to 10 return false and leave m_fSkipDelay alone, and
// call 11 is the first to subtract. With frames of 0.5 s, 20 further calls take 10.0 down to 0 and
// the button is enabled.
bool MiniGame::updateSkipButton(float seconds) {
  if (m_iSkipDelayFrames > 0) {
    --m_iSkipDelayFrames;
    return false;
  }
  // Once the countdown has ended, this return keeps the enable events from being sent again on
  // later frames.
  if (!(m_fSkipDelay > 0.0f)) return true;
  m_fSkipDelay -= seconds;
  if (m_fSkipDelay <= 0.0f) {
    sendHudEvent(kSkipButton, "enableEvent");
    sendHudEvent(kSkipButtonText, "enableEvent");
  }
  return true;
}

// The skip countdown goes on during the result pause and after it. A pause of 0.01 in a frame of
// 0.016 s drops to -0.006 and gives kResultDue once; the next call finds it negative and gives
// kWait.
MiniGame::Step MiniGame::stepResultPause(float seconds) {
  if (!updateSkipButton(seconds)) return Step::kWait;
  if (m_fResultDelay > 0.0f) {
    m_fResultDelay -= seconds;
    return m_fResultDelay <= 0.0f ? Step::kResultDue : Step::kWait;
  }
  return m_fResultDelay < 0.0f ? Step::kWait : Step::kPlay;
}

// In the frame where the time runs out, the time left is clamped to 0 so the text shows no
// negative time, the result pause starts, and false is returned although the clock was running.
// timeUpPause must be above 0, or stepResultPause would not count it down to a result.
bool MiniGame::runClock(float seconds, bool running, float timeUpPause) {
  bool ticking = false;
  if (m_fTimeLeft > 0.0 && running) {
    m_fTimeLeft -= seconds;
    if (m_fTimeLeft <= 0.0) {
      m_fTimeLeft = 0.0;
      m_fResultDelay = timeUpPause;
    } else {
      ticking = true;
    }
  } else {
    showClockArrows();
  }
  updateClockArrows();
  updateTimeText();
  return ticking;
}

GameState* MiniGame::pushResultScreen(const TavWString& xmlPath) {
  GameState* pushed = GameManager::getInstance()->pushState(hashString("ResultScreen"),
                                                            TavWString(GameManager::kBelowCurrent), TavWString());
  if (pushed) pushed->setXmlPath(xmlPath);
  return pushed;
}

// A null pushed, as pushResultScreen returns on failure, is fine: the cast gives null, the texts
// are left out, and the glow and overlay still change.
void MiniGame::showResultTexts(GameState* pushed, const TavWString& title, const TavWString& body) {
  if (ResultScreen* result = dynamic_cast<ResultScreen*>(pushed)) {
    result->setBody(body);
    result->setTitle(title);
  }
  setGlowHidden(true);
  setOverlayFade(1.0f, ResultScreen::kOverlayFadeSpeed);
}

void MiniGame::sendHudEvent(const char* actorId, const char* eventName) {
  UILayer* hud = loadedLayer(m_pMinigameHud);
  UIActor* actor = hud ? hud->findActor(TavWString(actorId)) : nullptr;
  if (!actor) {
    logMessage("WARNING: MiniGame: \"%s\" has no actor \"%s\" - \"%s\" not sent", kMinigameHudLayer, actorId, eventName);
    return;
  }
  UIEvent event{TavWString(eventName), TavWString(actorId)};
  actor->handleUIEvent(&event);
}

void MiniGame::loadVariables(const TiXmlElement* element) {
  if (!element) return;
  // Only direct children are read. One without "value" is stored with empty text, so its name
  // counts as present and a later one of that name is ignored.
  for (const TiXmlElement* child = element->FirstChildElement("Variable"); child;
       child = child->NextSiblingElement("Variable")) {
    const char* name = child->Attribute("name");
    const char* value = child->Attribute("value");
    if (!name) {
      logMessage("WARNING: MiniGame: A \"Variable\" without \"name\" - Skipped");
      continue;
    }
    // insert keeps the value already there.
    m_variables.insert(TavWString(value ? value : ""), TavWString(name));
  }
}

float MiniGame::getVariable(const TavWString& name) const {
  auto* node = m_variables.find(name);
  if (node == m_variables.end()) return 0.0f;
  return node->value.toFloat();
}

// The comparison also sends a "time_delay" that is no number to the minimum. 2.5 stays 2.5, while
// 0 becomes 0.0001, which one ordinary frame uses up.
float MiniGame::getResultPause() const { return m_fTimeDelay > kMinResultDelay ? m_fTimeDelay : kMinResultDelay; }

// Without a GameManager the phase stays empty. A layout that lacks the attribute never matches,
// but it can still be chosen as the first child.
const TiXmlElement* MiniGame::chooseLayout(const TiXmlElement* game, const char* tag) {
  TavWString phase;
  if (GameManager* manager = GameManager::peekInstance()) phase = manager->getValue(TavWString("phase"));
  const TiXmlElement* first = game ? game->FirstChildElement(tag) : nullptr;
  for (const TiXmlElement* layout = first; layout; layout = layout->NextSiblingElement(tag)) {
    const char* name = layout->Attribute("phase");
    if (name && TavWString(name) == phase) return layout;
  }
  return first;
}

void MiniGame::setUpTimeLimit(const TiXmlElement* layout, const TiXmlElement* game, bool wholeSeconds,
                              double hardDefault, double otherLimit) {
  // Stays in force outside hard difficulty or without a profile, and is then taken as it is,
  // finite or not.
  double limit = otherLimit;
  if (m_pProfile && m_pProfile->getString(TavWString("profile.difficulty")) == "hard") {
    // The game element is read only if the layout gave nothing. With no limit on the layout and
    // "90" on the game element, the limit is 90; with neither, it is hardDefault.
    if (!readTimeLimit(layout, wholeSeconds, limit) && !readTimeLimit(game, wholeSeconds, limit)) limit = hardDefault;
    if (!std::isfinite(limit)) limit = hardDefault;
  }
  m_fTimeLimit = limit;
  m_fTimeLeft = limit;
}

// The element must not be null. On failure out is left untouched, so the caller has to look at the
// result before using it.
bool MiniGame::requiredInt(const TiXmlElement* element, const char* name, int32_t& out, const char* consequence) const {
  int value = 0;
  if (element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) {
    logMessage("ERROR: %s: \"%s\" has no number \"%s\" - %s", getClassName(), element->Value(), name, consequence);
    return false;
  }
  out = value;
  return true;
}

void MiniGame::setHelpTooltip(const char* key) {
  UILayer* hud = loadedLayer(m_pMinigameHud);
  UIActor* help = hud ? hud->findActor(TavWString("helpicon")) : nullptr;
  if (!help) return;
  UIAttribute tooltip(TavWString("disabled-tooltip"), TavWString(key));
  help->setAttribute(&tooltip);
}

// Adds m_iPoints without clearing it, so each call adds the points again: call it once per game.
void MiniGame::commitScore() {
  if (m_pProfile) {
    const TavWString points(kPointsKey);
    // The total saturates: a stored total near the limit must not wrap.
    int64_t total = static_cast<int64_t>(m_pProfile->getInt(points)) + m_iPoints;
    if (total > std::numeric_limits<int32_t>::max()) total = std::numeric_limits<int32_t>::max();
    if (total < std::numeric_limits<int32_t>::min()) total = std::numeric_limits<int32_t>::min();
    m_pProfile->setInt(points, static_cast<int32_t>(total));
    m_pProfile->setBool(TavWString(kNextAutoPlayKey), true);
  }
  hideTooltip();
}

void MiniGame::closeMinigameHud() {
  if (UILayer* hud = loadedLayer(m_pMinigameHud)) {
    // This flag is what onUICommand looks at to drop later taps, so the layer must be made
    // inactive before the game is left.
    hud->setActive(false);
    hud->setVisible(true);
  }
}

void MiniGame::onUICommand(UICommand* command) {
  const bool skip = command->m_command == "MinigameSkip";
  if (skip || command->m_command == "MinigameMenu") {
    // Taps queued before one frame all reach the buttons before the first one's command closes
    // the hud: once it is closed, a later one's command does nothing (a second pop would take
    // the main menu too and leave the game on its bare root screen).
    const UILayer* hud = loadedLayer(m_pMinigameHud);
    if (hud && !hud->isActive()) return;
  }
  if (skip) {
    closeMinigameHud();
    // Set here as well because commitScore is virtual: the playlist goes on whatever a game's own
    // version does.
    if (m_pProfile) m_pProfile->setBool(TavWString(kNextAutoPlayKey), true);
    // Must come before commitScore, which would otherwise add the points won so far.
    m_iPoints = 0;
    commitScore();
    GameManager* manager = GameManager::getInstance();
    manager->setRefreshPending();
    manager->popStates(1);
    return;
  }
  if (command->m_command == "MinigameMenu") {
    closeMinigameHud();
    returnToMenu();
    return;
  }
  GameState::onUICommand(command);
}
