/*
 * Acts as the stage for m_timeline, which decides when things happen while this class carries them
 * out on the UI actors. load requests the packages, initFromXML hides the actors and starts the
 * fade of the loading display, and the end of that fade sets the clock running. From then on
 * update drives the timeline, which calls back to show pictures and pages, turn them and finally
 * leave. Whether an actor is visible doubles as the record of what has already been shown.
 */
#include "game/frontend/StoryBoard.h"

#include "engine/core/object/Assert.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/BookEffects.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/StoryBoardText.h"

const char* const StoryBoard::kStatePath = "StoryBoard/StoryBoard.xml";

namespace {

const char* const kNextButtonParts[] = {"NextBtnDiv1", "NextBtnDiv2", "NEXT_BTN_text"};
const char* const kLoadingTexts[] = {"loadingBg", "loadingBgText", "loadingChapterGroupDesc"};
const char* const kStopwatchParts[] = {"stopwatch_shadow", "stopwatch", "arrowshort", "arrow", "stopwatchref"};

// Looks the board up afresh on each call, so load and initFromXML depend on "phase" holding the
// same value for both. Callers must cope with null.
GameFlow::StoryBoard* boardOfPhase() {
  return bookmenu::findStoryBoard(GameManager::getInstance()->getValue(TavWString("phase")));
}

}  // namespace

StoryBoard::StoryBoard()
    : m_timeline(*this), m_pText(nullptr), m_pTextLayer(nullptr), m_fTextTop(0.0f), m_fTextLeft(0.0f) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
}

void StoryBoard::playSound(const TavWString& name) { playSoundEffect(name, 0, 0); }

// Null when the game layer is not loaded as well as when it has no such actor, so callers need
// just one test.
UIActor* StoryBoard::gameActor(const TavWString& id) const {
  UILayer* game = m_pGameLayer ? m_pGameLayer->m_pLayer : nullptr;
  return game ? game->findActor(id) : nullptr;
}
UIActor* StoryBoard::gameActor(const char* id) const { return gameActor(TavWString(id)); }

// Resources and building

void StoryBoard::load() {
  ResourceManager* resources = ResourceManager::getInstance();
  resources->loadPackage(TavWString("StoryBoard"), false, false);
  resources->loadPackage(TavWString("txtStory"), false, false);
  const GameFlow::StoryBoard* board = boardOfPhase();
  // The picture package is named by the flow file: it must stay below the data roots.
  if (board && !board->cluePackage.isEmptyString() && checkDataName(board->cluePackage, "clue package")) {
    resources->loadPackage(board->cluePackage, false, false);
  }
}

