#pragma once
// The first game screen, queued by the root state. Its push loads the language's UI texts (level
// 0), the intro pictures (level 51) and its own packages. Then, frame by frame:
//   0  start: the "branding" package; the splashes begin on the next update.
//   1  splashes "branding/splash1.png", "branding/splash2.png", ... until the first missing
//      number, each centred on the logical screen in a 2D layer over everything, kSplashSeconds
//      long: faded in from black over kFadeSeconds, full, faded out to black over kFadeSeconds.
//   2  the intro's own UI ("States/IntroScreen.xml") until it raises the event "fadingComplete".
//   3  preloading in one frame: the effect, HUD, common movie and story book packages, the story
//      book laid out once (a hook the story book installs) and the glyphs of the printable ASCII
//      characters in every font id the menus and books use. Between its steps the window's
//      events are pumped and a loading frame drawn when due; when the game is ending (the
//      window closed meanwhile) the rest is skipped.
//   4  MainMenu pushed over it (kept visible beneath while it comes up).
//   5  done: the intro stays under the main menu, drawing nothing.
#include <cstdint>
#include "game/framework/GameState.h"

class GxActor2DSprite;
class GxLayer2D;
class GxSpriteResource;

class IntroScreen : public GameState {
public:
  static constexpr float kSplashSeconds = 3.0f;
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr uint32_t kIntroLevel = 51;
  static constexpr int32_t kScreenWidth = 1024;
  static constexpr int32_t kScreenHeight = 768;
  static constexpr const char* kStatePath = "States/IntroScreen.xml";
  // The font ids whose glyphs are prepared, in order.
  static const char* const kFontIds[19];

  // The story book's one-off layout of its three fonts (filled by the story book).
  using StoryBookPrelayout = void (*)();
  static void setStoryBookPrelayout(StoryBookPrelayout hook);

  // The brightness (0 to 255) of a splash with timeLeft seconds left.
  static uint8_t splashBrightness(float timeLeft);

  IntroScreen();
  ~IntroScreen() override;

  const char* getClassName() const override { return "IntroScreen"; }
  void load() override;
  void initState() override {}
  void initFromXML(const TavWString& path) override;
  // Without its UI the intro goes on to the menu.
  bool isStateXmlOptional() const override { return true; }
  void update(float seconds) override;
  // The screen above was popped: the base's resume, then the shared back hook cleared.
  void resume() override;
  // Leaves the intro's game layer out of the graphics lists: nothing of it draws under the menu.
  void suspend(bool removeLayers) override;
  void onUIEvent(UIEvent* event) override;

  int32_t getIntroState() const { return m_iIntroState; }
  int32_t getSplashIndex() const { return m_iSplashIndex; }
  float getSplashTime() const { return m_fSplashTime; }
  GxActor2DSprite* getSplashSprite() const { return m_pSplashSprite; }
  GxLayer2D* getSplashLayer() const { return m_pSplashLayer; }

private:
  void updateSplashes(float seconds);
  void nextSplash();
  void deleteSplash();
  void preload();
  // Between two preload steps: the window's events and a loading frame when due; false when the
  // game is ending and the preload stops.
  bool preloadStep();

  int32_t m_iIntroState = 0;
  int32_t m_iSplashIndex = -1;
  float m_fSplashTime = 0.0f;
  GxSpriteResource* m_pSplashSpriteRes = nullptr;  // owned
  GxActor2DSprite* m_pSplashSprite = nullptr;      // owned
  GxLayer2D* m_pSplashLayer = nullptr;             // owned
  bool m_bPreloadCut = false;                      // the preload stopped for the game's end
};
