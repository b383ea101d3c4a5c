// MainMenu: the playlist, scene launching and the progress rules of chapters, locations and
// scenes. Everything a run needs to continue after a restart lives in the current profile's data
// object; the keys are a record id and a suffix (".unlocked", ".finished", ...) or plain keys:
//
//   "started", "currentChapter", "nextLocation", "currentPoints", "autoplayIndex",
//   "autoplayScenes", "incrementNextAutoPlay", "playNow", "MainMenuLevel", "live", "lastScene";
//   chapter ".unlocked" ".finished"; location ".unlocked" ".finished" ".revisit" ".keysLeft";
//   scene ".unlocked" ".finished" ".keyItem" ".itemsToFind" ".iTotalFound" ".iPts" ".itemsFound"
//   ".findItemsList" ".keyItemFound" ".keyNotFound"; interlude ".finished".
//
// Playlist entries: "storyboard=ID", "minigame=Class:phase", "scene=ID", "push=Class", "pop",
// "skipChapter", or the empty entry (the location book).
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/kernel/StateManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIParsers.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/MainMenu.h"

namespace {

// While this flag is true in the profile, the entry at the index counts as consumed and playNext
// steps past it before reading; while it is false, that entry is still to be played.
const char* const kIncrementKey = "incrementNextAutoPlay";
const char* const kIndexKey = "autoplayIndex";
const char* const kListKey = "autoplayScenes";
const char* const kPlayNowKey = "playNow";
// The below name that keeps no other screen visible beneath a launched one.
const char* const kBelowNone = "\xef\xbf\xbf";
// More steps than any playlist holds: a guard against a flow file whose entries keep queueing.
constexpr uint32_t kMaxLaunchSteps = 100000;

TavWString withSuffix(const TavWString& id, const char* suffix) { return id + suffix; }

}  // namespace

// Playlist bookkeeping

void MainMenu::storeAutoPlay() {
  // The flag is kept apart from these two values: it is written straight to the profile wherever
  // it changes, while list and index reach the profile through this call.
  m_pProfile->setInt(TavWString(kIndexKey), m_iAutoPlayIndex);
  m_pProfile->setStringArray(TavWString(kListKey), m_autoPlayList);
}

// Only the flag is written to the profile here. The emptied list and the zero index stay in memory
// until storeAutoPlay runs, so a caller that wants them to survive reloadAutoPlay has to store
// them as well.
void MainMenu::clearAutoPlay() {
  m_autoPlayList.clear();
  m_iAutoPlayIndex = 0;
  m_pProfile->setBool(TavWString(kIncrementKey), false);
}

// Despite reading like a plain query, this can change state. With two entries, index 1 and the
// flag set, 1 + 1 < 2 fails, so the spent list is emptied and stored. With the flag false the same
// index still counts as pending.
bool MainMenu::hasPendingAutoPlay() {
  const int32_t size = static_cast<int32_t>(m_autoPlayList.size());
  if (m_iAutoPlayIndex >= size) return false;
  if (!m_pProfile->getBool(TavWString(kIncrementKey))) return true;
  if (m_iAutoPlayIndex + 1 < size) return true;
  // The last entry has been consumed.
  clearAutoPlay();
  storeAutoPlay();
  return false;
}

// The stored list and index are left alone, so a later reloadAutoPlay brings the playlist back at
// its stored index, with the flag now false, unless storeAutoPlay has run in between.
void MainMenu::resetAutoPlayAdvance() { clearAutoPlay(); }

// Entries are appended behind a playlist that still has something to play. A spent one is dropped
// first, so the new entry lands at index 0 with the flag false and playNext reads it without
// stepping over it.
void MainMenu::queueAutoPlay(const TavWString& entry, bool store) {
  if (!hasPendingAutoPlay()) clearAutoPlay();
  m_autoPlayList.add(entry);
  if (store) storeAutoPlay();
}

void MainMenu::queueAutoPlayList(const TavArray<TavWString>& list, bool store) {
  if (!hasPendingAutoPlay()) clearAutoPlay();
  for (uint32_t i = 0; i < list.size(); ++i) m_autoPlayList.add(list[i]);
  if (store) storeAutoPlay();
}