void StoryBoard::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  addLayers();
  UILayer* game = m_pGameLayer ? m_pGameLayer->m_pLayer : nullptr;
  if (!game) return;
  GameFlow::StoryBoard* shown = boardOfPhase();
  // A missing board is not fatal: the null is handed on to the timeline, and centreCluePicture and
  // leave test for it.
  if (!shown) {
    logMessage("WARNING: StoryBoard: No story board \"%s\" in the game flow - Only the next button",
               TavWStringToChar(GameManager::getInstance()->getValue(TavWString("phase"))).c_str());
  }
  m_timeline.start(shown);
  const GxAnim* invisible = m_pUIManager->findAnim(TavWString("invisible"));
  const UILayer::ActorList& actors = game->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    const TavWString& id = n->value->getId();
    // The two backgrounds stay visible as the empty stage. The rest must really be hidden, not
    // just animated to invisible, because isWaiting takes a visible actor as already shown.
    if (id == "bg" || id == "bgback") continue;
    n->value->hide();
    playUIAnim(n->value, invisible);
  }
  GraphicsManager* graphics = GraphicsManager::getInstance();
  UILayerPtr* textEntry = m_pUIManager->findLayerPtr(TavWString("TextLayer"));
  if (textEntry && !textEntry->isLoaded()) m_pUIManager->loadLayer(textEntry);
  m_pTextLayer = textEntry ? textEntry->m_pLayer : nullptr;
  if (m_pTextLayer) {
    graphics->addLayer(m_pTextLayer);
    m_pTextLayer->setActive(true);
    m_pTextLayer->setVisible(true);
    m_pText = dynamic_cast<UIActorText*>(m_pTextLayer->findActor(TavWString("text")));
  }
  // The text layer was added after the cursor's layer and would cover it, so the cursor goes back
  // on top. showLoadingDisplay later puts the loading layer above both.
  if (m_pMainLayer && m_pMainLayer->m_pLayer) graphics->moveLayerToTop(m_pMainLayer->m_pLayer);
  if (m_pText) {
    m_pText->setText(TavWString());
    // The XML position is saved before any page is placed. showPage moves the actor, so reading
    // the position later would make each page start from the previous one's place.
    const TavVector2D position = m_pText->getUIPosition();
    m_fTextLeft = position.x;
    m_fTextTop = position.y;
    m_pText->hide();
    playUIAnim(m_pText, invisible);
  }
  showNextButton(false);
  // Needs the board given to m_timeline.start above. It must run once per build, since it
  // subtracts from the current position and a second call would shift the picture again.
  centreCluePicture();
  showLoadingDisplay();
  setGlowHidden(true);
  setOverlayFade(1.0f, kOverlaySpeed);
}

// The last part of the package path names both the actor and the image: "Clues/map" means actor
// "map" and image "Clues/map/map.png". Without a slash the index stays -1 and the whole path is
// the name; a trailing slash leaves an empty name and nothing is moved.
void StoryBoard::centreCluePicture() {
  const GameFlow::StoryBoard* board = m_timeline.getBoard();
  if (!board || board->cluePackage.isEmptyString()) return;
  const TavWString& package = board->cluePackage;
  int32_t slash = -1;
  for (uint32_t i = 0; i < package.length(); ++i) {
    if (package.charAt(i) == '/') slash = static_cast<int32_t>(i);
  }
  const TavWString name = package.substring(slash + 1);
  UIActor* picture = name.isEmptyString() ? nullptr : gameActor(name);
  if (!picture) return;
  GxImageResource* image =
      dynamic_cast<GxImageResource*>(ResourceManager::getInstance()->getResource(package + "/" + name + ".png"));
  GxTexture* texture = image ? image->getTexture() : nullptr;
  if (!texture) return;
  const TavVector2D position = picture->getUIPosition();
  // Halves are cut to whole pixels so the picture keeps whole-number offsets: a width of 301 gives
  // 150, and an XML x of 512 becomes 362.
  const int32_t halfWidth = static_cast<int32_t>(texture->getWidth() / 2);
  const int32_t halfHeight = static_cast<int32_t>(texture->getHeight() / 2);
  picture->setUIPosition(TavVector2D(position.x - static_cast<float>(halfWidth), position.y - static_cast<float>(halfHeight)));
}

// Puts the loading layer on top and starts its fade-out. The clock is not started here unless the
// layer is missing; otherwise it waits for "fadeOutLoadingComplete" in onUIEvent.
void StoryBoard::showLoadingDisplay() {
  UILayerPtr* entry = m_pUIManager->findLayerPtr(TavWString("LoadingLayer"));
  if (entry && !entry->isLoaded()) m_pUIManager->loadLayer(entry);
  m_pLoadingLayer = entry && entry->m_pLayer ? entry : nullptr;
  UILayer* loading = m_pLoadingLayer ? m_pLoadingLayer->m_pLayer : nullptr;
  if (!loading) {
    // Nothing to fade out: the clock runs at once.
    m_timeline.setRunning();
    return;
  }
  GraphicsManager* graphics = GraphicsManager::getInstance();
  loading->setActive(true);
  const TavList<GxLayer*>& listed = graphics->getActiveLayers();
  // The layer may already be active from the screen before, and must not be listed twice.
  if (listed.find(loading) == listed.end()) graphics->addLayer(loading);
  graphics->moveLayerToTop(loading);
  const GxAnim* fadeOut = m_pUIManager->findAnim(TavWString("fadeOut"));
  const GxAnim* fadeOutWatch = m_pUIManager->findAnim(TavWString("fadeOutWatch"));
  for (const char* id : kLoadingTexts) {
    if (UIActor* actor = loading->findActor(TavWString(id))) {
      actor->show();
      playUIAnim(actor, fadeOut);
    }
  }
  for (const char* id : kStopwatchParts) {
    if (UIActor* actor = loading->findActor(TavWString(id))) {
      actor->show();
      playUIAnim(actor, fadeOutWatch);
    }
  }
}

