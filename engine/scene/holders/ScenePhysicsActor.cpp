/*
 * Wraps one owned physics body and adds two things of its own: turns spread over several updates,
 * and lists of the actors that began, kept on or stopped touching the body. Heading calls end in
 * setOrientation, which either turns the body at once or sets up a blend that
 * updateOrientationBlend advances. That update also marks the touch lists as due, and
 * updateCollisionLists then renews them from the body's collision events, so it has to run after
 * the blend update to see a new frame.
 */
#include "engine/scene/holders/ScenePhysicsActor.h"

#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/scene/holders/GroundHeading.h"

namespace {
const TavVector3D kZero(0.0f, 0.0f, 0.0f);
const TavQuaternion kIdentity;
}  // namespace

// A blend of 1 means no turn is running. With the immediate turn rate, smooth turns finish at once
// until another rate is set.
ScenePhysicsActor::ScenePhysicsActor()
    : m_pPhysicsActor(nullptr),
      m_pAttachModel(nullptr),
      m_iJoint(0),
      m_fBlend(1.0f),
      m_fBlendStep(100.0f),
      m_fTurnRate(kImmediateTurnRate),
      m_bCollisionsDirty(false),
      m_szAttachedTo(nullptr) {}

ScenePhysicsActor::~ScenePhysicsActor() { delete m_pPhysicsActor; }

// Callers that build on other methods test here first, so a missing body logs one line with the
// outer operation's name and the inner calls are not reached.
bool ScenePhysicsActor::checkBody(const char* operation) const {
  if (m_pPhysicsActor) return true;
  TAV_LOG_AT("[RV] Call to %s on an invalid ScenePhysicsActor", operation);
  return false;
}

void ScenePhysicsActor::setPhysicsActor(PhysicsActor* body) {
  if (body == m_pPhysicsActor) return;
  // Saved because detach clears them. With a null body the old one is still deleted, and attachTo
  // then refuses with a log line. The blend fields are not reset, so a turn in progress carries on
  // with the new body.
  GxActor3DModel* model = m_pAttachModel;
  const int32_t joint = m_iJoint;
  const TavVector3D offset = m_vAttachOffset;
  if (m_pPhysicsActor) {
    detach();
    delete m_pPhysicsActor;
  }
  m_pPhysicsActor = body;
  if (model) attachTo(model, joint, offset);
}

// Attachment.

bool ScenePhysicsActor::attachTo(GxActor3DModel* model, int32_t joint, const TavVector3D& offset) {
  if (!checkBody("attachTo")) return false;
  if (isAttached()) return false;
  m_pAttachModel = model;
  m_iJoint = joint;
  m_vAttachOffset = offset;
  m_pPhysicsActor->setAttached(true);
  return true;
}

void ScenePhysicsActor::detach() {
  if (!checkBody("detach")) return;
  if (!isAttached()) return;
  m_pAttachModel = nullptr;
  m_iJoint = 0;
  m_vAttachOffset = kZero;
  m_pPhysicsActor->setAttached(false);
}

// Placement and motion.

void ScenePhysicsActor::setPosition(const TavVector3D& position) {
  if (checkBody("setPosition")) m_pPhysicsActor->setPosition(position);
}

TavVector3D ScenePhysicsActor::getPosition() const {
  return checkBody("getPosition") ? m_pPhysicsActor->getCurrentState().position : kZero;
}

TavVector3D ScenePhysicsActor::getPreviousPosition() const {
  return checkBody("getPreviousPosition") ? m_pPhysicsActor->getPreviousState().position : kZero;
}

// Straight-line estimate that leaves forces out: position x 1 with velocity x 2 and dt 0.5 gives x
// 2.
TavVector3D ScenePhysicsActor::getProjectedPosition(float dt) const {
  if (!checkBody("getProjectedPosition")) return kZero;
  const PhysicsState& state = m_pPhysicsActor->getCurrentState();
  return state.position + state.velocity * dt;
}

TavVector3D ScenePhysicsActor::getDrawablePosition() const {
  return checkBody("getDrawablePosition") ? m_pPhysicsActor->getDrawablePosition() : kZero;
}

void ScenePhysicsActor::setVelocity(const TavVector3D& velocity) {
  if (checkBody("setVelocity")) m_pPhysicsActor->setVelocity(velocity);
}

TavVector3D ScenePhysicsActor::getVelocity() const {
  return checkBody("getVelocity") ? m_pPhysicsActor->getCurrentState().velocity : kZero;
}

TavVector3D ScenePhysicsActor::getPreviousVelocity() const {
  return checkBody("getPreviousVelocity") ? m_pPhysicsActor->getPreviousState().velocity : kZero;
}

void ScenePhysicsActor::setAngularVelocity(const TavVector3D& angularVelocity) {
  if (checkBody("setAngularVelocity")) m_pPhysicsActor->setAngularVelocity(angularVelocity);
}

