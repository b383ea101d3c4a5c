/*
 * Holds the motion state of one rigid body and turns forces and impulses into movement. Momentum
 * and angular momentum are the quantities that impulses and forces change; the velocities are
 * derived from them through the shape's mass and inverse inertia, so the shape and the locks
 * decide how a body responds. Each step, integrateMomentum has to run before integratePosition,
 * which moves the body with the velocities just derived. The pose in the previous state lags one
 * position step behind the current one, and the swept collision tests read the difference.
 * Geometric queries turn a world direction into the body's frame, ask the shape and turn the
 * answer back.
 */
#include "engine/physics/PhysicsActor.h"

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/physics/PhysicsShapes.h"

namespace {

// The collision list's first storage, taken at construction.
constexpr uint32_t kInitialCollisionCapacity = 4;

// The inverse inertia of a body without a shape: it does not turn.
const TavMatrix3D& noInverseInertia() {
  // The upper 3 by 3 is all zeros, so any angular momentum gives zero angular velocity. It is
  // static because bodyInverseInertia hands out a reference that must outlive the call.
  static const TavMatrix3D s_zero(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f);
  return s_zero;
}

// A new shape of one of the four shape classes named by class ID; null for any other ID.
PhysicsAsset* createShape(uint32_t classID) {
  SetHeap heap(kHeapGeneral);
  if (classID == PhysicsPlane::staticClassID()) return new PhysicsPlane();
  if (classID == PhysicsSphere::staticClassID()) return new PhysicsSphere();
  if (classID == PhysicsCube::staticClassID()) return new PhysicsCube();
  if (classID == PhysicsMesh::staticClassID()) return new PhysicsMesh();
  return nullptr;
}

}  // namespace

PhysicsActor::PhysicsActor(ActorBase* owner)
    : m_bEnabled(true),
      m_uId(0),
      m_pOwner(owner),
      m_bAttached(false),
      m_bLockPosition(false),
      m_bLockOrientation(false),
      m_uCollisionCheckMask(kAllMask),
      m_uCollisionResponseMask(kAllMask),
      m_pWorld(nullptr) {
  SetHeap heap(kHeapGeneral);
  m_collisions.resize(kInitialCollisionCapacity);
  m_collisions.resize(0);
}

// The pointer is cleared before removeActor, so if the removal leads back into setWorld, that call
// finds no world and does not start a second removal.
PhysicsActor::~PhysicsActor() {
  if (m_pWorld) {
    PhysicsManager* world = m_pWorld;
    m_pWorld = nullptr;
    world->removeActor(this);
  }
}

// Leaves the old world first, with the pointer cleared for the same reason as in the destructor.
// The new world is only recorded: nothing is called on it here, so its own list of actors is not
// changed by this function.
void PhysicsActor::setWorld(PhysicsManager* world) {
  if (m_pWorld) {
    PhysicsManager* old = m_pWorld;
    m_pWorld = nullptr;
    old->removeActor(this);
  }
  m_pWorld = world;
}

// A type without a case, the cube included, returns early and keeps the shape the actor already
// has.
void PhysicsActor::setShapeType(int32_t type) {
  PhysicsAsset* shape = nullptr;
  switch (type) {
    case kPhysicsAssetPlane: shape = createShape(PhysicsPlane::staticClassID()); break;
    case kPhysicsAssetSphere: shape = createShape(PhysicsSphere::staticClassID()); break;
    case kPhysicsAssetMesh: shape = createShape(PhysicsMesh::staticClassID()); break;
    default: return;  // cubes are made by the loader only
  }
  m_shape = shape;
}

void PhysicsActor::setShape(PhysicsAsset* shape) { m_shape = shape; }

// State access.

void PhysicsActor::setPosition(const TavVector3D& position) {
  // Writing both states leaves no movement between them, so a body placed 100 units away is not
  // swept across that distance by the next collision test.
  m_current.position = position;
  m_previous.position = position;
}

void PhysicsActor::setOrientation(const TavQuaternion& orientation) {
  m_current.orientation = orientation;
  m_previous.orientation = orientation;
}

// Momentum follows from the mass, so the shape must be set first: with mass 2, a velocity of (3,
// 0, 0) stores momentum (6, 0, 0), but without a shape the mass is 0 and the momentum is lost.
void PhysicsActor::setVelocity(const TavVector3D& velocity) {
  m_current.momentum = velocity * getMass();
  m_current.velocity = velocity;
  m_previous.momentum = m_current.momentum;
  m_previous.velocity = velocity;
}

void PhysicsActor::setMomentum(const TavVector3D& momentum) {
  m_current.momentum = momentum;
  m_current.velocity = momentum * getInverseMass();
  m_previous.momentum = momentum;
  m_previous.velocity = m_current.velocity;
}

