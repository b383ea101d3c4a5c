#pragma once
#include <cstdint>

#include "engine/core/object/TavObject.h"

class ActorBase;

// The root of the controllers of a game-play state: it knows the actor it steers (not owned)
// and does nothing by itself. The state runs preUpdate on every controller, then update on
// every controller, before the actors update.
class ControllerBase : public TavObject {
public:
  ControllerBase() : m_pActor(nullptr), m_iUserValue(0) {}
  ~ControllerBase() override {}
  ControllerBase(const ControllerBase&) = delete;
  ControllerBase& operator=(const ControllerBase&) = delete;

  TAV_CLASS_NAME(ControllerBase)

  virtual void preUpdate(float dt) { (void)dt; }
  virtual void update(float dt) { (void)dt; }
  virtual bool getFlag() const { return false; }

  // A controller that needs a kind of actor refuses (and logs) any other: it then has none.
  virtual void setActor(ActorBase* actor) { m_pActor = actor; }
  ActorBase* getActor() const { return m_pActor; }
  void setUserValue(int32_t value) { m_iUserValue = value; }
  int32_t getUserValue() const { return m_iUserValue; }

protected:
  ActorBase* m_pActor;
  int32_t m_iUserValue;
};
