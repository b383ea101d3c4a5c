/*
 * Runs the splash pictures, the intro's own UI and the preloading that leads to the main menu, as
 * steps of one counter that update tests each frame. A step that has finished writes the number of
 * the next, and the event "fadingComplete" does the same from onUIEvent. The splash sprite, its
 * resource and its layer are owned here and are deleted between pictures, after the last one or in
 * the destructor. A missing picture, UI layer or hook does not stop the sequence, which goes on to
 * its next step.
 */
#include "game/frontend/IntroScreen.h"

#include <cstdio>

#include "engine/core/object/Assert.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/kernel/ShellServices.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BackHook.h"
#include "game/framework/GameManager.h"
#include "game/framework/LanguageFolder.h"
#include "game/framework/ProfileManager.h"

namespace {

// Null until a hook is installed; preload then leaves this step out.
IntroScreen::StoryBookPrelayout g_storyBookPrelayout = nullptr;

// Loads a package at the given level and goes back to the level in force.
void loadAtLevel(ResourceManager* resources, uint32_t level, const char* package) {
  const uint32_t previous = resources->getResourceLevel();
  resources->setResourceLevel(level);
  resources->loadPackage(TavWString(package), false, false);
  resources->setResourceLevel(previous);
}

}  // namespace

// The length 19 is repeated in the class and must follow this list: a longer list does not
// compile, and a shorter one leaves null entries at the end for preload to turn into strings.
const char* const IntroScreen::kFontIds[19] = {
    "schoon24", "schoonhud", "schoon28", "schoon36", "schoon47", "treamd20", "treamd24",
    "treamd28", "treamd30", "treamd32", "treamd36", "treamd72", "treamd52", "popup",
    "popuptitle", "popupbuttons", "bookfnt1", "bookfnt2", "bookfnt3"};

void IntroScreen::setStoryBookPrelayout(StoryBookPrelayout hook) { g_storyBookPrelayout = hook; }

// The value falls out of the time left, not the time shown. With 2.75 seconds left the picture is
// fading in: 255 * (3 - 2.75) / 0.5 = 127.5, cut to 127. With 0.25 left it is fading out and gets
// 127 again; from 2.5 down to 0.5 it is 255.
uint8_t IntroScreen::splashBrightness(float timeLeft) {
  float value = 255.0f;
  if (timeLeft < kFadeSeconds) {
    value = 255.0f * timeLeft / kFadeSeconds;
  } else if (timeLeft > kSplashSeconds - kFadeSeconds) {
    value = 255.0f * (kSplashSeconds - timeLeft) / kFadeSeconds;
  }
  // Times outside the splash end here: 3.5 seconds left gives -255 and so black.
  if (!(value > 0.0f)) return 0;  // also a NaN
  if (value > 255.0f) return 255;
  return static_cast<uint8_t>(static_cast<int32_t>(value));
}

IntroScreen::IntroScreen() {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
}

IntroScreen::~IntroScreen() {
  deleteSplash();
  if (m_pSplashLayer) {
    if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->removeLayer(m_pSplashLayer);
    delete m_pSplashLayer;
    m_pSplashLayer = nullptr;
  }
}

void IntroScreen::load() {
  ResourceManager* resources = ResourceManager::getInstance();
  const uint32_t level = resources->getResourceLevel();
  const TavWString language = m_pProfile ? m_pProfile->getLanguage() : TavWString();
  // The language folder is set before the texts are requested, so that they are looked up under
  // the profile's language.
  resources->setLanguagePath(getLanguageFolder(language));
  loadAtLevel(resources, 0, "txtUI");
  loadAtLevel(resources, kIntroLevel, "IntroScreens");
  resources->setResourceLevel(level);
  for (const char* package : {"LoadingClock", "States", "Sound"}) resources->loadPackage(TavWString(package), false, false);
}

// The layers are added at once because nextSplash tests the game layer as soon as this returns.
void IntroScreen::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  addLayers();
}

void IntroScreen::resume() {
  GameState::resume();
  clearBackHook();
}

void IntroScreen::update(float seconds) {
  GameState::update(seconds);
  switch (m_iIntroState) {
    case 0:
      m_iIntroState = 1;
      m_iSplashIndex = -1;
      m_fSplashTime = 0.0f;
      ResourceManager::getInstance()->loadPackage(TavWString("branding"), false, false);
      m_pSplashSpriteRes = nullptr;
      m_pSplashSprite = nullptr;
      m_pSplashLayer = nullptr;
      break;
    case 1:
      updateSplashes(seconds);
      break;
    case 3:
      preload();
      break;
    case 4:
      if (ResourceManager::getInstance()->isLoadComplete()) {
        GameManager::getInstance()->pushState(hashString("MainMenu"), TavWString(GameManager::kBelowCurrent), TavWString());
        // Moves on in the same update, so that the menu is pushed once.
        m_iIntroState = 5;
      }
      break;
    default:
      break;
  }
}

void IntroScreen::updateSplashes(float seconds) {
  // Zero means that no splash is running: at the start, and on the update after one has faded out.
  // The next picture then starts with its full time, as this update's seconds are not taken from
  // it.
  if (m_fSplashTime <= 0.0f) {
    nextSplash();
    return;
  }
  m_fSplashTime -= seconds;
  if (m_fSplashTime < 0.0f) m_fSplashTime = 0.0f;
  const uint8_t v = splashBrightness(m_fSplashTime);
  if (m_pSplashSprite) m_pSplashSprite->setColor(TavColour(v, v, v, 255));
}