// Momentum is R I R^T w: the shape's inertia is given in body axes and has to be turned into world
// axes before it meets the world angular velocity.
void PhysicsActor::setAngularVelocity(const TavVector3D& w) {
  const TavMatrix3D inertia = getShape() ? getShape()->getInertia() : TavMatrix3D();
  TavMatrix3D r = m_current.orientation.toMatrix();
  TavMatrix3D rt = r;
  rt.transpose();
  m_current.angularMomentum = r.multiply3x3(inertia.multiply3x3(rt)).transformVector(w);
  m_current.angularVelocity = w;
  m_previous.angularMomentum = m_current.angularMomentum;
  m_previous.angularVelocity = w;
}

// Both momenta are stored before the two recalculate calls that use them. Each state is derived
// separately because their orientations, and so their world inertias, can differ.
void PhysicsActor::setAngularMomentum(const TavVector3D& angularMomentum) {
  m_current.angularMomentum = angularMomentum;
  m_previous.angularMomentum = angularMomentum;
  const float mass = getMass();
  m_current.recalculate(mass, bodyInverseInertia(), m_bLockPosition, m_bLockOrientation);
  m_previous.recalculate(mass, bodyInverseInertia(), m_bLockPosition, m_bLockOrientation);
}

// The arm runs from the body's centre to the point of contact, in world axes: arm (1, 0, 0) with
// impulse (0, 2, 0) adds (0, 0, 2) to the angular momentum. A lock clears its momentum instead of
// just skipping the impulse, so none left from before the lock survives.
void PhysicsActor::applyImpulse(const TavVector3D& impulse, const TavVector3D& arm) {
  if (m_bLockPosition)
    m_current.momentum.clear();
  else
    m_current.momentum += impulse;
  if (m_bLockOrientation)
    m_current.angularMomentum.clear();
  else
    m_current.angularMomentum += arm.cross(impulse);
  recalculate();
}

// Derives just the two velocities instead of running a full recalculate, relying on a world
// inverse inertia that is already up to date. ContactSolver repeats this arithmetic in the same
// order, so a change here must be made there too or the results drift apart.
void PhysicsActor::applyContactImpulse(const TavVector3D& impulse, const TavVector3D& arm) {
  if (m_bLockPosition) {
    m_current.momentum.clear();
    m_current.velocity.clear();
  } else {
    m_current.momentum += impulse;
    m_current.velocity = m_current.momentum * getInverseMass();
  }
  if (m_bLockOrientation) {
    m_current.angularMomentum.clear();
    m_current.angularVelocity.clear();
  } else {
    m_current.angularMomentum += arm.cross(impulse);
    // The columns of the matrix start at elements 0, 4 and 8, so this is the inverse inertia times
    // the angular momentum, written out.
    const float* m = m_current.inverseInertiaWorld.m;
    const TavVector3D& l = m_current.angularMomentum;
    m_current.angularVelocity.set(l.x * m[0] + l.y * m[4] + l.z * m[8], l.x * m[1] + l.y * m[5] + l.z * m[9],
                                  l.x * m[2] + l.y * m[6] + l.z * m[10]);
  }
}

// With angular velocity (0, 0, 2), a point 1 unit along x from the centre gains (0, 2, 0) on top
// of the linear velocity.
TavVector3D PhysicsActor::getPointVelocity(const TavVector3D& point) const {
  return m_current.velocity + m_current.angularVelocity.cross(point - m_current.position);
}

TavVector3D PhysicsActor::getDrawablePosition() const {
  return m_current.position + m_current.orientation.rotate(m_drawableOffset);
}

// Shape and material.

const TavMatrix3D& PhysicsActor::bodyInverseInertia() const {
  return getShape() ? getShape()->getInverseInertia() : noInverseInertia();
}

void PhysicsActor::recalculate() {
  m_current.recalculate(getMass(), bodyInverseInertia(), m_bLockPosition, m_bLockOrientation);
}

float PhysicsActor::getMass() const { return getShape() ? getShape()->getMass() : 0.0f; }

float PhysicsActor::getInverseMass() const {
  const float mass = getMass();
  // Zero stands for a body no impulse can move. The negated test also catches a mass that is zero,
  // negative or not a number, before the division.
  if (m_bLockPosition || !(mass > 0.0f)) return 0.0f;
  return 1.0f / mass;
}

