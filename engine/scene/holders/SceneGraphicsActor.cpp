/*
 * Lets an actor swap its 3D model at runtime without losing settings. Calls pass through
 * checkModel or currentAnim, which take the place of null tests, and then go on to the model. The
 * current animation is looked up afresh on each call, so no animation pointer is held here that a
 * model change could leave stale. The placement fields only record how the model is attached,
 * which lets setModel hand the same joint or body to the replacement.
 */
#include "engine/scene/holders/SceneGraphicsActor.h"

#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/scene3d/actors/GxActor3DModel.h"

SceneGraphicsActor::SceneGraphicsActor()
    : m_bAnimated(true),
      m_pModel(nullptr),
      m_pParentModel(nullptr),
      m_iJoint(0),
      m_pPhysicsActor(nullptr),
      m_iMaxChildren(0),
      m_bVisible(true),
      m_iShadowMode(GxActor3D::kShadowNone),
      m_bPlayBack(false),
      m_layerRecord{0, 0, 0},
      m_pLayer(nullptr) {}

SceneGraphicsActor::~SceneGraphicsActor() { delete m_pModel; }

bool SceneGraphicsActor::checkModel(const char* operation) const {
  if (m_pModel) return true;
  TAV_LOG_AT("[RV] Call to %s on an invalid SceneGraphicsActor", operation);
  return false;
}

// Through the model's animation lookup by the current name, so a model whose animations are
// not the stored ones (a platform's own) answers with its own.
GxAnim* SceneGraphicsActor::currentAnim() const {
  // The lookup by name can come back empty too, so callers test the result even when the model has
  // a current animation.
  if (!m_pModel || !m_pModel->getCurrentAnim()) return nullptr;
  return m_pModel->getAnimation(m_pModel->getCurrentAnimName());
}

// Model and placement.

void SceneGraphicsActor::setModel(GxActor3DModel* model) {
  // Setting the same model again must stop here, since the steps below would delete the object
  // being kept.
  if (model == m_pModel) return;
  if (model) model->setAnimated(m_bAnimated);
  // Copied before detach clears the fields. The replay goes through the usual attach tests: with a
  // null model the joint is not taken up again, as attachToJoint needs a model, while a body is
  // still recorded.
  GxActor3DModel* parent = m_pParentModel;
  const int32_t joint = m_iJoint;
  PhysicsActor* body = m_pPhysicsActor;
  if (m_pModel) {
    detach();
    delete m_pModel;
  }
  m_pModel = model;
  // Placed as the old model was.
  if (parent)
    attachToJoint(parent, joint);
  else if (body)
    attachToPhysics(body);
  if (m_pModel) m_pModel->setVisible(m_bVisible);
}

void SceneGraphicsActor::setAnimated(bool animated) {
  m_bAnimated = animated;
  if (m_pModel) m_pModel->setAnimated(animated);
}

bool SceneGraphicsActor::attachToJoint(GxActor3DModel* parent, int32_t joint) {
  if (isAttached() || !m_pModel || !parent) return false;
  // The parent is asked first and the link recorded only on success, so a refusal leaves the
  // holder as it was.
  if (!parent->attachToJoint(m_pModel, joint)) return false;
  m_pParentModel = parent;
  m_iJoint = joint;
  return true;
}

// Only records the body, so unlike attachToJoint it works before a model is set.
bool SceneGraphicsActor::attachToPhysics(PhysicsActor* body) {
  if (isAttached()) return false;
  m_pPhysicsActor = body;
  return true;
}

// One call drops one link: if setPhysicsActor has stored a body beside a parent model, the parent
// goes and the body stays.
void SceneGraphicsActor::detach() {
  if (m_pParentModel) {
    m_pParentModel = nullptr;
    m_iJoint = 0;
    if (m_pModel) m_pModel->addToLayer();
  } else if (m_pPhysicsActor) {
    m_pPhysicsActor = nullptr;
  }
}

void SceneGraphicsActor::setMatrix(const TavMatrix3D& matrix) {
  if (checkModel("setMatrix")) m_pModel->setMatrix(matrix);
}

TavMatrix3D SceneGraphicsActor::getMatrix() const {
  TavMatrix3D matrix;
  if (checkModel("getMatrix")) m_pModel->getMatrix(matrix);
  return matrix;
}

void SceneGraphicsActor::setVisible(bool visible) {
  // Stored before the model test, so hiding an empty holder still hides the model that setModel
  // brings later.
  m_bVisible = visible;
  if (checkModel("setVisible")) m_pModel->setVisible(visible);
}

bool SceneGraphicsActor::isVisible() const { return checkModel("isVisible") && m_pModel->isVisible(); }

// Joints.

int32_t SceneGraphicsActor::getJointId(const TavWString& name) const {
  if (!checkModel("getJointId")) return -1;
  return m_pModel->getJointId(TavWStringToChar(name).c_str());
}

