#pragma once
#include "engine/core/math/Vector2D.h"
#include "engine/scene/actors/ActorBase.h"

// The walking character of a scene state: its main body is steered on the ground plane (x, z) by
// the movement state, leaving vertical motion to the physics (it keeps falling, it never rises
// by its own velocity). A controller picks the state, the target and the step distance.
//
//   state  meaning        facing             ground velocity
//   0      stand          unchanged          none; no turning
//   1      turn           towards target     none set
//   2      walk           towards target     forward * walk speed
//   3      run            towards target     forward * run speed
//   4      step back      unchanged          backward * back speed
//   5      step right     unchanged          right * side speed
//   6      step left      unchanged          left * side speed
// Other values move nothing. In the step states the distance covered is measured between two
// updates and projected on the step direction, so a body pushed off its line covers less.
class ActorBiped : public ActorBase {
public:
  enum MoveState : int32_t {
    kStand = 0,
    kTurn = 1,
    kWalk = 2,
    kRun = 3,
    kStepBack = 4,
    kStepRight = 5,
    kStepLeft = 6,
  };
  static constexpr float kFrameTime = 1.0f / 30.0f;        // a speed times this: one frame's distance
  static constexpr float kSmallestArrivalDistance = 0.5f;

  ActorBiped();
  ~ActorBiped() override;

  TAV_CLASS_NAME(ActorBiped)

  // The state switch, then the movement step of the (new) state.
  void updateState(float dt) override;
  void attachToState(StateGameBase* state) override { ActorBase::attachToState(state); }

  // In states 1 to 6.
  virtual bool isMoving() const;
  // Within one frame's distance at the state's speed (never less than 0.5) of the target, or of
  // the end of the step; always true in the other states.
  virtual bool hasReachedTarget() const;
  virtual void setTarget(const TavVector2D& target) { m_vTarget = target; }

  void setRunSpeed(float speed) { m_fRunSpeed = speed; }
  void setWalkSpeed(float speed) { m_fWalkSpeed = speed; }
  void setSideSpeed(float speed) { m_fSideSpeed = speed; }
  void setBackSpeed(float speed) { m_fBackSpeed = speed; }
  float getRunSpeed() const { return m_fRunSpeed; }
  float getWalkSpeed() const { return m_fWalkSpeed; }
  float getSideSpeed() const { return m_fSideSpeed; }
  float getBackSpeed() const { return m_fBackSpeed; }
  // The distance of the next step; set before entering a step state.
  void setStepDistance(float distance) { m_fStepRemaining = distance; }
  float getStepRemaining() const { return m_fStepRemaining; }
  const TavVector2D& getTarget() const { return m_vTarget; }
  void setForceUpright(bool upright) { m_bForceUpright = upright; }
  void setLockWhenIdle(bool lock) { m_bLockWhenIdle = lock; }

  // The unit axes turned by the main body's target orientation; unturned, with a warning, without
  // a main physics holder.
  TavVector3D getForward() const;
  TavVector3D getRight() const;
  TavVector3D getUp() const;

private:
  TavVector3D axis(const TavVector3D& unit) const;
  // The main body's ground position (x, z).
  TavVector2D groundPosition() const;

  bool m_bForceUpright;
  bool m_bLockWhenIdle;
  float m_fRunSpeed;
  float m_fWalkSpeed;
  float m_fBackSpeed;
  float m_fSideSpeed;
  TavVector2D m_vTarget;
  TavVector2D m_vLastPosition;
  float m_fStepRemaining;
};