float PhysicsActor::getDrag() const { return getShape() ? getShape()->getDrag() : 0.0f; }
float PhysicsActor::getStaticFriction() const { return getShape() ? getShape()->getStaticFriction() : 0.0f; }
float PhysicsActor::getDynamicFriction() const { return getShape() ? getShape()->getDynamicFriction() : 0.0f; }
float PhysicsActor::getRollingFriction() const { return getShape() ? getShape()->getRollingFriction() : 0.0f; }
float PhysicsActor::getRestitution() const { return getShape() ? getShape()->getRestitution() : 0.0f; }
float PhysicsActor::getBoundingRadius() const { return getShape() ? getShape()->getBoundingRadius() : 0.0f; }
TavVector3D PhysicsActor::getExtents() const { return getShape() ? getShape()->getHalfExtents() : TavVector3D(); }

void PhysicsActor::scaleShape(float s) {
  if (getShape() && getShape()->getType() == kPhysicsAssetMesh) static_cast<PhysicsMesh*>(getShape())->scale(s);
}

void PhysicsActor::scaleShape(const TavVector3D& s) {
  if (getShape() && getShape()->getType() == kPhysicsAssetMesh) static_cast<PhysicsMesh*>(getShape())->scale(s);
}

// Geometric queries.

TavVector3D PhysicsActor::getSupportPoint(const TavVector3D& d) const {
  const PhysicsAsset* shape = getShape();
  if (!shape) return m_current.position;
  // A sphere looks the same from every side, so the rotation is skipped. The direction need not be
  // unit length, and a zero one falls back to up.
  if (shape->getType() == kPhysicsAssetSphere)
    return m_current.position + physicsNormalised(d, TavVector3D(0.0f, 1.0f, 0.0f)) * shape->getBoundingRadius();
  const PhysicsRotation& rotation = getRotation();
  return m_current.position + rotation.toWorld(shape->getSupportPoint(rotation.toBody(d)));
}

TavVector3D PhysicsActor::getSweptSupportPoint(const TavVector3D& d, const TavVector3D& sweep) const {
  const PhysicsAsset* shape = getShape();
  if (!shape) return m_current.position;
  const PhysicsRotation& rotation = getRotation();
  return m_current.position +
         rotation.toWorld(shape->getSweptSupportPoint(rotation.toBody(d), rotation.toBody(sweep)));
}

// Measured from the body's centre: the position is not added, so a caller comparing bodies has to
// add its projection.
float PhysicsActor::getMaxAbsProjection(const TavVector3D& d) const {
  if (!getShape()) return 0.0f;
  return getShape()->getMaxAbsProjection(getRotation().toBody(d));
}

float PhysicsActor::getMaxProjection(const TavVector3D& d) const {
  if (!getShape()) return 0.0f;
  return getShape()->getMaxProjection(getRotation().toBody(d));
}

bool PhysicsActor::getCrossSection(float height, PhysicsCrossSection& section) const {
  if (!getShape()) return false;
  TavMatrix3D world = m_current.orientation.toMatrix();
  world.setTranslation(m_current.position);
  return getShape()->getCrossSection(height, world, section);
}

// Flags, masks and forces.

void PhysicsActor::setLocks(bool position, bool orientation) {
  m_bLockPosition = position;
  m_bLockOrientation = orientation;
  // Contact masses depend on the inverse mass, which the position lock turns to 0, so contacts
  // prepared under the old locks cannot be kept.
  if (m_pWorld) m_pWorld->clearContactsOf(m_uId);
}

uint32_t PhysicsActor::getFlags() const {
  uint32_t flags = 0;
  if (m_bLockPosition) flags |= kFlagLockPosition;
  if (m_bLockOrientation) flags |= kFlagLockOrientation;
  if (m_uCollisionCheckMask != 0) flags |= kFlagCollisionCheck;
  if (m_uCollisionResponseMask != 0) flags |= kFlagCollisionResponse;
  return flags;
}

// The reference points into the list, so use it before the next add, which may move the storage.
CollisionEvent& PhysicsActor::addCollision(PhysicsActor* other, float time, float depth, const TavVector3D& point,
                                           const TavVector3D& normal) {
  CollisionEvent event;
  event.time = time;
  event.depth = depth;
  event.point = point;
  event.normal = normal;
  event.other = other;
  const uint32_t index = m_collisions.add(event);
  return m_collisions[index];
}

// Integration.

