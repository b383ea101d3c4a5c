#pragma once
#include "engine/graphics/anim/GxAnim.h"

class GxLayerUI;
class GxUIResource;

// The animation of a pane, created by GxActorUI::addAnimation: a GxAnim whose timing, repeat,
// range and flags the controller XML sets and whose frames the pane runtime would show. A pane
// animation runs 60 frames a second, so the rate starts at 60 / 30 = 2 in GxAnim's time base of
// 30 frames a second (the update rate stays 1; setUpdateRate replaces the rate).
//
// This platform has no pane runtime: the frame count and frame are 0, applyFrame does nothing,
// and the handle is a one-byte placeholder from heap 6 (Slow Gfx), owned.
class GxAnimUI : public GxAnim {
public:
  TAV_CLASS_NAME(GxAnimUI)

  static constexpr float kPaneFrameRate = 60.0f;
  static constexpr float kAnimFrameRate = 30.0f;

  GxAnimUI();
  ~GxAnimUI() override;

  void reset() override;
  float getFrameCount() const override { return 0.0f; }
  void applyFrame(float frame) override { (void)frame; }
  float getFrame() const override { return 0.0f; }
  void update(float dt) override { GxAnim::update(dt); }

  // Where the pane runtime would create the animation named resourceName from the layout archive
  // and the layer's selected layout; here it only gathers them.
  void load(const TavWString& resourceName, GxUIResource* resource, GxLayerUI* layer);
  // Frees the pane runtime's animation; nothing here.
  void release() {}

  void* getHandle() const { return m_pHandle; }

private:
  char* m_pHandle;  // the pane runtime's animation object (placeholder)
};
