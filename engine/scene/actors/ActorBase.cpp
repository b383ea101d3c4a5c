/*
 * Keeps an actor's models, bodies, control geometry and constants in maps keyed by name, and moves
 * them together. State changes arrive through onStateChanged, which starts the animation listed
 * for the new state on the main graphics holder. In each update, bodies carried by joints are
 * placed first and models that follow bodies second, so a model is drawn where its body was put in
 * the same frame. Placement queries go to the main body first, and the placement setters then walk
 * both maps.
 */
#include "engine/scene/actors/ActorBase.h"

#include "engine/core/math/MathUtil.h"
#include "engine/core/object/Assert.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/scene/holders/SceneGraphicsActor.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "engine/scene3d/actors/GxActor3DModel.h"

ActorBase::ActorBase()
    : m_pMainGraphicsActor(nullptr),
      m_pMainPhysicsActor(nullptr),
      m_bTargetable(false) {}

ActorBase::~ActorBase() { reset(); }

// Models go before bodies, so no model is left following a body by the time the bodies are
// deleted. The main pointers refer to entries of the maps and do not own them, so they have to be
// null once the maps are empty.
void ActorBase::reset() {
  m_controlGeometry.deleteAll();
  deleteGraphicsActors();
  deletePhysicsActors();
  m_constants.deleteAll();
  m_pMainGraphicsActor = nullptr;
  m_pMainPhysicsActor = nullptr;
  resetStateMachine();
}

// The animation is picked from getState(), so the state machine must already hold the new state
// when this hook runs; the old state is passed on but has no effect.
void ActorBase::onStateChanged(int32_t oldState) { playStateAnimation(oldState); }

void ActorBase::playStateAnimation(int32_t unused) {
  (void)unused;
  if (!m_pMainGraphicsActor) return;
  // State -1 taken as unsigned is past every table.
  const uint32_t state = static_cast<uint32_t>(getState());
  // An empty name means the state has no animation of its own: nothing is started, and the main
  // holder is left as it is.
  if (state >= m_stateAnimations.size() || m_stateAnimations[state].length() == 0) return;
  m_pMainGraphicsActor->startAnimation(m_stateAnimations[state], false);
}

void ActorBase::setStateAnimation(const TavWString& name, uint32_t state) {
  if (state == TavArray<TavWString>::invalidIndex) return;  // no table that large
  // The table only grows. With 2 names stored and state 4, it is resized to 5; entries 2 and 3
  // stay empty, and playStateAnimation passes over them.
  if (m_stateAnimations.size() < state + 1) {
    m_stateAnimations.resize(state + 1);
    // The size is checked again because a failed resize leaves the table too short for the write
    // below.
    if (m_stateAnimations.size() < state + 1) return;  // the array reported its failure
  }
  m_stateAnimations[state] = name;
}

// Graphics holders.

SceneGraphicsActor* ActorBase::addGraphicsActor(GxActor3DModel* model, const TavWString& name) {
  // The holder is given its model before the insert, so on a taken name deleting the holder
  // deletes the model as well. After a null answer the caller must not use the model again.
  SceneGraphicsActor* holder = new SceneGraphicsActor();
  holder->setModel(model);
  if (m_graphicsActors.insert(holder, name) == m_graphicsActors.end()) {
    TAV_LOG_AT("Error inserting GraphicsActor, possible duplicate key value?");
    delete holder;
    return nullptr;
  }
  return holder;
}

SceneGraphicsActor* ActorBase::findGraphicsActor(const TavWString& name) const {
  GraphicsMap::Node* node = m_graphicsActors.find(name);
  return node == m_graphicsActors.end() ? nullptr : node->value;
}

GxActor3DModel* ActorBase::findGxActor(const TavWString& name) const {
  SceneGraphicsActor* holder = findGraphicsActor(name);
  return holder ? holder->getModel() : nullptr;
}

GxActor3DModel* ActorBase::getMainGxActor() const {
  return m_pMainGraphicsActor ? m_pMainGraphicsActor->getModel() : nullptr;
}

bool ActorBase::removeGraphicsActor(GxActor3DModel* model) {
  for (GraphicsMap::Node* n = m_graphicsActors.begin(); n != m_graphicsActors.end(); n = m_graphicsActors.next(n)) {
    // Returning straight after the erase matters: the walk must not go on from a node that is no
    // longer in the map. If several holders share the model, the first in name order is unlinked.
    if (n->value->getModel() == model) return m_graphicsActors.erase(n);
  }
  return false;
}

