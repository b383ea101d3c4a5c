#pragma once
// The ink-blotch effect: the captured actors come into view (reveal) or vanish in irregular
// ink-like patches. An effect-sized window at a random place of the endlessly repeated blotch map
// ("UI_FrontendCommon/blotchmap.png", tileable, power-of-two) is drawn over the captured actors
// in the off-screen layer with the multiply blend, its alpha lowered (first half) or raised
// (second half) by a colour blend: where the map's alpha is highest the content shows first.
//
// Which actors move: every actor of the display layer that belongs to a UI actor of the UI layer
// whose rotation is within 0.001 of 0 and that lies after the layer's "bg" actor in drawing order
// (when the layer has one; "bg" itself stays). Without a UI layer every actor moves.
//
// Without the blotch map loaded the effect still captures, runs and gives back (logged once per
// effect); the content then shows as it is.
#include <cstdint>

#include "game/framework/BufferedEffect.h"

class GxActor2DSprite;
class GxSpriteResource;

class BlotchText : public BufferedEffect {
public:
  static const char* const kBlotchMap;  // "UI_FrontendCommon/blotchmap.png"
  // Progress is doubled by this factor, so the content is fully shown just before the end.
  static constexpr float kRevealFactor = 2.01f;

  BlotchText(int32_t width, int32_t height, GxLayer2D* displayLayer, UILayer* uiLayer, bool reveal);
  ~BlotchText() override;

  bool update(float dt) override;
  void release() override;
  void capture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to) override;

  bool isReveal() const { return m_bReveal != 0; }
  GxActor2DSprite* getBlotchSprite() const { return m_pBlotchSprite; }

private:
  GxSpriteResource* m_pBlotchRes = nullptr;    // owned
  GxActor2DSprite* m_pBlotchSprite = nullptr;  // owned
  uint8_t m_bReveal = 1;
};
