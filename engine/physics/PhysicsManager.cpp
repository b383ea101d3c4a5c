#include "engine/physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/kernel/EventManager.h"
#include "engine/physics/ConsoleLayerPhysicsPerf.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsArrayGrowth.h"

namespace {

// The serial size of the world's own fields: six floats, two vectors and the body count.
constexpr size_t kWorldSerialBytes = 4 * (2 + 3 + 3 + 2 + 1);
// The least serial size of one body: two lock bytes, a class ID and its two full states.
constexpr size_t kActorMinSerialBytes = 2 + 4 + 2 * PhysicsState::kSerialBytes;
constexpr float kMillisecondsPerSecond = 1000.0f;

}  // namespace

PhysicsManager::PhysicsManager()
    : m_uNextId(0),
      m_uContactCount(0),
      m_uIterations(kDefaultIterations),
      m_fStepSize(kDefaultStepSize),
      m_fAccumulator(0.0f),
      m_gravity(0.0f, -9.8f, 0.0f),
      m_fAirDrag(0.0f),
      m_fAirDensity(1.293f),
      m_bPaused(false),
      m_fLinearDamping(0.995f),
      m_fAngularDamping(0.995f),
      m_bVariableStep(false),
      m_pDetector(nullptr),
      m_pPerfPage(nullptr) {
  setPriority(kPriority);
  {
    SetHeap heap(kHeapGeneral);
    m_pDetector = new CollisionDetector(CollisionDetector::kDefaultCapacity);
    m_pPerfPage = new ConsoleLayerPhysicsPerf(this);
  }
  EventManager::getInstance()->addManager(this);
}

PhysicsManager::~PhysicsManager() {
  deleteOwnedActors();
  // Bodies still listed are unlinked, so none keeps a pointer to a world that is gone.
  while (m_actors.size() > 0) {
    PhysicsActor* actor = m_actors[m_actors.size() - 1];
    const uint32_t before = m_actors.size();
    removeActor(actor);
    if (m_actors.size() == before) m_actors.remove(before - 1);
  }
  // Every arbiter went with its bodies; any left would still be in some body's list.
  while (m_arbiters.size() > 0) eraseArbiter(m_arbiters.begin());
  m_arbiterIndex.clear();
  delete m_pPerfPage;
  delete m_pDetector;
}

void PhysicsManager::deleteOwnedActors() {
  for (uint32_t i = 0; i < m_ownedActors.size(); ++i) {
    PhysicsActor* actor = m_ownedActors[i];
    const uint32_t index = m_actors.find(actor);
    if (index != TavArray<PhysicsActor*>::invalidIndex) m_actors.remove(index);
    delete actor;
  }
  m_ownedActors.resize(0);
}

uint32_t PhysicsManager::pairKey(uint16_t a, uint16_t b) {
  if (a > b) {
    const uint16_t t = a;
    a = b;
    b = t;
  }
  return (static_cast<uint32_t>(a) << 16) | b;
}

PhysicsManager::ArbiterMap::Node* PhysicsManager::findArbiter(uint32_t key) const {
  if (m_bIndexed) return m_arbiterIndex.find(key);
  ArbiterMap::Node* node = m_arbiters.find(key);
  return node == m_arbiters.end() ? nullptr : node;
}

void PhysicsManager::linkArbiter(ArbiterMap::Node* node) {
  PhysicsArbiter::BodyLinks& links = node->value.getBodyLinks();
  PhysicsActor* const bodies[2] = {node->value.getActorA(), node->value.getActorB()};
  for (int side = 0; side < 2; ++side) {
    PhysicsActor* body = bodies[side];
    ArbiterMap::Node* first = body->getFirstArbiter();
    links.next[side] = first;
    links.previous[side] = nullptr;
    if (first) first->value.getBodyLinks().previous[first->value.sideOf(body)] = node;
    body->setFirstArbiter(node);
  }
}