bool ActorBase::removeGraphicsActor(const TavWString& name) { return m_graphicsActors.remove(name); }

// One visible holder is enough; an actor without graphics holders counts as invisible.
bool ActorBase::isVisible() const {
  for (GraphicsMap::Node* n = m_graphicsActors.begin(); n != m_graphicsActors.end(); n = m_graphicsActors.next(n)) {
    if (n->value->isVisible()) return true;
  }
  return false;
}

void ActorBase::setVisible(bool visible) {
  for (GraphicsMap::Node* n = m_graphicsActors.begin(); n != m_graphicsActors.end(); n = m_graphicsActors.next(n))
    n->value->setVisible(visible);
}

void ActorBase::startAnimation(const char* name, bool reversed) {
  // The null test on the name comes before the TavWString is built from it.
  if (!m_pMainGraphicsActor || !name) return;
  m_pMainGraphicsActor->startAnimation(TavWString(name), reversed);
}

bool ActorBase::getTriggeredEvents(TavList<GxAnim::TriggeredEvent>& out, uint8_t mask) const {
  return m_pMainGraphicsActor ? m_pMainGraphicsActor->getTriggeredEvents(out, mask) : false;
}

// Physics holders.

ScenePhysicsActor* ActorBase::addPhysicsActor(PhysicsActor* body, const TavWString& name) {
  ScenePhysicsActor* holder = new ScenePhysicsActor();
  // As with models, the body is handed over before the insert, so a refused name costs the caller
  // the body too.
  holder->setPhysicsActor(body);
  if (m_physicsActors.insert(holder, name) == m_physicsActors.end()) {
    TAV_LOG_AT("Error inserting PhysicsActor, possible duplicate key value?");
    delete holder;
    return nullptr;
  }
  return holder;
}

ScenePhysicsActor* ActorBase::findPhysicsActor(const TavWString& name) const {
  PhysicsMap::Node* node = m_physicsActors.find(name);
  return node == m_physicsActors.end() ? nullptr : node->value;
}

PhysicsActor* ActorBase::findPhysicsBody(const TavWString& name) const {
  ScenePhysicsActor* holder = findPhysicsActor(name);
  return holder ? holder->getPhysicsActor() : nullptr;
}

// Finds the holder by comparing body pointers over the whole map, so the cost grows with the
// number of bodies. Passing null finds the first holder that has no body.
ScenePhysicsActor* ActorBase::findScenePhysicsActor(const PhysicsActor* body) const {
  for (PhysicsMap::Node* n = m_physicsActors.begin(); n != m_physicsActors.end(); n = m_physicsActors.next(n)) {
    if (!n->value) {
      TAV_ASSERT_MSG(false, "ActorBase holds a null physics holder");
      continue;
    }
    if (n->value->getPhysicsActor() == body) return n->value;
  }
  return nullptr;
}

PhysicsActor* ActorBase::getMainPhysicsBody() const {
  return m_pMainPhysicsActor ? m_pMainPhysicsActor->getPhysicsActor() : nullptr;
}

bool ActorBase::removePhysicsActor(PhysicsActor* body) {
  for (PhysicsMap::Node* n = m_physicsActors.begin(); n != m_physicsActors.end(); n = m_physicsActors.next(n)) {
    if (n->value->getPhysicsActor() == body) return m_physicsActors.erase(n);
  }
  return false;
}

bool ActorBase::removePhysicsActor(const TavWString& name) { return m_physicsActors.remove(name); }

void ActorBase::deleteGraphicsActors() {
  m_graphicsActors.deleteAll();
  m_pMainGraphicsActor = nullptr;
}

void ActorBase::deletePhysicsActors() {
  // Models that follow one of these bodies stop following it before it goes, so a later update
  // does not read a deleted body.
  for (GraphicsMap::Node* g = m_graphicsActors.begin(); g != m_graphicsActors.end(); g = m_graphicsActors.next(g)) {
    // Only models that follow a body of this actor are detached; one that follows a body held
    // elsewhere keeps it.
    if (g->value->getPhysicsActor() && findScenePhysicsActor(g->value->getPhysicsActor()))
      g->value->setPhysicsActor(nullptr);
  }
  m_physicsActors.deleteAll();
  m_pMainPhysicsActor = nullptr;
}

bool ActorBase::setCollision(bool check, bool response) {
  PhysicsActor* body = getMainPhysicsBody();
  if (!body) return false;
  body->setCollisionCheck(check);
  body->setCollisionResponse(response);
  return true;
}

