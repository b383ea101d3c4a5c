/*
 * Runs a book with a left page of locations and a right page that is swapped for the chosen one.
 * resume() hides the book and sets phase 2, so the next update() fades it in and fadeInPage()
 * sends an action to one available location button. From there UI events drive the steps:
 * fadeToNext() clears the right page, showNextLayer() brings in the new one, and
 * enableBookButtons() gives input back when its fade ends. m_iPhase tells update() what is
 * pending, while the GameManager's key values and the profile carry the player's choice between
 * the steps.
 */
#include "game/frontend/SceneMenu.h"

#include "engine/core/object/Assert.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BackHook.h"
#include "game/framework/BufferedEffect.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/BookEffects.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/BookRules.h"
#include "game/frontend/PageEffect.h"

namespace {

const char* const kPackages[] = {"SceneEditor/UI/SceneMenu", "SceneEditor/UI/ProgressScreenBg",
                                 "SceneEditor/UI/Part1ProgressScreen"};
const TavColour kUnlockedText(44, 23, 8, 255);
const TavColour kLockedText(133, 88, 54, 255);
constexpr float kSceneHighlightOffset = 25.0f;

bool hasAttr(const UIObject* object, const char* name) { return object && object->getAttribute(name); }

// A null object or a missing attribute gives an empty list, so callers can loop over the result
// without testing first.
TavArray<TavWString> attrList(const UIObject* object, const char* name) {
  TavArray<TavWString> out;
  if (UIAttribute* attribute = object ? object->getAttribute(name) : nullptr) attribute->asStringArray(out);
  return out;
}

void setColourOf(UIActor* actor, const TavColour& colour) {
  if (UIActorText* text = dynamic_cast<UIActorText*>(actor)) {
    text->setTextColor(colour);
  } else {
    actor->setColor(colour);
  }
}

void sendAction(UIActor* actor) {
  // The event lives on the stack and is valid only while handleUIEvent() runs.
  UIEvent action(TavWString("action"), actor->getId());
  actor->handleUIEvent(&action);
}

}  // namespace

const char* const SceneMenu::kDefaultStatePath = "States/SceneMenu.xml";

SceneMenu::SceneMenu()
    : m_iPendingClassID(0),
      m_bRightPageGone(false),
      m_iPhase(0),
      m_pMovingSelector(nullptr),
      m_bPlaceSelectorNow(false),
      m_fHighlightTargetY(kNoHighlightTarget),
      m_iResourceLevel(-1),
      m_iNextLayerCount(0),
      m_bHasChapter(false),
      m_bLeft(false) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  setLoadingLayerName(TavWString("LoadingLayer"));
  m_pSecondLayer = nullptr;
  setOverlayFade(1.0f, kOverlaySpeed);
}

// update() hands this object to the shared back hook, so the hook has to let go of it before the
// object dies.
SceneMenu::~SceneMenu() { clearBackHook(this); }

// Resources and building

void SceneMenu::requestResources(bool imagesOnly) {
  ResourceManager* resources = ResourceManager::getInstance();
  // Only the first request records the level; -1 means that none has been made. Later calls keep
  // the recorded value, which reloadImages() needs to load the pictures at the level they first
  // had.
  if (m_iResourceLevel < 0) m_iResourceLevel = static_cast<int32_t>(resources->getResourceLevel());
  for (const char* package : kPackages) resources->loadPackage(TavWString(package), false, imagesOnly);
}

void SceneMenu::reloadImages() {
  // Without an earlier request there is nothing to reload and no level to reload it at.
  if (m_iResourceLevel < 0) return;
  ResourceManager* resources = ResourceManager::getInstance();
  const uint32_t previous = resources->getResourceLevel();
  resources->setResourceLevel(static_cast<uint32_t>(m_iResourceLevel));
  requestResources(true);
  // The switched level is meant for this reload alone; left in place, it would also apply to
  // whatever other screens load next.
  resources->setResourceLevel(previous);
}

void SceneMenu::initState() {
  TavWString path = GameManager::getInstance()->getValue(TavWString("nextScene"));
  // Nothing named the book: the game's own.
  if (path.isEmptyString()) path = kDefaultStatePath;
  // The path comes from data: it must stay below the data roots.
  if (!path.isEmptyString() && !checkDataName(path, "location book XML")) return;
  initFromXML(path);
}

void SceneMenu::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  addLayers();
  // resume() has already run inside addLayers(), before this curl is created, and so tests
  // getPageCurl() before using it.
  createPageCurl();
}

void SceneMenu::addLayers() {
  GameState::addLayers();
  m_pProfile = ProfileManager::getInstance();
  // The first showing takes the same path as a return from another screen: hide the book, sort the
  // texts, then fade in from phase 2.
  resume();
}

UILayer* SceneMenu::leftPage() const { return gameui::layerOf(m_pGameLayer); }
UILayer* SceneMenu::getRightPage() const { return gameui::layerOf(m_pSecondLayer); }

UIActor* SceneMenu::leftDefaults() const {
  UILayer* left = leftPage();
  return left ? left->findActor(TavWString("Defaults")) : nullptr;
}

UIActor* SceneMenu::rightDefaults() const {
  UILayer* right = getRightPage();
  return right ? right->findActor(TavWString("Defaults")) : nullptr;
}

// Without a current chapter m_chapterId means nothing, so it is not looked at and the answer is
// false.
bool SceneMenu::isReplay() const { return m_bHasChapter && isReplayMode(&m_chapterId); }

