#include "engine/physics/CollisionDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object/Assert.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsArrayGrowth.h"

CollisionDetector::CollisionDetector(uint32_t capacity) : m_uFreeCount(0) {
  // The pool never grows after this: element addresses stay valid for the detector's life.
  m_pool.resize(capacity);
  m_freeStack.resize(capacity);
  m_sweep.resize(capacity);
  if (m_pool.size() != capacity || m_freeStack.size() != capacity || m_sweep.size() != capacity) {
    m_pool.resize(0);
    m_freeStack.resize(0);
    m_sweep.resize(0);
    return;
  }
  for (uint32_t i = 0; i < capacity; ++i) m_freeStack[i] = &m_pool[i];
  m_uFreeCount = capacity;
}

CollisionDetector::~CollisionDetector() {}

bool CollisionDetector::addActor(PhysicsActor* actor) {
  if (!actor || !actor->getShape()) {
    TAV_LOG_AT("WARNING! Collision detector refuses a physics actor without a collision shape");
    return false;
  }
  if (holds(actor)) {
    TAV_LOG_AT("WARNING! Collision detector already holds this physics actor");
    return false;
  }
  if (m_uFreeCount == 0) {
    TAV_LOG_AT("WARNING! Collision detector element buffer is full. Try increasing the buffer size "
               "(MAX_COLLISION_DETECTOR_NODES)");
    return false;
  }
  IntervalElement* element = m_freeStack[m_uFreeCount - 1];
  AABBElement record;
  record.interval = element;
  auto* node = m_actors.insert(record, actor);
  if (node == m_actors.end()) return false;  // allocation failure, reported by the map
  if (m_sorted.add(element) == TavArray<IntervalElement*>::invalidIndex) {
    m_actors.erase(node);
    return false;
  }
  --m_uFreeCount;
  element->owner = &node->value;
  element->lower = 0.0f;
  node->value.actor = actor;
  node->value.upper = 0.0f;
  return true;
}

bool CollisionDetector::removeActor(PhysicsActor* actor) {
  auto* node = m_actors.find(actor);
  if (node == m_actors.end()) return false;
  IntervalElement* element = node->value.interval;
  m_sorted.remove(m_sorted.find(element));
  element->owner = nullptr;
  m_freeStack[m_uFreeCount] = element;
  ++m_uFreeCount;
  m_actors.erase(node);
  return true;
}

const CollisionDetector::IntervalElement* CollisionDetector::findInterval(PhysicsActor* actor) const {
  auto* node = m_actors.find(actor);
  return node == m_actors.end() ? nullptr : node->value.interval;
}

namespace {

// Widening of the x and y extents beyond the bounding radius: the narrow-phase bounding tests
// round their sums and products, so the extents are kept wider by far more than that rounding
// (a share of the coordinates' size and of the radius, and a floor).
constexpr float kExtentSlackShare = 1.0e-4f;
constexpr float kExtentSlackFloor = 1.0e-4f;

// The extent along one axis of a bounding sphere of radius r at the previous position p, the
// current position c and c moved once more by the step's movement (c + (c - p)): every point
// at which the bounding tests of the narrow phase place the body, so that a pair the sweep
// drops could not have touched. False when the extent is not finite.
bool axisExtent(float p, float c, float r, float& lower, float& upper) {
  const float ahead = c + (c - p);
  float lo = p < c ? p : c, hi = p < c ? c : p;
  if (ahead < lo) lo = ahead;
  if (ahead > hi) hi = ahead;
  const float size = std::fabs(lo) > std::fabs(hi) ? std::fabs(lo) : std::fabs(hi);
  const float reach = r + (size + r) * kExtentSlackShare + kExtentSlackFloor;
  lower = lo - reach;
  upper = hi + reach;
  return std::isfinite(lower) && std::isfinite(upper);
}

// Shapes whose narrow-phase tests all begin with a bounding-sphere test.
bool boundedShape(const PhysicsActor* actor) {
  const PhysicsAsset* shape = actor->getShape();
  if (!shape) return false;
  const int32_t type = shape->getType();
  return type == kPhysicsAssetSphere || type == kPhysicsAssetCube || type == kPhysicsAssetMesh;
}

}  // namespace

void CollisionDetector::updateIntervals() {
  for (auto* node = m_actors.begin(); node != m_actors.end(); node = m_actors.next(node)) {
    AABBElement& record = node->value;
    const PhysicsActor* actor = record.actor;
    IntervalElement& element = *record.interval;
    const float r = actor->getBoundingRadius();
    const TavVector3D& current = actor->getCurrentState().position;
    const TavVector3D& previous = actor->getPreviousState().position;
    const float z1 = current.z;
    const float z0 = previous.z;
    element.lower = (z0 < z1 ? z0 : z1) - r;
    record.upper = (z0 > z1 ? z0 : z1) + r;

    element.checkMask = actor->getCollisionCheckMask();
    element.enabled = actor->isEnabled();
    element.positionLocked = actor->isPositionLocked();
    element.bounded = boundedShape(actor) && std::isfinite(r) &&
                      axisExtent(previous.x, current.x, r, element.xLower, element.xUpper) &&
                      axisExtent(previous.y, current.y, r, element.yLower, element.yUpper);
  }
}