// Returns false both without a current chapter and for a chapter whose autoplay list is empty, so
// callers can treat false as nothing to launch.
bool MainMenu::queueChapterAutoPlay() {
  if (!m_pCurrentChapter) return false;
  queueAutoPlayList(m_pCurrentChapter->autoplay, true);
  return m_pCurrentChapter->autoplay.size() > 0;
}

// Replaces the copy in memory with the stored one, so changes queued with store set to false are
// lost here. The flag needs no reload because it is read from the profile each time.
void MainMenu::reloadAutoPlay() {
  m_iAutoPlayIndex = m_pProfile->getInt(TavWString(kIndexKey));
  m_pProfile->getStringArray(TavWString(kListKey), m_autoPlayList);
}

// Checks both ends because the index comes from the profile and is cast to unsigned for array
// access by the callers.
bool MainMenu::isAutoPlayIndexInList() const {
  return m_iAutoPlayIndex >= 0 && m_iAutoPlayIndex < static_cast<int32_t>(m_autoPlayList.size());
}

// Launching

bool MainMenu::playNext(bool pushNow) {
  // Walks the playlist until an entry yields a screen to launch, and returns false only when the
  // list is empty at the start. Running off the end is not a failure: it leads to the location
  // book and returns true.
  UILayer* loading = gameui::layerOf(m_pLoadingLayer);
  UIActor* desc = loading ? loading->findActor(TavWString("loadingChapterGroupDesc")) : nullptr;
  if (desc) desc->hide();
  if (m_autoPlayList.isEmpty()) return false;

  const TavWString incrementKey(kIncrementKey);
  GameManager* manager = GameManager::getInstance();
  TavWString state;
  for (uint32_t step = 0;; ++step) {
    if (step == kMaxLaunchSteps) {
      logMessage("WARNING: MainMenu: The playlist keeps queueing entries - Going to the location book");
      clearAutoPlay();
      storeAutoPlay();
      state = TavWString("SceneMenu");
      m_pProfile->setBool(TavWString(kPlayNowKey), false);
      break;
    }
    // The step is taken here, at the next launch, rather than when an entry is read. The new index
    // is stored at once, so reloadAutoPlay resumes at this entry.
    if (m_pProfile->getBool(incrementKey)) {
      ++m_iAutoPlayIndex;
      m_pProfile->setInt(TavWString(kIndexKey), m_iAutoPlayIndex);
    }
    TavWString entry;
    if (isAutoPlayIndexInList()) {
      entry = m_autoPlayList[static_cast<uint32_t>(m_iAutoPlayIndex)];
    } else {
      // Past the end the list is emptied and entry stays an empty string, which is turned into
      // "SceneMenu" below.
      clearAutoPlay();
      storeAutoPlay();
    }
    if (entry == "pop") {
      // Marks "pop" as consumed before leaving, so the next call moves on to the entry after it
      // instead of popping again. No next state is set on this path.
      m_pProfile->setBool(incrementKey, true);
      manager->popStates(1);
      manager->setRefreshPending();
      return true;
    }
    if (entry == "skipChapter") {
      // Must be set before completeChapter, which queues entries itself. If "skipChapter" is last
      // in the list, the flag lets hasPendingAutoPlay see the list as spent, so the queued entries
      // start at index 0 with the flag false and the next pass reads the first of them.
      m_pProfile->setBool(incrementKey, true);
      completeChapter();
      continue;
    }
    // This is the default for an entry; resolveAutoPlayEntry runs afterwards and sets the flag
    // back to false for storyboards, minigames and scenes.
    m_pProfile->setBool(incrementKey, true);
    state = entry.isEmptyString() ? TavWString("SceneMenu") : resolveAutoPlayEntry(entry);
    if (state == "SceneMenu") m_pProfile->setBool(TavWString(kPlayNowKey), false);
    if (state.isEmptyString()) {
      // A finished scene resolves to an empty state but leaves the flag false. Without setting it
      // again, the next pass would read the same entry over and over until the step limit.
      m_pProfile->setBool(incrementKey, true);
      continue;
    }
    break;
  }

  // The description was hidden at the start and comes back only when a hidden-object scene is
  // launched.
  if (desc) desc->setVisible(state == "MainGame");
  if (pushNow) {
    manager->pushState(hashWString(state), TavWString(kBelowNone), TavWString());
  } else {
    manager->setNextStateName(state);
  }
  return true;
}