// Serves locations and scenes alike, since both keep their progress in the profile under their id
// plus ".unlocked" and ".finished". fadeInPage() passes locations; the right page's methods pass
// scene names.
bool SceneMenu::isAvailable(const TavWString& id) const {
  ProfileManager* profile = ProfileManager::getInstance();
  return isBookEntryAvailable(m_bHasChapter, isReplay(), profile->getBool(id + ".unlocked"),
                              profile->getBool(id + ".finished"));
}

void SceneMenu::playSound(const TavWString& name) { playSoundEffect(name, 0, 0); }

// Lifecycle

void SceneMenu::suspend(bool removeLayers) {
  GameState::suspend(removeLayers);
  clearBackHook(this);
  endEffects();
  // Lets the next "startMainGame" event start a game again once the book is back.
  m_bGameStarted = false;
  if (removeLayers) {
    removeRightPage();
    // The right page is gone, so the book has to fade in afresh and choose a location again; phase
    // 2 makes the next update() do so.
    m_iPhase = 2;
  }
}

void SceneMenu::endEffects() {
  // The screen above unloads the menu's pictures (the blotch map, the page paper) that a running
  // fade or page turn draws with, and a covered book no longer updates its effects: they end now.
  for (auto* n = m_effects.begin(); n != m_effects.end(); n = m_effects.next(n)) {
    BufferedEffect* effect = n->value;
    effect->release();
    effect->finish();
    delete effect;
  }
  // The list owns its effects. Its nodes have to stay linked until the loop is over, because
  // next(n) still reads them after the effect itself is deleted.
  m_effects.clear();
}

void SceneMenu::resume() {
  // The menu reloads its own curl's page textures when it resumes.
  if (bookmenu::reloadMenuResources() && getPageCurl()) getPageCurl()->loadPageTextures();
  GameManager* manager = GameManager::getInstance();
  // Another screen is about to replace the book.
  if (bookmenu::hasPendingAutoPlay() || manager->getQueuedStateCount() > 0) return;
  GameState::resume();
  m_bGameStarted = false;
  m_bRightPageFadingOut = false;
  hideBook();
  setOverlayFade(1.0f, kOverlaySpeed);
  m_bHasChapter = bookmenu::currentChapter(m_chapterId);
  setUpPageSets();
  // The fade-in is left to the next update(); until then the book rests in the "invisible"
  // animation that hideBook() has just started.
  m_iPhase = 2;
  hideTooltip();
  showTooltipAtStylus();
  updateHeading();
}

// Keeps only the texts of the current page set on the left page and parks the others in the
// holding layer. With the set {A, B}, a button whose location is C has its "sceneText" and
// "complete" actors moved away and hidden; once the set holds C, they are fetched back and shown.
void SceneMenu::setUpPageSets() {
  UILayer* left = leftPage();
  UIActor* defaults = leftDefaults();
  if (!left || !defaults) return;
  // The holding layer is loaded on first use. If the book has none, holding stays null and
  // off-page texts are merely hidden where they are.
  UILayer* holding = m_pUIManager->getLayer(TavWString("HoldingLayer"));
  if (!holding) {
    if (UILayerPtr* entry = m_pUIManager->findLayerPtr(TavWString("HoldingLayer"))) {
      m_pUIManager->loadLayer(entry);
      holding = entry->m_pLayer;
    }
  }
  TavArray<TavWString> pageSet;
  currentPageSet(
      attrList(defaults, "pageSets"), ProfileManager::getInstance()->getString(TavWString("nextLocation")),
      [defaults](const TavWString& name) {
        TavArray<TavWString> set;
        if (UIAttribute* attribute = defaults->getAttribute(TavWStringToChar(name).c_str())) {
          attribute->asStringArray(set);
        }
        return set;
      },
      pageSet);
  const TavArray<TavWString> buttons = attrList(defaults, "buttonList");
  for (uint32_t b = 0; b < buttons.size(); ++b) {
    UIActor* button = left->findActor(buttons[b]);
    if (!button) continue;
    TavArray<UIActor*> found;
    // Texts kept in the holding layer come back onto the page, beneath their button.
    auto fetch = [&](const TavWString& id, bool raiseButton) {
      // The page is searched first, so a text that was never parked stays where it is and only a
      // parked one changes layers.
      UIActor* text = left->findActor(id);
      if (!text && holding) {
        text = holding->findActor(id);
        if (text) {
          holding->removeActor(text);
          // A text that the page does not take goes back to the holding layer and is not listed in
          // found, so the loop below leaves it alone.
          if (!left->addActor(text, id)) {
            holding->addActor(text, id);
            return;
          }
          // Moves the button to the end of the page's order, above the text just added. The
          // "complete" actor is fetched without this step.
          if (raiseButton) left->moveActorBefore(button, nullptr);
        }
      }
      if (text) found.add(text);
    };
    const TavArray<TavWString> texts = attrList(button, "sceneText");
    for (uint32_t t = 0; t < texts.size(); ++t) fetch(texts[t], true);
    const TavWString complete = gameui::attrOf(button, "complete");
    if (!complete.isEmptyString()) fetch(complete, false);
    const TavWString location = gameui::attrOf(button, "location");
    // A button without a location, or a page set without entries, counts as on the page: its texts
    // are shown, not parked.
    const bool offPage = !location.isEmptyString() && pageSet.size() > 0 && !gameui::listHolds(pageSet, location);
    for (uint32_t i = 0; i < found.size(); ++i) {
      UIActor* text = found[i];
      if (offPage) {
        if (holding) {
          // The id is copied before the move because the text has to be added to the other layer
          // under the same name. If that layer refuses it, it returns to the page and is still
          // hidden.
          const TavWString id = text->getId();
          left->removeActor(text);
          if (!holding->addActor(text, id)) left->addActor(text, id);
        }
        text->hide();
      } else {
        text->show();
      }
    }
  }
}

