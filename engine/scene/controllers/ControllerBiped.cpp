/*
 * Steers a biped by posting messages to it and later turning those messages into targets and state
 * requests. Commands only post; update reads the queue, and the actor's own update then applies
 * the requested state. preUpdate watches for arrival and posts the stop or the next path point,
 * which update finds in the queue in the same frame. Commands drop the current path, so path
 * following has to put it back after each run it orders.
 */
#include "engine/scene/controllers/ControllerBiped.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/scene/actors/ActorBiped.h"
#include "engine/scene/control/ControlGeometry.h"

void ControllerBiped::setActor(ActorBase* actor) {
  if (actor && !dynamic_cast<ActorBiped*>(actor)) {
    TAV_LOG_AT("ERROR: ControllerBiped cannot steer a %s: it needs an ActorBiped", actor->getClassName());
    actor = nullptr;
  }
  ControllerBase::setActor(actor);
  // A path is borrowed from the actor that owns it, so it must not be carried over to another
  // actor.
  clearPath();
}

// The unchecked cast holds because setActor stores nothing but an ActorBiped or null; null stays
// null.
ActorBiped* ControllerBiped::getBiped() const { return static_cast<ActorBiped*>(m_pActor); }

bool ControllerBiped::isBusy() const { return m_pActor && m_pActor->getState() != ActorBiped::kStand; }

// Commands.

uint32_t ControllerBiped::postPoint(int32_t type, const TavVector2D& point) {
  // Done before the actor check, so the path is dropped even when no message can be posted.
  clearPath();
  if (!m_pActor) return kNoMessage;
  ControllerMessage message(type);
  message.setFloat(0, point.x);
  // Ground points are two-dimensional: their y is the world's z, as groundPosition fills it.
  message.setFloat(1, point.y);
  return m_pActor->postMessage(message);
}

uint32_t ControllerBiped::postDistance(int32_t type, float distance) {
  clearPath();
  if (!m_pActor) return kNoMessage;
  ControllerMessage message(type);
  message.setFloat(0, distance);
  return m_pActor->postMessage(message);
}

uint32_t ControllerBiped::stop() {
  m_bUserFlag = false;
  clearPath();
  if (!m_pActor) return kNoMessage;
  return m_pActor->postMessage(kStop);
}

uint32_t ControllerBiped::turnTo(const TavVector2D& point) { return postPoint(kTurn, point); }
uint32_t ControllerBiped::walkTo(const TavVector2D& point) { return postPoint(kWalk, point); }
uint32_t ControllerBiped::runTo(const TavVector2D& point) { return postPoint(kRun, point); }
uint32_t ControllerBiped::stepBack(float distance) { return postDistance(kStepBack, distance); }
uint32_t ControllerBiped::stepRight(float distance) { return postDistance(kStepRight, distance); }
uint32_t ControllerBiped::stepLeft(float distance) { return postDistance(kStepLeft, distance); }

bool ControllerBiped::groundPosition(TavVector2D& out) const {
  const PhysicsActor* body = m_pActor ? m_pActor->getMainPhysicsBody() : nullptr;
  if (!body) return false;
  const TavVector3D p = body->getPosition();
  out.set(p.x, p.z);
  return true;
}

bool ControllerBiped::turnTowards(const TavVector2D& point) {
  TavVector2D p;
  if (!groundPosition(p)) return false;
  // A point exactly under the body gives no direction to normalise.
  if (point.x == p.x && point.y == p.y) return false;
  const TavVector2D d(point.x - p.x, point.y - p.y);
  const TavVector2D n = d.normalised();
  // Only the direction matters, not how far the point is: from (2, 3) towards (2, 7) the unit
  // vector is (0, 1), and the target becomes (2, 3 + kDirectionReach).
  return turnTo(TavVector2D(p.x + n.x * kDirectionReach, p.y + n.y * kDirectionReach)) != kNoMessage;
}

bool ControllerBiped::walkInDirection(const TavVector2D& direction) {
  TavVector2D p;
  // Very short directions are refused before normalising, which needs a usable length.
  if (!groundPosition(p) || direction.length() < kShortestDirection) return false;
  const TavVector2D n = direction.normalised();
  return walkTo(TavVector2D(p.x + n.x * kDirectionReach, p.y + n.y * kDirectionReach)) != kNoMessage;
}

bool ControllerBiped::runInDirection(const TavVector2D& direction) {
  TavVector2D p;
  if (!groundPosition(p) || direction.length() < kShortestDirection) return false;
  const TavVector2D n = direction.normalised();
  return runTo(TavVector2D(p.x + n.x * kDirectionReach, p.y + n.y * kDirectionReach)) != kNoMessage;
}

// Paths.