// Each string in the list is handed on as a "key=value" pair. An id without a setup list is normal
// and changes nothing.
void MainMenu::applySceneSetup(const TavWString& id) {
  const StringList* setup = findSceneSetup(id);
  if (!setup) return;
  GameManager* manager = GameManager::getInstance();
  const StringList& list = *setup;
  for (uint32_t i = 0; i < list.size(); ++i) manager->setKeyValue(list[i]);
}

// Returns the class name of the state to launch and puts its parameters into the GameManager.
// Entries without a recognised kind, including "pop" and "skipChapter", return an empty string, so
// a caller that needs those has to handle them before calling.
TavWString MainMenu::resolveAutoPlayEntry(const TavWString& entry) {
  const int32_t equals = entry.find(TavWString("="));
  const TavWString kind = equals < 0 ? entry : entry.substring(0, equals);
  const TavWString value = equals < 0 ? TavWString() : entry.substring(equals + 1);
  GameManager* manager = GameManager::getInstance();
  const TavWString incrementKey(kIncrementKey);
  if (kind == "storyboard") {
    manager->setKeyValue(TavWString("phase=") + value);
    // With the flag false this entry stays current: the next playNext reads it again unless the
    // flag has been set in between. The minigame and scene branches do the same.
    m_pProfile->setBool(incrementKey, false);
    return TavWString("StoryBoard");
  }
  if (kind == "minigame") {
    // For "minigame=Puzzle:2" the value is "Puzzle:2", which gives the class Puzzle and the phase
    // 2. Without a colon the whole value is the class and the phase is set empty.
    const int32_t colon = value.find(TavWString(":"));
    const TavWString className = colon < 0 ? value : value.substring(0, colon);
    const TavWString phase = colon < 0 ? TavWString() : value.substring(colon + 1);
    manager->setKeyValue(TavWString("phase=") + phase);
    applySceneSetup(className);
    m_pProfile->setBool(incrementKey, false);
    return className;
  }
  if (kind == "scene") {
    TavWString result;
    // The result is empty for a finished scene and also for one that prepareScene cannot find in
    // the current chapter; playNext skips both.
    if (!m_pProfile->getBool(withSuffix(value, ".finished"))) result = prepareScene(value);
    m_pProfile->setBool(incrementKey, false);
    return result;
  }
  if (kind == "push") {
    applySceneSetup(value);
    // Unlike the other kinds, a pushed screen counts as consumed as soon as it is launched.
    m_pProfile->setBool(incrementKey, true);
    return value;
  }
  return TavWString();
}

// Searches the current chapter only. On a match it fills the GameManager values for the scene and
// sets m_pCurrentScene and m_pCurrentLocation, which finishScene relies on when the visit ends.
TavWString MainMenu::prepareScene(const TavWString& sceneId) {
  if (!m_pCurrentChapter) return TavWString();
  for (ChapterLocation* location = m_pCurrentChapter->firstLocation; location; location = location->next) {
    for (ChapterScene* scene = location->firstScene; scene; scene = scene->next) {
      if (scene->id != sceneId) continue;
      GameManager* manager = GameManager::getInstance();
      manager->setKeyValue(TavWString("keyItem=") + scene->keyItem);
      m_pProfile->setString(withSuffix(scene->id, ".keyItem"), scene->keyItem);
      manager->setKeyValue(TavWString("lastScene=") + scene->id);
      m_pProfile->setString(TavWString("lastScene"), scene->id);
      manager->setKeyValue(TavWString("lastLocation=") + location->id);
      manager->setKeyValue(TavWString("findCount=") + TavWString::fromInt(scene->find));
      manager->setKeyValue(TavWString("itemList=") + scene->itemList);
      // finishScene tests this value to decide whether the key item is required. It is removed for
      // other scenes so that a value from an earlier launch does not carry over.
      if (gameui::listHolds(location->keyItemLocations, scene->id)) {
        manager->setKeyValue(TavWString("useKeyItem=true"));
      } else {
        manager->removeValue(TavWString("useKeyItem"));
      }
      // The order matters if a setup list carries one of the standard keys: it comes after the
      // item values above, but before nosave and the second write of lastScene.
      applySceneSetup(scene->id);
      if (scene->noSave) {
        manager->setKeyValue(TavWString("nosave=true"));
      } else {
        manager->removeValue(TavWString("nosave"));
      }
      m_pCurrentScene = scene;
      m_pCurrentLocation = location;
      manager->setKeyValue(TavWString("lastScene=") + scene->id);
      return TavWString("MainGame");
    }
  }
  return TavWString();
}