TavVector3D ScenePhysicsActor::getAngularVelocity() const {
  return checkBody("getAngularVelocity") ? m_pPhysicsActor->getCurrentState().angularVelocity : kZero;
}

// Orientation and turning.

void ScenePhysicsActor::finishTurnAt(const TavQuaternion& orientation) {
  m_qFrom = orientation;
  m_qTo = orientation;
  m_fBlend = 1.0f;
  m_pPhysicsActor->setOrientation(orientation);
}

// The start of a smooth turn comes from the stored blend, not from the body; with no turn running,
// the blend of 1 yields the last target.
void ScenePhysicsActor::setOrientation(const TavQuaternion& orientation, bool smooth) {
  if (!checkBody("setOrientation")) return;
  if (!smooth || m_fTurnRate >= kImmediateTurnRate) {
    finishTurnAt(orientation);
    return;
  }
  // The new turn starts where the running one has got to.
  m_qFrom = TavQuaternion::slerp(m_qFrom, m_qTo, m_fBlend);
  m_qTo = orientation;
  const TavVector3D side(1.0f, 0.0f, 0.0f);
  // The angle is measured between the two turned x axes, which for turns about the vertical axis
  // is the whole change of heading, at most pi. The clamps stop rounding just past 1 or -1 from
  // making acos return NaN.
  float d = m_qFrom.rotate(side).dot(m_qTo.rotate(side));
  if (d > 1.0f) d = 1.0f;
  if (d < -1.0f) d = -1.0f;
  const float angle = std::fabs(std::acos(d));
  // Finishing tiny turns here also keeps a near-zero angle out of the division below.
  if (angle < kSmallestTurn) {
    finishTurnAt(m_qTo);
    return;
  }
  // The rate per update divided by the angle gives the share of the turn made in each update: 0.1
  // radians per update over a turn of 0.5 is a step of 0.2, so about five updates.
  m_fBlendStep = (m_fTurnRate / kUpdatesPerSecond) / angle;
  if (m_fBlendStep >= 1.0f) {
    finishTurnAt(m_qTo);
    return;
  }
  // The body has not moved yet; the next updateOrientationBlend makes the first step.
  m_fBlend = 0.0f;
}

TavQuaternion ScenePhysicsActor::getOrientation() const {
  return checkBody("getOrientation") ? m_pPhysicsActor->getCurrentState().orientation : kIdentity;
}

TavQuaternion ScenePhysicsActor::getPreviousOrientation() const {
  return checkBody("getPreviousOrientation") ? m_pPhysicsActor->getPreviousState().orientation : kIdentity;
}

// The direction (1, 0) gives pi - pi/2 = pi/2, facing +x. Pass a direction with some length: (0,
// 0) has no heading, yet atan2 still turns it into pi/2.
void ScenePhysicsActor::orient(const TavVector2D& direction) {
  if (checkBody("orient")) setXZAngle(GroundHeading::angleOf(direction));
}

// The target is a pure rotation about the vertical axis, so any tilt of the body is dropped.
void ScenePhysicsActor::setXZAngle(float radians) {
  if (checkBody("setXZAngle")) setOrientation(GroundHeading::rotationFor(radians), true);
}

float ScenePhysicsActor::getXZAngle() const {
  if (!checkBody("getXZAngle")) return 0.0f;
  // Uses the orientation the body has now, so during a smooth turn this is the heading reached,
  // not the target.
  const TavVector3D forward = getOrientation().rotate(TavVector3D(0.0f, 0.0f, 1.0f));
  return GroundHeading::angleOf(TavVector2D(forward.x, forward.z));
}

// Adds to the heading reached so far. During a smooth turn, a second call therefore replaces the
// old target instead of adding to it.
void ScenePhysicsActor::turn(float radians) {
  if (checkBody("turn")) setXZAngle(getXZAngle() + radians);
}

void ScenePhysicsActor::forceUpright() {
  // Asking for the heading it already has keeps the direction and removes the tilt, at the turn
  // rate.
  if (checkBody("forceUpright")) setXZAngle(getXZAngle());
}

// Forces, mass and collisions.

void ScenePhysicsActor::addForce(const Force& force) {
  if (checkBody("addForce")) m_pPhysicsActor->addForce(force);
}

TavVector3D ScenePhysicsActor::getForceSum() const {
  if (!checkBody("getForceSum")) return kZero;
  TavVector3D sum;
  const TavArray<Force>& forces = m_pPhysicsActor->getForces();
  for (uint32_t i = 0; i < forces.size(); ++i) sum += forces[i].force;
  return sum;
}

void ScenePhysicsActor::clearUserForces() {
  if (checkBody("clearUserForces")) m_pPhysicsActor->clearUserForces();
}

float ScenePhysicsActor::getMass() const { return checkBody("getMass") ? m_pPhysicsActor->getMass() : 0.0f; }

TavArray<CollisionEvent>* ScenePhysicsActor::getCollisions() const {
  // Points at the body's own list, so it must not be kept past the body's deletion.
  return checkBody("getCollisions") ? &m_pPhysicsActor->getCollisions() : nullptr;
}