void ActorBase::setVelocity(const TavVector3D& velocity) {
  for (PhysicsMap::Node* n = m_physicsActors.begin(); n != m_physicsActors.end(); n = m_physicsActors.next(n)) {
    // A holder may have no body, so each one is tested before use; setAngularMomentum does the
    // same.
    if (PhysicsActor* body = n->value->getPhysicsActor()) body->setVelocity(velocity);
  }
}

void ActorBase::setAngularMomentum(const TavVector3D& angularMomentum) {
  for (PhysicsMap::Node* n = m_physicsActors.begin(); n != m_physicsActors.end(); n = m_physicsActors.next(n)) {
    if (PhysicsActor* body = n->value->getPhysicsActor()) body->setAngularMomentum(angularMomentum);
  }
}

void ActorBase::setMomentum(const TavVector3D& momentum) {
  if (PhysicsActor* body = getMainPhysicsBody()) body->setMomentum(momentum);
}

void ActorBase::stopMotion() {
  setVelocity(TavVector3D());
  setAngularMomentum(TavVector3D());
}

// The frame.

void ActorBase::update(float dt) {
  // Bodies: the holder's frame step, then bodies carried by a joint follow it.
  for (PhysicsMap::Node* n = m_physicsActors.begin(); n != m_physicsActors.end(); n = m_physicsActors.next(n)) {
    ScenePhysicsActor* holder = n->value;
    // The blend step runs for every holder, attached or not, and before the test that skips
    // unattached ones.
    holder->updateOrientationBlend(dt);
    if (!holder->isAttached()) continue;
    TavMatrix3D joint;
    // When the joint's matrix cannot be had, the body keeps its present place and velocity for
    // this frame.
    if (!holder->getAttachModel()->getJointPosMatrix(holder->getAttachJoint(), joint)) continue;
    const TavVector3D jointPosition = joint.getTranslation();
    // A carried body gets the main body's velocity, so that it moves along with the actor between
    // two placements; without a main body it gets the default vector.
    const PhysicsActor* mainBody = getMainPhysicsBody();
    const TavVector3D velocity = mainBody ? mainBody->getVelocity() : TavVector3D();
    // The joint's own rotation (fromMatrix answers its inverse), then the actor's; a main body
    // carried by a joint is not turned by itself again, or it would spin a little more each frame.
    TavQuaternion jointRotation;
    jointRotation.fromMatrix(joint);
    TavQuaternion q = jointRotation.inverse();
    if (holder != m_pMainPhysicsActor) q = q * getOrientation();
    PhysicsActor* body = holder->getPhysicsActor();
    // The attach offset is given in the joint's own frame, so it is turned by the final
    // orientation before being added to the joint's position.
    body->setPosition(jointPosition + q.rotate(holder->getAttachOffset()));
    body->setVelocity(velocity);
    body->setOrientation(q);
  }

  // Models that follow a body take its orientation and drawable position.
  for (GraphicsMap::Node* n = m_graphicsActors.begin(); n != m_graphicsActors.end(); n = m_graphicsActors.next(n)) {
    SceneGraphicsActor* holder = n->value;
    // A model with a parent model does not take its placement from a body here.
    if (holder->getParentModel()) continue;
    if (!holder->getModel()) {
      TAV_LOG_AT("NULL GraphicsActor encountered in ActorBase::update()");
      continue;
    }
    const PhysicsActor* body = holder->getPhysicsActor();
    // Without a body to follow, the model keeps the matrix it was last given.
    if (!body) continue;
    TavMatrix3D matrix = body->getOrientation().toMatrix();
    matrix.setTranslation(body->getDrawablePosition());
    holder->getModel()->setMatrix(matrix);
  }

  clearMessages();
}

// Placement.

TavVector3D ActorBase::getPosition() const {
  if (const PhysicsActor* body = getMainPhysicsBody()) return body->getPosition();
  // Transforming the origin by the model's matrix yields the matrix's translation, which serves as
  // the position.
  if (m_pMainGraphicsActor) return m_pMainGraphicsActor->getMatrix().transformPoint(TavVector3D());
  return TavVector3D();
}

TavQuaternion ActorBase::getOrientation() const {
  if (const PhysicsActor* body = getMainPhysicsBody()) return body->getOrientation();
  return TavQuaternion();
}