void IntroScreen::deleteSplash() {
  // The sprite leaves the layer before it is deleted, and goes before the resource it draws from.
  if (m_pSplashLayer && m_pSplashSprite) m_pSplashLayer->removeActor(m_pSplashSprite);
  delete m_pSplashSprite;
  m_pSplashSprite = nullptr;
  delete m_pSplashSpriteRes;
  m_pSplashSpriteRes = nullptr;
}

void IntroScreen::nextSplash() {
  deleteSplash();
  ++m_iSplashIndex;
  char name[48];
  // The index counts from 0 and the files from 1: the first call raises -1 to 0 and asks for
  // "branding/splash1.png".
  std::snprintf(name, sizeof(name), "branding/splash%d.png", static_cast<int>(m_iSplashIndex) + 1);
  // A missing resource, one that is not an image and an image without a texture all give null
  // here, which ends the splashes.
  auto* image = dynamic_cast<GxImageResource*>(ResourceManager::getInstance()->getResource(TavWString(name)));
  GxTexture* texture = image ? image->getTexture() : nullptr;
  if (texture) {
    m_pSplashSpriteRes = new GxSpriteResource(texture);
    m_pSplashSprite = new GxActor2DSprite();
    m_pSplashSprite->setSpriteResource(m_pSplashSpriteRes);
    if (!m_pSplashLayer) {
      m_pSplashLayer = new GxLayer2D();
      if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->addLayer(m_pSplashLayer);
    }
    const int32_t width = static_cast<int32_t>(texture->getWidth());
    const int32_t height = static_cast<int32_t>(texture->getHeight());
    // Half the space left over goes on each side: a 512 by 512 picture lands at (256, 128). One
    // larger than the screen gets a negative position and is cut evenly.
    m_pSplashSprite->setPosition(TavVector2D(static_cast<float>((kScreenWidth - width) / 2),
                                             static_cast<float>((kScreenHeight - height) / 2)));
    m_pSplashLayer->addActor(m_pSplashSprite);
    m_fSplashTime = kSplashSeconds;
    // Black, as splashBrightness gives for the full time, so no bright frame shows before the
    // first fade step.
    m_pSplashSprite->setColor(TavColour(0, 0, 0, 255));
    return;
  }
  // The splashes are over.
  m_iIntroState = 2;
  initFromXML(TavWString(kStatePath));
  // Without its UI nothing would ever raise "fadingComplete": the intro goes on to the menu.
  if (!m_pGameLayer || !m_pGameLayer->m_pLayer) {
    logMessage("WARNING: The intro has no game layer - Going on to the main menu");
    m_iIntroState = 3;
  }
  if (m_pSplashLayer) {
    if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->removeLayer(m_pSplashLayer);
    delete m_pSplashLayer;
    m_pSplashLayer = nullptr;
  }
}

bool IntroScreen::preloadStep() {
  // The window's events and a loading frame when one is due, as package loads do between files.
  ResourceManager::refreshLoadingScreen();
  if (!isQuitPending()) return true;
  if (!m_bPreloadCut) logMessage("IntroScreen - The game is ending: the rest of the preload is skipped");
  // Remembers the cut, so the message is logged once however often the step is asked again.
  m_bPreloadCut = true;
  return false;
}

void IntroScreen::preload() {
  // All in this one frame; between its steps the window keeps answering, and a close (or the
  // system's request to end) skips what is left, since nothing will use it.
  m_iIntroState = 4;
  ResourceManager* resources = ResourceManager::getInstance();
  for (const char* package : {"Effects/common", "Effects/hud", "SceneEditor/UI/HUD"}) {
    if (!preloadStep()) return;
    resources->loadPackage(TavWString(package), false, false);
  }
  if (!preloadStep()) return;
  loadAtLevel(resources, kIntroLevel, "Movies/Common");
  if (!preloadStep()) return;
  resources->loadPackage(TavWString("Books/Story"), false, false);
  if (!preloadStep()) return;
  if (g_storyBookPrelayout) g_storyBookPrelayout();
  char printable[96];
  // 126 - 32 + 1 = 95 characters fill the places 0 to 94, and the closing zero takes place 95.
  for (int c = 32; c <= 126; ++c) printable[c - 32] = static_cast<char>(c);
  printable[95] = 0;
  for (const char* id : kFontIds) {
    if (!preloadStep()) return;
    GxFontResource::findFont(TavWString(id), printable);
  }
  preloadStep();
}

void IntroScreen::suspend(bool removeLayers) {
  GameState::suspend(removeLayers);
  if (m_pGameLayer && m_pGameLayer->m_pLayer) {
    if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->removeLayer(m_pGameLayer->m_pLayer);
    // Forgets the layer once it is out of the lists, so a second suspend finds nothing to remove.
    m_pGameLayer = nullptr;
  }
}

void IntroScreen::onUIEvent(UIEvent* event) {
  GameState::onUIEvent(event);
  // The sequence moves on once: a late repeat must not preload and push the menu again.
  if (event->m_event == "fadingComplete" && m_iIntroState == 2) m_iIntroState = 3;
}