// The play run from the menu

bool MainMenu::startPlayRun() {
  // Prepares the run but launches nothing itself; showLoadingScreen sets the flag for that. False
  // means that neither the stored playlist nor the current chapter has an entry to play, and the
  // loading screen is then not shown.
  m_pProfile->setInt(TavWString("MainMenuLevel"), 1);
  m_pProfile->setBool(TavWString("live"), true);
  if (m_pProfile->getProfileName().isEmptyString()) {
    // The language's tables (or the screen's string table) name an unnamed player.
    const TavWString name = menuText("Tamsel");
    m_pProfile->setProfileName(name.isEmptyString() ? TavWString("Tamsel") : name);
  }

  reloadAutoPlay();
  m_pProfile->setBool(TavWString(kPlayNowKey), true);
  // Makes the stored current entry play again rather than be stepped over, so a run that was
  // broken off resumes at the same entry.
  m_pProfile->setBool(TavWString(kIncrementKey), false);
  if (!isAutoPlayIndexInList() && !queueChapterAutoPlay()) return false;
  showLoadingScreen();
  return true;
}

void MainMenu::showLoadingScreen() {
  if (UILayer* main = gameui::layerOf(m_pMainLayer)) main->setVisible(false);
  if (UILayer* game = gameui::layerOf(m_pGameLayer)) {
    game->setActive(false);
    game->setVisible(true);
  }
  setLoadingChapterText();
  if (UILayer* loading = gameui::layerOf(m_pLoadingLayer)) {
    showLayer(loading);
    loading->setVisible(true);
    GxAnim* fadeIn = m_pUIManager->findAnim(TavWString("fadeIn"));
    GxAnim* fadeInWatch = m_pUIManager->findAnim(TavWString("fadeInWatch"));
    for (const char* id : {"loadingBg", "loadingBgText"}) {
      if (UIActor* actor = loading->findActor(TavWString(id))) {
        actor->show();
        actor->setAnim(fadeIn);
      }
    }
    if (UIActor* desc = loading->findActor(TavWString("loadingChapterGroupDesc"))) {
      TavWString entry;
      if (isAutoPlayIndexInList()) entry = m_autoPlayList[static_cast<uint32_t>(m_iAutoPlayIndex)];
      // An estimate from the entry text: "storyboard=A" hides the chapter description, while
      // "scene=A", "skipChapter" or no entry shows it. playNext sets the visibility again from the
      // state it really launches.
      const bool launchesAnotherScreen = entry.find(TavWString("=")) >= 0 && entry.find(TavWString("scene=")) < 0;
      desc->setVisible(!launchesAnotherScreen);
      desc->setAnim(fadeIn);
    }
    for (const char* id : {"stopwatch_shadow", "stopwatch", "arrowshort", "arrow", "stopwatchref"}) {
      if (UIActor* actor = loading->findActor(TavWString(id))) {
        actor->show();
        actor->setAnim(fadeInWatch);
        if (auto* button = dynamic_cast<UIActorButton*>(actor)) button->setSpriteAnimFrame(0.0f);
      }
    }
  }
  m_bLaunchOnLoadingFadeIn = true;
  m_iMenuPhase = kPhaseIdle;
  setOverlayFade(0.0f, 2.0f);
}