void ActorBase::setPosition(const TavVector3D& position) {
  // The difference is taken once, before the loop, because getPosition reads the main body and the
  // loop moves it. With the main body at x = 1 and a second one at x = 2, a move to x = 4 gives a
  // difference of 3 and puts them at 4 and 5.
  const TavVector3D delta = position - getPosition();
  for (PhysicsMap::Node* n = m_physicsActors.begin(); n != m_physicsActors.end(); n = m_physicsActors.next(n))
    n->value->setPosition(n->value->getPosition() + delta);
  TavMatrix3D matrix;
  matrix.setTranslation(position);
  for (GraphicsMap::Node* n = m_graphicsActors.begin(); n != m_graphicsActors.end(); n = m_graphicsActors.next(n))
    n->value->setMatrix(matrix);
}

void ActorBase::setTransform(const TavVector3D& position, const TavVector3D& rotation, const TavVector3D& scale) {
  TavMatrix3D matrix;
  matrix.translate(position);
  matrix.rotate(rotation.x * kDegreesToRadians, TavVector3D(1.0f, 0.0f, 0.0f));
  matrix.rotate(rotation.y * kDegreesToRadians, TavVector3D(0.0f, 1.0f, 0.0f));
  matrix.rotate(rotation.z * kDegreesToRadians, TavVector3D(0.0f, 0.0f, 1.0f));
  matrix.scale(scale);
  TavQuaternion fromMatrix;
  fromMatrix.fromMatrix(matrix);
  // The inverse is needed for the same reason as in update: fromMatrix answers the opposite
  // rotation.
  const TavQuaternion q = fromMatrix.inverse();

  for (PhysicsMap::Node* n = m_physicsActors.begin(); n != m_physicsActors.end(); n = m_physicsActors.next(n)) {
    ScenePhysicsActor* holder = n->value;
    PhysicsActor* body = holder->getPhysicsActor();
    if (!body) continue;
    const PhysicsState& state = body->getCurrentState();
    // The turn is added to the body's start orientation, not to its present one.
    TavQuaternion orientation = state.startOrientation;
    orientation *= q;
    holder->setOrientation(orientation, false);
    // The start position acts as an offset from the actor, turned with the body. With no turn at
    // all, a start position of (0, 1, 0) and a position of (5, 0, 2) give (5, 1, 2). The scale is
    // not applied to this offset.
    holder->setPosition(position + orientation.rotate(state.startPosition));
  }
  for (GraphicsMap::Node* n = m_graphicsActors.begin(); n != m_graphicsActors.end(); n = m_graphicsActors.next(n))
    n->value->setMatrix(matrix);
}

// Design constants.

bool ActorBase::hasConstant(const TavWString& name) const { return m_constants.find(name) != m_constants.end(); }

// A missing name is logged on every call, so code for which a constant is optional should ask
// hasConstant first.
OmniType* ActorBase::getConstant(const TavWString& name) const {
  ConstantMap::Node* node = m_constants.find(name);
  if (node == m_constants.end()) {
    TAV_LOG_AT("Warning: Design constant %s doesn't exist (ActorBase::getConstant)", TavWStringToChar(name).c_str());
    return nullptr;
  }
  return node->value;
}

void ActorBase::addConstant(const char* value, const char* name) {
  if (!value || !name) return;
  OmniType* constant = new OmniType(value);
  // Ownership passes to the map only when the insert succeeds; a refused constant is still ours to
  // delete.
  if (m_constants.insert(constant, TavWString(name)) == m_constants.end()) delete constant;  // the first stays
}

// Control geometry.

bool ActorBase::hasControlGeometry(const TavWString& name) const {
  return m_controlGeometry.find(name) != m_controlGeometry.end();
}

ControlGeometry* ActorBase::getControlGeometry(const TavWString& name) const {
  GeometryMap::Node* node = m_controlGeometry.find(name);
  return node == m_controlGeometry.end() ? nullptr : node->value;
}

// The exact type name is compared before the pointer is given out. The static_casts in
// getControlPoint and getControlPath rely on this test, since a cast of another kind of geometry
// would be undefined behaviour.
ControlGeometry* ActorBase::getControlGeometryOfKind(const TavWString& name, const char* kind) const {
  ControlGeometry* geometry = getControlGeometry(name);
  return geometry && geometry->getTypeName() == TavWString(kind) ? geometry : nullptr;
}

ControlPoint* ActorBase::getControlPoint(const TavWString& name) const {
  return static_cast<ControlPoint*>(getControlGeometryOfKind(name, ControlPoint::kTypeName));
}

ControlPath* ActorBase::getControlPath(const TavWString& name) const {
  return static_cast<ControlPath*>(getControlGeometryOfKind(name, ControlPath::kTypeName));
}
