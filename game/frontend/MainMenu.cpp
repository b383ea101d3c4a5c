/*
 * Drives the main menu as a set of phases that update steps through: the opening movie, the menu
 * appearing, the menu at rest, a page flip movie and the wait after it. UI events start the page
 * turns and movies, and the end of a page turn arrives as another event that is matched to the
 * reason stored when it began. After a flip the game manager's "pushNext" value decides whether
 * another screen is pushed or the menu comes back. The menu's pictures can be unloaded while other
 * screens run, and resume loads them again before anything else.
 */
#include "game/frontend/MainMenu.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/core/threads/TavThread.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/image/GxAtlasImageResource.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/kernel/StateManager.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BackHook.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ProfileOptions.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/BlotchText.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/PageEffect.h"
#include "game/frontend/ResultScreen.h"
#include "game/frontend/SceneMenu.h"

const char* const MainMenu::kStatePath = "States/MainMenuPart1.xml";
const char* const MainMenu::kPackages[3] = {"UI_FrontendCommon", "Effects/MainMenu", "SceneEditor/UI/MainMenu"};

namespace {

// The menu that addLayers or resume ran on last; the free functions below reach the menu through
// it and must allow for null.
MainMenu* s_instance = nullptr;
// Counts updates inside the appearing and after-flip phases. Code that enters one of them sets it
// to 0 first, or the wait would be cut short.
int32_t s_frameCounter = 0;
TavThread* s_idleThread = nullptr;
bool s_idleThreadStarted = false;

constexpr float kMenuHighlightOffset = 30.0f;
// A highlight further than this from its target jumps there instead of gliding.
constexpr float kHighlightJump = 1000.0f;
constexpr size_t kIdleThreadStack = 8192;
const char* const kMoveCursorEvent = "moveCursorTO";
// The length of "moveCursorTO"; what follows it in the event's name is the id of an actor.
constexpr int32_t kMoveCursorPrefix = 12;

void addToGraphics(GxLayer* layer) {
  GraphicsManager* g = GraphicsManager::peekInstance();
  // Tests the list first, so a layer that is already drawn is not added twice.
  if (g && layer && !gameui::isActiveLayer(g, layer)) g->addLayer(layer);
}

void removeFromGraphicsList(GxLayer* layer) {
  GraphicsManager* g = GraphicsManager::peekInstance();
  if (g && layer && gameui::isActiveLayer(g, layer)) g->removeLayer(layer);
}

void moveToTop(GxLayer* layer) {
  GraphicsManager* g = GraphicsManager::peekInstance();
  if (g && layer && gameui::isActiveLayer(g, layer)) g->moveLayerToTop(layer);
}

// The movie actor of a layer's "movie", or null.
GxActor2DMovie* movieOf(UILayer* layer) {
  UIActorMovie* movie = layer ? dynamic_cast<UIActorMovie*>(layer->findActor(TavWString("movie"))) : nullptr;
  return movie ? movie->getMovieActor() : nullptr;
}

// Effects are paced to a UI animation: both end together at 30 animation frames a second.
float speedOf(const GxAnim* anim) {
  // Two frames are taken off the animation's length. A last frame of 62 leaves 60 frames, so the
  // effect runs at 30 / 60 = 0.5 of its speed; a missing animation, or one of two frames or fewer,
  // gives the normal speed.
  const float frames = anim ? anim->getMaxFrame() - 2.0f : 0.0f;
  return frames > 0.0f ? 30.0f / frames : 1.0f;
}

uint32_t idleThreadProc(void* argument) {
  (void)argument;
  return 0;
}

bool flowSceneQuery(const TavWString& sceneId) {
  MainMenu* menu = MainMenu::getInstance();
  // Without a menu there is no flow to ask, and each scene is answered with true.
  return !menu || menu->hasSceneSetup(sceneId);
}

void returnToMenu() {
  if (MainMenu* menu = MainMenu::getInstance()) menu->returnToMainMenu();
}

bool flowChapterQuery(TavWString& id, TavWString& groupTitle) {
  MainMenu* menu = MainMenu::getInstance();
  const MainMenu::Chapter* chapter = menu ? menu->getCurrentChapter() : nullptr;
  // On false the two output strings are left as the caller had them.
  if (!chapter) return false;
  id = chapter->id;
  groupTitle = chapter->groupTitle;
  return true;
}

}  // namespace

void playPageTurnSound() {
  if (!isAudioModuleRunning()) return;
  char name[32];
  // The remainder plus 1 gives 1 to 5: a random 7 plays "Sound/Turn_Page3.wav".
  std::snprintf(name, sizeof name, "Sound/Turn_Page%u.wav", TavRandom::getInstance().nextInt() % 5u + 1u);
  AudioManager::getInstance()->playSound(TavWString(name), 0, 0);
}

MainMenu* MainMenu::getInstance() { return s_instance; }
int32_t MainMenu::getFrameCounter() { return s_frameCounter; }
bool MainMenu::isIdleThreadStarted() { return s_idleThreadStarted; }

