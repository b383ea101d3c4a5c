#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector3D.h"

class ConstraintContact;
class PhysicsActor;

// The solver passes of one world step over contiguous rows.
//
// After the first pass has prepared every arbiter, the world hands each prepared contact to
// add, in the order the passes visit them (arbiters in key order, each one's contacts in list
// order). add copies what the passes read into one row (arms, normal, biases, masses, the
// accumulated impulse) and gives each body touched a slot. solve reads into the slots what an
// impulse changes (momentum, angular momentum and the velocities derived from them) with the
// inverse mass, world inverse inertia and locks, walks the rows and the slots only, with no
// call through a constraint or a body, then writes the accumulated impulses, friction
// directions and masses back to the contacts and the four quantities back to the bodies.
//
// Every row applies the arithmetic of ConstraintContact::applyImpulse and
// PhysicsActor::applyContactImpulse in the same order, and the rows of each body run in the
// order they were added (rows that share no moving body may run in another order: see
// schedule), so the results are the values the contacts and bodies would reach by themselves.
// Where the processor has four float lanes (SSE2), the rows of one level and kind run four at
// a time, one row in each lane, every lane taking the same operations in the same order.
// The arrays keep their storage from step to step: no allocation once they have grown to the
// largest step.
class ContactSolver {
public:
  ContactSolver() {}
  ContactSolver(const ContactSolver&) = delete;
  ContactSolver& operator=(const ContactSolver&) = delete;

  // Empties the rows and the slots for a new step.
  void begin();
  // One prepared contact between a and b. False when the arrays could not grow: the step's
  // passes must then run through the constraints themselves (call cancel, not solve).
  bool add(ConstraintContact* contact, PhysicsActor* a, PhysicsActor* b);
  // Reads the bodies' state, runs the passes over every row, writes the rows and the slots
  // back to the contacts and the bodies and empties them.
  void solve(uint32_t passes);
  // Forgets the rows without writing anything (the bodies keep their own state).
  void cancel();

  uint32_t getRowCount() const { return m_rows.size(); }
  // Kinds of row: between two bodies that move, or against a still body (both locks held, no
  // velocity), whose terms the passes leave out.
  enum RowKind : uint32_t { kRowMoving = 0, kRowStillB = 1, kRowStillA = 2, kRowKinds = 3 };
  uint32_t getBodyCount() const { return m_bodies.size(); }

  // Three components and a fourth lane kept at 0, as the rows and slots store them: plain
  // floats with a float's alignment, so any array's storage holds them. The passes load them
  // into a vector register through an unaligned load, work on the four lanes at once (each lane
  // takes the operations TavVector3D applies to its component, so the results are the same)
  // and store them back through an unaligned store. Never a reference to a vector type whose
  // alignment was lowered: a compiler may read one with an aligned move.
  struct Lanes {
    float v[4];
  };

  // What a pass reads and changes of one body.
  struct Body {
    Lanes velocity;               // derived from momentum
    Lanes angularVelocity;        // derived from angular momentum
    Lanes momentum;
    Lanes angularMomentum;
    Lanes inverseInertia[3];      // world inverse inertia, the columns of its upper 3 by 3
    float inverseMass;            // 0 while the position is locked
    bool lockPosition;
    bool lockOrientation;
    bool still;                   // both locks and no velocity: orders no row
    PhysicsActor* actor;
  };

  // What a pass reads and changes of one contact.
  struct Row {
    uint32_t a = 0, b = 0;          // body slots
    Lanes armA, armB;               // anchors from the centres, world
    Lanes normal;                   // from B towards A
    Lanes tangent;                  // friction direction of the last pass
    float bias = 0.0f;              // position-correction velocity
    float restitutionBias = 0.0f;   // bounce velocity target
    float normalMass = 0.0f;        // 1 / K along the normal
    float tangentMass = 0.0f;       // 1 / K along the friction direction
    float accumulated = 0.0f;       // accumulated normal impulse, never positive
    float friction = 0.0f;          // the pair's friction coefficient
    float inverseMassSum = 0.0f;    // 1/mA + 1/mB
    ConstraintContact* contact = nullptr;
  };

private:
  void loadBodies();
  // Orders the rows into m_ordered by level: a row's level is one past that of the last row
  // before it that shares a moving body with it, so rows of one level share no moving body and
  // their arithmetic can overlap, while the rows of each body keep their order (and the result
  // its bits). Within a level the rows are grouped by kind. False when the arrays
  // could not grow (the rows then run as added, every one in the full form).
  bool schedule();
  void store(const TavArray<Row>& rows);
  // The slot of a body, made on its first row (UINT32_MAX when the slots cannot grow).
  uint32_t slotOf(PhysicsActor* actor);

  TavArray<Row> m_rows;
  TavArray<Body> m_bodies;
  TavArray<Row> m_ordered;             // the rows by level
  TavArray<uint32_t> m_bodyLevels;     // per body: the level of its last row so far
  TavArray<uint32_t> m_rowLevels;      // per row: its level and kind
  TavArray<uint32_t> m_levelStarts;    // per level and kind: where its rows begin in m_ordered (then end)
};