// Animations over the whole book

void SceneMenu::hideBook() {
  animateBook(TavWString("invisible"));
  animateBookCursor(gameui::layerOf(m_pMainLayer), m_pUIManager->findAnim(TavWString("invisible")));
  setGlowHidden(false);
}

// Plays one animation on both pages and disables the actors it touches, so they take no input
// until enableBookButtons() or another step enables them. Hidden actors on the left page are
// passed over, as are the book's frame and rotated actors.
void SceneMenu::animateBook(const TavWString& animName) {
  UILayer* left = leftPage();
  const GxAnim* anim = m_pUIManager->findAnim(animName);
  if (!left || !anim) return;
  const bool backOut = animName == "fadeBackOut";
  const UILayer::ActorList& actors = left->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    if (!actor->isVisible()) continue;
    // This test stands before the frame and rotation filter, so a frame actor with its own
    // "outAnim" still plays it, and it is not disabled. If the named animation can't be found, the
    // actor goes on to the shared rules below.
    if (backOut && hasAttr(actor, "outAnim")) {
      if (const GxAnim* own = m_pUIManager->findAnim(gameui::attrOf(actor, "outAnim"))) {
        playUIAnim(actor, own);
        continue;
      }
    }
    if (isBookFrameActor(actor->getId()) || actor->getRotation() != 0.0f) continue;
    playUIAnim(actor, anim);
    actor->setEnabled(false);
  }
  UILayer* right = getRightPage();
  // A right page that fadeToNext() has already faded out is left alone, or the new animation would
  // start on it again.
  if (right && !m_bRightPageGone) {
    const UILayer::ActorList& page = right->getActorList();
    for (auto* n = page.begin(); n != page.end(); n = page.next(n)) {
      playUIAnim(n->value, anim);
      n->value->setEnabled(false);
    }
  }
}

void SceneMenu::updateHeading() {
  m_bHasChapter = bookmenu::currentChapter(m_chapterId);
  UILayer* left = leftPage();
  if (!left) return;
  const BookHeading heading = bookHeading(m_bHasChapter ? &m_chapterId : nullptr, bookmenu::chapterCount());
  // The formats live in the state XML's "string_table"; a book without one shows no numbers.
  const bool formats = getStringTable() != nullptr;
  if (!formats) logMessage("WARNING: SceneMenu: The book's XML has no \"string_table\" - No heading or score");
  // The fallback replaces an older heading when the chapter has none or the formats are missing. A
  // key is set as it stands, while finished text gets a leading "$".
  TavWString text("$ ");
  if (heading.kind == BookHeading::kKey) {
    text = heading.key;
  } else if (heading.kind == BookHeading::kFormat && formats) {
    text = TavWString("$") + formatString(heading.key, {heading.number, heading.count});
  }
  if (UIActorText* title = dynamic_cast<UIActorText*>(left->findActor(TavWString("chapter_heading")))) {
    title->setText(text);
  }
  // The score adds the running chapter's points to the stored ones: 1200 stored and 300 in the
  // chapter show as 1500. Without a chapter only the stored points count.
  const int32_t points = ProfileManager::getInstance()->getInt(TavWString("currentPoints")) +
                         (m_bHasChapter ? bookmenu::currentChapterPoints() : 0);
  UIActorText* score = dynamic_cast<UIActorText*>(left->findActor(TavWString("score")));
  if (score && formats) {
    score->setText(TavWString("$") + formatString(TavWString("score_format"), {points}));
  }
  setLoadingChapterText();
}

// Brings the book back after resume() or a suspend that removed its layers, called from phase 2 of
// update(). It chooses a location, refreshes the texts that depend on progress and starts the
// animations and the blotch effect.
void SceneMenu::fadeInPage() {
  hideTooltip();
  animateBook(TavWString("bfadeIn"));
  UILayer* left = leftPage();
  UIActor* defaults = leftDefaults();
  ProfileManager* profile = ProfileManager::getInstance();
  if (left && defaults) {
    TavArray<TavWString> buttons = attrList(defaults, "buttonList");
    const TavWString next = profile->getString(TavWString("nextLocation"));
    // The button of the profile's "nextLocation" gets the first chance. With buttons A, B, C and
    // next location C, C is tried first; if C is not available, the loop below takes the first
    // other button that is.
    swapMatchesToFront(buttons, [left, &next](const TavWString& id) {
      UIActor* button = left->findActor(id);
      return button && gameui::attrOf(button, "location") == next;
    });
    for (uint32_t i = 0; i < buttons.size(); ++i) {
      UIActor* button = left->findActor(buttons[i]);
      if (button && isAvailable(gameui::attrOf(button, "location"))) {
        sendAction(button);
        // One action is enough: each further one would choose another location over the first.
        break;
      }
    }
  }
  updateHeading();
  if (left) {
    const UILayer::ActorList& actors = left->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      UIActor* button = n->value;
      if (!hasAttr(button, "sceneText")) continue;
      const TavWString location = gameui::attrOf(button, "location");
      // This is narrower than isAvailable(): without a chapter everything takes the locked colour,
      // and a finished flag makes no difference here.
      const bool unlocked = m_bHasChapter && profile->getBool(location + ".unlocked");
      const TavColour& colour = unlocked ? kUnlockedText : kLockedText;
      const TavArray<TavWString> texts = attrList(button, "sceneText");
      for (uint32_t t = 0; t < texts.size(); ++t) {
        UIActor* text = left->findActor(texts[t]);
        if (!text) continue;
        // Sits inside the loop on purpose of effect: a button whose texts are all parked in the
        // holding layer finds none of them here, so its visibility stays as it was.
        button->setVisible(unlocked);
        text->show();
        setColourOf(text, colour);
      }
      if (UIActor* complete = left->findActor(gameui::attrOf(button, "complete"))) {
        complete->show();
        if (UIActorText* progress = dynamic_cast<UIActorText*>(complete)) {
          // Progress belongs to a chapter, so without one the text is emptied and does not keep an
          // older value.
          progress->setText(m_bHasChapter ? bookmenu::locationProgressText(location) : TavWString());
        }
        setColourOf(complete, colour);
      }
    }
  }
  animateBookCursor(gameui::layerOf(m_pMainLayer), m_pUIManager->findAnim(TavWString("fadeIn")));
  addBlotch(*this, left, kPageWidth, kScreenHeight, true, effectSpeedFor(m_pUIManager, TavWString("fadeIn")));
  bookmenu::hideLoadingChapter();
  setOverlayFade(1.0f, kOverlaySpeed);
}