bool ScenePhysicsActor::hasCollided() const {
  return checkBody("hasCollided") && !m_pPhysicsActor->getCollisions().isEmpty();
}

// This and the three setters below do nothing without a body, and log nothing.
void ScenePhysicsActor::setEnabled(bool enabled) {
  if (m_pPhysicsActor) m_pPhysicsActor->setEnabled(enabled);
}

void ScenePhysicsActor::setPositionLock(bool locked) {
  if (m_pPhysicsActor) m_pPhysicsActor->setLocks(locked, true);
}

void ScenePhysicsActor::setCollisionCheck(bool on) {
  if (m_pPhysicsActor) m_pPhysicsActor->setCollisionCheck(on);
}

void ScenePhysicsActor::setCollisionResponse(bool on) {
  if (m_pPhysicsActor) m_pPhysicsActor->setCollisionResponse(on);
}

// Touch lists.

ActorBase* ScenePhysicsActor::getEnteredActor(uint32_t index) const {
  return index < m_entered.size() ? m_entered[index] : nullptr;
}

ActorBase* ScenePhysicsActor::getOngoingActor(uint32_t index) const {
  return index < m_ongoing.size() ? m_ongoing[index] : nullptr;
}

ActorBase* ScenePhysicsActor::getLeftActor(uint32_t index) const {
  return index < m_left.size() ? m_left[index] : nullptr;
}

void ScenePhysicsActor::updateOrientationBlend(float dt) {
  (void)dt;  // the step is per frame, not per second
  // The clamp makes the last step land exactly on the target and ends the turn: a step of 0.3
  // gives 0.3, 0.6, 0.9, 1.
  if (m_fBlend < 1.0f && m_pPhysicsActor) {
    m_fBlend += m_fBlendStep;
    if (m_fBlend > 1.0f) m_fBlend = 1.0f;
    m_pPhysicsActor->setOrientation(TavQuaternion::slerp(m_qFrom, m_qTo, m_fBlend));
  }
  // Set even without a body, so that the next renewal can report the remaining actors as left.
  m_bCollisionsDirty = true;
}

// An actor touched in two renewals and then released is listed as entered, then ongoing, then
// left, and is gone from the lists at the fourth. Further calls before the next blend update
// change nothing, so readers see the same lists all frame.
void ScenePhysicsActor::updateCollisionLists() {
  if (!m_bCollisionsDirty) return;
  m_bCollisionsDirty = false;

  // Last renewal's newcomers are now ongoing.
  for (uint32_t i = 0; i < m_entered.size(); ++i) m_ongoing.add(m_entered[i]);
  m_entered.resize(0);
  m_left.resize(0);

  TavArray<CollisionEvent>* collisions = getCollisions();
  m_touching.resize(0);
  // With no body nothing can be touched, so all ongoing actors leave at once.
  if (!collisions) {
    for (uint32_t i = 0; i < m_ongoing.size(); ++i) m_left.add(m_ongoing[i]);
    m_ongoing.resize(0);
    return;
  }

  // Each touched actor once, however many of its bodies touch.
  for (uint32_t i = 0; i < collisions->size(); ++i) {
    const PhysicsActor* other = (*collisions)[i].other;
    // Bodies without an owner share a single null entry, so a null from the getters does not
    // always mean the index is out of range.
    ActorBase* owner = other ? other->getOwner() : nullptr;
    if (m_touching.find(owner) != TavArray<ActorBase*>::invalidIndex) continue;
    m_touching.add(owner);
    // This test relies on last renewal's newcomers having been moved to ongoing above; otherwise
    // they would enter twice.
    if (m_ongoing.find(owner) == TavArray<ActorBase*>::invalidIndex) m_entered.add(owner);
  }

  // Ongoing actors no longer touched have left.
  for (uint32_t i = 0; i < m_ongoing.size(); ++i)
    if (m_touching.find(m_ongoing[i]) == TavArray<ActorBase*>::invalidIndex) m_left.add(m_ongoing[i]);
  // Removal waits for its own loop because removing during the scan above would shift entries
  // under its index.
  for (uint32_t i = 0; i < m_left.size(); ++i) {
    const uint32_t at = m_ongoing.find(m_left[i]);
    if (at != TavArray<ActorBase*>::invalidIndex) m_ongoing.remove(at);
  }
}

// The lists hold plain pointers, so this is what clears an actor out of them; a later renewal adds
// it again if it is still touched.
void ScenePhysicsActor::forgetActor(const ActorBase* actor) {
  TavArray<ActorBase*>* lists[] = {&m_touching, &m_entered, &m_ongoing, &m_left};
  for (TavArray<ActorBase*>* list : lists) {
    // Walking backwards means that entries moved by a removal have already been tested.
    for (uint32_t i = list->size(); i > 0; --i) {
      if ((*list)[i - 1] == actor) list->remove(i - 1);
    }
  }
}