// The stage

bool StoryBoard::isWaiting(const TavWString& id) {
  UIActor* actor = id == "text" ? m_pText : gameActor(id);
  return actor && !actor->isVisible();
}

void StoryBoard::showPicture(const TavWString& id, bool fade) {
  UIActor* actor = gameActor(id);
  if (!actor) return;
  actor->show();
  playUIAnim(actor, m_pUIManager->findAnim(TavWString(fade ? "fastFadeIn" : "visible")));
}

// The text is set before it is measured, because its height decides where the text and its two
// rules go. Without a text actor the measurements stay zero and the placement is computed from
// those.
void StoryBoard::showPage(const TavWString& key) {
  if (!m_pText) return;
  m_pText->show();
  m_pText->setText(stripBraceBlocks(key));
  GxActor2DText* text = m_pText->getTextActor();
  TavVector2D box;
  float lineLength = 0.0f;
  float fontSize = 0.0f;
  if (text) {
    text->getTextSize(box);
    lineLength = text->getLineLength();
    if (text->getFont()) fontSize = static_cast<float>(text->getFont()->getSize());
  }
  // Placement starts from the saved XML position, not from where the last page left the actor.
  const StoryTextPlacement place = placeStoryText(box.y, fontSize, lineLength, m_fTextLeft, m_fTextTop);
  UIAttribute flags{TavWString("textFlags"), TavWString(place.flags)};
  m_pText->setAttribute(&flags);
  const GxAnim* fadeIn = m_pUIManager->findAnim(TavWString("fadeIn"));
  playUIAnim(m_pText, fadeIn);
  m_pText->setUIPosition(TavVector2D(place.x, place.y));
  UIActor* above = m_pTextLayer ? m_pTextLayer->findActor(TavWString("story_hline_above")) : nullptr;
  UIActor* below = m_pTextLayer ? m_pTextLayer->findActor(TavWString("story_hline_below")) : nullptr;
  const struct {
    UIActor* rule;
    float y;
  } rules[] = {{above, place.ruleAboveY}, {below, place.ruleBelowY}};
  for (const auto& entry : rules) {
    if (!entry.rule) continue;
    // Set for each page, so a page without rules also hides those left by the page before. Only y
    // changes below; x stays as the XML has it.
    entry.rule->setVisible(place.rules);
    if (!place.rules) continue;
    playUIAnim(entry.rule, fadeIn);
    entry.rule->setUIPosition(TavVector2D(entry.rule->getUIPosition().x, entry.y));
  }
  // The blotch takes its speed from the same animation the text plays, so a change to "fadeIn" in
  // the XML carries over to both.
  addBlotch(*this, m_pTextLayer, kScreenWidth, kScreenHeight, true, effectSpeedFor(m_pUIManager, TavWString("fadeIn")));
  playSound(TavWString("Sound/Fade_In.wav"));
}