// First half of starting a game. The end event of "bfadeOut" leads to startGame(), so nothing is
// pushed here.
void SceneMenu::fadeOutPage() {
  playSound(TavWString("Sound/Fade_Out.wav"));
  animateBook(TavWString("bfadeOut"));
  animateBookCursor(gameui::layerOf(m_pMainLayer), m_pUIManager->findAnim(TavWString("fadeOut")));
  const float speed = effectSpeedFor(m_pUIManager, TavWString("fadeOut"));
  addBlotch(*this, leftPage(), kPageWidth, kScreenHeight, false, speed);
  // The right page gets its own effect only while it still shows; after fadeToNext() it has
  // already been faded out.
  if (getRightPage() && !m_bRightPageGone) addBlotch(*this, getRightPage(), kScreenWidth, kScreenHeight, false, speed);
  setOverlayFade(0.0f, kOverlaySpeed);
}

// The right page

void SceneMenu::removeRightPage() {
  if (UILayer* right = getRightPage()) {
    right->setActive(false);
    gameui::removeLayerFromGraphics(right);
  }
  m_pSecondLayer = nullptr;
  // The selector is an actor of the page just removed; update() would otherwise go on moving it.
  m_pMovingSelector = nullptr;
}

// First half of changing the right page. With a page showing, the end of its fade leads to
// showNextLayer(); with none there is no such event, so phase 3 counts frames and then calls it.
void SceneMenu::fadeToNext() {
  if (UILayer* right = getRightPage()) {
    playSound(TavWString("Sound/Fade_Out.wav"));
    const GxAnim* anim = m_pUIManager->findAnim(TavWString("fadeOutRight"));
    const UILayer::ActorList& actors = right->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      playUIAnim(n->value, anim);
      n->value->setEnabled(false);
    }
    addBlotch(*this, right, kScreenWidth, kScreenHeight, false,
              effectSpeedFor(m_pUIManager, TavWString("fadeOutRight")));
    // Every actor of the page reports the end of its fade. The flag lets the first report through
    // and onUIEvent() ignores the rest, so the page is changed once.
    m_bRightPageFadingOut = true;
  } else {
    m_iNextLayerCount = 0;
    m_iPhase = 3;
  }
  m_bRightPageGone = true;
  if (UILayer* left = leftPage()) {
    const UILayer::ActorList& actors = left->getActorList();
    // No other location can be picked while the pages change. enableBookButtons() undoes this, so
    // each way on from here has to reach it.
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) n->value->setEnabled(false);
  }
}

void SceneMenu::showNextLayer() {
  removeRightPage();
  GameManager* manager = GameManager::getInstance();
  const TavWString name = manager->getValue(TavWString("nextLayer"));
  // The request is used up at once; a later call without a new "nextLayer" finds an empty name and
  // shows no page.
  manager->removeValue(TavWString("nextLayer"));
  UILayerPtr* entry = name.isEmptyString() ? nullptr : m_pUIManager->findLayerPtr(name);
  if (entry && !entry->isLoaded()) m_pUIManager->loadLayer(entry);
  UILayer* page = gameui::layerOf(entry);
  if (!page) {
    // No page means no fade-in and no end event, so the buttons that fadeToNext() disabled have to
    // be enabled right here.
    enableBookButtons();
    return;
  }
  GraphicsManager* graphics = GraphicsManager::getInstance();
  const TavList<GxLayer*>& listed = graphics->getActiveLayers();
  // The layer may still be listed with the graphics manager, and must not be added a second time.
  if (listed.find(page) == listed.end()) graphics->addLayer(page);
  page->setActive(true);
  // The page was added after the cursor's layer, so that layer is raised again and the overlays
  // are then put back in their places.
  if (UILayer* main = gameui::layerOf(m_pMainLayer)) graphics->moveLayerToTop(main);
  placeOverlayLayers();
  page->setVisible(true);
  page->setActive(true);
  // Has to be set before setUpLocationPage(), which finds the page through getRightPage().
  m_pSecondLayer = entry;
  setUpLocationPage();
  playSound(TavWString("Sound/Fade_In.wav"));
  const GxAnim* anim = m_pUIManager->findAnim(TavWString("fadeInRight"));
  const UILayer::ActorList& actors = page->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    playUIAnim(n->value, anim);
    // This overrides what setUpLocationPage() has just enabled. Input comes back with
    // "fadeInRightComplete", when enableBookButtons() checks each scene again.
    n->value->setEnabled(false);
  }
  addBlotch(*this, page, kScreenWidth, kScreenHeight, true, effectSpeedFor(m_pUIManager, TavWString("fadeInRight")));
  moveHighlightTo(manager->getValue(TavWString("inactiveButton")));
  // On a fresh page the selector should not slide in from its old place: the next placement by
  // offset puts it straight on its button.
  m_bPlaceSelectorNow = true;
}