// These ids are compared whole. The actors stay out of the general fades, though hideMenu still
// plays the animation of one that has a name, and hideMenuWithPageTurn that of one with an
// "outAnim".
bool MainMenu::isStaticMenuActor(const TavWString& id) {
  static const char* const kStatic[] = {"bg", "bgback", "bgb", "menuBtn_Exit", "marker", "menuBtn_Exit_sh"};
  for (const char* name : kStatic) {
    if (id == name) return true;
  }
  return false;
}

MainMenu::MainMenu() {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  setLoadingLayerName(TavWString("LoadingLayer"));
  m_pPopupLayer = nullptr;
  // Comes before the start of a game or chapter below, which works on the flow loaded here.
  loadGameFlowResource();
  // A profile that has not started a game starts one; a chapter made current because the stored
  // one named none is started.
  if (!m_pProfile->getBool(TavWString("started"))) {
    startNewGame();
  } else if (isChapterStartPending()) {
    startChapter(m_pCurrentChapter);
  }
  // Cleared on each path, so that a chapter start left over from loading is not acted on later.
  clearChapterStartPending();
  // Other screens ask the flow through these until the menu goes.
  BufferedEffect::setSceneQuery(flowSceneQuery);
  GameState::setChapterQuery(flowChapterQuery);
  ResultScreen::setMainMenuReturn(returnToMenu);
  m_pBookHost = createBookMenuHost(*this);
  setBookMenuHost(m_pBookHost);
}

MainMenu::~MainMenu() {
  // A menu that is no longer the current one leaves the shared queries alone, since they may serve
  // the menu that took its place.
  if (s_instance == this) {
    s_instance = nullptr;
    BufferedEffect::setSceneQuery(nullptr);
    GameState::setChapterQuery(nullptr);
    ResultScreen::setMainMenuReturn(nullptr);
  }
  // The shared pointer is cleared before the host is deleted, and only if it is still this menu's
  // host.
  if (getBookMenuHost() == m_pBookHost) setBookMenuHost(nullptr);
  delete m_pBookHost;
  dropMovieLayer();
}

UILayer* MainMenu::gameLayer() const { return gameui::layerOf(m_pGameLayer); }
UILayer* MainMenu::loadingLayer() const { return gameui::layerOf(m_pLoadingLayer); }

UIActor* MainMenu::findGameActor(const char* id) const {
  UILayer* layer = gameLayer();
  return layer ? layer->findActor(TavWString(id)) : nullptr;
}

// Resources

void MainMenu::load() { requestMenuResources(false); }

void MainMenu::requestMenuResources(bool imagesOnly) {
  ResourceManager* resources = ResourceManager::getInstance();
  // Kept from the first request on. Later loads and unloads work on this level, whatever level is
  // in force by then.
  if (m_iMenuResourceLevel < 0) m_iMenuResourceLevel = static_cast<int32_t>(resources->getResourceLevel());
  for (const char* package : kPackages) resources->loadPackage(TavWString(package), false, imagesOnly);
}

void MainMenu::reloadMenuImages() {
  if (m_iMenuResourceLevel < 0) return;
  ResourceManager* resources = ResourceManager::getInstance();
  const uint32_t saved = resources->getResourceLevel();
  // The pictures go back to the level they were first loaded at, or a later unload of that level
  // would miss them; the caller's level is restored afterwards.
  resources->setResourceLevel(static_cast<uint32_t>(m_iMenuResourceLevel));
  requestMenuResources(true);
  resources->setResourceLevel(saved);
}

void MainMenu::releaseMenuTextures() {
  ResourceManager* resources = ResourceManager::getInstance();
  const uint32_t level = static_cast<uint32_t>(m_iMenuResourceLevel);
  // The textures the unload destroys: those of the plain images of the menu's level or above.
  // A sprite of a lower level (one the book or a screen below shares, or one whose reload found
  // the menu's images) can point at them too, so every sprite forgets the cells that do.
  std::unordered_set<const GxTexture*> going;
  TavList<TavResource*> images;
  resources->getImageResources(images);
  const uint32_t plainImage = hashString("GxImageResource");
  for (auto* n = images.begin(); n != images.end(); n = images.next(n)) {
    // The class id must match exactly, which passes over atlas sub-images and makes the static
    // cast below valid.
    if (n->value->getLevel() < level || n->value->getClassID() != plainImage) continue;
    if (const GxTexture* texture = static_cast<GxImageResource*>(n->value)->getTexture()) going.insert(texture);
  }
  TavList<TavResource*> sprites;
  resources->getSpriteResources(sprites);
  for (auto* n = sprites.begin(); n != sprites.end(); n = sprites.next(n)) {
    GxSpriteResource* sprite = static_cast<GxSpriteResource*>(n->value);
    // A sprite at the menu's level or above drops all its cell textures. One below keeps its own
    // and loses only the cells whose texture is in the set.
    if (sprite->getLevel() >= level) {
      sprite->releaseCellTextures();
      continue;
    }
    const GxSpriteResource::AnimMap& anims = sprite->getAnimations();
    for (auto* a = anims.begin(); a != anims.end(); a = anims.next(a)) {
      TavArray<GxSpriteResource::ResCell>& cells = a->value->getCells();
      for (uint32_t i = 0; i < cells.size(); ++i) {
        if (going.count(cells[i].texture)) cells[i].texture = nullptr;
      }
    }
  }
  // Every atlas sub-image forgets its texture; one whose atlas stays fetches it again on use.
  TavList<TavResource*> atlas;
  resources->getAtlasImageResources(atlas);
  for (auto* n = atlas.begin(); n != atlas.end(); n = atlas.next(n)) {
    static_cast<GxAtlasImageResource*>(n->value)->resetTexture();
  }
  // The page curls hold textures of their own, so both the menu's and the book's are cleared.
  if (m_pPageCurl) m_pPageCurl->clearPageTextures();
  if (GameManager* manager = GameManager::peekInstance()) {
    if (GameState* book = manager->findStateByName(TavWString("SceneMenu"))) {
      if (book->getPageCurl()) book->getPageCurl()->clearPageTextures();
      // Its fades and page turns still draw with the menu's blotch map and paper until the new
      // screen covers it (a frame later): they end before those pictures go.
      if (SceneMenu* menu = dynamic_cast<SceneMenu*>(book)) menu->endEffects();
    }
  }
}