// Pushes the next playable screen directly instead of going through playNext, and turns the page
// with the flip movie when there is none.
void MainMenu::continuePlayRunAfterPageTurn() {
  reloadAutoPlay();
  m_pProfile->setBool(TavWString(kPlayNowKey), false);
  m_pProfile->setBool(TavWString(kIncrementKey), false);
  GameManager* manager = GameManager::getInstance();
  if (isAutoPlayIndexInList() || queueChapterAutoPlay()) {
    // Entries that resolve to an empty state, such as finished scenes and "skipChapter", are
    // passed over here. The index itself is not moved by this search.
    for (uint32_t i = static_cast<uint32_t>(m_iAutoPlayIndex < 0 ? 0 : m_iAutoPlayIndex); i < m_autoPlayList.size(); ++i) {
      const TavWString state = resolveAutoPlayEntry(m_autoPlayList[i]);
      if (state.isEmptyString()) continue;
      manager->setValue(TavWString("pushNext"), state);
      break;
    }
    // Read back from the GameManager rather than from a local, so a "pushNext" value that was
    // already set is used even if no entry resolved. It is removed before the push so that it
    // takes effect once.
    const TavWString next = manager->getValue(TavWString("pushNext"));
    manager->removeValue(TavWString("pushNext"));
    if (!next.isEmptyString()) {
      manager->pushState(hashWString(next), TavWString(kBelowNone), TavWString());
      m_iMenuPhase = kPhaseIdle;
      return;
    }
  }
  playForwardFlipMovie();
}

// The end of a hidden-object scene visit

void MainMenu::finishScene() {
  // Turns the items found in this visit into progress: first the scene, then the location's
  // interludes and scene unlocks, and finally the location and chapter. It needs the current scene
  // and location set by prepareScene and does nothing without them.
  ChapterScene* scene = m_pCurrentScene;
  ChapterLocation* location = m_pCurrentLocation;
  if (!scene || !location) return;
  ProfileManager* profile = m_pProfile;

  TavArray<TavWString> found;
  {
    const TavWString text = profile->getString(withSuffix(scene->id, ".itemsFound"));
    parseStringArray(TavWStringToChar(text).c_str(), found);
  }
  const TavWString key = profile->getString(withSuffix(scene->id, ".keyItem"));
  // A key item found on an earlier visit stays found: the scene may still finish on this one.
  bool keyDone = profile->getBool(withSuffix(scene->id, ".keyItemFound"));
  if (!keyDone) {
    const bool keyScene = !GameManager::getInstance()->getValue(TavWString("useKeyItem")).isEmptyString();
    if (!key.isEmptyString() && keyScene) {
      // Each key scene lowers keysLeft once, because ".keyItemFound" keeps later visits out of
      // this block. With two key scenes the count goes from 2 to 1 to 0, and only 0 lets
      // isLocationComplete succeed.
      if (gameui::listHolds(found, key)) {
        profile->removeKey(withSuffix(scene->id, ".keyNotFound"));
        profile->setBool(withSuffix(scene->id, ".keyItemFound"), true);
        const TavWString keysLeft = withSuffix(location->id, ".keysLeft");
        profile->setInt(keysLeft, profile->getInt(keysLeft) - 1);
        keyDone = true;
      }
    } else {
      // A scene that needs no key item is marked as done without touching keysLeft, since
      // resetLocation counts only the scenes in keyItemLocations.
      profile->setBool(withSuffix(scene->id, ".keyItemFound"), true);
      keyDone = true;
    }
  }
  const int32_t foundCount = static_cast<int32_t>(found.size());
  // Has to be stored before getLocationItemsFound below, which adds up these profile values for
  // the location.
  profile->setInt(withSuffix(scene->id, ".iTotalFound"), foundCount);
  if (keyDone && foundCount >= scene->find) profile->setBool(withSuffix(scene->id, ".finished"), true);

  const int32_t total = getLocationItemsFound(location);
  for (Interlude* interlude = location->firstInterlude; interlude; interlude = interlude->next) {
    const TavWString finished = withSuffix(interlude->id, ".finished");
    // An interlude with min 10 is queued at the first visit that brings the total to 10 or more.
    // Its finished flag is set when it is queued, not when it has been shown, so it is not queued
    // twice.
    if (!profile->getBool(finished) && interlude->min <= total) {
      queueAutoPlayList(interlude->show, true);
      profile->setBool(finished, true);
    }
  }
  for (ChapterScene* other = location->firstScene; other; other = other->next) {
    const TavWString unlocked = withSuffix(other->id, ".unlocked");
    if (!profile->getBool(unlocked) && !profile->getBool(withSuffix(other->id, ".finished")) && total >= other->min) {
      profile->setBool(unlocked, true);
    }
  }
  if (!isLocationComplete(location)) return;

  // Closed before the loop below, which also visits this location; otherwise it would count as
  // open and the chapter could not end.
  profile->setBool(withSuffix(location->id, ".unlocked"), false);
  profile->setBool(withSuffix(location->id, ".finished"), true);
  bool anyOpen = false;
  for (ChapterLocation* other = location->chapter ? location->chapter->firstLocation : nullptr; other; other = other->next) {
    const TavWString revisit = withSuffix(other->id, ".revisit");
    const TavWString unlocked = withSuffix(other->id, ".unlocked");
    // Locations put aside by markOtherLocationsRevisit open again once this one is complete, and
    // they keep the chapter going.
    if (profile->getBool(revisit)) {
      profile->setBool(revisit, false);
      profile->setBool(unlocked, true);
      anyOpen = true;
    } else if (profile->getBool(unlocked)) {
      anyOpen = true;
    }
  }
  queueAutoPlayList(location->afterward, true);
  // Queued behind the location's afterward entries, so those play before playNext reaches
  // "skipChapter" and calls completeChapter.
  if (!anyOpen) queueAutoPlay(TavWString("skipChapter"), true);
}