// Brings the right page in line with the profile: it orders the buttons, records the location as
// the last one visited, sends an action to the first playable scene, then sets each button's
// picture, tooltip and decorations.
void SceneMenu::setUpLocationPage() {
  UILayer* page = getRightPage();
  UIActor* defaults = rightDefaults();
  if (!page || !defaults) return;
  ProfileManager* profile = ProfileManager::getInstance();
  GameManager* manager = GameManager::getInstance();
  const TavWString location = gameui::attrOf(defaults, "location");
  TavArray<TavWString> buttons = attrList(defaults, "buttonList");
  // The mini-game's button joins the list at the end, so the scenes before it are offered first.
  if (hasAttr(defaults, "minigame")) buttons.add(gameui::attrOf(defaults, "minigame"));
  // The last scene played comes first on its location's page. When the first entry names it
  // already, the order stays: another button of the same scene (a mini-game that follows the
  // scene's lock) moved before it may have no "action" and would leave nothing chosen.
  const TavWString lastScene = profile->getString(TavWString("lastScene"));
  UIActor* first = buttons.size() > 0 ? page->findActor(buttons[0]) : nullptr;
  const bool lastSceneFirst = first && hasAttr(first, "sceneName") && gameui::attrOf(first, "sceneName") == lastScene;
  if (profile->getString(TavWString("lastLocation")) == location && !lastSceneFirst) {
    // Starts at 1 because the first entry was ruled out above. With scenes S1, S2, S3 and S3
    // played last, the swap gives S3, S2, S1.
    for (uint32_t i = 1; i < buttons.size(); ++i) {
      UIActor* button = page->findActor(buttons[i]);
      if (button && gameui::attrOf(button, "sceneName") == lastScene) {
        buttons.swap(0, i);
        break;
      }
    }
  }
  manager->setKeyValue(TavWString("currentpass=") + TavWString::fromInt(profile->getInt(location + ".pass")));
  profile->setString(TavWString("lastLocation"), location);
  profile->setString(TavWString("currentItemScene"), profile->getString(location + ".currentKey"));
  bool actionSent = false;
  for (uint32_t i = 0; i < buttons.size(); ++i) {
    UIActor* button = page->findActor(buttons[i]);
    if (!button) continue;
    const TavWString scene = gameui::attrOf(button, "sceneName");
    const bool locked = !profile->getBool(scene + ".unlocked");
    const bool finished = profile->getBool(scene + ".finished");
    const bool prepared = bookmenu::hasSceneSetup(scene);
    const bool available = isAvailable(scene);
    // Only the first available button with a scene name gets the action. It is sent before the
    // picture is checked, so a button that is hidden below can still be the one chosen.
    if (!actionSent && available && !scene.isEmptyString()) {
      actionSent = true;
      sendAction(button);
    }
    UIAttribute* image = button->getAttribute(locked ? "unavailableImage" : "availableImage");
    // A button without a scene or without a picture for its state is taken off the page, and its
    // decorations are not touched.
    if (!image || scene.isEmptyString()) {
      button->setEnabled(false);
      button->hide();
      continue;
    }
    button->setEnabled(available);
    gameui::setAttr(button, "spriteResource", image->m_value);
    // A prepared scene that is not finished keeps the tooltip it already has.
    if (!prepared) {
      gameui::setAttr(button, "disabled-tooltip", TavWString());
    } else if (finished) {
      gameui::setAttr(button, "disabled-tooltip", TavWString("Complete"));
    }
    const TavWString id = button->getId();
    // Decorations are found by the button's id plus a suffix, and several can show at once. A
    // prepared, locked, unfinished scene gets the wood frame and the lock; when unlocked, the wood
    // frame alone; when finished and unlocked, the gold frame alone.
    const struct {
      const char* suffix;
      bool shown;
    } decorations[] = {{"_woodframe", !finished && prepared},
                       {"_notingame", !prepared},
                       {"_goldframe", finished},
                       {"_lock", prepared && locked}};
    for (const auto& decoration : decorations) {
      if (UIActor* actor = page->findActor(id + decoration.suffix)) actor->setVisible(decoration.shown);
    }
  }
  if (UIActorButton* meta = dynamic_cast<UIActorButton*>(page->findActor(gameui::attrOf(defaults, "metaObject")))) {
    const int32_t alpha = profile->getInt(location + ".metaObject");
    // The stored value is held within 0 to 255 before the cast, which would otherwise wrap: 300
    // would become 44 and not 255.
    meta->setSpriteAlpha(static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)));
  }
}

