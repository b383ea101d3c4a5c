#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/SmartPointer.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"
#include "engine/physics/PhysicsArbiter.h"
#include "engine/physics/PhysicsAsset.h"
#include "engine/physics/PhysicsRotation.h"
#include "engine/physics/PhysicsState.h"

class ActorBase;
class PhysicsActor;
class PhysicsManager;

// One collision seen by one body.
struct CollisionEvent {
  float time = 0.0f;         // the detector's time of impact within the step
  float depth = 0.0f;        // penetration as the detector reports it
  TavVector3D point;         // contact point on this body, world
  TavVector3D normal;        // from the other body towards this one
  PhysicsActor* other = nullptr;
};

// A force and its point of application (world).
struct Force {
  TavVector3D force;
  TavVector3D point;
};

// One rigid body: a collision shape (shared), the current state and the one before the last
// step, locks, collision masks, forces and the collisions of the current frame. The body
// belongs to its owner (an actor); a world only lists it. A body is static when both its
// position and its orientation are locked.
//
// Flags (getFlags): bit 0 position locked, bit 1 orientation locked, bit 2 collision check mask
// not zero, bit 3 collision response mask not zero.
//
// Serial forms: serialize writes the two locks (8 bits each), the shape (class ID, then its own
// form; only the four shape classes are accepted on reading), then after a recalculation the
// current and the previous state in full. serializeState writes only the current position,
// orientation, momentum and angular momentum.
class PhysicsActor : public TavObject {
public:
  enum Flag : uint32_t {
    kFlagLockPosition = 1u << 0,
    kFlagLockOrientation = 1u << 1,
    kFlagCollisionCheck = 1u << 2,
    kFlagCollisionResponse = 1u << 3,
  };
  static constexpr uint32_t kAllMask = 0xFFFFFFFFu;

  explicit PhysicsActor(ActorBase* owner = nullptr);
  ~PhysicsActor() override;
  PhysicsActor(const PhysicsActor&) = delete;
  PhysicsActor& operator=(const PhysicsActor&) = delete;

  TAV_CLASS_NAME(PhysicsActor)
  void serialize(Serializer& serializer) override;
  virtual void serializeState(Serializer& serializer);
  // Projections of a world direction onto the shape.
  virtual float getMaxAbsProjection(const TavVector3D& direction) const;
  virtual float getMaxProjection(const TavVector3D& direction) const;
  // The shape's horizontal slice at height, in world coordinates.
  virtual bool getCrossSection(float height, PhysicsCrossSection& section) const;

  // Links. setWorld first takes the body out of the world it is linked to; it adds it nowhere.
  void setWorld(PhysicsManager* world);
  PhysicsManager* getWorld() const { return m_pWorld; }
  void setId(uint16_t id) { m_uId = id; }
  uint16_t getId() const { return m_uId; }
  TavWString& getName() { return m_name; }
  const TavWString& getName() const { return m_name; }
  void setName(const TavWString& name) { m_name = name; }
  ActorBase* getOwner() const { return m_pOwner; }
  // 1 a plane, 2 a sphere, 4 a mesh (new, on the general heap); other values change nothing.
  void setShapeType(int32_t type);
  void setShape(PhysicsAsset* shape);
  PhysicsAsset* getShape() const { return m_shape.getAs<PhysicsAsset>(); }

  // State access (world quantities).
  void setPosition(const TavVector3D& position);
  void setOrientation(const TavQuaternion& orientation);
  void setVelocity(const TavVector3D& velocity);
  void setMomentum(const TavVector3D& momentum);
  void setAngularVelocity(const TavVector3D& angularVelocity);
  void setAngularMomentum(const TavVector3D& angularMomentum);
  const TavVector3D& getPosition() const { return m_current.position; }
  const TavQuaternion& getOrientation() const { return m_current.orientation; }
  const TavVector3D& getVelocity() const { return m_current.velocity; }
  const TavVector3D& getAngularVelocity() const { return m_current.angularVelocity; }
  const TavVector3D& getMomentum() const { return m_current.momentum; }
  const TavVector3D& getAngularMomentum() const { return m_current.angularMomentum; }
  PhysicsState& getCurrentState() { return m_current; }
  const PhysicsState& getCurrentState() const { return m_current; }
  // The current orientation ready for rotating many vectors, made again whenever the
  // orientation has changed since it was last made.
  const PhysicsRotation& getRotation() const {
    if (!m_rotation.holds(m_current.orientation)) m_rotation.set(m_current.orientation);
    return m_rotation;
  }
  // The current state's toWorld and toLocal through getRotation (the same values).
  TavVector3D toWorld(const TavVector3D& p) const { return m_current.position + getRotation().toWorld(p); }
  TavVector3D toLocal(const TavVector3D& p) const { return getRotation().toBody(p - m_current.position); }
  PhysicsState& getPreviousState() { return m_previous; }
  const PhysicsState& getPreviousState() const { return m_previous; }
  void restorePreviousState() { m_current = m_previous; }
  // impulse J applied at arm r from the centre: momentum += J, angular momentum += r x J
  // (each set to zero instead while its lock holds), then the current state is recalculated.
  void applyImpulse(const TavVector3D& impulse, const TavVector3D& arm);
  // The same for the contact solver, whose passes run while orientations stand still: the
  // velocities are refreshed from the world inverse inertia of the last recalculation instead
  // of rebuilding it at every impulse.
  void applyContactImpulse(const TavVector3D& impulse, const TavVector3D& arm);
  TavVector3D getPointVelocity(const TavVector3D& point) const;
  TavVector3D getDrawablePosition() const;
  void setDrawableOffset(const TavVector3D& offset) { m_drawableOffset = offset; }
  const TavVector3D& getDrawableOffset() const { return m_drawableOffset; }

