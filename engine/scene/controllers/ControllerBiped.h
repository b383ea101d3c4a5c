#pragma once
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/scene/controllers/ControllerBase.h"

class ActorBiped;
class ControlPath;

// Steers an ActorBiped by posting controller messages to it. Each command ends any path
// following and posts one message; in the controller pass (update) the frame's messages, in
// order, become the actor's target, step distance and pending movement state (a later message
// of the frame overrides an earlier one):
//
//   type  command                          payload        effect
//   1     stop                             none           stand (0), unless standing or a state is pending
//   2     turnTo, turnTowards              point (x, z)   target; turn (1)
//   3     walkTo, walkInDirection          point          target; walk (2)
//   4     runTo, runInDirection, paths     point          target; run (3)
//   5     stepBack                         distance       step distance; step back (4)
//   6     stepRight                        distance       step distance; step right (5)
//   7     stepLeft                         distance       step distance; step left (6)
// A state already current is not requested again; other types are ignored.
//
// The path and arrival pass (preUpdate): while walking or running, a path moves on to its next
// point each time the actor arrives (a repeating path starts again at its first point, another
// ends with stop); without a path, arrival stops the actor; a finished step stops it too.
//
// The actor must be an ActorBiped: setActor refuses any other kind, with a log line, and a
// controller without an actor does nothing. The path belongs to the actor.
class ControllerBiped : public ControllerBase {
public:
  enum MessageType : int32_t {
    kStop = 1,
    kTurn = 2,
    kWalk = 3,
    kRun = 4,
    kStepBack = 5,
    kStepRight = 6,
    kStepLeft = 7,
  };
  // How far ahead the direction commands aim.
  static constexpr float kDirectionReach = 100.0f;
  // Directions shorter than this post nothing.
  static constexpr float kShortestDirection = 0.0001f;
  // The message index of a command that posted nothing.
  static constexpr uint32_t kNoMessage = 0xFFFFFFFFu;

  ControllerBiped() : m_pPath(nullptr), m_iPathIndex(0), m_bUserFlag(false) {}
  ~ControllerBiped() override {}

  TAV_CLASS_NAME(ControllerBiped)

  void preUpdate(float dt) override;
  void update(float dt) override;
  void setActor(ActorBase* actor) override;
  // The actor is in any state but standing (also none).
  virtual bool isBusy() const;

  // Commands: the index of the posted message (kNoMessage without an actor).
  uint32_t stop();
  uint32_t turnTo(const TavVector2D& point);
  uint32_t walkTo(const TavVector2D& point);
  uint32_t runTo(const TavVector2D& point);
  uint32_t stepBack(float distance);
  uint32_t stepRight(float distance);
  uint32_t stepLeft(float distance);
  // Aim 100 units away from the main body's ground position; false when nothing was posted
  // (no main body, the body's own position, a direction shorter than 0.0001).
  bool turnTowards(const TavVector2D& point);
  bool walkInDirection(const TavVector2D& direction);
  bool runInDirection(const TavVector2D& direction);
  // Runs along the actor's control path of that id: from the first point on when
  // fromCurrentPosition, else the main body is put on the first point and runs from there to the
  // second. Refused, with a log line, for an unknown id, a path too short for the way asked
  // (one point, two when not from the current position) or a missing main body.
  bool followPath(const TavWString& pathId, bool fromCurrentPosition);
  void clearPath() {
    m_pPath = nullptr;
    m_iPathIndex = 0;
  }
  // With a path: at its last point of a path that does not repeat, and arrived; without one,
  // arrived.
  bool isDone() const;

  ActorBiped* getBiped() const;
  const ControlPath* getPath() const { return m_pPath; }
  int32_t getPathIndex() const { return m_iPathIndex; }
  bool getUserFlag() const { return m_bUserFlag; }
  void setUserFlag(bool flag) { m_bUserFlag = flag; }

private:
  uint32_t postPoint(int32_t type, const TavVector2D& point);
  uint32_t postDistance(int32_t type, float distance);
  // runTo the ground position of the path point at the index, keeping the path.
  void runToPathPoint();
  // The main body's ground position; false without one.
  bool groundPosition(TavVector2D& out) const;

  ControlPath* m_pPath;  // the actor's
  int32_t m_iPathIndex;
  bool m_bUserFlag;
};
