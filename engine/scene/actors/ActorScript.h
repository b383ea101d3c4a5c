#pragma once
#include "engine/scene/actors/ActorBase.h"

// An actor whose state machine never advances: updateState does nothing, so a requested state is
// never applied and the time in state stays 0. Holders, constants, geometry, messages and the
// per-frame placement work as in ActorBase.
class ActorScript : public ActorBase {
public:
  ActorScript() {}
  ~ActorScript() override {}

  TAV_CLASS_NAME(ActorScript)

  void updateState(float dt) override { (void)dt; }
  void attachToState(StateGameBase* state) override { (void)state; }
};