void ControllerBiped::runToPathPoint() {
  // runTo goes through postPoint, which clears the path as any new command does. Path and index
  // are saved here and restored afterwards; otherwise following would end at the first point.
  ControlPath* path = m_pPath;
  const int32_t index = m_iPathIndex;
  const TavVector3D& point = path->getPoint(static_cast<uint32_t>(index));
  runTo(TavVector2D(point.x, point.z));
  m_pPath = path;
  m_iPathIndex = index;
}

bool ControllerBiped::followPath(const TavWString& pathId, bool fromCurrentPosition) {
  ControlPath* path = m_pActor ? m_pActor->getControlPath(pathId) : nullptr;
  if (!path) {
    TAV_LOG_AT("[RV] ERROR: Unable to find requested control path");
    return false;
  }
  // From its start, point 0 is where the body is placed and point 1 is the first to run to, hence
  // two. From the current position, point 0 is itself the first goal.
  const uint32_t needed = fromCurrentPosition ? 1u : 2u;
  if (path->getPointCount() < needed) {
    TAV_LOG_AT("ERROR: Control path \"%s\" has %u points; following it %s needs %u", TavWStringToChar(pathId).c_str(),
               path->getPointCount(), fromCurrentPosition ? "from the current position" : "from its start", needed);
    return false;
  }
  PhysicsActor* body = m_pActor->getMainPhysicsBody();
  if (!fromCurrentPosition && !body) {
    TAV_LOG_AT("ERROR: Control path \"%s\" cannot be followed from its start: the actor has no main body",
               TavWStringToChar(pathId).c_str());
    return false;
  }
  // Nothing is changed before this line, so a refused request leaves a path already being followed
  // as it was.
  m_pPath = path;
  m_iPathIndex = 0;
  if (!fromCurrentPosition) {
    m_iPathIndex = 1;
    body->setPosition(path->getPoint(0));
  }
  runToPathPoint();
  return true;
}

bool ControllerBiped::isDone() const {
  if (m_pPath) {
    // With 4 points, indices 0 to 2 are not done whatever the biped reports; at index 3 its
    // arrival decides. The subtraction cannot wrap, because followPath refuses an empty path.
    if (static_cast<uint32_t>(m_iPathIndex) < m_pPath->getPointCount() - 1u) return false;
    // A repeating path is never done; it ends only when another command or a new actor clears it.
    if (m_pPath->m_bRepeat) return false;
  }
  ActorBiped* biped = getBiped();
  return biped ? biped->hasReachedTarget() : false;
}

// The two passes.

void ControllerBiped::preUpdate(float dt) {
  ControllerBase::preUpdate(dt);
  ActorBiped* biped = getBiped();
  if (!biped) return;
  const int32_t state = biped->getState();
  if (state == ActorBiped::kWalk || state == ActorBiped::kRun) {
    if (!m_pPath) {
      if (isDone()) stop();
    } else if (biped->hasReachedTarget()) {
      // With 3 points, arriving at index 2 makes the index 3, which equals the count: a repeating
      // path goes back to 0, any other stops.
      ++m_iPathIndex;
      if (static_cast<uint32_t>(m_iPathIndex) == m_pPath->getPointCount()) {
        if (m_pPath->m_bRepeat)
          m_iPathIndex = 0;
        else
          stop();
      }
      // Tested again because stop clears the path; without the test the last point would be
      // followed by a read through a null path.
      if (m_pPath) runToPathPoint();
    }
  } else if (state == ActorBiped::kStepBack || state == ActorBiped::kStepRight || state == ActorBiped::kStepLeft) {
    if (isDone()) stop();
  }
}

void ControllerBiped::update(float dt) {
  ControllerBase::update(dt);
  ActorBiped* biped = getBiped();
  if (!biped) return;
  TavArray<ControllerMessage>& messages = biped->getMessages();
  for (uint32_t i = 0; i < messages.size(); ++i) {
    const ControllerMessage& message = messages[i];
    const int32_t state = biped->getState();
    switch (message.type) {
      case kStop:
        // A state already pending wins over the stop, so a move requested earlier in the same
        // queue is not cancelled.
        if (state != ActorBiped::kStand && biped->getPendingState() == -1) biped->setState(ActorBiped::kStand);
        break;
      case kTurn:
      case kWalk:
      case kRun: {
        biped->setTarget(TavVector2D(message.getFloat(0), message.getFloat(1)));
        // Messages 2, 3 and 4 ask for movement states 1, 2 and 3.
        const int32_t wanted = message.type - 1;
        // Requesting the current state would run the hooks and restart the clock again. A biped
        // already running to a path point therefore only gets a new target and keeps its time in
        // state.
        if (state != wanted) biped->setState(wanted);
        break;
      }
      case kStepBack:
      case kStepRight:
      case kStepLeft: {
        biped->setStepDistance(message.getFloat(0));
        // The same offset of one applies to the steps, so message and state numbers must be kept
        // in step when either list changes.
        const int32_t wanted = message.type - 1;
        if (state != wanted) biped->setState(wanted);
        break;
      }
      default:
        break;
    }
  }
}
