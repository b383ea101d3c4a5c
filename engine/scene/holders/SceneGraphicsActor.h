#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/anim/GxAnim.h"

class GxActor3DModel;
class GxAnimEvent;
class GxLayer3D;
class PhysicsActor;

// The holder through which an actor owns one 3D model of the scene's 3D layer. Besides the model
// it records how the model is placed: on a joint of another model, following a physics body (the
// actor's update then gives the model the body's matrix), or by matrix alone. It forwards
// visibility, matrices, joints and animations to the model. Without a model it answers neutral
// values (false, 0, null, the identity, an empty name) and, for the operations that need the
// model, logs "[RV] Call to <operation> on an invalid SceneGraphicsActor".
// The holder is attached while it has a parent model or a body. Deleting it deletes the model,
// which leaves its layer.
class SceneGraphicsActor {
public:
  SceneGraphicsActor();
  ~SceneGraphicsActor();
  SceneGraphicsActor(const SceneGraphicsActor&) = delete;
  SceneGraphicsActor& operator=(const SceneGraphicsActor&) = delete;

  // Model and placement. A new model is re-attached as the old one was and shown or hidden as
  // last asked; the old one is deleted.
  void setModel(GxActor3DModel* model);
  GxActor3DModel* getModel() const { return m_pModel; }
  void setAnimated(bool animated);
  bool isAnimated() const { return m_bAnimated; }
  // False when attached already, without a model, or when the parent refuses the joint.
  bool attachToJoint(GxActor3DModel* parent, int32_t joint);
  // False when attached already.
  bool attachToPhysics(PhysicsActor* body);
  // Stores the body without any test.
  void setPhysicsActor(PhysicsActor* body) { m_pPhysicsActor = body; }
  PhysicsActor* getPhysicsActor() const { return m_pPhysicsActor; }
  GxActor3DModel* getParentModel() const { return m_pParentModel; }
  int32_t getJoint() const { return m_iJoint; }
  bool isAttached() const { return m_pParentModel != nullptr || m_pPhysicsActor != nullptr; }
  // Off the parent's joint (the model returns to its own layer), else off the body.
  void detach();
  void setMatrix(const TavMatrix3D& matrix);
  TavMatrix3D getMatrix() const;
  // The visibility asked for is kept and given to every later model too.
  void setVisible(bool visible);
  bool isVisible() const;

  // Joints.
  int32_t getJointId(const TavWString& name) const;
  bool getJointPosMatrix(int32_t joint, TavMatrix3D& out) const;
  bool getJointNormalMatrix(int32_t joint, TavMatrix3D& out) const;
  // The joint's origin in the world; (0, 0, 0) with a log line when the joint does not answer.
  TavVector3D getJointPosition(int32_t joint) const;

  // Animation, on the model's current animation.
  // Makes the named animation current, sets its direction, unpauses and rewinds it.
  void startAnimation(const TavWString& name, bool reversed);
  // Starts the named animation at the frame number the current one has reached.
  void switchAnimation(const TavWString& name);
  TavWString getCurrentAnimationName() const;
  void setAnimationFrame(float frame);
  float getAnimationFrame() const;
  float getAnimationFrameCount() const;  // 0 without a model, and no log
  bool isCurrentAnimationFinished() const;
  // (frame - min) / (max - min); 1 without an animation or when max is not above min.
  float getCurrentAnimationProgress() const;
  void pauseAnimation(bool paused);
  GxAnimEvent* getCurrentAnimEvent(const TavWString& name) const;
  bool getTriggeredEvents(TavList<GxAnim::TriggeredEvent>& out, uint8_t mask) const;
  // A uniform frame between 0 and the last frame, from the shared random generator.
  void randomizeAnimationFrame();

  // What the actor loader reads from the XML and sets before the model.
  void setLayer(GxLayer3D* layer) { m_pLayer = layer; }
  GxLayer3D* getLayer() const { return m_pLayer; }
  void setMaxChildren(int32_t count) { m_iMaxChildren = count; }
  int32_t getMaxChildren() const { return m_iMaxChildren; }
  // A GxActor3D::ShadowMode, which the loader also gives the model.
  void setShadowMode(uint8_t mode) { m_iShadowMode = mode; }
  uint8_t getShadowMode() const { return m_iShadowMode; }
  void setPlayBack(bool playBack) { m_bPlayBack = playBack; }
  bool isPlayBack() const { return m_bPlayBack; }
  bool getRequestedVisible() const { return m_bVisible; }
  // The three words the loader hands to the layer's two-argument addActor when none is 0.
  uint32_t (&getLayerRecord())[3] { return m_layerRecord; }

private:
  // The current animation, or null (also without a model).
  GxAnim* currentAnim() const;
  // Logs the "invalid" line for operation when there is no model; whether there is one.
  bool checkModel(const char* operation) const;

  bool m_bAnimated;
  GxActor3DModel* m_pModel;          // owned
  GxActor3DModel* m_pParentModel;    // not owned
  int32_t m_iJoint;
  PhysicsActor* m_pPhysicsActor;     // not owned: a physics holder owns it
  int32_t m_iMaxChildren;
  bool m_bVisible;
  uint8_t m_iShadowMode;
  bool m_bPlayBack;
  uint32_t m_layerRecord[3];
  GxLayer3D* m_pLayer;               // not owned
};
