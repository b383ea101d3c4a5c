#pragma once
// A UI actor kind that draws nothing and adds no state: it behaves as a plain UIActor (an
// invisible, hit-testable element that carries event handlers and an attribute animation) and
// reports its own kind and class name. It is written as a plain UIActor element, so a written
// and reloaded timer comes back as a UIActor.
#include "engine/ui/UIActor.h"

class UIActorTimer : public UIActor {
public:
  TAV_CLASS_NAME(UIActorTimer)

  void update(float dt) override { UIActor::update(dt); }
  int32_t getUIActorType() const override { return kTypeTimer; }

  // UIObject: "focusable", "visible", "enabled", "border", "position" and "translate" as
  // UIActor takes them, and the rest through UIActor.
  bool setAttribute(UIAttribute* attribute) override;
};