void MainMenu::unloadMenuResources() {
  // Once only until the menu loads them again: a second unload (a mini-game loaded again before
  // its first frame) would drop the pictures of the screens loaded since and leave their sprites
  // without textures, drawn as nothing and never hit by a click.
  if (m_iMenuResourceLevel < 0 || m_bMenuResourcesUnloaded) return;
  // Must come before the unload: it asks the images for their textures to learn which will go, and
  // cells still pointing at them would be left with dead pointers.
  releaseMenuTextures();
  ResourceManager::getInstance()->unloadResourceLevel(static_cast<uint32_t>(m_iMenuResourceLevel), true);
  m_bMenuResourcesUnloaded = true;
}

// Brings the pictures back in the order they depend on each other: plain images, the book's
// images, atlas sub-images, then sprites. The result is true only when something had been
// unloaded, which tells resume to load the page curl's textures too.
bool MainMenu::reloadMenuResources() {
  if (!m_bMenuResourcesUnloaded) return false;
  m_bMenuResourcesUnloaded = false;
  reloadMenuImages();
  // The location book's images went with the menu's level (its level is above): it loads them
  // again before the sprites look their textures up.
  if (GameManager* manager = GameManager::peekInstance()) {
    if (SceneMenu* book = dynamic_cast<SceneMenu*>(manager->findStateByName(TavWString("SceneMenu")))) {
      book->reloadImages();
    }
  }
  ResourceManager* resources = ResourceManager::getInstance();
  const uint32_t level = static_cast<uint32_t>(m_iMenuResourceLevel);
  TavList<TavResource*> atlas;
  resources->getAtlasImageResources(atlas);
  for (auto* n = atlas.begin(); n != atlas.end(); n = atlas.next(n)) {
    if (n->value->getLevel() >= level) static_cast<GxAtlasImageResource*>(n->value)->reloadTexture();
  }
  TavList<TavResource*> sprites;
  resources->getSpriteResources(sprites);
  // Sprites of lower levels are included, because the release may have cleared some of their cells
  // as well.
  for (auto* n = sprites.begin(); n != sprites.end(); n = sprites.next(n)) {
    static_cast<GxSpriteResource*>(n->value)->reload();
  }
  return true;
}

// Building the screen

void MainMenu::initState() { initFromXML(TavWString(kStatePath)); }

void MainMenu::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  addLayers();
  if (UILayer* profiles = m_pUIManager->getLayer(TavWString("ProfileLayer"))) {
    if (UIActor* bracket = profiles->findActor(TavWString("profileselect_parenth_left"))) {
      // The bracket's height as the UI file places it, read as soon as the layers exist.
      m_fProfileSelectBaseY = bracket->getUIPosition().y;
    }
  }
  createPageCurl();
}

void MainMenu::addLayers() {
  // The base sets up the game, cursor and loading layers that the code below reorders.
  GameState::addLayers();
  m_pMovieLayer = m_pUIManager->findLayerPtr(TavWString("MovieLayer"));
  if (UILayer* movie = gameui::layerOf(m_pMovieLayer)) {
    movie->setActive(true);
    addToGraphics(movie);
    // The movie layer may just have been added, so the cursor layer, the loading layer and then
    // the overlays are put back over it.
    moveToTop(gameui::layerOf(m_pMainLayer));
    moveToTop(loadingLayer());
    placeOverlayLayers();
  } else {
    m_pMovieLayer = nullptr;
  }
  // The menu takes no input while the opening movie runs; the opening phase makes the layer active
  // again.
  if (UILayer* game = gameLayer()) game->setActive(false);
  hideMenu();
  s_instance = this;
  if (UIActorText* book = dynamic_cast<UIActorText*>(findGameActor("storybook"))) book->setText(TavWString("the_novel"));
  if (UIActor* survey = findGameActor("menuBtn_survey")) survey->setEnabled(false);
}

