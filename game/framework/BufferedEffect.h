#pragma once
// An off-screen effect that animates a group of UI actors as one picture: it takes some of the
// actors of a screen's UI layer out of that layer, draws them into an off-screen texture, shows
// the texture in the layer's place (through one sprite, or a mesh for the page turn), animates
// how the texture is shown, and at the end gives the actors back to the layers they came from.
//
// What a screen does with a running effect: each frame it calls update; the first time update
// answers false the screen calls release, then the completion callback (once, when set), then
// deletes the effect.
//
// Construction with a size (the drawing form): a render texture of that size, a one-cell sprite
// over it added to the display layer (the UI layer's own 2D layer), and an off-screen 2D layer
// rendering into the texture, moved to the bottom of the graphics lists so that the texture is
// complete before the layers that show it. The default constructor builds none of this (an
// effect without a picture, for screens' own bookkeeping).
//
// Sources: every capture while capturing records (layer taken from, count); giving back walks
// them in order, so each source layer gets back as many actors as were taken from it, in their
// previous order, appended at the end. Entries that captured nothing are skipped when giving
// back (a zero count would otherwise never run down and send every later actor to the wrong
// layer). The list grows as needed.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

class GxActor2D;
class GxActor2DSprite;
class GxLayer2D;
class GxRenderedTexture;
class GxSpriteResource;
class UIActor;
class UILayer;

class BufferedEffect {
public:
  using FinishedCallback = void (*)(void* userData);

  struct Source {
    GxLayer2D* layer;
    int32_t count;
  };

  BufferedEffect() {}
  // The drawing form: see above. The display layer may be null (nothing shown).
  BufferedEffect(int32_t width, int32_t height, GxLayer2D* displayLayer, UILayer* uiLayer);
  // Deletes the off-screen layer (out of the graphics lists), the display sprite, its resource
  // and the texture. The captured actors are never deleted: they belong to their layers.
  virtual ~BufferedEffect();
  BufferedEffect(const BufferedEffect&) = delete;
  BufferedEffect& operator=(const BufferedEffect&) = delete;

  // Advances the effect by dt seconds; true while it still runs. The base has nothing to run.
  virtual bool update(float dt) {
    (void)dt;
    return false;
  }
  // Switches the effect into give-back mode (subclasses then give the captured actors back).
  virtual void release() { m_bGiveBack = 1; }
  // Moves actors from one layer to another: while capturing, records a source entry for from;
  // while giving back, to is ignored and the actors go back to the recorded sources in order.
  // The base moves only text actors, visible and without their attribute animation.
  virtual void capture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to);

  void setSpeed(float speed) { m_fSpeed = speed; }
  float getSpeed() const { return m_fSpeed; }
  float getProgress() const { return m_fProgress; }
  // The alpha an actor gets when an effect shows it: 0 when its UI actor's "sceneName" names a
  // scene the game flow cannot play (installed query), else 255.
  uint8_t getSceneAlpha(GxActor2D* actor) const;
  // Answers whether a scene id is playable (the main menu installs it); none: every one is.
  using SceneQuery = bool (*)(const TavWString& sceneId);
  static void setSceneQuery(SceneQuery query);

  void setFinishedCallback(FinishedCallback callback, void* userData) {
    m_pfnOnFinished = callback;
    m_pUserData = userData;
  }
  // Calls the completion callback once, if one is set, and clears it.
  void finish() {
    FinishedCallback callback = m_pfnOnFinished;
    m_pfnOnFinished = nullptr;
    if (callback) callback(m_pUserData);
  }
  bool isGivingBack() const { return m_bGiveBack != 0; }

  GxLayer2D* getOffscreenLayer() const { return m_pOffscreenLayer; }
  GxLayer2D* getDisplayLayer() const { return m_pDisplayLayer; }
  GxRenderedTexture* getTexture() const { return m_pTexture; }
  GxActor2DSprite* getDisplaySprite() const { return m_pSprite; }
  UILayer* getUILayer() const { return m_pUILayer; }
  const TavArray<Source>& getSources() const { return m_aSources; }

protected:
  // The give-back walk's state: the current source entry and its remaining count.
  struct GiveBack {
    uint32_t entry;
    int32_t left;
    GxLayer2D* layer;
  };
  // Starts a capture pass: stores a new UI layer, opens a source entry when capturing or starts
  // the give-back walk. Returns the destination for the first actor (null: nothing to give back).
  GxLayer2D* beginCapture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to, GiveBack& walk);
  // Counts one moved actor; giving back, returns the destination for the next one (to once the
  // recorded sources are used up).
  GxLayer2D* countMoved(GiveBack& walk, GxLayer2D* to);
  // Ends a capture pass (capturing: the new entry stays recorded).
  void endCapture() {}
  // Moves one actor to dest (out of from).
  static void moveActor(GxActor2D* actor, GxLayer2D* from, GxLayer2D* dest);
  // The UI actor of the layer that draws through this graphics actor, or null. A button draws
  // through two: its picture and its caption above it; both belong to the button, so that an
  // effect takes and gives back the two together and the caption stays above the picture.
  static UIActor* uiActorOf(UILayer* layer, GxActor2D* actor);

  GxLayer2D* m_pOffscreenLayer = nullptr;      // owned
  void* m_pUserData = nullptr;                 // argument of the completion callback
  FinishedCallback m_pfnOnFinished = nullptr;  // null: none
  TavArray<Source> m_aSources;                 // in capture order
  int16_t m_bGiveBack = 0;                     // 1 after release
  UILayer* m_pUILayer = nullptr;
  GxLayer2D* m_pDisplayLayer = nullptr;
  GxRenderedTexture* m_pTexture = nullptr;     // owned
  GxSpriteResource* m_pSpriteRes = nullptr;    // owned
  GxActor2DSprite* m_pSprite = nullptr;        // owned
  float m_fProgress = 0.0f;
  float m_fSpeed = 0.0f;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
};
