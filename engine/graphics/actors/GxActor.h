#pragma once
#include <cstdint>

#include "engine/core/object/TavObject.h"

// The root of everything a layer draws: a visible flag and three hooks (reset, update, render),
// all empty here. Beside the visible flag sits the animate flag byte that the 3D model actors
// test before stepping their animation; it starts clear.
class GxActor : public TavObject {
public:
  TAV_CLASS_NAME(GxActor)

  GxActor() : m_bVisible(true), m_uAnimate(0) {}
  ~GxActor() override {}

  virtual void reset() {}
  // dt: seconds since the last frame.
  virtual void update(float dt) { (void)dt; }
  virtual void render() {}
  virtual void setVisible(bool visible) { m_bVisible = visible; }
  bool isVisible() const { return m_bVisible; }

  void setAnimateFlag(bool animate) { m_uAnimate = animate ? 1 : 0; }
  bool getAnimateFlag() const { return m_uAnimate != 0; }

private:
  bool m_bVisible;
  uint8_t m_uAnimate;  // the 3D model actors step their animation while set
};