void MainMenu::applyUIIncludes(const TavWString& path) {
  GameState::applyUIIncludes(path);
  // Sets the same text as addLayers once more, now that the base has applied its includes.
  if (UIActorText* book = dynamic_cast<UIActorText*>(findGameActor("storybook"))) book->setText(TavWString("the_novel"));
  updateWelcomeText();
}

void MainMenu::setLayersVisible(bool visible) {
  GameState::setLayersVisible(visible);
  // The movie layer is made visible even when the other layers are being hidden.
  if (UILayer* movie = gameui::layerOf(m_pMovieLayer)) movie->setVisible(true);
}

void MainMenu::suspend(bool removeLayers) {
  GameState::suspend(removeLayers);
  // Tells the next resume that the base class was suspended and must be resumed too.
  m_bSuspended = true;
  if (removeLayers) dropMovieLayer();
}

void MainMenu::dropMovieLayer() {
  if (UILayer* movie = gameui::layerOf(m_pMovieLayer)) {
    removeFromGraphicsList(movie);
    // Out of the graphics lists the layer's actors no longer update, and its movie would hold
    // its last picture (a texture and its pixels, 4 MB for a page flip) for as long as the menu
    // lives. The next play decodes from the first picture again.
    if (GxActor2DMovie* actor = movieOf(movie)) actor->releaseMovie();
  }
  // Cleared even if the layer was not in the graphics lists. Later phases take null to mean that
  // no movie is left to wait for or fade.
  m_pMovieLayer = nullptr;
}

void MainMenu::resume() {
  // Done before the early return below, so the pictures are back even when another screen is about
  // to open.
  if (reloadMenuResources() && m_pPageCurl) m_pPageCurl->loadPageTextures();
  GameManager* manager = GameManager::peekInstance();
  // With a run or a queued screen waiting the menu stays hidden. The suspended flag is left set,
  // so a later resume still resumes the base.
  if (hasPendingAutoPlay() || (manager && manager->getQueuedStateCount() > 0)) return;
  // The menu comes back: from a screen above (suspended), or at the end of its opening movie.
  if (m_bSuspended) {
    m_bSuspended = false;
    GameState::resume();
  }
  if (UILayer* movie = gameui::layerOf(m_pMovieLayer)) movie->setActive(true);
  hideLoadingActors();
  hideMenu();
  s_frameCounter = 0;
  // A flip movie that is under way goes on; from any other phase the menu appears anew.
  m_iMenuPhase = m_iMenuPhase == kPhaseFlipMovie ? kPhaseFlipMovie : kPhaseAppearing;
  s_instance = this;
  hideTooltip();
  showTooltipAtStylus();
}

void MainMenu::hideLoadingActors() {
  m_bLoadingChapter = false;
  if (UILayer* loading = loadingLayer()) {
    const UILayer::ActorList& actors = loading->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) n->value->setVisible(false);
  }
}

void MainMenu::refresh() {
  // True means that the next entry of a run has been taken up, so the menu must not show itself.
  if (playNext(false)) return;
  // No run goes on: the menu is the screen on show. A screen pushed over it with nothing beneath
  // left its layers hidden; resume made them active again, and they are shown here too.
  setLayersVisible(true);
  hideLoadingActors();
  GameState::refresh();
  if (m_pProfile) m_pProfile->setInt(TavWString("MainMenuLevel"), 0);
}

void MainMenu::startIdleThread() {
  // The thread object is made once and used again; a call while it is valid changes nothing.
  if (s_idleThread && s_idleThread->isValid()) return;
  if (!s_idleThread) s_idleThread = new TavThread();
  if (s_idleThread->create(idleThreadProc, kIdleThreadStack, 0, nullptr)) {
    s_idleThread->resume();
    s_idleThreadStarted = true;
  } else {
    logMessage("WARNING: MainMenu: the idle thread could not be started");
  }
}

// The phase machine