void PhysicsManager::unlinkArbiter(ArbiterMap::Node* node) {
  PhysicsArbiter::BodyLinks& links = node->value.getBodyLinks();
  PhysicsActor* const bodies[2] = {node->value.getActorA(), node->value.getActorB()};
  for (int side = 0; side < 2; ++side) {
    PhysicsActor* body = bodies[side];
    ArbiterMap::Node* previous = links.previous[side];
    ArbiterMap::Node* next = links.next[side];
    if (previous)
      previous->value.getBodyLinks().next[previous->value.sideOf(body)] = next;
    else
      body->setFirstArbiter(next);
    if (next) next->value.getBodyLinks().previous[next->value.sideOf(body)] = previous;
    links.next[side] = nullptr;
    links.previous[side] = nullptr;
  }
}

void PhysicsManager::eraseArbiter(ArbiterMap::Node* node) {
  unlinkArbiter(node);
  if (m_bIndexed) m_arbiterIndex.erase(node->key);
  m_arbiters.erase(node);
}

// Membership.

uint16_t PhysicsManager::takeId() {
  // At most kDefaultCapacity bodies are listed, so a free id is found within that many tries.
  for (;;) {
    const uint16_t id = static_cast<uint16_t>(m_uNextId & 0xFFFFu);
    ++m_uNextId;
    bool used = false;
    for (uint32_t i = 0; i < m_actors.size() && !used; ++i) used = m_actors[i]->getId() == id;
    if (!used) return id;
  }
}

void PhysicsManager::addActor(PhysicsActor* actor) {
  if (!actor) return;
  if (actor->getWorld() == this && m_actors.find(actor) != TavArray<PhysicsActor*>::invalidIndex) {
    TAV_LOG_AT("WARNING! physics actor added twice; it stays as it is.");
    return;
  }
  if (!m_pDetector->addActor(actor)) {
    if (actor->getWorld() != this) actor->setWorld(this);
    TAV_LOG_AT("WARNING! unable to add physics actor to collision detector.");
    return;
  }
  // setWorld takes the body out of any other world first (a body linked here already, after a
  // refusal, keeps its link: setWorld would take it out of this world again).
  if (actor->getWorld() != this) actor->setWorld(this);
  // Numbered before it is listed: its own old id must not count as taken.
  actor->setId(takeId());
  const float mass = actor->getMass();
  uint32_t at = m_actors.size();
  for (uint32_t i = 0; i < m_actors.size(); ++i) {
    if (m_actors[i]->getMass() > mass) {
      at = i;
      break;
    }
  }
  m_actors.insertAt(actor, at);
}

void PhysicsManager::removeActor(PhysicsActor* actor) {
  if (!actor || !m_pDetector->removeActor(actor)) return;
  removeArbitersOf(actor);
  const uint32_t index = m_actors.find(actor);
  if (index != TavArray<PhysicsActor*>::invalidIndex) m_actors.remove(index);
  actor->setWorld(nullptr);
}

// A body's arbiters are reached through its own list: the work is the bodies listed (to find
// the id) and the body's pairs, never every pair of the world.

void PhysicsManager::clearContactsOf(uint16_t id) {
  for (uint32_t i = 0; i < m_actors.size(); ++i) {
    PhysicsActor* body = m_actors[i];
    if (body->getId() != id) continue;
    for (ArbiterMap::Node* n = body->getFirstArbiter(); n; n = n->value.getBodyLinks().next[n->value.sideOf(body)])
      n->value.clearConstraints();
  }
}

void PhysicsManager::removeArbitersOf(uint16_t id) {
  for (uint32_t i = 0; i < m_actors.size(); ++i) {
    if (m_actors[i]->getId() == id) removeArbitersOf(m_actors[i]);
  }
}

void PhysicsManager::removeArbitersOf(PhysicsActor* body) {
  while (ArbiterMap::Node* n = body->getFirstArbiter()) eraseArbiter(n);
}

uint32_t PhysicsManager::addIntersectQuery(IntersectQuery* query) { return m_queries.add(query); }

void PhysicsManager::removeIntersectQuery(IntersectQuery* query) {
  const uint32_t index = m_queries.find(query);
  if (index != TavArray<IntersectQuery*>::invalidIndex) m_queries.remove(index);
}

void PhysicsManager::setEnvironment(const TavVector3D& gravity, const TavVector3D& wind, float airDrag,
                                    float airDensity) {
  m_gravity = gravity;
  m_wind = wind;
  m_fAirDrag = airDrag;
  m_fAirDensity = airDensity;
}

// Stepping.