// Last step of a page change: gives input back to both pages according to the profile. It also
// runs when no right page could be shown, and then only the left page is handled.
void SceneMenu::enableBookButtons() {
  m_bRightPageGone = false;
  ProfileManager* profile = ProfileManager::getInstance();
  UILayer* page = getRightPage();
  // rightDefaults() is null when there is no right page, so page needs no test inside this block.
  if (UIActor* defaults = rightDefaults()) {
    const TavArray<TavWString> buttons = attrList(defaults, "buttonList");
    for (uint32_t i = 0; i < buttons.size(); ++i) {
      UIActor* button = page->findActor(buttons[i]);
      if (!button) continue;
      // A button that names no scene has no lock to follow and is always enabled.
      if (!hasAttr(button, "sceneName")) {
        button->setEnabled(true);
      } else if (isAvailable(gameui::attrOf(button, "sceneName"))) {
        button->setEnabled(true);
      }
    }
    const TavArray<TavWString> activate = attrList(defaults, "activateList");
    for (uint32_t i = 0; i < activate.size(); ++i) {
      if (UIActor* actor = page->findActor(activate[i])) actor->setEnabled(true);
    }
    if (UIActor* image = page->findActor(gameui::attrOf(defaults, "sceneImage"))) image->setEnabled(true);
  }
  GameManager* manager = GameManager::getInstance();
  const TavWString inactive = manager->getValue(TavWString("inactiveButton"));
  // Read once and removed, so the button is held back for this page change only.
  manager->removeValue(TavWString("inactiveButton"));
  UILayer* left = leftPage();
  if (!left) return;
  const UILayer::ActorList& actors = left->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    if (!actor->isVisible()) continue;
    if (hasAttr(actor, "location")) {
      // The button named by "inactiveButton" stays disabled even when its location is unlocked.
      // The other location buttons need both a chapter and the location's own unlocked flag.
      actor->setEnabled(actor->getId() != inactive && m_bHasChapter &&
                        profile->getBool(gameui::attrOf(actor, "location") + ".unlocked"));
    } else if (!hasAttr(actor, "donotenable")) {
      actor->setEnabled(true);
    }
  }
  // Comes after the general loop, whose result it overrides for this one button. A single finished
  // entry of "mapAvailableAfter" opens it; an empty list keeps it closed.
  if (UIActor* map = left->findActor(TavWString("menuBtn_Coin"))) {
    const TavArray<TavWString> after = attrList(leftDefaults(), "mapAvailableAfter");
    bool open = false;
    for (uint32_t i = 0; i < after.size() && !open; ++i) open = profile->getBool(after[i] + ".finished");
    map->setEnabled(open);
  }
}

// Makes a button's scene the current one: it prepares the scene, records it in the profile and the
// key values, fills the page's title and picture, and moves the selector. The part that needs the
// page is skipped when there is none.
void SceneMenu::setHiddenSceneInfo(UIActor* button) {
  if (!button) return;
  ProfileManager* profile = ProfileManager::getInstance();
  GameManager* manager = GameManager::getInstance();
  UILayer* page = getRightPage();
  UIActor* defaults = rightDefaults();
  const TavWString lastLocation = profile->getString(TavWString("lastLocation"));
  const TavWString prefix = passPrefix(profile->getInt(lastLocation + ".pass"));
  const TavWString scene = gameui::attrOf(button, "sceneName");
  if (hasAttr(button, "sceneName")) {
    bookmenu::prepareScene(scene);
    profile->setString(TavWString("lastScene"), scene);
    manager->setKeyValue(TavWString("lastScene=") + scene);
    if (UIActor* image = page ? page->findActor(gameui::attrOf(defaults, "sceneImage")) : nullptr) {
      image->setEnabled(isAvailable(scene));
    }
  }
  // A per-pass value wins over the plain one.
  auto passValue = [&](const char* name, TavWString& out) {
    // The first lookup joins scene, pass prefix and name, so scene "S" with prefix "P" asks for
    // "SPsceneTitle" and then for plain "sceneTitle". If neither exists, out keeps its old
    // content, so value may be used only after a true result.
    UIAttribute* attribute = button->getAttribute(TavWStringToChar(scene + prefix + name).c_str());
    if (!attribute) attribute = button->getAttribute(name);
    if (attribute) out = attribute->m_value;
    return attribute != nullptr;
  };
  TavWString value;
  if (passValue("sceneTitle", value) && page) {
    if (UIActor* title = page->findActor(gameui::attrOf(defaults, "sceneTitle"))) {
      title->show();
      gameui::setAttr(title, "text", value);
    }
  }
  if (passValue("sceneImage", value) && page) {
    if (UIActor* image = page->findActor(gameui::attrOf(defaults, "sceneImage")))
      gameui::setAttr(image, "spriteResource", value);
  }
  if (passValue("keyValues", value)) {
    // A temporary attribute lends its list parsing to the chosen value; each entry then goes to
    // the GameManager as a key value of its own.
    UIAttribute keys{TavWString("keyValues"), value};
    TavArray<TavWString> entries;
    keys.asStringArray(entries);
    for (uint32_t i = 0; i < entries.size(); ++i) manager->setKeyValue(entries[i]);
  }
  // Ends a slide still under way, so an old target can't pull the selector away from the place
  // chosen below.
  m_pMovingSelector = nullptr;
  UIActor* selector = page ? page->findActor(gameui::attrOf(defaults, "sceneSelector")) : nullptr;
  if (!selector) return;
  // A position given by the button itself wins over the page's general offset, and the selector
  // jumps there without sliding.
  if (hasAttr(button, "sceneSelector")) {
    selector->show();
    gameui::setAttr(selector, "position", gameui::attrOf(button, "sceneSelector"));
  } else if (hasAttr(defaults, "selectorOffset")) {
    TavArray<float> offset;
    defaults->getAttribute("selectorOffset")->asRealArray(offset);
    const TavVector2D base = button->getUIPosition();
    // Offsets lose their fraction and missing ones count as 0: a button at x 100 with the offset
    // 12.7 gives 112.
    const TavVector2D target(base.x + static_cast<float>(offset.size() > 0 ? static_cast<int32_t>(offset[0]) : 0),
                             base.y + static_cast<float>(offset.size() > 1 ? static_cast<int32_t>(offset[1]) : 0));
    selector->show();
    if (m_bPlaceSelectorNow) {
      selector->setUIPosition(target);
    } else {
      // update() moves the selector from here on, a step each frame, until it reaches the target.
      // Being moved to the end of the page's order keeps it above the other actors meanwhile.
      m_pMovingSelector = selector;
      m_vSelectorTarget = target;
      page->moveActorBefore(selector, nullptr);
    }
    m_bPlaceSelectorNow = false;
  } else {
    selector->hide();
  }
}