// Location queries

int32_t MainMenu::getLocationItemsFound(const ChapterLocation* location) {
  int32_t total = 0;
  if (!location) return total;
  for (const ChapterScene* scene = location->firstScene; scene; scene = scene->next) {
    total += m_pProfile->getInt(withSuffix(scene->id, ".iTotalFound"));
  }
  return total;
}

bool MainMenu::isLocationComplete(const ChapterLocation* location) {
  if (!location) return false;
  return m_pProfile->getInt(withSuffix(location->id, ".keysLeft")) == 0 &&
         getLocationItemsFound(location) >= location->advanceCount;
}

// Tests for an exact match, not for having passed the threshold: with scenes at min 0, 8 and 15, a
// count of 8 returns true and 9 returns false.
bool MainMenu::isUnlockThreshold(int32_t count) const {
  if (!m_pCurrentLocation) return false;
  for (const ChapterScene* scene = m_pCurrentLocation->firstScene; scene; scene = scene->next) {
    if (scene->min == count) return true;
  }
  return false;
}

// Only locations that are open at this moment get the revisit mark, so a location that was still
// locked is not opened by finishScene later on.
void MainMenu::markOtherLocationsRevisit() {
  if (!m_pCurrentChapter || !m_pCurrentLocation) return;
  for (ChapterLocation* other = m_pCurrentChapter->firstLocation; other; other = other->next) {
    if (other == m_pCurrentLocation || gameui::listHolds(m_pCurrentLocation->keepUnlocked, other->id)) continue;
    const TavWString unlocked = withSuffix(other->id, ".unlocked");
    if (m_pProfile->getBool(unlocked)) {
      m_pProfile->setBool(unlocked, false);
      m_pProfile->setBool(withSuffix(other->id, ".revisit"), true);
    }
  }
}

int32_t MainMenu::getChapterPoints(const Chapter* chapter) {
  int32_t points = 0;
  if (!chapter) return points;
  for (const ChapterLocation* location = chapter->firstLocation; location; location = location->next) {
    for (const ChapterScene* scene = location->firstScene; scene; scene = scene->next) {
      points += m_pProfile->getInt(withSuffix(scene->id, ".iPts"));
    }
  }
  return points;
}