  // Shape and material; a body without a shape has mass 0 and inverse mass 0.
  float getMass() const;
  float getInverseMass() const;
  float getDrag() const;
  float getStaticFriction() const;
  float getDynamicFriction() const;
  float getRollingFriction() const;
  float getRestitution() const;
  float getBoundingRadius() const;
  TavVector3D getExtents() const;
  // Scales a mesh shape's points (other shapes are left as they are).
  void scaleShape(float s);
  void scaleShape(const TavVector3D& s);

  // The farthest point of the body along a world direction.
  TavVector3D getSupportPoint(const TavVector3D& direction) const;
  TavVector3D getSweptSupportPoint(const TavVector3D& direction, const TavVector3D& sweep) const;

  // Flags, masks and forces.
  void setEnabled(bool enabled) { m_bEnabled = enabled; }
  bool isEnabled() const { return m_bEnabled; }
  void setAttached(bool attached) { m_bAttached = attached; }
  bool isAttached() const { return m_bAttached; }
  // Drops every contact of this body in its world.
  void setLocks(bool position, bool orientation);
  bool isPositionLocked() const { return m_bLockPosition; }
  bool isOrientationLocked() const { return m_bLockOrientation; }
  bool isStatic() const { return m_bLockPosition && m_bLockOrientation; }
  void setCollisionCheck(bool on) { m_uCollisionCheckMask = on ? kAllMask : 0u; }
  bool getCollisionCheck() const { return m_uCollisionCheckMask != 0; }
  void setCollisionCheckMask(uint32_t mask) { m_uCollisionCheckMask = mask; }
  uint32_t getCollisionCheckMask() const { return m_uCollisionCheckMask; }
  void setCollisionResponse(bool on) { m_uCollisionResponseMask = on ? kAllMask : 0u; }
  bool getCollisionResponse() const { return m_uCollisionResponseMask != 0; }
  void setCollisionResponseMask(uint32_t mask) { m_uCollisionResponseMask = mask; }
  uint32_t getCollisionResponseMask() const { return m_uCollisionResponseMask; }
  uint32_t getFlags() const;

  uint32_t addForce(const Force& force) { return m_forces.add(force); }
  TavArray<Force>& getForces() { return m_forces; }
  void clearUserForces() { m_forces.resize(0); }
  // Forces that act for one step only (the world's gravity and drag).
  TavArray<Force>& getStepForces() { return m_stepForces; }
  CollisionEvent& addCollision(PhysicsActor* other, float time, float depth, const TavVector3D& point,
                               const TavVector3D& normal);
  TavArray<CollisionEvent>& getCollisions() { return m_collisions; }
  void clearCollisions() { m_collisions.resize(0); }

  // The two halves of a world step: forces into momenta (with damping per second of simulated
  // time), then velocities into position and orientation.
  void integrateMomentum(float dt, float linearDamping, float angularDamping);
  void integratePosition(float dt);

  // Recalculates the current state from the shape's mass and inverse inertia and the locks.
  void recalculate();

  // Where the contact solver last put this body among its slots: a hint the solver checks
  // against its own slot before trusting it (ContactSolver).
  uint32_t getSolverSlot() const { return m_uSolverSlot; }
  void setSolverSlot(uint32_t slot) { m_uSolverSlot = slot; }
  // The first of this body's arbiters in its world, whose links lead to the others
  // (PhysicsArbiter::BodyLinks): kept by the world, null while the body touches nothing.
  PhysicsArbiterNode* getFirstArbiter() const { return m_pFirstArbiter; }
  void setFirstArbiter(PhysicsArbiterNode* node) { m_pFirstArbiter = node; }

private:
  const TavMatrix3D& bodyInverseInertia() const;

  bool m_bEnabled;
  uint16_t m_uId;
  TavWString m_name;
  ActorBase* m_pOwner;
  bool m_bAttached;
  SmartPointer m_shape;
  PhysicsState m_current;
  PhysicsState m_previous;
  bool m_bLockPosition;
  bool m_bLockOrientation;
  uint32_t m_uCollisionCheckMask;
  uint32_t m_uCollisionResponseMask;
  TavVector3D m_drawableOffset;
  TavArray<CollisionEvent> m_collisions;
  TavArray<Force> m_forces;
  TavArray<Force> m_stepForces;
  PhysicsManager* m_pWorld;
  uint32_t m_uSolverSlot = 0;
  PhysicsArbiterNode* m_pFirstArbiter = nullptr;
  mutable PhysicsRotation m_rotation;  // of m_current.orientation, made when first needed
};
