/*
 * Works out where a camera should stand and look from actors found by name, then leaves the
 * smoothing to CameraBase. An update settles the target first, because a relative eye offset turns
 * towards the clamped target; the field of view and the obstruction check follow. Actors are
 * looked up again at each use, so no actor pointer is kept between frames. The obstruction query
 * is shared with the physics world: one update writes its segment and a later one reads the
 * answer.
 */
#include "engine/scene/cameras/CameraFollow.h"

#include <tinyxml.h>

#include "engine/core/math/Quaternion.h"
#include "engine/core/text/StringSlice.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/holders/GroundHeading.h"

namespace {

// Reads "x,y,z" into value when the attribute is present and not empty.
bool readVectorAttribute(const TiXmlElement* element, const char* name, TavVector3D& value) {
  // Unlike readFloatAttribute, this takes element as non-null; loadFromXML returns on null before
  // its first call here.
  const char* text = element->Attribute(name);
  if (!text || !*text) return false;
  value = TavStringSlice(text).toVector3D();
  return true;
}

float clampComponent(float value, float low, float high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

float axisComponent(const TavVector3D& v, int32_t axis) {
  if (axis == 0) return v.x;
  if (axis == 1) return v.y;
  return v.z;
}

}  // namespace

CameraFollow::CameraFollow()
    : m_iFollowMode(kFollowNone),
      m_iTargetMode(kTargetAhead),
      m_iFollowBoneIndex(-1),
      m_bNoVertical(false),
      m_fSnapDistance(0.3f),
      m_bRelative(false),
      m_vLimitMin(-kLimit, -kLimit, -kLimit),
      m_vLimitMax(kLimit, kLimit, kLimit),
      m_bForceAngle(false),
      m_fForceAngle(0.0f),
      m_pQuery(nullptr),
      m_pQueryWorld(nullptr) {}

CameraFollow::~CameraFollow() {
  if (!m_pQuery) return;
  // Only the world the query joined still lists it, and only while the owner still has it.
  if (m_pQueryWorld && m_pOwner && m_pOwner->getPhysicsManager() == m_pQueryWorld)
    m_pQueryWorld->removeIntersectQuery(m_pQuery);
  // Freed only after the removal above, because the world's list holds this same pointer.
  delete m_pQuery;
}

ActorBase* CameraFollow::findActor(const TavWString& id) const { return m_pOwner ? m_pOwner->findActor(id) : nullptr; }

void CameraFollow::setFollowActor(const TavWString& id, const TavVector3D& cameraOffset, const TavWString& bone) {
  m_iFollowMode = kFollowActor;
  m_followName = id;
  m_vCameraOffset = cameraOffset;
  m_followBone = bone;
}

void CameraFollow::setFollowPosition(const TavVector3D& position) {
  m_iFollowMode = kFollowPosition;
  m_vFollowPosition = position;
  // Without this, an offset left by an earlier setFollowActor would still be added to the fixed
  // point.
  m_vCameraOffset = TavVector3D();
}

void CameraFollow::setTargetActor(const TavWString& id, const TavVector3D& targetOffset) {
  m_iTargetMode = kTargetActor;
  m_targetName = id;
  m_vTargetOffset = targetOffset;
}

void CameraFollow::setTargetPosition(const TavVector3D& position) {
  m_iTargetMode = kTargetPosition;
  m_vTargetPosition = position;
  // Cleared for the same reason as in setFollowPosition: the camera then aims at the point itself.
  m_vTargetOffset = TavVector3D();
}

void CameraFollow::update(float dt) {
  if (m_pOwner) {
    ActorBase* followed = findActor(m_followName);
    ActorBase* aimed = findActor(m_targetName);

    // The eye base point.
    TavVector3D base;
    if (followed && m_iFollowMode == kFollowActor) {
      base = followed->getPosition();
    } else if (m_iFollowMode == kFollowPosition) {
      base = m_vFollowPosition;
    } else {
      // This also skips CameraBase::update, so a camera that has had nothing to follow since
      // construction still has its first update to come and snaps into place once its actor
      // appears.
      return;  // nothing to follow: the camera stays where it is
    }

    // The target point, with its offset.
    TavVector3D target = m_vTarget;
    bool aimedAtSomething = true;
    if (aimed && m_iTargetMode == kTargetActor) {
      target = aimed->getPosition();
    } else if (m_iTargetMode == kTargetPosition) {
      target = m_vTargetPosition;
    } else if (followed) {
      // An unturned actor at (10, 0, 0) gives (10, 0, 5). A target actor that cannot be found also
      // ends up here, as long as the followed one exists.
      target = followed->getPosition() + followed->getOrientation().rotate(TavVector3D(0.0f, 0.0f, kAheadDistance));
    } else {
      aimedAtSomething = false;  // no actor to look ahead of: the previous target stays
    }
    // The kept target already contains the offset from the update that computed it; adding it
    // again would make the target drift by one offset per frame.
    if (aimedAtSomething) {
      // With no aimed actor the offset is added along the world axes, even when offsets are
      // relative.
      if (m_bRelative && aimed)
        target += aimed->getOrientation().rotate(m_vTargetOffset);
      else
        target += m_vTargetOffset;
    }

    // The limit box.
    target.x = clampComponent(target.x, m_vLimitMin.x, m_vLimitMax.x);
    target.y = clampComponent(target.y, m_vLimitMin.y, m_vLimitMax.y);
    target.z = clampComponent(target.z, m_vLimitMin.z, m_vLimitMax.z);
    m_vTarget = target;

    // The eye: the offset turns with the viewing direction when relative.
    TavVector3D offset = m_vCameraOffset;
    if (m_bRelative) {
      // Only x and z go into the heading, so a target above or below the base point turns the
      // offset but does not tilt it.
      const TavVector3D d = target - base;
      offset = GroundHeading::rotationFacing(TavVector2D(d.x, d.z)).rotate(offset);
    }
    m_vPosition = base + offset;

    // The field of view from where an actor stands.
    if (m_fovTarget.m_bEnabled) {
      if (ActorBase* driver = findActor(m_fovTarget.m_actorName)) {
        const float v = axisComponent(driver->getPosition(), m_fovTarget.m_iAxis);
        const float range = m_fovTarget.m_fAxisMax - m_fovTarget.m_fAxisMin;
        // For an axis range of 0 to 20 and a field of view of 40 to 60, a coordinate of 5 gives t
        // = 0.25 and 45 degrees. A reversed range works too: from 10 down to 0, a coordinate of 8
        // gives -2 / -10 = 0.2. The test for 0 avoids dividing by an empty range.
        float t = range == 0.0f ? 0.0f : (v - m_fovTarget.m_fAxisMin) / range;
        // Beyond either end of the range the field of view rests at that end's limit.
        t = clampComponent(t, 0.0f, 1.0f);
        m_fFov = m_fovTarget.m_fMinFov + t * (m_fovTarget.m_fMaxFov - m_fovTarget.m_fMinFov);
      }
    }
  }
  // Has to sit between the computed eye and the base update, which moves the current eye towards
  // whatever m_vPosition holds by then. Without an owner it returns at once and the camera just
  // eases towards the points set by hand.
  avoidObstruction();
  CameraBase::update(dt);
}

void CameraFollow::avoidObstruction() {
  if (!m_pOwner) return;
  PhysicsManager* world = m_pOwner->getPhysicsManager();
  if (!world) return;
  // Created on the first update that finds a physics world, then reused; the world is remembered
  // so that the destructor can tell whether the query is still listed there.
  if (!m_pQuery) {
    m_pQuery = new IntersectQuery();
    m_pQuery->active = false;
    m_pQuery->isSegment = true;
    // No run has answered yet, so the test at the end must not take hitPoint for a result.
    m_pQuery->hit = false;
    m_pQuery->mask = kObstructionMask;
    world->addIntersectQuery(m_pQuery);
    m_pQueryWorld = world;
  }
  ActorBase* followed = findActor(m_followName);
  if (!followed || m_iFollowMode != kFollowActor) return;
  TavVector3D start = followed->getPosition();
  // The segment runs level at the eye's height. For an actor at (0, 0, 0) and an eye at (0, 2, -6)
  // it goes from (0, 2, 0) to (0, 2, -6); a hit at (0, 2, -4) is 4 away against 6, so the eye
  // moves there.
  start.y = m_vPosition.y;
  m_pQuery->start = start;
  m_pQuery->end = m_vPosition;
  // The hit tested next answers a segment from an earlier update, not the one just written.
  // Comparing distances keeps such a hit from pushing the eye further out than it now wants to be.
  m_pQuery->active = true;
  // The world ran the query after its last update: a hit nearer than the eye pulls it in.
  if (m_pQuery->hit && (m_pQuery->hitPoint - start).length() < (m_vPosition - start).length())
    m_vPosition = m_pQuery->hitPoint;
}

// Both offsets turn with the followed actor's full orientation, whether or not the camera is
// relative, and neither the aimed actor nor the limit box plays a part. Only the desired points
// change; the current ones follow at the next update.
void CameraFollow::snap() {
  if (!m_pOwner || m_iFollowMode != kFollowActor) return;
  ActorBase* followed = findActor(m_followName);
  if (!followed) return;
  const TavVector3D p = followed->getPosition();
  const TavQuaternion q = followed->getOrientation();
  m_vTarget = p + q.rotate(m_vTargetOffset);
  m_vPosition = p + q.rotate(m_vCameraOffset);
}

void CameraFollow::loadFromXML(const TiXmlElement* element) {
  CameraBase::loadFromXML(element);
  if (!element) return;

  const char* type = element->Attribute("type");
  m_bRelative = type && TavStringSlice(type).equals("relative");
  if (const char* follow = element->Attribute("follow")) {
    m_followName = TavWString(follow);
    m_iFollowMode = kFollowActor;
  }
  if (readVectorAttribute(element, "followpos", m_vFollowPosition)) m_iFollowMode = kFollowPosition;
  if (readVectorAttribute(element, "targetpos", m_vTargetPosition)) m_iTargetMode = kTargetPosition;
  if (const char* box = element->Attribute("targetlimitbox")) {
    const TavStringSlice text(box);
    const int32_t split = text.find(';');
    if (split >= 0) {
      const TavVector3D a = text.slice(0, split).toVector3D();
      const TavVector3D b = text.slice(split + 1).toVector3D();
      // Sorting each component lets the corners come in any order: "5,0,-2;1,3,4" gives a minimum
      // of (1, 0, -2) and a maximum of (5, 3, 4). clampComponent relies on low not exceeding high.
      m_vLimitMin = TavVector3D(floatMin(a.x, b.x), floatMin(a.y, b.y), floatMin(a.z, b.z));
      m_vLimitMax = TavVector3D(floatMax(a.x, b.x), floatMax(a.y, b.y), floatMax(a.z, b.z));
    }
  }
  if (const char* target = element->Attribute("target")) {
    m_iTargetMode = kTargetActor;
    m_targetName = TavWString(target);
  }
  if (const char* bone = element->Attribute("followbone")) m_followBone = TavWString(bone);
  if (readFloatAttribute(element, "forceangle", m_fForceAngle)) m_bForceAngle = true;
  const char* boneSetting = element->Attribute("followbonesetting");
  if (boneSetting && TavStringSlice(boneSetting).equals("no_vertical")) m_bNoVertical = true;
  readVectorAttribute(element, "camoffset", m_vCameraOffset);
  // The loaded offset is kept apart because setTargetActor and setTargetPosition overwrite the
  // working one.
  if (readVectorAttribute(element, "tgtoffset", m_vTargetOffset)) m_vLoadedTargetOffset = m_vTargetOffset;

  if (const char* fovActor = element->Attribute("fovtarget")) {
    m_fovTarget.m_bEnabled = true;
    m_fovTarget.m_fMaxFov = kDefaultFov;
    m_fovTarget.m_fMinFov = kDefaultFov;
    m_fovTarget.m_iAxis = 0;
    m_fovTarget.m_actorName = TavWString(fovActor);
    m_fovTarget.m_fAxisMin = 0.0f;
    m_fovTarget.m_fAxisMax = 1.0f;
    // "fov" sets both limits before the two narrower keys are read, so fov 50 with maxfov 70 runs
    // from 50 to 70, and fov alone gives a constant angle.
    if (readFloatAttribute(element, "fov", m_fovTarget.m_fMinFov)) m_fovTarget.m_fMaxFov = m_fovTarget.m_fMinFov;
    readFloatAttribute(element, "minfov", m_fovTarget.m_fMinFov);
    readFloatAttribute(element, "maxfov", m_fovTarget.m_fMaxFov);
    // Read into locals first, so that one key without the other leaves the x axis and its range of
    // 0 to 1 untouched.
    float axisMin = 0.0f, axisMax = 0.0f;
    if (readFloatAttribute(element, "minfovz", axisMin) && readFloatAttribute(element, "maxfovz", axisMax)) {
      m_fovTarget.m_iAxis = 2;
      m_fovTarget.m_fAxisMin = axisMin;
      m_fovTarget.m_fAxisMax = axisMax;
    }
  }
}
