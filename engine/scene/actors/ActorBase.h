#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/OmniType.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/scene/actors/ActorStateMachine.h"
#include "engine/scene/control/ControlGeometry.h"

class GxActor3DModel;
class GxLayer3D;
class PhysicsActor;
class SceneGraphicsActor;
class ScenePhysicsActor;
class StateGameBase;

// The game-play object of a scene state: a named thing in the 3D scene that owns its 3D models
// (through graphics holders), its bodies (through physics holders), its control points and paths
// and its design constants, all by name; runs a small integer state machine with a clock; and
// receives per-frame messages from its controller.
//
// Frame order (driven by the scene state): the controller reads getMessages and calls setState;
// then updateState applies a pending state (the hooks run and the clock restarts at 0, even for a
// switch to the current state) and update places bodies carried by joints and models that follow
// bodies, then clears the messages. State -1 means none.
//
// Every value of the four maps is owned and deleted by reset (and so by the destructor); the main
// graphics and main physics holders only designate an entry of their map. Walks over the maps
// visit the names in order.
class ActorBase : public TavObject, public ActorStateMachine {
public:
  using GeometryMap = TavMap<ControlGeometry*, TavWString>;
  using GraphicsMap = TavMap<SceneGraphicsActor*, TavWString>;
  using PhysicsMap = TavMap<ScenePhysicsActor*, TavWString>;
  using ConstantMap = TavMap<OmniType*, TavWString>;

  ActorBase();
  ~ActorBase() override;
  ActorBase(const ActorBase&) = delete;
  ActorBase& operator=(const ActorBase&) = delete;

  TAV_CLASS_NAME(ActorBase)

  // Holder steps, bodies carried by joints, models following bodies; then the messages go.
  virtual void update(float dt);
  // Plays the new state's animation.
  void onStateChanged(int32_t oldState) override;
  virtual void attachToScene(GxLayer3D* layer) { (void)layer; }
  // The current state's animation on the main graphics holder, when it names one.
  virtual void playStateAnimation(int32_t unused);
  virtual void attachToState(StateGameBase* state) { (void)state; }

  // State animations. Grows the table to state + 1 names when shorter (new names empty).
  void setStateAnimation(const TavWString& name, uint32_t state);
  const TavArray<TavWString>& getStateAnimations() const { return m_stateAnimations; }

  // Names and behaviour.
  void setName(const TavWString& name) { m_name = name; }
  const TavWString& getName() const { return m_name; }
  void setTargetable(bool targetable) { m_bTargetable = targetable; }
  bool isTargetable() const { return m_bTargetable; }

  // Graphics holders. add takes the model; a taken name logs and deletes the new holder with the
  // model, and answers null. remove only unlinks (the caller owns the holder).
  SceneGraphicsActor* addGraphicsActor(GxActor3DModel* model, const TavWString& name);
  SceneGraphicsActor* findGraphicsActor(const TavWString& name) const;
  GxActor3DModel* findGxActor(const TavWString& name) const;
  void setMainGraphicsActor(SceneGraphicsActor* holder) { m_pMainGraphicsActor = holder; }
  SceneGraphicsActor* getMainGraphicsActor() const { return m_pMainGraphicsActor; }
  GxActor3DModel* getMainGxActor() const;
  bool removeGraphicsActor(GxActor3DModel* model);
  bool removeGraphicsActor(const TavWString& name);
  GraphicsMap& getGraphicsActors() { return m_graphicsActors; }
  bool isVisible() const;
  void setVisible(bool visible);
  void startAnimation(const char* name, bool reversed);
  bool getTriggeredEvents(TavList<GxAnim::TriggeredEvent>& out, uint8_t mask) const;

  // Physics holders, as the graphics holders.
  ScenePhysicsActor* addPhysicsActor(PhysicsActor* body, const TavWString& name);
  ScenePhysicsActor* findPhysicsActor(const TavWString& name) const;
  PhysicsActor* findPhysicsBody(const TavWString& name) const;
  ScenePhysicsActor* findScenePhysicsActor(const PhysicsActor* body) const;
  void setMainPhysicsActor(ScenePhysicsActor* holder) { m_pMainPhysicsActor = holder; }
  ScenePhysicsActor* getMainPhysicsActor() const { return m_pMainPhysicsActor; }
  PhysicsActor* getMainPhysicsBody() const;
  bool removePhysicsActor(PhysicsActor* body);
  bool removePhysicsActor(const TavWString& name);
  PhysicsMap& getPhysicsActors() { return m_physicsActors; }
  // Delete every holder (and its model or body) and empty the map.
  void deleteGraphicsActors();
  void deletePhysicsActors();
  // On the main body: false without one.
  bool setCollision(bool check, bool response);
  // On every body.
  void setVelocity(const TavVector3D& velocity);
  void setAngularMomentum(const TavVector3D& angularMomentum);
  // On the main body only.
  void setMomentum(const TavVector3D& momentum);
  void stopMotion();

  // Placement. The main body gives position and orientation; without one the main model's
  // matrix gives the position and the orientation is the identity.
  TavVector3D getPosition() const;
  TavQuaternion getOrientation() const;
  // Moves every body by the same amount (their relative placement stays) and puts every model
  // at the position, unrotated.
  void setPosition(const TavVector3D& position);
  // rotation in degrees about x, then y, then z; scale per axis. Bodies are placed from their
  // start pose, models get the whole matrix.
  void setTransform(const TavVector3D& position, const TavVector3D& rotation, const TavVector3D& scale);

  // Design constants (owned). getConstant of a missing name logs a warning and answers null;
  // addConstant keeps the first value of a name.
  bool hasConstant(const TavWString& name) const;
  OmniType* getConstant(const TavWString& name) const;
  void addConstant(const char* value, const char* name);

  // Control geometry (owned; the actor loader fills the map directly).
  bool hasControlGeometry(const TavWString& name) const;
  ControlGeometry* getControlGeometry(const TavWString& name) const;
  // The geometry when it is of that kind, else null.
  ControlPoint* getControlPoint(const TavWString& name) const;
  ControlPath* getControlPath(const TavWString& name) const;
  GeometryMap& getControlGeometryMap() { return m_controlGeometry; }

  // Deletes everything owned and puts the state machine back as constructed; the name, the
  // state animations, the behaviour parameter and the targetable flag stay.
  void reset();

private:
  ControlGeometry* getControlGeometryOfKind(const TavWString& name, const char* kind) const;

  TavWString m_name;
  GeometryMap m_controlGeometry;
  GraphicsMap m_graphicsActors;
  SceneGraphicsActor* m_pMainGraphicsActor;
  PhysicsMap m_physicsActors;
  ScenePhysicsActor* m_pMainPhysicsActor;
  ConstantMap m_constants;
  TavArray<TavWString> m_stateAnimations;
  bool m_bTargetable;
};