void MainMenu::update(float seconds) {
  GameState::update(seconds);
  // Set at each update while the menu is on top, because the hook is shared and other screens
  // clear it, as the intro does in its resume.
  if (StateManager::getInstance()->getCurrentState() == this) setBackHook(&MainMenu::backHandler, this);
  switch (m_iMenuPhase) {
    case kPhaseOpening: {
      setBackgroundVisible(false);
      UILayer* movieLayer = gameui::layerOf(m_pMovieLayer);
      GxActor2DMovie* movie = movieOf(movieLayer);
      // Without an opening movie the menu comes at once.
      if (movie && movie->isPlaying()) break;
      if (UILayer* game = gameLayer()) game->setActive(true);
      // Remembered for enableMenuButtons, which shows the first-run popups once the menu has faded
      // in.
      m_bFirstRun = !ProfileManager::isProfileLoaded();
      ResourceManager::getInstance()->unloadResourceLevel(kSplashLevel, false);
      setBackgroundVisible(true);
      m_iMenuPhase = kPhaseAppearing;
      // Called straight from here, not after a suspend, so the part for the base class is normally
      // passed over.
      resume();
      startIdleThread();
      break;
    }
    case kPhaseIdle: {
      if (UILayer* movieLayer = gameui::layerOf(m_pMovieLayer)) {
        if (UIActor* movie = movieLayer->findActor(TavWString("movie"))) {
          // Fades out what is left of the movie over the menu by a third at each update.
          // Whole-number division makes it reach zero: 255, 170, 113, 75 and so on down to 2, 1,
          // 0, after which the layer is dropped and this block no longer runs.
          const uint8_t alpha = static_cast<uint8_t>(movie->getColor().a * 2 / 3);
          movie->setAlpha(alpha);
          if (GxActor2D* picture = movie->getGxActor2D()) picture->setAlpha(alpha);
          if (alpha == 0) {
            movieLayer->setActive(false);
            dropMovieLayer();
          }
        }
      }
      if (m_popupLayerName == "ProfileLayer" && m_pPopupLayer) animateProfilePopup(seconds);
      if (UIActor* highlight = findGameActor("mainmenu_selection_highlight")) {
        const TavVector2D at = highlight->getUIPosition();
        // Covers a tenth of the remaining way at each update, whatever the frame time: from 100
        // towards 200 it goes to 110, then 119. A highlight more than 1000 away is set on its
        // target directly.
        const float y = std::fabs(at.y - m_fHighlightTargetY) > kHighlightJump
                            ? m_fHighlightTargetY
                            : (9.0f * at.y + m_fHighlightTargetY) / 10.0f;
        highlight->setUIPosition(TavVector2D(at.x, y));
      }
      break;
    }
    case kPhaseAppearing:
      setBackgroundVisible(true);
      ++s_frameCounter;
      if (s_frameCounter >= 0) {
        showMenu();
        m_iMenuPhase = kPhaseIdle;
        s_frameCounter = 0;
        setOverlayFade(1.0f, 2.0f);
      }
      break;
    case kPhaseFlipMovie: {
      UILayer* movieLayer = gameui::layerOf(m_pMovieLayer);
      // playFlipMovie enters this phase even when the UI has no such movie, and the flip is then
      // passed over.
      if (!movieLayer) {
        s_frameCounter = 0;
        m_iMenuPhase = kPhaseAfterFlip;
        break;
      }
      GxActor2DMovie* movie = movieOf(movieLayer);
      m_fFlipSeconds += seconds;
      // A flip movie is half a second: one that has not ended long after is not waited for.
      if (movie && movie->isPlaying() && m_fFlipSeconds < kFlipMovieLimit) break;
      if (movie) movie->stop();
      movieLayer->setActive(false);
      dropMovieLayer();
      s_frameCounter = 0;
      m_iMenuPhase = kPhaseAfterFlip;
      break;
    }
    case kPhaseAfterFlip: {
      ++s_frameCounter;
      // The first update in this phase only counts; the change happens on the second.
      if (s_frameCounter <= 1) break;
      GameManager* manager = GameManager::getInstance();
      const TavWString next = manager->getValue(TavWString("pushNext"));
      // Removed once it is read, or the same screen would be pushed again after the next flip.
      manager->removeValue(TavWString("pushNext"));
      if (!next.isEmptyString()) {
        hideTooltip();
        manager->pushState(hashString(TavWStringToChar(next).c_str()), TavWString(u"\uffff"), TavWString());
        s_frameCounter = 0;
        m_iMenuPhase = kPhaseIdle;
      } else {
        setBackgroundVisible(true);
        m_iMenuPhase = kPhaseAppearing;
        // The phase is set before the call, and resume keeps it while hiding the menu and
        // resetting the counter.
        resume();
      }
      break;
    }
    default:
      break;
  }
}

// Menu animations

void MainMenu::setBackgroundVisible(bool visible) {
  UILayer* game = gameLayer();
  // In a UI without "bgback" the background's visibility is left as it is.
  if (!game || !game->findActor(TavWString("bgback"))) return;
  if (UIActor* bg = game->findActor(TavWString("bg"))) bg->setVisible(visible);
}

// Fades in the game layer's actors and runs a blotch effect over them, timed to the same
// animation. Fixed actors, rotated ones and the survey button are passed over, as they are when
// the menu is hidden.
void MainMenu::showMenu() {
  UILayer* game = gameLayer();
  const GxAnim* fadeIn = m_pUIManager->findAnim(TavWString("bfadeIn"));
  if (!game || !fadeIn) return;
  const UILayer::ActorList& actors = game->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    const TavWString& id = actor->getId();
    if (isStaticMenuActor(id) || actor->getRotation() != 0.0f || id == "menuBtn_survey") continue;
    gameui::playAnim(actor, fadeIn);
    // An actor with the attribute "donotenable" fades in like the rest but stays as enabled or
    // disabled as it was.
    if (!actor->getAttribute("donotenable")) actor->setEnabled(true);
  }
  if (UILayer* main = gameui::layerOf(m_pMainLayer)) {
    gameui::playAnim(main->findActor(TavWString("Cursor")), m_pUIManager->findAnim(TavWString("fadeIn")));
    if (UIActor* effect = main->findActor(TavWString("CursorEffect"))) effect->setVisible(false);
  }
  BlotchText* blotch = new BlotchText(kScreenWidth, kScreenHeight, game->getLayer2D(), game, true);
  blotch->setSpeed(speedOf(fadeIn));
  addEffect(blotch);
  playFeedbackSound(TavWString("Sound/Fade_In.wav"));
}

