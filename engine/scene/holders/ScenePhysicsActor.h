#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/math/Vector3D.h"
#include "engine/physics/PhysicsActor.h"

class ActorBase;
class GxActor3DModel;

// The holder through which an actor owns one rigid body. On top of the body it adds:
// - attachment to a joint of a 3D model (the actor's update then carries the body on the joint,
//   at an offset given in the joint's frame);
// - smooth turning: a smooth setOrientation below turn rate 100 blends from the orientation
//   reached so far to the new one, by a fixed step per frame (updateOrientationBlend), so a turn
//   of angle a at turn rate r takes about 30 a / r frames whatever the frame time;
// - the actors whose bodies it touches, as three lists renewed once per frame: entered (touched
//   now, not before), ongoing (touched before and still) and left (touched before, not now).
// Everything else forwards to the body. Without a body every operation answers a neutral value
// (0, false, null, the zero vector, the identity) and, unless said otherwise, logs
// "[RV] Call to <operation> on an invalid ScenePhysicsActor".
// Deleting the holder deletes the body, which leaves its world.
class ScenePhysicsActor {
public:
  static constexpr float kImmediateTurnRate = 100.0f;  // this turn rate or more turns at once
  static constexpr float kUpdatesPerSecond = 30.0f;    // the turn rate's time base
  static constexpr float kSmallestTurn = 0.01f;        // radians; smaller turns finish at once

  ScenePhysicsActor();
  ~ScenePhysicsActor();
  ScenePhysicsActor(const ScenePhysicsActor&) = delete;
  ScenePhysicsActor& operator=(const ScenePhysicsActor&) = delete;

  // Replaces (and deletes) the held body; an attachment carries over to the new body. No log.
  void setPhysicsActor(PhysicsActor* body);
  PhysicsActor* getPhysicsActor() const { return m_pPhysicsActor; }

  // Joint attachment. attachTo answers false when already attached (no log) or without a body.
  bool attachTo(GxActor3DModel* model, int32_t joint, const TavVector3D& offset);
  void detach();
  bool isAttached() const { return m_pAttachModel != nullptr; }
  GxActor3DModel* getAttachModel() const { return m_pAttachModel; }
  int32_t getAttachJoint() const { return m_iJoint; }
  const TavVector3D& getAttachOffset() const { return m_vAttachOffset; }

  // Placement and motion.
  void setPosition(const TavVector3D& position);
  TavVector3D getPosition() const;
  TavVector3D getPreviousPosition() const;
  TavVector3D getProjectedPosition(float dt) const;  // position + velocity * dt
  TavVector3D getDrawablePosition() const;
  void setVelocity(const TavVector3D& velocity);
  TavVector3D getVelocity() const;
  TavVector3D getPreviousVelocity() const;
  void setAngularVelocity(const TavVector3D& angularVelocity);
  TavVector3D getAngularVelocity() const;

  // Orientation and turning.
  void setOrientation(const TavQuaternion& orientation, bool smooth);
  TavQuaternion getOrientation() const;
  TavQuaternion getPreviousOrientation() const;
  // The orientation the current turn ends at (no log without a body).
  const TavQuaternion& getTargetOrientation() const { return m_qTo; }
  void setTurnRate(float radiansPerSecond) { m_fTurnRate = radiansPerSecond; }
  float getTurnRate() const { return m_fTurnRate; }
  bool isTurning() const { return m_fBlend < 1.0f; }
  // Smooth turns to a ground heading.
  void orient(const TavVector2D& direction);
  void setXZAngle(float radians);
  float getXZAngle() const;
  void turn(float radians);
  // Keeps only the rotation about the vertical axis.
  void forceUpright();

  // Forces, mass and collisions.
  void addForce(const Force& force);
  TavVector3D getForceSum() const;
  void clearUserForces();
  float getMass() const;
  TavArray<CollisionEvent>* getCollisions() const;
  bool hasCollided() const;

  // Flags forwarded to the body; nothing (and no log) without one.
  void setEnabled(bool enabled);
  // Position lock as given; the orientation lock is always set.
  void setPositionLock(bool locked);
  void setCollisionCheck(bool on);
  void setCollisionResponse(bool on);

  // The touch lists; null past the end.
  ActorBase* getEnteredActor(uint32_t index) const;
  ActorBase* getOngoingActor(uint32_t index) const;
  ActorBase* getLeftActor(uint32_t index) const;
  uint32_t getEnteredCount() const { return m_entered.size(); }
  uint32_t getOngoingCount() const { return m_ongoing.size(); }
  uint32_t getLeftCount() const { return m_left.size(); }
  // Takes an actor that is about to go out of every touch list.
  void forgetActor(const ActorBase* actor);

  // The per-frame step (once a frame, from the actor's update): advances a running turn by one
  // blend step and marks the touch lists for renewal.
  void updateOrientationBlend(float dt);
  // Renews the touch lists from the body's collisions of the last step; acts once after each
  // per-frame step.
  void updateCollisionLists();

  // The XML attribute "attachedTo", borrowed from the loaded document (read by the actor loader).
  void setAttachedTo(const char* text) { m_szAttachedTo = text; }
  const char* getAttachedTo() const { return m_szAttachedTo; }

private:
  // Logs the "invalid" line for operation when there is no body; whether there is one.
  bool checkBody(const char* operation) const;
  // Ends any turn at orientation and gives it to the body at once.
  void finishTurnAt(const TavQuaternion& orientation);

  PhysicsActor* m_pPhysicsActor;
  GxActor3DModel* m_pAttachModel;  // not owned
  int32_t m_iJoint;
  TavVector3D m_vAttachOffset;     // in the joint's frame
  float m_fBlend;                  // 0 at m_qFrom .. 1 at m_qTo
  float m_fBlendStep;              // added to m_fBlend per frame
  float m_fTurnRate;               // radians per second at 30 frames a second
  TavQuaternion m_qFrom;
  TavQuaternion m_qTo;
  bool m_bCollisionsDirty;
  const char* m_szAttachedTo;
  TavArray<ActorBase*> m_touching;
  TavArray<ActorBase*> m_entered;
  TavArray<ActorBase*> m_ongoing;
  TavArray<ActorBase*> m_left;
};