TavWString MainMenu::getLocationProgressText(const TavWString& locationId) {
  if (!m_pCurrentChapter) return TavWString();
  for (const ChapterLocation* location = m_pCurrentChapter->firstLocation; location; location = location->next) {
    if (location->id != locationId) continue;
    const int32_t found = getLocationItemsFound(location);
    const int32_t need = location->advanceCount;
    const int32_t keys = m_pProfile->getInt(withSuffix(location->id, ".keysLeft"));
    // Checked first because an endless location has no target to show; it returns the same empty
    // text as an unknown location id.
    if (need == kEndlessAdvanceCount) return TavWString();
    if (found >= need && keys > 0) return TavWString("missing_key_item");
    // With 12 of 20 items found this gives "$12/20". The missing key item is reported only once
    // the item count has been reached.
    if (found < need) return TavWString("$") + TavWString::fromInt(found) + "/" + TavWString::fromInt(need);
    return TavWString("Complete");
  }
  return TavWString();
}

// Chapters

void MainMenu::startNewGame() {
  // Only the first chapter has its locations and scenes reset, through startChapter. Later
  // chapters are reset when completeChapter starts them.
  m_pProfile->setBool(TavWString("started"), true);
  for (uint32_t i = 0; i < m_chapters.size(); ++i) m_pProfile->setBool(withSuffix(m_chapters[i]->id, ".finished"), false);
  m_pProfile->setInt(TavWString("currentPoints"), 0);
  if (m_chapters.isEmpty()) {
    m_pCurrentChapter = nullptr;
    m_pProfile->setString(TavWString("currentChapter"), TavWString());
    return;
  }
  m_pCurrentChapter = m_chapters[0];
  startChapter(m_pCurrentChapter);
  m_pProfile->setString(TavWString("currentChapter"), m_pCurrentChapter->id);
}

void MainMenu::startChapter(Chapter* chapter) {
  if (!chapter) return;
  m_pProfile->setBool(withSuffix(chapter->id, ".unlocked"), true);
  for (ChapterLocation* location = chapter->firstLocation; location; location = location->next) {
    // Opens every location that is not marked as locked; the marked ones stay closed until
    // something else unlocks them.
    m_pProfile->setBool(withSuffix(location->id, ".unlocked"), !location->lock);
    resetLocation(location);
  }
}

void MainMenu::resetLocation(ChapterLocation* location) {
  if (!location) return;
  ProfileManager* profile = m_pProfile;
  profile->setBool(withSuffix(location->id, ".finished"), false);
  profile->setInt(withSuffix(location->id, ".keysLeft"), static_cast<int32_t>(location->keyItemLocations.size()));
  for (ChapterScene* scene = location->firstScene; scene; scene = scene->next) {
    // Comes first because it removes keys that the following lines write again with their starting
    // values.
    clearSceneProgress(scene->id);
    // Scenes with a higher min stay closed until finishScene sees enough items found in the
    // location.
    if (scene->min == 0) profile->setBool(withSuffix(scene->id, ".unlocked"), true);
    profile->setString(withSuffix(scene->id, ".keyItem"), scene->keyItem);
    profile->setInt(withSuffix(scene->id, ".itemsToFind"), scene->find);
    profile->setInt(withSuffix(scene->id, ".iTotalFound"), 0);
    profile->setInt(withSuffix(scene->id, ".iPts"), 0);
    profile->setString(withSuffix(scene->id, ".itemsFound"), TavWString());
    profile->setString(withSuffix(scene->id, ".findItemsList"), scene->itemList);
  }
  for (Interlude* interlude = location->firstInterlude; interlude; interlude = interlude->next) {
    profile->setBool(withSuffix(interlude->id, ".finished"), false);
  }
  // Runs after the scene loop, since clearSceneProgress removes both of these keys. A scene listed
  // here starts with its key item still to be found.
  for (uint32_t i = 0; i < location->keyItemLocations.size(); ++i) {
    const TavWString& id = location->keyItemLocations[i];
    profile->setBool(withSuffix(id, ".keyNotFound"), true);
    profile->setBool(withSuffix(id, ".keyItemFound"), false);
  }
}