void SceneMenu::moveHighlightTo(const TavWString& id) {
  UILayer* left = leftPage();
  UIActor* actor = left && !id.isEmptyString() ? left->findActor(id) : nullptr;
  // The highlight sits 25 above its button's position, so a button at y 300 gives the target 275.
  // An empty or unknown id leaves the old target in force.
  if (actor) m_fHighlightTargetY = actor->getUIPosition().y - kSceneHighlightOffset;
}

// Leaving the book

void SceneMenu::pageTurnOut() {
  animateBook(TavWString("fadeBackOut"));
  bookmenu::playPageTurnSound();
  animateBookCursor(gameui::layerOf(m_pMainLayer), m_pUIManager->findAnim(TavWString("fadeOut")));
  addPageTurn(*this, leftPage(), false, effectSpeedFor(m_pUIManager, TavWString("fadeOut")),
              getRightPage() && !m_bRightPageGone ? getRightPage() : nullptr);
}

void SceneMenu::flipPage() {
  removeRightPage();
  bookmenu::returnToMainMenu();
  bookmenu::flipMenuPage(GameManager::getInstance()->getValue(TavWString("flipPage")));
}

void SceneMenu::startGame() {
  // Every actor of the page ends its fade-out with the event: one game per "Play".
  if (m_bGameStarted) return;
  m_bGameStarted = true;
  // The faded-out pages rest at the end of "bfadeOut", whose end event keeps firing while the
  // animation rests there, and the covered book's layers still run: without this, the book would
  // start the game again as soon as it comes back.
  hideForPush(false);
  setCursorShown(false);
  ProfileManager::getInstance()->setInt(TavWString("MainMenuLevel"), 2);
  GameManager* manager = GameManager::getInstance();
  const BookLaunch launch = bookLaunchFor(manager->getValue(TavWString("game")));
  // This launch hands the book's own parameters to "MainGame". The other launches pass none and
  // set the "phase" value for the pushed screen to read.
  if (launch.withBookParams) {
    manager->pushState(hashString("MainGame"), gameui::belowNothing(), getParameters());
    return;
  }
  manager->setValue(TavWString("phase"), launch.phase);
  // A launch without a class name sets the phase but pushes nothing.
  if (!launch.className.isEmptyString()) {
    manager->pushState(hashWString(launch.className), gameui::belowNothing(), TavWString());
  }
}

// Only starts the page turn and notes which class to push. Phase 4 of update() waits for the
// effects to end and then makes the push.
void SceneMenu::openJournal() {
  hideTooltip();
  addPageTurn(*this, leftPage(), true, effectSpeedFor(m_pUIManager, TavWString("fadeOut")),
              getRightPage() && !m_bRightPageGone ? getRightPage() : nullptr);
  m_iPhase = 4;
  m_iPendingClassID = hashString("Journal");
  playOutAnims();
}

// Puts the pages into the "invisible" animation so that their earlier ones no longer run beneath
// another screen. On the left page the frame and rotated actors are spared; on the other layers
// nothing is.
void SceneMenu::hideForPush(bool loadingToo) {
  const GxAnim* invisible = m_pUIManager->findAnim(TavWString("invisible"));
  if (!invisible) return;
  if (UILayer* left = leftPage()) {
    const UILayer::ActorList& actors = left->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      if (!isBookFrameActor(n->value->getId()) && n->value->getRotation() == 0.0f) playUIAnim(n->value, invisible);
    }
  }
  for (UILayer* layer : {getRightPage(), loadingToo ? gameui::layerOf(m_pLoadingLayer) : nullptr}) {
    if (!layer) continue;
    const UILayer::ActorList& actors = layer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) playUIAnim(n->value, invisible);
  }
}

// Frame, refresh and UI