void CollisionDetector::sortIntervals() {
  const uint32_t n = m_sorted.size();
  IntervalElement** list = m_sorted.data();
  for (uint32_t i = 1; i < n; ++i) {
    IntervalElement* element = list[i];
    uint32_t j = i;
    // Past every element whose lower bound is strictly greater: equal bounds keep their order.
    while (j > 0 && list[j - 1]->lower > element->lower) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = element;
  }
}

void CollisionDetector::detectCollisions(TavArray<PhysicsCollision>& out, float dt) {
  if (m_sorted.size() == 0) return;
  updateIntervals();
  sortIntervals();

  // The records are appended as the sweep finds them and put in order of time once at the end
  // (placeByTime), exactly where inserting them one by one would have put them, without moving
  // the later records once per contact.
  const uint32_t existing = out.size();

  // What the sweep reads of each body, side by side in the sorted order (the sorted list holds
  // pointers into the pool, whose elements lie in the order they were taken).
  const uint32_t n = m_sorted.size();
  SweepEntry* const sweep = m_sweep.data();
  for (uint32_t i = 0; i < n; ++i) {
    const IntervalElement& element = *m_sorted[i];
    SweepEntry& entry = sweep[i];
    entry.lower = element.lower;
    entry.upper = element.owner->upper;
    entry.xLower = element.xLower;
    entry.xUpper = element.xUpper;
    entry.yLower = element.yLower;
    entry.yUpper = element.yUpper;
    entry.checkMask = element.enabled ? element.checkMask : 0u;  // a disabled body pairs with nothing
    entry.positionLocked = element.positionLocked;
    entry.bounded = element.bounded;
    entry.actor = element.owner->actor;
  }

  PhysicsCollision record;
  for (uint32_t i = 0; i < n; ++i) {
    const SweepEntry& first = sweep[i];
    if (first.checkMask == 0) continue;
    PhysicsActor* actorA = first.actor;
    const float upper = first.upper;
    for (uint32_t j = i + 1; j < n; ++j) {
      const SweepEntry& second = sweep[j];
      if (upper < second.lower) break;  // touching intervals still pair
      // The filters as one test, without a branch for each (most candidates fail one): two
      // pinned bodies, no common check bit (or a disabled second body), or bounded shapes apart
      // in x or y, where no bounding test of the narrow phase would pass.
      const bool apart = (first.xLower > second.xUpper) | (second.xLower > first.xUpper) |
                         (first.yLower > second.yUpper) | (second.yLower > first.yUpper);
      const bool skip = (first.positionLocked & second.positionLocked) | ((first.checkMask & second.checkMask) == 0) |
                        (first.bounded & second.bounded & apart);
      if (skip) continue;
      if (!testPair(actorA, second.actor, record, dt)) continue;
      physicsAppend(out, record);
    }
  }
  placeByTime(out, existing);
}

void CollisionDetector::placeByTime(TavArray<PhysicsCollision>& out, uint32_t existing) {
  const uint32_t count = out.size();
  if (count <= existing) return;
  PhysicsCollision* const first = out.data();
  PhysicsCollision* const middle = first + existing;
  PhysicsCollision* const last = first + count;
  const auto earlier = [](const PhysicsCollision& a, const PhysicsCollision& b) { return a.time < b.time; };

  // Every time a number and the records already there in order: a stable sort of the new
  // records and a stable merge, the earlier records first among equal times.
  bool sorted = true;
  for (uint32_t i = 0; i < count && sorted; ++i)
    sorted = !std::isnan(first[i].time) && (i == 0 || i >= existing || !(first[i - 1].time > first[i].time));
  if (sorted) {
    std::stable_sort(middle, last, earlier);
    std::inplace_merge(first, middle, last, earlier);
    return;
  }

  // Otherwise each record gets the key of the run it ends up in. Inserting a record before the
  // first record of a strictly later time is inserting it before the first record that is
  // greater than every record before it (a running maximum, over numbers only: a time that is
  // not a number is never later than anything). So the list falls into runs, each led by a new
  // maximum, and a record goes to the end of the run whose key is the greatest key not above its
  // time: a record already there has the running maximum up to it as its key; a new record with
  // a time has its time (it leads a new run, or ends the run of the same key); a new record
  // without one has the greatest key so far (it was appended at the end). The list is then the
  // runs in order of key, each in the order its records came: a stable sort by key.
  TavArray<Keyed> keyed;
  TavArray<PhysicsCollision> placed;
  if (!keyed.setSize(count) || !placed.setSize(count)) return;  // reported by the arrays; order left as found
  float greatest = -std::numeric_limits<float>::infinity();
  for (uint32_t i = 0; i < count; ++i) {
    const float t = first[i].time;
    if (!std::isnan(t) && t > greatest) greatest = t;
    keyed[i].key = (i < existing || std::isnan(t)) ? greatest : t;
    keyed[i].index = i;
  }
  std::stable_sort(keyed.data(), keyed.data() + count, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (uint32_t i = 0; i < count; ++i) placed[i] = first[keyed[i].index];
  for (uint32_t i = 0; i < count; ++i) first[i] = placed[i];
}