// Starts the way out of the menu and returns at once. The caller has stored a reason beforehand,
// and onUIEvent acts on it when "fadeOutComplete" arrives.
void MainMenu::hideMenuWithPageTurn() {
  UILayer* game = gameLayer();
  if (!game) return;
  playPageTurnSound();
  const GxAnim* fadeOut = m_pUIManager->findAnim(TavWString("bfadeOut"));
  if (!fadeOut) return;
  const UILayer::ActorList& actors = game->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    const TavWString& id = actor->getId();
    // An animation of the actor's own comes before the tests below, so it plays on fixed and
    // rotated actors too, and such an actor is not disabled here.
    if (UIAttribute* outAnim = actor->getAttribute("outAnim")) {
      gameui::playAnim(actor, m_pUIManager->findAnim(outAnim->m_value));
      continue;
    }
    if (isStaticMenuActor(id) || actor->getRotation() != 0.0f || id == "menuBtn_survey") continue;
    gameui::playAnim(actor, fadeOut);
    actor->setEnabled(false);
  }
  PageEffect* turn = new PageEffect(kScreenWidth, kScreenHeight, game->getLayer2D(), game, true);
  turn->setSpeed(speedOf(fadeOut));
  addEffect(turn);
  if (UILayer* main = gameui::layerOf(m_pMainLayer)) {
    gameui::playAnim(main->findActor(TavWString("Cursor")), m_pUIManager->findAnim(TavWString("fadeOut")));
    if (UIActor* effect = main->findActor(TavWString("CursorEffect"))) effect->setVisible(false);
  }
}

// Puts the menu in its starting state for showMenu to fade in. An actor with a name plays the
// animation of that name; the others are made invisible and disabled, except the fixed and rotated
// ones.
void MainMenu::hideMenu() {
  UILayer* game = gameLayer();
  const GxAnim* invisible = m_pUIManager->findAnim(TavWString("invisible"));
  if (invisible && game) {
    const UILayer::ActorList& actors = game->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      UIActor* actor = n->value;
      const TavWString& id = actor->getId();
      const TavWString name = actor->getName();
      if (!name.isEmptyString() && !(id == "menuBtn_survey")) {
        gameui::playAnim(actor, m_pUIManager->findAnim(name));
      } else if (!isStaticMenuActor(id) && actor->getRotation() == 0.0f) {
        gameui::playAnim(actor, invisible);
        actor->setEnabled(false);
      }
    }
    if (UILayer* main = gameui::layerOf(m_pMainLayer)) {
      gameui::playAnim(main->findActor(TavWString("Cursor")), invisible);
      if (UIActor* effect = main->findActor(TavWString("CursorEffect"))) effect->setVisible(false);
    }
  }
  // These three run even if the UI has no "invisible" animation, so the welcome line and options
  // are up to date each time the menu comes back.
  updateWelcomeText();
  applyProfileOptions();
  setGlowHidden(false);
}

void MainMenu::updateWelcomeText() {
  UIActorText* welcome = dynamic_cast<UIActorText*>(findGameActor("welcome"));
  if (!welcome) return;
  TavWString name = m_pProfile ? m_pProfile->getProfileName() : TavWString();
  // A profile without a name, or no profile at all, is greeted with the text stored under
  // "Tamsel".
  if (name.isEmptyString()) name = menuText("Tamsel");
  const TavWString hello = menuText("Welcome");
  const TavWString suffix = menuText("welcome_suffix");
  welcome->setText(TavWString("$") + hello + name + suffix);
}

void MainMenu::animateLayer(UILayerPtr* entry, const TavWString& animName) {
  UILayer* layer = gameui::layerOf(entry);
  const GxAnim* anim = m_pUIManager->findAnim(animName);
  // Each animation needs a partner for the darkening actors: "fadeIn" is paired with
  // "fadeIn_screen_darken". If either is missing, nothing is animated or disabled.
  const GxAnim* darken = m_pUIManager->findAnim(animName + "_screen_darken");
  if (!layer || !anim || !darken) return;
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    if (!actor->isVisible() || actor->getAttribute("donotanimate") || actor->getRotation() != 0.0f) continue;
    // Disabled for the length of the fade, so a popup cannot be clicked while it comes or goes.
    actor->setEnabled(false);
    gameui::playAnim(actor, actor->getId().find(TavWString("_screen_darken")) >= 0 ? darken : anim);
  }
}