void SceneMenu::update(float seconds) {
  GameState::update(seconds);
  // Other screens put their own handlers into this shared hook, so the book claims it again with
  // each frame.
  setBackHook(bookBackHandler, this);
  if (m_pMovingSelector) {
    const TavVector2D position = m_pMovingSelector->getUIPosition();
    const TavVector2D next(selectorStep(position.x, m_vSelectorTarget.x), selectorStep(position.y, m_vSelectorTarget.y));
    m_pMovingSelector->setUIPosition(next);
    // Both axes move on their own and one may arrive first. The exact comparison ends the slide
    // only when selectorStep() has returned the target itself on both.
    if (next.x == m_vSelectorTarget.x && next.y == m_vSelectorTarget.y) m_pMovingSelector = nullptr;
  }
  UILayer* left = leftPage();
  if (UIActor* notice = left ? left->findActor(TavWString("allactordebugnotice")) : nullptr) {
    notice->setAnim(nullptr);
    notice->hide();
  }
  switch (m_iPhase) {
    case 1:
      if (UIActor* highlight = left ? left->findActor(TavWString("scenemenu_narvselection_highlight")) : nullptr) {
        const TavVector2D position = highlight->getUIPosition();
        // Only y moves; the highlight keeps its x and glides along the column of locations.
        highlight->setUIPosition(TavVector2D(position.x, highlightStep(position.y, m_fHighlightTargetY)));
      }
      break;
    case 2:
      fadeInPage();
      m_iPhase = 1;
      setOverlayFade(1.0f, kOverlaySpeed);
      break;
    case 3:
      // Counts frames, not seconds: with a delay of 5, the fifth update in this phase would show
      // the page. The phase is set back first, so the page is shown once.
      if (++m_iNextLayerCount >= kNextLayerDelay) {
        m_iPhase = 1;
        showNextLayer();
        m_iNextLayerCount = 0;
        setOverlayFade(1.0f, kOverlaySpeed);
      }
      break;
    case 4:
      // Pushing earlier would cut off the page turn, as the new screen suspends the book and
      // endEffects() deletes what still runs.
      if (!hasRunningEffects()) {
        // Has to come before removeRightPage(), because it still reaches the right page's actors
        // through m_pSecondLayer.
        hideForPush(false);
        removeRightPage();
        // One push: the book waits idle until the journal covers it.
        m_iPhase = 0;
        GameManager::getInstance()->pushState(m_iPendingClassID, gameui::belowNothing(), TavWString());
      }
      break;
    default:
      break;
  }
}

void SceneMenu::refresh() {
  // When the next game is due to start by itself and playNextLater() accepts it, the book is not
  // refreshed at all.
  if (bookmenu::hasPendingAutoPlay() && bookmenu::playNextLater()) return;
  GameState::refresh();
  hideForPush(true);
  GameManager* manager = GameManager::getInstance();
  if (!manager->getValue(TavWString("lastGame")).isEmptyString()) manager->removeValue(TavWString("lastGame"));
}

void SceneMenu::enableMenuButtons() {
  GameState::enableMenuButtons();
  showTooltipAtStylus();
}

void SceneMenu::onUIEvent(UIEvent* event) {
  // Any event brings the cursor back, which startGame() had hidden. For "startMainGame" it is
  // shown here and hidden again further down.
  setCursorShown(true);
  const TavWString& name = event->m_event;
  static const TavWString kMoveCursor("moveCursorTO");
  const int32_t move = name.find(kMoveCursor);
  if (move >= 0) {
    // The button's id follows the 12 characters of the marker, so "moveCursorTOabc" moves the
    // highlight to "abc".
    moveHighlightTo(name.substring(static_cast<int32_t>(kMoveCursor.length())));
  } else if (name == "start") {
    hideTooltip();
    playSound(TavWString("Sound/Scene_Select.wav"));
    fadeOutPage();
  } else if (name == "exitButton") {
    hideTooltip();
    // The value is kept until flipPage() reads it after the page turn. "startFadeBackOut" takes
    // the same way out but leaves the value as it is.
    GameManager::getInstance()->setKeyValue(TavWString("flipPage=back"));
    pageTurnOut();
  } else if (name == "startFadeInComplete") {
    enableMenuButtons();
  } else if (name == "startFadeOutComplete") {
    // Calls the base version directly, because the book's own would bring up a tooltip on a page
    // that has just faded out.
    GameState::enableMenuButtons();
  } else if (name == "startFadeBackOut") {
    pageTurnOut();
  } else if (name == "fadeBackOutComplete") {
    // Each faded actor can send this event, and only the first may return to the menu.
    if (!m_bLeft) {
      m_bLeft = true;
      flipPage();
    }
  } else if (name == "fadeInRightComplete") {
    enableBookButtons();
  } else if (name == "fadeOutRightComplete") {
    if (m_bRightPageFadingOut) {
      m_bRightPageFadingOut = false;
      showNextLayer();
    }
  } else if (name == "fadeToNext") {
    fadeToNext();
  } else if (name == "removeRight") {
    removeRightPage();
    UILayer* loading = gameui::layerOf(m_pLoadingLayer);
    if (UIActorButton* arrow = loading ? dynamic_cast<UIActorButton*>(loading->findActor(TavWString("arrow"))) : nullptr) {
      // Puts the arrow of the loading layer back to its first frame, as its animation may have
      // stopped on another.
      arrow->setSpriteAnimFrame(0.0f);
    }
  } else if (name == "startMainGame") {
    startGame();
  } else if (name == "progressScreenButton") {
    showProgressScreen(TavWString("ProgressScreenLayer"));
  } else if (name == "snippetButton") {
    openJournal();
  } else {
    GameState::onUIEvent(event);
  }
}

void SceneMenu::onUICommand(UICommand* command) {
  GameState::onUICommand(command);
  if (command->m_command == "setHiddenSceneInfo") {
    UILayer* page = getRightPage();
    // The parameter is the id of a button on the right page. With no page or no such button, null
    // is passed on and ignored.
    setHiddenSceneInfo(page ? page->findActor(command->getParam()) : nullptr);
  }
}