void PhysicsManager::update(uint32_t milliseconds) {
  m_fAccumulator += static_cast<float>(milliseconds) / kMillisecondsPerSecond * getTimeScale();
  if (m_bPaused) return;
  for (uint32_t i = 0; i < m_actors.size(); ++i) m_actors[i]->clearCollisions();
  if (!(m_fAccumulator > 0.0f)) return;

  if (m_bVariableStep) {
    step(m_fAccumulator, true);
    m_fAccumulator = 0.0f;
  } else if (m_fStepSize > 0.0f) {
    if (m_fAccumulator > kMaxFrameTime) m_fAccumulator = kMaxFrameTime;
    while (m_fStepSize < m_fAccumulator) {
      step(m_fStepSize, true);
      m_fAccumulator -= m_fStepSize;
    }
  }

  for (uint32_t i = 0; i < m_queries.size(); ++i) {
    IntersectQuery* q = m_queries[i];
    if (!q->active) continue;
    q->hit = q->isSegment ? segmentQuery(q->start, q->end, q->vertex0, q->vertex1, q->vertex2, q->hitPoint, q->mask)
                          : rayQuery(q->start, q->end, q->vertex0, q->vertex1, q->vertex2, q->hitPoint, q->mask);
  }
}

void PhysicsManager::step(float dt, bool collide) {
  applyForces(dt);
  if (!collide) return;
  m_collisions.resize(0);
  m_pDetector->detectCollisions(m_collisions, dt);
  recordContacts();
  solve(dt);
  integratePositions(dt);
}

void PhysicsManager::applyForces(float dt) {
  for (uint32_t i = 0; i < m_actors.size(); ++i) {
    PhysicsActor* body = m_actors[i];
    if (!body->isEnabled() || body->isStatic()) continue;
    // A position-locked body does not move, and its weight (a static mass) would not be finite.
    if (!body->isAttached() && !body->isPositionLocked()) {
      Force f;
      f.force = m_gravity * body->getMass() + (m_wind - body->getVelocity()) * (body->getDrag() * m_fAirDrag);
      f.point = body->getPosition();
      body->getStepForces().add(f);
    }
    body->integrateMomentum(dt, m_fLinearDamping, m_fAngularDamping);
    body->getStepForces().resize(0);
  }
}

namespace {

// A collision's bodies, points and normal with A the body of the smaller id.
struct OrientedContact {
  PhysicsActor* a;
  PhysicsActor* b;
  TavVector3D pointA, pointB, normal;

  explicit OrientedContact(const PhysicsCollision& c)
      : a(c.actorA), b(c.actorB), pointA(c.pointA), pointB(c.pointB), normal(c.normal) {
    if (a->getId() > b->getId()) {
      PhysicsActor* t = a;
      a = b;
      b = t;
      const TavVector3D p = pointA;
      pointA = pointB;
      pointB = p;
      normal = -normal;
    }
  }
};

}  // namespace

void PhysicsManager::recordContacts() {
  // Pairs that already have an arbiter get their contact at once; the arbiters of new pairs
  // are made after the walk, in key order, each one linked into the map right after the one
  // made before it where it can be (a crowd's first step makes hundreds of thousands). An
  // arbiter depends only on its own contacts and bodies, which the walk does not change: the
  // results are those of making each arbiter as its first contact comes.
  m_newPairs.resize(0);
  for (uint32_t i = 0; i < m_collisions.size(); ++i) {
    const PhysicsCollision& c = m_collisions[i];
    const OrientedContact o(c);
    o.a->addCollision(o.b, c.time, c.depth, o.pointA, o.normal);
    o.b->addCollision(o.a, c.time, c.depth, o.pointB, -o.normal);
    if ((o.a->getCollisionResponseMask() & o.b->getCollisionResponseMask()) == 0) continue;
    if (o.a->isStatic() && o.b->isStatic()) continue;

    const uint32_t key = pairKey(o.a->getId(), o.b->getId());
    if (ArbiterMap::Node* node = findArbiter(key)) {
      node->value.addContact(o.pointA, o.pointB, o.normal);
    } else if (physicsAppend(m_newPairs, NewPair{key, i}) == TavArray<NewPair>::invalidIndex) {
      // No room to put the pair off: its arbiter is made now.
      SetHeap heap(kHeapGeneral);
      if (ArbiterMap::Node* made = makeArbiter(key, o.a, o.b, nullptr))
        made->value.addContact(o.pointA, o.pointB, o.normal);
    }
  }

  // In key order, a pair's collisions in the order found.
  NewPair* const pairs = m_newPairs.data();
  std::sort(pairs, pairs + m_newPairs.size(), [](const NewPair& x, const NewPair& y) {
    return x.key < y.key || (x.key == y.key && x.collision < y.collision);
  });
  // An arbiter holds its contacts: both on the general heap, where contacts belong.
  SetHeap heap(kHeapGeneral);
  ArbiterMap::Node* last = nullptr;
  for (uint32_t i = 0; i < m_newPairs.size(); ++i) {
    const OrientedContact o(m_collisions[pairs[i].collision]);
    ArbiterMap::Node* node = last && last->key == pairs[i].key ? last : makeArbiter(pairs[i].key, o.a, o.b, last);
    if (!node) continue;
    node->value.addContact(o.pointA, o.pointB, o.normal);
    last = node;
  }
}