void MainMenu::showProgressScreen(const TavWString& layerId) {
  // The name is stored before the layer is known to load. After a failure it names a popup while
  // the pointer is null, so code that asks which popup is open must test both.
  m_popupLayerName = layerId;
  if (UILayer* previous = gameui::layerOf(m_pPopupLayer)) removeFromGraphicsList(previous);
  m_pPopupLayer = nullptr;
  UILayerPtr* entry = m_pUIManager->findLayerPtr(layerId);
  if (!entry || !m_pUIManager->loadLayer(entry)) return;
  m_pPopupLayer = entry;
  UILayer* popup = entry->m_pLayer;
  addToGraphics(popup);
  // The popup has just been added to the graphics lists, so the cursor's layer is lifted over it
  // again.
  moveToTop(gameui::layerOf(m_pMainLayer));
  popup->setVisible(true);
  popup->setActive(true);
  animateLayer(entry, TavWString("fadeIn"));
}

void MainMenu::fadeOutPopup() {
  // The popup may have changed the profile's name, and the greeting has to follow.
  updateWelcomeText();
  animateLayer(m_pPopupLayer, TavWString("fadeOut"));
}

// Called at the end of the menu's fade-in. After the first run it is left to the base. On a first
// run a profile without a language gets the language choice, and m_bFirstRun stays true so that a
// later call, with a language set, goes on to the tips.
void MainMenu::enableMenuButtons() {
  UILayer* game = gameLayer();
  if (!game) return;
  if (!m_bFirstRun) {
    GameState::enableMenuButtons();
    return;
  }
  bool popupShown = false;
  const TavWString language = m_pProfile ? m_pProfile->getLanguage() : TavWString();
  UILayer* select = m_pUIManager->getLayer(TavWString("LanguageSelectLayer"));
  if (language.isEmptyString() && select) {
    addToGraphics(select);
    select->setActive(true);
    moveToTop(gameui::layerOf(m_pMainLayer));
    select->setVisible(true);
    popupShown = true;
  } else {
    m_bFirstRun = false;
    if (!showProfileKept()) showProgressScreen(TavWString("HelpfulTipsLayer"));
    // Judged by the pointer, since showProgressScreen leaves it null when the layer does not load.
    popupShown = m_pPopupLayer != nullptr;
  }
  if (popupShown) {
    // The popup answers first; the menu stays drawn beneath.
    game->setActive(false);
    game->setVisible(true);
  } else {
    // No first-run popup in this UI: the menu itself must answer.
    GameState::enableMenuButtons();
  }
  if (m_pProfile) {
    // An unnamed profile takes the default name here, and it is saved whichever popup was shown.
    if (m_pProfile->getProfileName().isEmptyString()) m_pProfile->setProfileName(menuText("Tamsel"));
    m_pProfile->save();
  }
}

// Flip movies

void MainMenu::playFlipMovie(const char* layerId, bool onlyWhenMainActive) {
  m_pMovieLayer = m_pUIManager->findLayerPtr(TavWString(layerId));
  if (UILayer* movieLayer = gameui::layerOf(m_pMovieLayer)) {
    UILayer* main = gameui::layerOf(m_pMainLayer);
    // The backward flip makes its layer active only while the cursor's layer is active; the
    // forward flip does so in any case.
    if (!onlyWhenMainActive || (main && main->isActive())) movieLayer->setActive(true);
    addToGraphics(movieLayer);
    moveToTop(main);
    // From its first picture: a movie loaded with the UI may have started unseen.
    if (GxActor2DMovie* movie = movieOf(movieLayer)) {
      movie->stop();
      movie->play();
    }
    placeOverlayLayers();
  } else {
    m_pMovieLayer = nullptr;
  }
  s_frameCounter = 0;
  m_fFlipSeconds = 0.0f;
  // Entered with or without a movie. The seconds were set to 0 above because update measures the
  // limit on waiting from here.
  m_iMenuPhase = kPhaseFlipMovie;
}

void MainMenu::playForwardFlipMovie() { playFlipMovie("MovieLayerForward", false); }
void MainMenu::playBackwardFlipMovie() { playFlipMovie("MovieLayerBackward", true); }

// Changes the page without a movie by entering the phase that follows one.
void MainMenu::switchPage() {
  s_frameCounter = 0;
  m_iMenuPhase = kPhaseAfterFlip;
}

// The loading screen

void MainMenu::showLoadingChapter() {
  m_bLoadingChapter = true;
  setLoadingChapterText();
  UILayer* loading = loadingLayer();
  if (!loading) return;
  const GxAnim* visible = m_pUIManager->findAnim(TavWString("visible"));
  const UILayer::ActorList& actors = loading->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    // All actors play the animation, but the group description is kept hidden.
    n->value->setVisible(!(n->value->getId() == "loadingChapterGroupDesc"));
    gameui::playAnim(n->value, visible);
  }
  loading->setVisible(true);
}

void MainMenu::hideLoadingChapter() {
  if (UILayer* loading = loadingLayer()) {
    const GxAnim* invisible = m_pUIManager->findAnim(TavWString("invisible"));
    const UILayer::ActorList& actors = loading->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      gameui::playAnim(n->value, invisible);
      n->value->setVisible(false);
    }
    loading->setVisible(false);
  }
  // The game layer is shown again together with the end of the loading screen.
  if (UILayer* game = gameLayer()) game->setVisible(true);
  m_bLoadingChapter = false;
}