void PhysicsActor::integrateMomentum(float dt, float linearDamping, float angularDamping) {
  // The previous pose is kept out of the copy because it must go on describing the last position
  // step, which the swept tests measure. Only integratePosition moves it on.
  const TavVector3D keptPosition = m_previous.position;
  const TavQuaternion keptOrientation = m_previous.orientation;
  m_previous = m_current;
  m_previous.position = keptPosition;
  m_previous.orientation = keptOrientation;

  TavVector3D force, torque;
  // These forces act through the centre, give no torque and stay for later steps. The step forces
  // below have a world point of application and are dropped at the end.
  for (uint32_t i = 0; i < m_forces.size(); ++i) force += m_forces[i].force;
  for (uint32_t i = 0; i < m_stepForces.size(); ++i) {
    const Force& f = m_stepForces[i];
    torque += (f.point - m_current.position).cross(f.force);
    force += f.force;
  }
  m_current.force = force;
  m_current.torque = torque;
  m_current.momentum += force * dt;
  m_current.angularMomentum += torque * dt;
  // Damping is a share per second of simulated time, not per step.
  m_current.momentum -= m_current.momentum * ((1.0f - linearDamping) * dt);
  // A damping value of 1 removes nothing; 0.4 with a dt of 0.05 removes 0.6 * 0.05, or 3 percent,
  // in this step.
  m_current.angularMomentum -= m_current.angularMomentum * ((1.0f - angularDamping) * dt);
  recalculate();
  m_stepForces.resize(0);
}

void PhysicsActor::integratePosition(float dt) {
  // The old pose is saved before the locks are looked at, so a locked body shows no movement
  // between its states.
  m_previous.position = m_current.position;
  m_previous.orientation = m_current.orientation;
  if (!m_bLockPosition) m_current.position += m_current.velocity * dt;
  if (m_bLockOrientation) return;
  const TavVector3D& w = m_current.angularVelocity;
  const TavQuaternion spin(w.x, w.y, w.z, 0.0f);
  // One first-order step of the orientation; the spin multiplies from the left because the angular
  // velocity is in world axes. From the identity, 2 radians per second about z for 0.1 seconds
  // gives (0, 0, 0.1, 1), which is longer than 1 and has to be normalised.
  m_current.orientation += (spin * m_current.orientation) * (dt * 0.5f);
  m_current.orientation = m_current.orientation.normalised();
}

// Serial forms.

void PhysicsActor::serialize(Serializer& s) {
  // The locks and the shape's class ID.
  if (!physicsCanRead(s, 2 + 4)) return;
  uint8_t lockPosition = m_bLockPosition ? 1 : 0;
  uint8_t lockOrientation = m_bLockOrientation ? 1 : 0;
  s.serializeUInt8(lockPosition);
  s.serializeUInt8(lockOrientation);
  if (!s.isWriting()) {
    m_bLockPosition = lockPosition != 0;
    m_bLockOrientation = lockOrientation != 0;
  }

  // Zero means no shape was written; on reading, it leaves the actor's present shape in place.
  uint32_t classID = getShape() ? getShape()->getClassID() : 0;
  s.serializeUInt32(classID);
  if (s.isWriting()) {
    if (getShape()) getShape()->serialize(s);
  } else if (classID != 0 && !s.hasFailed()) {
    // A shape of the right class is read into directly; a new one is made only when the class
    // differs.
    if (!getShape() || getShape()->getClassID() != classID) {
      PhysicsAsset* shape = createShape(classID);
      if (!shape) {
        TAV_LOG_AT("ERROR: PhysicsActor read names class ID 0x%08X, which is no collision shape", classID);
        // Without a known class, the shape's data cannot be read, nor can the states behind it be
        // found, so the whole stream is failed.
        s.setFailed();
        return;
      }
      m_shape = shape;
    }
    getShape()->serialize(s);
  }

  if (s.hasFailed() || !physicsCanRead(s, 2 * PhysicsState::kSerialBytes)) return;
  // Has to wait until the shape and locks are read, since the mass and inertia come from them.
  recalculate();
  m_previous = m_current;
  m_current.serialize(s);
  m_previous.serialize(s);
  if (!s.isWriting()) {
    // Every later rotation divides by the orientation's norm: a zero one from the stream
    // becomes the identity (others are kept exactly as read).
    for (PhysicsState* state : {&m_current, &m_previous}) {
      const TavQuaternion& q = state->orientation;
      // Compares the squared norm, so lengths up to about 1e-6 count as zero; the negated form
      // also replaces an orientation that is not a number.
      if (!(q.dot(q) > 1e-12f)) state->orientation = TavQuaternion();
    }
  }
}

// The short form carries no velocities, locks or shape: the reader derives the velocities with its
// own shape and locks, so these must match the writer's. The previous state is left alone.
void PhysicsActor::serializeState(Serializer& s) {
  if (!physicsCanRead(s, PhysicsState::kShortSerialBytes)) return;
  s.serializeVector3(m_current.position);
  s.serializeQuaternion(m_current.orientation);
  s.serializeVector3(m_current.momentum);
  s.serializeVector3(m_current.angularMomentum);
  if (!s.isWriting()) recalculate();  // also makes the orientation unit length
}