PhysicsManager::ArbiterMap::Node* PhysicsManager::makeArbiter(uint32_t key, PhysicsActor* a, PhysicsActor* b,
                                                              ArbiterMap::Node* hint) {
  ArbiterMap::Node* node = new (std::nothrow) ArbiterMap::Node(PhysicsArbiter(), key);
  if (!node) {
    TAV_ASSERT_MSG(false, "Allocation failed for a physics arbiter");
    return nullptr;
  }
  if (m_arbiters.link(node, hint) == m_arbiters.end()) {  // the key is there already
    delete node;
    return findArbiter(key);
  }
  node->value.setActors(a, b);
  linkArbiter(node);
  if (m_bIndexed && !m_arbiterIndex.insert(key, node)) {
    TAV_LOG_AT("WARNING! physics arbiter index could not grow; arbiters are looked up in the map");
    m_bIndexed = false;
    m_arbiterIndex.clear();
  }
  return node;
}

void PhysicsManager::solve(float dt) {
  m_uContactCount = 0;
  if (m_uIterations == 0) return;
  // The first pass prepares every arbiter (removing those left without contacts) and hands the
  // contacts that remain to the solver's rows, in the order the passes visit them.
  m_solver.begin();
  bool rows = true;  // false when a constraint is not a contact or the rows could not grow
  ArbiterMap::Node* n = m_arbiters.begin();
  while (n != m_arbiters.end()) {
    ArbiterMap::Node* next = m_arbiters.next(n);
    PhysicsArbiter& arbiter = n->value;
    if (arbiter.getConstraints().size() == 0) {
      eraseArbiter(n);
    } else {
      m_uContactCount += arbiter.getConstraints().size();
      arbiter.preStep(dt);
      const TavArray<PhysicsConstraint*>& constraints = arbiter.getConstraints();
      for (uint32_t i = 0; i < constraints.size() && rows; ++i) {
        PhysicsConstraint* constraint = constraints[i];
        rows = constraint->getType() == kPhysicsConstraintContact &&
               m_solver.add(static_cast<ConstraintContact*>(constraint), arbiter.getActorA(), arbiter.getActorB());
      }
    }
    n = next;
  }
  if (!rows) {
    // The passes go through the constraints and bodies themselves, as the rows would.
    m_solver.cancel();
    for (uint32_t pass = 1; pass < m_uIterations; ++pass) {
      for (ArbiterMap::Node* a = m_arbiters.begin(); a != m_arbiters.end(); a = m_arbiters.next(a))
        a->value.applyImpulses(dt);
    }
    return;
  }
  m_solver.solve(m_uIterations - 1);
}

void PhysicsManager::integratePositions(float dt) {
  for (uint32_t i = 0; i < m_actors.size(); ++i) m_actors[i]->integratePosition(dt);
}

// Queries.