bool SceneGraphicsActor::getJointPosMatrix(int32_t joint, TavMatrix3D& out) const {
  return checkModel("getJointPosMatrix") && m_pModel->getJointPosMatrix(joint, out);
}

bool SceneGraphicsActor::getJointNormalMatrix(int32_t joint, TavMatrix3D& out) const {
  return checkModel("getJointNormalMatrix") && m_pModel->getJointNormalMatrix(joint, out);
}

TavVector3D SceneGraphicsActor::getJointPosition(int32_t joint) const {
  TavMatrix3D matrix;
  // The joint's matrix applied to the origin leaves just its translation. Without a model two
  // lines are logged, checkModel's and the one below.
  if (getJointPosMatrix(joint, matrix)) return matrix.transformPoint(TavVector3D());
  TAV_LOG_AT("[RV] Joint doesn't exist %i", joint);
  return TavVector3D();
}

// Animation.

void SceneGraphicsActor::startAnimation(const TavWString& name, bool reversed) {
  if (!checkModel("startAnimation")) return;
  // Must come before currentAnim, which searches by the name the model holds at that moment.
  m_pModel->setAnimation(name);
  GxAnim* anim = currentAnim();
  if (anim) anim->setReversed(reversed);
  pauseAnimation(false);
  if (anim)
    anim->rewind();
  else
    TAV_LOG_AT("[RV] Failed to find animation %s", TavWStringToChar(name).c_str());
}

void SceneGraphicsActor::switchAnimation(const TavWString& name) {
  // Read first, because startAnimation rewinds. The frame number is carried over, not the share of
  // the length: leaving a 24-frame animation at frame 12 enters a 48-frame one at frame 12 as
  // well. Playback is forward, whatever the direction was.
  const float frame = getAnimationFrame();
  startAnimation(name, false);
  setAnimationFrame(frame);
}

TavWString SceneGraphicsActor::getCurrentAnimationName() const {
  return checkModel("getCurrentAnimationName") ? m_pModel->getCurrentAnimName() : TavWString();
}

void SceneGraphicsActor::setAnimationFrame(float frame) {
  if (!checkModel("setAnimationFrame")) return;
  if (GxAnim* anim = currentAnim()) anim->setFrame(frame);
}

float SceneGraphicsActor::getAnimationFrame() const {
  if (!checkModel("getAnimationFrame")) return 0.0f;
  const GxAnim* anim = currentAnim();
  return anim ? anim->getFrame() : 0.0f;
}

float SceneGraphicsActor::getAnimationFrameCount() const {
  const GxAnim* anim = currentAnim();
  return anim ? anim->getFrameCount() : 0.0f;
}

// Without an animation this answers false, although getCurrentAnimationProgress then reports 1.
bool SceneGraphicsActor::isCurrentAnimationFinished() const {
  if (!checkModel("isCurrentAnimationFinished")) return false;
  const GxAnim* anim = currentAnim();
  return anim && anim->isFinished();
}

float SceneGraphicsActor::getCurrentAnimationProgress() const {
  if (!checkModel("getCurrentAnimationProgress")) return 1.0f;
  const GxAnim* anim = currentAnim();
  if (!anim) return 1.0f;
  const float minFrame = anim->getMinFrame();
  const float maxFrame = anim->getMaxFrame();
  // The negated test also sends a NaN range to 1. With min 10, max 30 and frame 15 the result is 5
  // / 20 = 0.25.
  if (!(maxFrame - minFrame > 0.0f)) return 1.0f;
  return (anim->getFrame() - minFrame) / (maxFrame - minFrame);
}

void SceneGraphicsActor::pauseAnimation(bool paused) {
  if (!checkModel("pauseAnimation")) return;
  if (GxAnim* anim = currentAnim()) anim->setPaused(paused);
}

GxAnimEvent* SceneGraphicsActor::getCurrentAnimEvent(const TavWString& name) const {
  if (!checkModel("getCurrentAnimEvent")) return nullptr;
  const GxAnim* anim = currentAnim();
  return anim ? anim->findEvent(name) : nullptr;
}

// Without a model or a current animation, out is left untouched.
bool SceneGraphicsActor::getTriggeredEvents(TavList<GxAnim::TriggeredEvent>& out, uint8_t mask) const {
  if (!checkModel("getTriggeredEvents")) return false;
  const GxAnim* anim = currentAnim();
  return anim && anim->collectTriggeredEvents(out, mask);
}

void SceneGraphicsActor::randomizeAnimationFrame() {
  if (!checkModel("randomizeAnimationFrame")) return;
  float count = getAnimationFrameCount();
  // Frames count from 0, so 30 frames give a top of 29, and a draw of 0.5 lands on 14.5. A count
  // below 1 is left alone so that the range cannot turn negative.
  if (count >= 1.0f) count -= 1.0f;
  setAnimationFrame(TavRandom::getInstance().nextFloat() * count);
}
