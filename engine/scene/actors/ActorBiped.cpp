/*
 * Steers a character by setting its main body's velocity and facing once per updateState,
 * according to the movement state. The controller sets the target or step distance, then the
 * state, and asks hasReachedTarget when to stop. Step progress comes from the ground position kept
 * from the previous update, so it reflects real movement and not the speed asked for.
 */
#include "engine/scene/actors/ActorBiped.h"

#include "engine/core/object/Assert.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/scene/holders/ScenePhysicsActor.h"

namespace {
void warnNoMainBody() { TAV_LOG_AT("[RV] WARNING: Actor Character lacks a main physics actor!"); }

// The y of the 2D vector is the world's z. For direction (0, 0, 1) and a move of (0.3, 0.2), the
// progress is 0.2; a move against the direction counts as negative.
float groundDot(const TavVector3D& direction, const TavVector2D& moved) {
  return direction.x * moved.x + direction.z * moved.y;
}
}  // namespace

ActorBiped::ActorBiped()
    : m_bForceUpright(true),
      m_bLockWhenIdle(false),
      m_fRunSpeed(6.7f),
      m_fWalkSpeed(2.6f),
      m_fBackSpeed(0.0f),
      m_fSideSpeed(0.0f),
      m_fStepRemaining(0.0f) {}

ActorBiped::~ActorBiped() {}

// Relies on the movement states being numbered without gaps from kTurn to kStepLeft. Turning on
// the spot counts as moving, so an idle lock does not hold it back.
bool ActorBiped::isMoving() const { return getState() >= kTurn && getState() <= kStepLeft; }

TavVector3D ActorBiped::axis(const TavVector3D& unit) const {
  const ScenePhysicsActor* holder = getMainPhysicsActor();
  if (!holder) {
    warnNoMainBody();
    return unit;
  }
  return holder->getTargetOrientation().rotate(unit);
}

TavVector3D ActorBiped::getForward() const { return axis(TavVector3D(0.0f, 0.0f, 1.0f)); }
TavVector3D ActorBiped::getRight() const { return axis(TavVector3D(1.0f, 0.0f, 0.0f)); }
TavVector3D ActorBiped::getUp() const { return axis(TavVector3D(0.0f, 1.0f, 0.0f)); }

TavVector2D ActorBiped::groundPosition() const {
  return getMainPhysicsActor() ? getMainPhysicsActor()->getPosition().toVector2DXZ() : TavVector2D(0.0f, 0.0f);
}

void ActorBiped::updateState(float dt) {
  // The base class goes first, so a pending state is applied before the switch below reads it.
  ActorBase::updateState(dt);
  ScenePhysicsActor* holder = getMainPhysicsActor();
  if (!holder) {
    warnNoMainBody();
    return;
  }
  if (m_bForceUpright) holder->forceUpright();
  if (m_bLockWhenIdle) {
    // Only a change goes to the body: setting the locks drops the body's contacts in its world,
    // which would cost a resting or walking body its ground contact every frame.
    PhysicsActor* body = holder->getPhysicsActor();
    const bool locked = !isMoving();
    if (body && (body->isPositionLocked() != locked || body->isOrientationLocked() != locked))
      body->setLocks(locked, locked);
  }

  const TavVector2D position = groundPosition();
  const TavVector2D moved = position - m_vLastPosition;
  // Falling goes on; the character never rises by its own velocity.
  float vy = holder->getVelocity().y;
  if (vy > 0.0f) vy = 0.0f;
  const TavVector3D fall(0.0f, vy, 0.0f);

  switch (getState()) {
    case kStand:
      holder->setVelocity(fall);
      holder->setAngularVelocity(TavVector3D());
      break;
    case kTurn:
      holder->orient(m_vTarget - position);
      break;
    case kWalk:
    case kRun: {
      // Facing is set before getForward is read, since the forward axis comes from the holder's
      // target orientation.
      holder->orient(m_vTarget - position);
      const float speed = getState() == kWalk ? m_fWalkSpeed : m_fRunSpeed;
      holder->setVelocity(getForward() * speed + fall);
      break;
    }
    case kStepBack: {
      const TavVector3D backward = -getForward();
      holder->setVelocity(backward * m_fBackSpeed + fall);
      // Being pushed against the step direction makes the remaining distance grow again.
      m_fStepRemaining -= groundDot(backward, moved);
      break;
    }
    case kStepRight:
    case kStepLeft: {
      const TavVector3D side = getState() == kStepRight ? getRight() : -getRight();
      holder->setVelocity(side * m_fSideSpeed + fall);
      m_fStepRemaining -= groundDot(side, moved);
      break;
    }
    default:
      break;
  }
  // Kept up to date in every state, so the first update of a step does not count distance covered
  // long before it.
  m_vLastPosition = position;
}

bool ActorBiped::hasReachedTarget() const {
  float remaining = 0.0f;
  float threshold = 0.0f;
  switch (getState()) {
    case kWalk:
    case kRun:
      remaining = (m_vTarget - groundPosition()).length();
      threshold = (getState() == kWalk ? m_fWalkSpeed : m_fRunSpeed) * kFrameTime;
      break;
    case kStepBack:
      remaining = m_fStepRemaining;
      threshold = m_fBackSpeed * kFrameTime;
      break;
    case kStepRight:
    case kStepLeft:
      remaining = m_fStepRemaining;
      threshold = m_fSideSpeed * kFrameTime;
      break;
    default:
      break;
  }
  // At the default run speed one frame covers 6.7 / 30, about 0.22, so the 0.5 minimum applies; a
  // speed must exceed 15 before its own frame distance counts. In states without a goal, remaining
  // is 0 and the answer is true.
  if (threshold < kSmallestArrivalDistance) threshold = kSmallestArrivalDistance;
  return remaining <= threshold;
}