bool PhysicsManager::segmentQuery(const TavVector3D& start, const TavVector3D& end, TavVector3D& vertex0,
                                  TavVector3D& vertex1, TavVector3D& vertex2, TavVector3D& hitPoint,
                                  uint32_t mask) const {
  TavVector3D b = end - start;
  float best = b.lengthSquared();
  const float length = std::sqrt(best);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  const TavVector3D u = b / length;

  const PhysicsActor* hitBody = nullptr;
  TavVector3D v0, v1, v2, localHit;
  for (uint32_t i = 0; i < m_actors.size(); ++i) {
    const PhysicsActor* body = m_actors[i];
    const PhysicsAsset* shape = body->getShape();
    if (!shape || (body->getFlags() & mask) != mask) continue;
    const TavVector3D f = body->getPosition() - start;
    const float r = body->getBoundingRadius();
    const float r2 = r * r;
    const float f2 = f.lengthSquared();
    if (u.cross(f).lengthSquared() > r2) continue;  // the line passes outside the bounds
    if (u.dot(f) < 0.0f && f2 > r2) continue;         // behind the start, start outside
    if (r2 < best && f2 > (b + u * r).lengthSquared()) continue;  // beyond the nearest hit so far

    const PhysicsState& state = body->getCurrentState();
    const TavVector3D localStart = state.toLocal(start);
    const TavVector3D localU = state.orientation.inverse().rotate(u);
    TavVector3D c0, c1, c2, h;
    if (!shape->rayIntersect(localStart, localU, c0, c1, c2, h)) continue;
    const TavVector3D d = h - localStart;
    // Only hits ahead of the start count (shapes also report crossings behind it).
    if (!(d.dot(localU) >= 0.0f)) continue;
    const float d2 = d.lengthSquared();
    if (!(d2 <= best)) continue;
    best = d2;
    b = state.orientation.rotate(d);  // kept in world coordinates
    v0 = c0;
    v1 = c1;
    v2 = c2;
    localHit = h;
    hitBody = body;
  }
  if (!hitBody) return false;
  vertex0 = v0;
  vertex1 = v1;
  vertex2 = v2;
  hitPoint = hitBody->getCurrentState().toWorld(localHit);
  return true;
}

bool PhysicsManager::rayQuery(const TavVector3D& start, const TavVector3D& direction, TavVector3D& vertex0,
                              TavVector3D& vertex1, TavVector3D& vertex2, TavVector3D& hitPoint, uint32_t mask) const {
  const float length = direction.length();
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  return segmentQuery(start, start + direction / length * kRayLength, vertex0, vertex1, vertex2, hitPoint, mask);
}

// Serial form.

void PhysicsManager::serialize(Serializer& s) {
  if (!physicsCanRead(s, kWorldSerialBytes)) return;
  float stepSize = m_fStepSize;
  s.serializeFloat(stepSize);
  // The step size divides every frame into steps: one too short would stall the frame.
  if (s.isWriting() || (stepSize >= kMinStepSize && stepSize <= kMaxFrameTime)) {
    m_fStepSize = stepSize;
  } else {
    TAV_LOG_AT("ERROR: physics world read with step size %g; it stays %g", static_cast<double>(stepSize),
               static_cast<double>(m_fStepSize));
  }
  s.serializeFloat(m_fAccumulator);
  s.serializeVector3(m_gravity);
  s.serializeVector3(m_wind);
  s.serializeFloat(m_fAirDrag);
  s.serializeFloat(m_fAirDensity);
  uint32_t count = m_actors.size();
  s.serializeUInt32(count);
  if (s.isWriting()) {
    for (uint32_t i = 0; i < m_actors.size(); ++i) m_actors[i]->serialize(s);
    return;
  }
  if (s.hasFailed() || !s.checkCount(count, kActorMinSerialBytes)) return;
  if (m_actors.size() > 0) {
    TAV_LOG_AT("[RV] Warning: you are probably leaking memory");
    deleteOwnedActors();
    while (m_actors.size() > 0) {
      PhysicsActor* actor = m_actors[m_actors.size() - 1];
      const uint32_t before = m_actors.size();
      removeActor(actor);
      if (m_actors.size() == before) m_actors.remove(before - 1);
    }
  }
  SetHeap heap(kHeapGeneral);
  for (uint32_t i = 0; i < count && !s.hasFailed(); ++i) {
    PhysicsActor* actor = new PhysicsActor(nullptr);
    m_ownedActors.add(actor);
    m_actors.add(actor);
    actor->serialize(s);
  }
}