// Back action

namespace {

// Runs an actor's "stylusTap" commands; false when the actor is missing or disabled.
bool tapActor(UIActor* actor) {
  if (!actor || !actor->isEnabled()) return false;
  // A made-up tap, so the back key runs the same commands as a click on that actor.
  UIEvent tap{TavWString("stylusTap"), actor->getId(), nullptr};
  actor->handleUIEvent(&tap);
  return true;
}

}  // namespace

bool MainMenu::backHandler(GameState* owner) {
  // Null, or an owner that is not a main menu, gives false: the key was not handled.
  MainMenu* menu = dynamic_cast<MainMenu*>(owner);
  return menu && menu->onBackKey();
}

// Answers the back key only while the menu is at rest. The innermost question comes first: NO in
// an open delete question, then the profile popup's close button, then the menu's exit button. The
// result is false if that button is missing or disabled.
bool MainMenu::onBackKey() {
  if (m_iMenuPhase != kPhaseIdle) return false;
  UILayer* popup = gameui::layerOf(m_pPopupLayer);
  if (popup && m_popupLayerName == "ProfileLayer") {
    UILayerPtr* question = m_pUIManager->findLayerPtr(TavWString("ProfileDeleteLayer"));
    UILayer* ask = question ? question->m_pLayer : nullptr;
    const bool asking = ask && ask->isActive() && ask->isVisible();
    const bool ran = asking ? tapActor(ask->findActor(TavWString("menuBtn_NO")))
                            : tapActor(popup->findActor(TavWString("closeButton")));
    // Dropped until the next update sets it again, so a second press cannot act on the popup
    // within the same frame.
    if (ran) clearBackHook(this);
    return ran;
  }
  return tapActor(findGameActor("menuBtn_Exit"));
}

// UI events and commands

void MainMenu::onUIEvent(UIEvent* event) {
  if (!event) return;
  const TavWString& name = event->m_event;
  // Found anywhere in the name, but the id is cut off after the first 12 characters, so the event
  // has to begin with this word: "moveCursorTOmenuBtn_Exit" gives "menuBtn_Exit".
  if (name.find(TavWString(kMoveCursorEvent)) >= 0) {
    const TavWString id = name.substring(kMoveCursorPrefix);
    if (UIActor* actor = findGameActor(TavWStringToChar(id).c_str())) {
      // Sets only the target; the idle phase glides the highlight there. An actor at 300 in the UI
      // with a position of 10 gives 300 + 10 - 30 = 280.
      m_fHighlightTargetY = actor->getUIPosition().y + actor->getPosition().y - kMenuHighlightOffset;
    }
    return;
  }
  if (name == "playNow") {
    // When no run starts at once, the page turn is played first and the run is taken up at
    // "fadeOutComplete".
    if (!startPlayRun()) {
      m_iFadeOutReason = kFadePlayNow;
      hideMenuWithPageTurn();
    }
  } else if (name == "showStory") {
    m_iFadeOutReason = kFadeShowStory;
    hideMenuWithPageTurn();
  } else if (name == "fadeOutComplete") {
    // Once per page turn: a held animation may report its end again.
    if (m_iFadeOutReason != kFadeNone && m_iMenuPhase == kPhaseIdle) {
      const int32_t reason = m_iFadeOutReason;
      // Cleared before acting, so a repeated report finds no reason left.
      m_iFadeOutReason = kFadeNone;
      if (reason == kFadePlayNow) {
        continuePlayRunAfterPageTurn();
      } else {
        playForwardFlipMovie();
      }
    }
  } else if (name == "fadeInComplete") {
    enableMenuButtons();
  } else if (name == "flipForward") {
    playForwardFlipMovie();
  } else if (name == "flipBackward") {
    playBackwardFlipMovie();
  } else if (name == "switchPage") {
    switchPage();
  } else if (onProfileEvent(event)) {
    // The profile and options popups (MainMenuProfiles.cpp).
  } else if (name == "fadeInLoadingComplete") {
    // Once per loading screen: the faded-in page reports its end again at every frame it rests
    // there, and what it reported while the menu lay covered reaches the menu when it is back on
    // top. Each further launch would push an entry once more, one screen over the other.
    if (m_bLaunchOnLoadingFadeIn) {
      m_bLaunchOnLoadingFadeIn = false;
      playNext(true);
    }
  } else {
    // Events that neither the menu nor its popups know go to the base class.
    GameState::onUIEvent(event);
  }
}

void MainMenu::onUICommand(UICommand* command) {
  if (!command) return;
  // Only the beginning is compared, so anything may follow the path in the parameter. The glow
  // hidden here comes back when hideMenu runs.
  if (command->m_command == "show" && command->getParam().startsWith(TavWString("States/ExitScreen.xml"))) {
    setGlowHidden(true);
  }
  // A command taken by the options goes no further: neither the base class nor the profile step
  // sees it.
  if (onOptionsCommand(command)) return;
  GameState::onUICommand(command);
  // Runs last, once the base has carried the command out.
  afterProfileCommand(command);
}