// Only "next" is enabled or disabled, which is what stops presses while it is hidden; the other
// parts just follow its visibility.
void StoryBoard::showNextButton(bool show) {
  const GxAnim* anim = m_pUIManager->findAnim(TavWString(show ? "fastFadeIn" : "fadeOut"));
  if (UIActor* next = gameActor("next")) {
    next->setEnabled(show);
    next->setVisible(show);
    if (show) playUIAnim(next, anim);
  }
  for (const char* id : kNextButtonParts) {
    if (UIActor* part = gameActor(id)) {
      part->setVisible(show);
      playUIAnim(part, anim);
    }
  }
}

void StoryBoard::clearPage() {
  // Alpha rather than hide(): the actor still counts as visible, so isWaiting("text") does not
  // report the page as yet to be shown.
  if (m_pText) m_pText->setAlpha(0);
}

// The counterpart of showPage. The old text stays in the actor while it fades, and the rules are
// left alone until the next showPage decides about them.
void StoryBoard::turnPage() {
  playUIAnim(m_pText, m_pUIManager->findAnim(TavWString("fadeOut")));
  addBlotch(*this, m_pTextLayer, kScreenWidth, kScreenHeight, false, effectSpeedFor(m_pUIManager, TavWString("fadeOut")));
  playSound(TavWString("Sound/Fade_Out.wav"));
}

// Starts the closing fades and records the result in the profile; it does not pop the state
// itself.
void StoryBoard::leave() {
  bookmenu::showLoadingChapter();
  ProfileManager* profile = ProfileManager::getInstance();
  profile->setBool(TavWString("incrementNextAutoPlay"), true);
  const GxAnim* delayed = m_pUIManager->findAnim(TavWString("delayedFadeOut"));
  const GxAnim* fast = m_pUIManager->findAnim(TavWString("fastFadeOut"));
  if (UILayer* game = m_pGameLayer ? m_pGameLayer->m_pLayer : nullptr) {
    const UILayer::ActorList& actors = game->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      UIActor* actor = n->value;
      // Disabled at once so that a press during the fade cannot trigger anything more.
      actor->setEnabled(false);
      const TavWString& id = actor->getId();
      // The blackboard and background use the delayed fade, so they remain behind while the items
      // on them disappear.
      playUIAnim(actor, id == "blackboard" || id == "bg" ? delayed : fast);
    }
  }
  playUIAnim(m_pText, fast);
  UIActor* above = m_pTextLayer ? m_pTextLayer->findActor(TavWString("story_hline_above")) : nullptr;
  // showPage switches both rules together, so the upper one's visibility answers for the lower one
  // too.
  if (above && above->isVisible()) {
    playUIAnim(above, fast);
    playUIAnim(m_pTextLayer->findActor(TavWString("story_hline_below")), fast);
  }
  // Without a board there is no id to mark as finished, yet the playlist flag above is set all the
  // same.
  if (const GameFlow::StoryBoard* board = m_timeline.getBoard()) profile->setBool(board->id + ".finished", true);
  setOverlayFade(0.0f, 1.0f);
}

// Frame and UI

void StoryBoard::update(float seconds) {
  GameState::update(seconds);
  m_timeline.update(seconds);
}

void StoryBoard::onUIEvent(UIEvent* event) {
  if (event->m_event == "fadeOutLoadingComplete") {
    if (UILayer* loading = m_pLoadingLayer ? m_pLoadingLayer->m_pLayer : nullptr) {
      // Gone for input too: its full-screen background would take every press.
      loading->setActive(false);
      loading->setVisible(false);
      GraphicsManager* graphics = GraphicsManager::getInstance();
      const TavList<GxLayer*>& listed = graphics->getActiveLayers();
      if (listed.find(loading) != listed.end()) graphics->removeLayer(loading);
    }
    // Cleared so that a repeated event finds no layer to take down again.
    m_pLoadingLayer = nullptr;
    m_timeline.setRunning();
  } else if (event->m_event == "nextButton") {
    // Handled here alone and not passed to GameState; the timeline decides what the press means at
    // this moment.
    m_timeline.onNextButton();
  } else {
    GameState::onUIEvent(event);
  }
}