// Leaves ".keyItem" and ".findItemsList" in place; resetLocation overwrites those two.
void MainMenu::clearSceneProgress(const TavWString& id) {
  for (const char* suffix : {".unlocked", ".completePerK", ".finished", ".savedGame", ".timeLeft", ".iPts", ".saved",
                             ".itemsFound", ".timeTaken", ".keyItemFound", ".keyNotFound", ".iTotalFound", ".itemsToFind"}) {
    m_pProfile->removeKey(withSuffix(id, suffix));
  }
}

void MainMenu::completeChapter() {
  Chapter* chapter = m_pCurrentChapter;
  if (!chapter) return;
  ProfileManager* profile = m_pProfile;
  profile->setBool(withSuffix(chapter->id, ".unlocked"), false);
  for (ChapterLocation* location = chapter->firstLocation; location; location = location->next) {
    profile->setBool(withSuffix(location->id, ".unlocked"), false);
    for (ChapterScene* scene = location->firstScene; scene; scene = scene->next) {
      profile->setBool(withSuffix(scene->id, ".unlocked"), false);
    }
  }
  const TavWString pointsKey("currentPoints");
  // The points must be added before the scenes are cleared below, because clearSceneProgress
  // removes ".iPts". A total of 300 and a chapter worth 120 give 420.
  profile->setInt(pointsKey, profile->getInt(pointsKey) + getChapterPoints(chapter));
  profile->setBool(withSuffix(chapter->id, ".finished"), true);
  // Queued before the next chapter's autoplay list, so the closing entries of this chapter play
  // first.
  if (chapter->afterward.size() > 0) queueAutoPlayList(chapter->afterward, true);

  uint32_t index = 0;
  while (index < m_chapters.size() && m_chapters[index] != chapter) ++index;
  // With three chapters, index 2 is the last. A chapter that is not in the list leaves index equal
  // to the size and ends here too. This path returns before the scene progress is cleared.
  if (index + 1 >= m_chapters.size()) {
    // The last chapter: no chapter is current any more.
    profile->setString(TavWString("currentChapter"), TavWString());
    m_pCurrentChapter = nullptr;
    return;
  }
  for (ChapterLocation* location = chapter->firstLocation; location; location = location->next) {
    profile->setBool(withSuffix(location->id, ".unlocked"), false);
    profile->setBool(withSuffix(location->id, ".finished"), false);
    for (ChapterScene* scene = location->firstScene; scene; scene = scene->next) clearSceneProgress(scene->id);
  }
  Chapter* next = m_chapters[index + 1];
  m_pCurrentChapter = next;
  profile->setString(TavWString("nextLocation"), next->firstLocation ? next->firstLocation->id : TavWString());
  profile->setString(TavWString("currentChapter"), next->id);
  startChapter(next);
  // The setting of the chapter just completed decides whether the next chapter's autoplay entries
  // are queued.
  if (!chapter->noAutoComplete) queueAutoPlayList(next->autoplay, true);
}

void MainMenu::returnToMainMenu() {
  resetAutoPlayAdvance();
  const TavArray<State*>& stack = StateManager::getInstance()->getStateStack();
  const uint32_t menuClass = hashString("MainMenu");
  // Searches from the top of the stack down. The decrement inside the condition lets the unsigned
  // counter reach 0 without wrapping in the loop body.
  for (uint32_t i = stack.size(); i-- > 0;) {
    if (!stack[i] || stack[i]->getClassID() != menuClass) continue;
    GameManager* manager = GameManager::getInstance();
    manager->setRefreshPending();
    // With four states and the menu at index 1, 4 - 1 - 1 = 2 states are popped, which leaves the
    // menu on top. If no menu is on the stack, nothing is popped.
    const uint32_t above = stack.size() - 1 - i;
    if (above > 0) manager->popStates(above);
    manager->removeValue(TavWString("pushNext"));
    break;
  }
  setOverlayFade(1.0f, 2.0f);
}
