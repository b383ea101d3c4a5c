// The 2D actor: 2D graphics actors owned by name, its own pending-state machine and clock,
// messages cleared by update, and the neutral answers of an actor without 3D holders.
#include <gtest/gtest.h>

#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "tests/support/LogCapture.h"

namespace {

// -1 means no state in both the current and the pending slot. The class id equals the hash of the
// class name, so the two have to change together.
TEST(ActorBase2D, ConstructedWithoutAState) {
  ActorBase2D actor;
  EXPECT_EQ(actor.getState(), -1);
  EXPECT_EQ(actor.getPendingState(), -1);
  EXPECT_TRUE(actor.isStateUnset());
  EXPECT_EQ(actor.getTimeInState(), 0.0f);
  EXPECT_STREQ(actor.getBehavior(), "");
  EXPECT_STREQ(actor.getBehaviorParam(), "");
  EXPECT_EQ(actor.getClassID(), hashString("ActorBase2D"));
  EXPECT_STREQ(actor.getClassName(), "ActorBase2D");
}

// Records the hook calls of a state switch.
class HookedActor2D : public ActorBase2D {
public:
  // onStateChanging is handed the state to come and onStateChanged the one just left, so a first
  // switch to 4 logs "changing 4;changed -1;".
  void onStateChanging(int32_t newState) override { log += "changing " + std::to_string(newState) + ";"; }
  void onStateChanged(int32_t oldState) override { log += "changed " + std::to_string(oldState) + ";"; }
  std::string log;
};

// A request waits in the pending slot until updateState applies it, sets the clock to 0 and
// empties the slot. The dt of the switching frame is not counted: the first step passes 0.5 and
// reads 0, the second passes 0.5 and reads 0.5. The mark for no request is -2 because -1 already
// means no state.
TEST(ActorBase2D, PendingStatesApplyAtTheNextUpdateState) {
  struct Step {
    int setState;     // -2: none
    float dt;
    int state;        // after updateState
    float clock;
    const char* hooks;
  } steps[] = {
      {4, 0.5f, 4, 0.0f, "changing 4;changed -1;"},
      {-2, 0.5f, 4, 0.5f, ""},
      {2, 0.25f, 2, 0.0f, "changing 2;changed 4;"},
      {-2, 0.016f, 2, 0.016f, ""},
      {-2, 0.016f, 2, 0.032f, ""},
      {2, 0.1f, 2, 0.0f, "changing 2;changed 2;"},  // the same state is still a switch
  };
  HookedActor2D actor;
  for (const Step& s : steps) {
    if (s.setState != -2) actor.setState(s.setState);
    // Cleared after setState, so the expected text covers the hook calls of updateState alone.
    actor.log.clear();
    actor.updateState(s.dt);
    EXPECT_EQ(actor.getState(), s.state);
    EXPECT_EQ(actor.getPendingState(), -1);
    EXPECT_NEAR(actor.getTimeInState(), s.clock, 1e-6f);
    EXPECT_EQ(actor.log, s.hooks);
    EXPECT_FALSE(actor.isStateUnset());
  }
  // Two requests before one update: the second wins, the hooks run once.
  actor.setState(5);
  actor.setState(6);
  actor.log.clear();
  actor.updateState(0.1f);
  EXPECT_EQ(actor.getState(), 6);
  EXPECT_EQ(actor.log, "changing 6;changed 2;");
  // updateState dropped this flag; markStateUnset raises it again without a reset.
  actor.markStateUnset();
  EXPECT_TRUE(actor.isStateUnset());
}

// Time moves in updateState and messages go in update: the 0.5 passed to update leaves state 3 and
// its clock of 0 alone. postMessage returns the index of the new entry, and a message posted by
// its bare type has a zero first payload entry.
TEST(ActorBase2D, UpdateClearsTheMessagesOnly) {
  ActorBase2D actor;
  actor.setState(3);
  actor.updateState(0.0f);
  ControllerMessage message(7);
  message.setFloat(0, 2.5f);
  EXPECT_EQ(actor.postMessage(message), 0u);
  EXPECT_EQ(actor.postMessage(9), 1u);
  ASSERT_EQ(actor.getMessages().size(), 2u);
  EXPECT_EQ(actor.getMessages()[0].type, 7);
  EXPECT_EQ(actor.getMessages()[0].getFloat(0), 2.5f);
  EXPECT_EQ(actor.getMessages()[1].type, 9);
  EXPECT_EQ(actor.getMessages()[1].payload[0], 0u);
  actor.update(0.5f);
  EXPECT_EQ(actor.getMessages().size(), 0u);
  EXPECT_EQ(actor.getState(), 3);
  EXPECT_EQ(actor.getTimeInState(), 0.0f);
}

TEST(ActorBase2D, GraphicsActorsByNameDuplicatesAndRemoval) {
  GxLayer2D layer;
  GxActor2DRect* first = new GxActor2DRect();
  GxActor2DRect* second = new GxActor2DRect();
  GxActor2DRect* kept = new GxActor2DRect();
  // A deleted rect takes itself off the layer, so the layer's count shows the deletions: 3 at
  // first, 2 after the duplicate, 1 after the actor's end and 0 after the last delete.
  for (GxActor2DRect* a : {first, second, kept}) layer.addActor(a);
  {
    ActorBase2D actor;
    actor.addGraphicsActor(first, TavWString("body"));
    // Capturing starts after the first insertion, so the messages found can come from the
    // duplicate alone.
    LogCapture log;
    actor.addGraphicsActor(second, TavWString("body"));  // deleted: it also leaves the layer
    EXPECT_TRUE(log.contains("Error inserting GraphicsActor, possible duplicate key value?"));
    EXPECT_TRUE(log.contains("engine/scene/actors/ActorBase2D.cpp("));
    EXPECT_EQ(layer.getActors().count(), 2u);
    EXPECT_EQ(actor.findGraphicsActor(TavWString("body")), first);
    EXPECT_EQ(actor.getGraphicsActors().count(), 1u);

    actor.addGraphicsActor(kept, TavWString("hat"));
    EXPECT_TRUE(actor.removeGraphicsActor(kept));
    EXPECT_FALSE(actor.removeGraphicsActor(kept));
    EXPECT_EQ(actor.findGraphicsActor(TavWString("hat")), nullptr);
    EXPECT_FALSE(actor.removeGraphicsActor(TavWString("hat")));
    EXPECT_EQ(actor.findGraphicsActor(TavWString("none")), nullptr);
  }
  // The actor's end deleted the one it still owned; the removed one is still drawn by the layer.
  EXPECT_EQ(layer.getActors().count(), 1u);
  EXPECT_EQ(kept->getLayer(), &layer);
  // Removal handed this rect back to the test, which deletes it while the layer it refers to still
  // lives.
  delete kept;
  EXPECT_EQ(layer.getActors().count(), 0u);
}

TEST(ActorBase2D, RemovalByNameUnlinksWithoutDeleting) {
  // Declared before the actor, the rect outlives it; the actor must have let go of it by then, as
  // its end deletes the graphics actors it still holds.
  GxActor2DRect rect;
  ActorBase2D actor;
  actor.addGraphicsActor(&rect, TavWString("r"));
  EXPECT_TRUE(actor.removeGraphicsActor(TavWString("r")));
  EXPECT_EQ(actor.getGraphicsActors().count(), 0u);
}  // the rect lives on the stack: a delete by the actor would be caught by the sanitizer

TEST(ActorBase2D, NeutralAnswersOfAnActorWithoutHolders) {
  ActorBase2D actor;
  TavList<GxAnim::TriggeredEvent> events;
  EXPECT_FALSE(actor.getTriggeredEvents(events, 1));
  actor.startAnimation("walk", false);
  EXPECT_EQ(actor.getPosition(), TavVector3D());
}

TEST(ActorBase2D, ResetKeepsNameAndBehaviourParameter) {
  ActorBase2D actor;
  actor.setName(TavWString("crab"));
  actor.setBehavior("scuttle");
  actor.setBehaviorParam("fast");
  actor.setState(1);
  // Two updates are needed: the first applies state 1 with the clock at 0, the second brings the
  // clock to 0.5, so the reset has a running clock to clear.
  actor.updateState(0.5f);
  actor.updateState(0.5f);
  actor.postMessage(1);
  actor.addGraphicsActor(new GxActor2DRect(), TavWString("shell"));
  EXPECT_STREQ(actor.getBehavior(), "scuttle");
  actor.reset();
  EXPECT_EQ(actor.getState(), -1);
  EXPECT_TRUE(actor.isStateUnset());
  EXPECT_EQ(actor.getTimeInState(), 0.0f);
  EXPECT_EQ(actor.getMessages().size(), 0u);
  EXPECT_EQ(actor.getGraphicsActors().count(), 0u);
  // The behaviour goes while its parameter stays, so an actor given a new behaviour after a reset
  // still has the old parameter unless that is set again.
  EXPECT_STREQ(actor.getBehavior(), "");
  EXPECT_STREQ(actor.getBehaviorParam(), "fast");
  EXPECT_TRUE(actor.getName() == TavWString("crab"));
}

}  // namespace
