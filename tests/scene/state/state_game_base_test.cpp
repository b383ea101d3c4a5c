// The game-play state through the real StateManager and kernel on the manual clock: the start-up
// gate, the frame order, pausing, the pause menu, slow motion, recording and replay, the world's
// lifetime, the registries and the active camera, destroying actors and finding targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/kernel/EventManager.h"
#include "engine/kernel/input/KeyboardManager.h"
#include "engine/scene/cameras/CameraBase.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/scene/state/StateGameTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace state_test;
using Steps = std::vector<std::string>;

namespace {

// A pause menu: answers through the game state's result and pops itself, kept by its owner.
class TestPauseMenu : public State {
public:
  explicit TestPauseMenu(int32_t* result) : m_pResult(result) {}
  void enter() override { steps().push_back("menu.enter"); }
  void suspend(bool) override {}
  void resume() override {}
  void update(float) override {
    if (answer < 0) return;
    *m_pResult = answer;
    answer = -1;
    StateManager::getInstance()->popState(false);
  }
  void load() override { steps().push_back("menu.load"); }
  bool isLoading() override { return false; }
  int32_t answer = -1;

private:
  int32_t* m_pResult;
};

int count(const Steps& steps, const std::string& step) {
  return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

}  // namespace

TEST_F(GameStateTest, PauseMenuResultIsLookedAtFromTheEleventhUpdate) {
  push(new GameState());
  float dt = 0.016f;
  game->setPaused(true, dt);
  *game->getPauseMenuResultAddress() = StateGameBase::kPauseMenuContinue;
  for (int update = 1; update <= 10; ++update) {
    frame();
    EXPECT_TRUE(game->isPaused()) << update;
  }
  EXPECT_EQ(0u, game->gameDts.size());
  frame();
  EXPECT_FALSE(game->isPaused());
  EXPECT_EQ(1u, game->gameDts.size());
  EXPECT_EQ(StateGameBase::kStartupUpdates, game->getUpdateCount());
}

TEST_F(GameStateTest, FrameRunsControllersInTwoPassesThenActorsByIdThenCameraThenGame) {
  push(new GameState());
  ASSERT_TRUE(game->addActor(new RecordingActor("b"), TavWString("B")));
  ASSERT_TRUE(game->addActor(new RecordingActor("a"), TavWString("A")));
  ASSERT_TRUE(game->addController(new RecordingController("c2"), TavWString("C2")));
  ASSERT_TRUE(game->addController(new RecordingController("c1"), TavWString("C1")));
  frame();
  EXPECT_EQ(steps(), (Steps{"delayed", "c1.pre", "c2.pre", "c1.update", "c2.update", "a.state", "a.update",
                            "b.state", "b.update", "camera", "game"}));
}

TEST_F(GameStateTest, PausingTwiceSavesOnceAndUnpauseUsesThePausedFrameTime) {
  push(new GameState());
  passStartup();
  game->getPhysicsManager();  // none without reinitState
  game->reinitState(TavWString("Scene/None.xml"));
  PhysicsManager* world = game->getPhysicsManager();
  ASSERT_NE(nullptr, world);
  world->setTimeScale(0.75f);
  graphics->setTimeScale(1.0f);

  LogCapture log;
  float pauseDt = 0.02f;
  game->setPaused(true, pauseDt);
  world->setTimeScale(0.3f);  // a second pause must not save this
  float again = 0.5f;
  game->setPaused(true, again);
  EXPECT_EQ(1, scene_test::occurrences(log.debugger() + log.stdOut(), "PAUSED+++"));
  EXPECT_FLOAT_EQ(0.5f, again);  // a pause while paused leaves the caller's time alone
  frame(40);
  EXPECT_EQ(0u, game->gameDts.size());

  // The pause menu continues: the world runs this frame with the time saved at the pause.
  *game->getPauseMenuResultAddress() = StateGameBase::kPauseMenuContinue;
  frame(50);
  EXPECT_FALSE(game->isPaused());
  ASSERT_EQ(1u, game->gameDts.size());
  EXPECT_FLOAT_EQ(0.02f, game->gameDts[0]);
  EXPECT_FLOAT_EQ(1.0f, world->getTimeScale());  // restored to 0.75, then the frame's check
  float unpause = 0.1f;
  log.clear();
  game->setPaused(false, unpause);
  EXPECT_FALSE(log.contains("UNPAUSED"));
  EXPECT_FLOAT_EQ(0.1f, unpause);
}

TEST_F(GameStateTest, EscapePushesThePauseMenuAndQuitPopsTheState) {
  push(new GameState());
  TestPauseMenu* menu = new TestPauseMenu(game->getPauseMenuResultAddress());
  game->setPauseMenu(menu);
  passStartup();

  KeyboardManager::getInstance()->queueKeyEvent(KeyEvent(kKeyEscape, KeyEvent::Pressed, 0));
  frame();  // the keyboard hands the key over after the state's update
  frame();  // the request: paused, the menu pushed on the pending flag
  EXPECT_TRUE(game->isPaused());
  EXPECT_FALSE(game->isPauseMenuPending());
  EXPECT_EQ(count(steps(), "menu.load"), 1);
  frame();
  EXPECT_EQ(menu, states->getCurrentState());

  // Continue (by Escape, which the game state hears too): the menu pops itself and the game
  // runs again, without asking for the menu once more.
  KeyboardManager::getInstance()->queueKeyEvent(KeyEvent(kKeyEscape, KeyEvent::Pressed, 0));
  frame();
  menu->answer = StateGameBase::kPauseMenuContinue;
  frame();
  frame();
  EXPECT_EQ(game, states->getCurrentState());
  steps().clear();
  frame();
  EXPECT_FALSE(game->isPaused());
  EXPECT_EQ(1, count(steps(), "game"));
  EXPECT_FALSE(game->isPauseMenuPending());
  EXPECT_EQ(game, states->getCurrentState());

  // Quit: the state pops itself with deletion; nothing after the result runs.
  *game->getPauseMenuResultAddress() = StateGameBase::kPauseMenuQuit;
  steps().clear();
  frame();
  EXPECT_EQ(0, count(steps(), "game"));
  frame();
  EXPECT_EQ(1, count(steps(), "game.deleted"));
  EXPECT_EQ(1, count(steps(), "root.resume"));
}

TEST_F(GameStateTest, SlowMotionScalesTheWorldTimeAndKeepsTheManagersAtTheFactor) {
  push(new GameState("Scene/None.xml"));
  passStartup();
  PhysicsManager* world = game->getPhysicsManager();

  game->setSlowMotion(0.5f, 0.0f);
  for (int i = 0; i < 3; ++i) frame(40);
  ASSERT_EQ(3u, game->gameDts.size());
  for (float dt : game->gameDts) EXPECT_FLOAT_EQ(0.02f, dt);
  EXPECT_FLOAT_EQ(0.5f, world->getTimeScale());
  EXPECT_FLOAT_EQ(0.5f, graphics->getTimeScale());
  EXPECT_FLOAT_EQ(0.5f, game->getSlowMotionFactor());

  // A factor of 0 stops the world update altogether.
  game->gameDts.clear();
  game->setSlowMotion(0.0f, 0.0f);
  frame(40);
  EXPECT_EQ(0u, game->gameDts.size());

  // Cleared: full speed again.
  game->clearSlowMotion();
  frame(40);
  ASSERT_EQ(1u, game->gameDts.size());
  EXPECT_FLOAT_EQ(0.04f, game->gameDts[0]);
  EXPECT_FLOAT_EQ(1.0f, world->getTimeScale());
  EXPECT_FLOAT_EQ(1.0f, game->getSlowMotionFactor());
}

TEST_F(GameStateTest, SlowMotionRampReachesItsTargetAfterTwoSeconds) {
  push(new GameState("Scene/None.xml"));
  passStartup();
  game->setSlowMotion(0.25f, 2.0f);
  EXPECT_FLOAT_EQ(1.0f, game->getSlowMotionFactor());  // the ramp starts at normal speed
  for (int i = 1; i <= 20; ++i) {
    frame(100);
    const float expected = i < 20 ? 1.0f - 0.75f * static_cast<float>(i) / 20.0f : 0.25f;
    EXPECT_NEAR(expected, game->getSlowMotionFactor(), 1e-4f) << i;
    EXPECT_NEAR(0.1f * expected, game->gameDts.back(), 1e-5f) << i;
  }
  // After the ramp the managers stay at the factor, frame after frame.
  for (int i = 0; i < 3; ++i) frame(100);
  EXPECT_FLOAT_EQ(0.25f, graphics->getTimeScale());
  EXPECT_FLOAT_EQ(0.25f, game->getPhysicsManager()->getTimeScale());
  EXPECT_NEAR(0.025f, game->gameDts.back(), 1e-6f);
  // The same factor again changes nothing.
  game->setSlowMotion(0.25f, 5.0f);
  frame(100);
  EXPECT_FLOAT_EQ(0.25f, game->getSlowMotionFactor());
}

TEST_F(GameStateTest, ReplaySkipsOneUpdateRunsAtHalfSpeedAndEnds) {
  push(new GameState("Scene/None.xml"));
  passStartup();
  GxLayer3D* layer = game->getLayer3D();
  game->setMode(3);
  game->startRecording();
  EXPECT_EQ(StateGameBase::kRecorderFrames, layer->getRecorderCapacity());
  EXPECT_FLOAT_EQ(StateGameBase::kReplaySpeed, layer->getReplaySpeed());
  // The GraphicsManager steps the layer after the state; without a window the test does.
  for (int i = 0; i < 10; ++i) {
    frame(100);
    layer->update(0.1f);
  }
  ASSERT_EQ(10u, layer->getRecordedFrameCount());

  game->startReplay();
  EXPECT_EQ(StateGameBase::kReplayMode, game->getMode());
  EXPECT_EQ(3, game->getPreviousMode());
  steps().clear();
  frame(100);  // the one skipped update
  EXPECT_EQ(0, count(steps(), "game") + count(steps(), "replay") + count(steps(), "delayed"));
  layer->update(0.1f);

  float first = 0.0f, last = 0.0f;
  layer->getRecordedTimeRange(first, last);
  float previous = layer->getReplayTime();
  int replayFrames = 0;
  while (layer->getPlaybackMode() == GxLayer3D::kReplaying && replayFrames < 100) {
    steps().clear();
    frame(100);
    if (layer->getPlaybackMode() != GxLayer3D::kReplaying) break;
    EXPECT_EQ(Steps{"replay"}, steps());  // no world update while the layer replays
    layer->update(0.1f);
    if (layer->getReplayTime() < last) {
      EXPECT_NEAR(previous + 0.05f, layer->getReplayTime(), 1e-4f);
    }
    previous = layer->getReplayTime();
    ++replayFrames;
  }
  // The replay reached the newest frame: the mode goes back and the world update runs again.
  EXPECT_EQ(GxLayer3D::kLive, layer->getPlaybackMode());
  EXPECT_EQ(3, game->getMode());
  EXPECT_EQ(1, count(steps(), "game"));
  EXPECT_GE(replayFrames, 17);
}

TEST_F(GameStateTest, OneWorldPerStateRetiredWhenTheStateGoes) {
  push(new GameState("Scene/None.xml"));
  PhysicsManager* world = game->getPhysicsManager();
  EventManager* managers = EventManager::getInstance();
  const uint32_t before = managers->getManagerCount();
  game->reinitState(TavWString("Scene/None.xml"));
  EXPECT_EQ(world, game->getPhysicsManager());
  EXPECT_EQ(before, managers->getManagerCount());
  EXPECT_TRUE(managers->containsManager(world));
  // The 3D layer is drawn by the GraphicsManager.
  bool drawn = false;
  for (auto* node = graphics->getActiveLayers().begin(); node != graphics->getActiveLayers().end();
       node = graphics->getActiveLayers().next(node)) {
    drawn = drawn || node->value == game->getLayer3D();
  }
  EXPECT_TRUE(drawn);

  states->popState(true);
  frame();
  EXPECT_EQ(1, count(steps(), "game.deleted"));
  EXPECT_FALSE(managers->containsManager(world));
  EXPECT_EQ(before - 1, managers->getManagerCount());
}

TEST_F(GameStateTest, RegistriesRefuseTakenIdsAndEraseWithoutDeleting) {
  push(new GameState("Scene/None.xml"));
  ActorBase* first = new ActorBase();
  ActorBase* second = new ActorBase();
  EXPECT_TRUE(game->addActor(first, TavWString("Hero")));
  EXPECT_FALSE(game->addActor(second, TavWString("Hero")));
  EXPECT_EQ("Hero", utf8(second->getName()));  // named even when refused
  EXPECT_EQ(first, game->findActor(TavWString("Hero")));
  EXPECT_TRUE(game->eraseActor(first));
  EXPECT_FALSE(game->eraseActor(first));
  EXPECT_FALSE(game->hasActor(first));
  EXPECT_TRUE(game->addActor(first, TavWString("Hero")));
  EXPECT_TRUE(game->eraseActor(TavWString("Hero")));
  delete first;
  delete second;

  ControllerBase* controller = new ControllerBase();
  EXPECT_TRUE(game->addController(controller, TavWString("C")));
  EXPECT_FALSE(game->addController(controller, TavWString("C")));
  EXPECT_EQ(controller, game->findController(TavWString("C")));
}

TEST_F(GameStateTest, SetActiveCameraCases) {
  push(new GameState("Scene/None.xml"));
  CameraBase* one = new CameraBase();
  CameraBase* two = new CameraBase();
  one->setId(TavWString("One"));
  two->setId(TavWString("Two"));
  ASSERT_TRUE(game->addCamera(one, TavWString("One")));
  ASSERT_TRUE(game->addCamera(two, TavWString("Two")));
  struct Case {
    const char* id;
    CameraBase* active;
    bool oneAttached;
    bool twoAttached;
  };
  const Case cases[] = {{"One", one, true, false},   {"One", one, true, false},
                        {"Two", two, false, true},   {"Nobody", nullptr, false, false},
                        {"Two", two, false, true}};
  for (const Case& c : cases) {
    game->setActiveCamera(TavWString(c.id));
    EXPECT_EQ(c.active, game->getActiveCamera()) << c.id;
    EXPECT_EQ(c.oneAttached, one->isAttached()) << c.id;
    EXPECT_EQ(c.twoAttached, two->isAttached()) << c.id;
  }
  // The active camera is updated and written into the layer each frame.
  two->setPosition(TavVector3D(1.0f, 2.0f, 3.0f));
  frame();
  EXPECT_EQ(1, count(steps(), "camera"));
  EXPECT_VEC3_NEAR(TavVector3D(1.0f, 2.0f, 3.0f), two->getCurrentPosition(), 1e-6f);
}

TEST_F(GameStateTest, DestroyActorClearsEveryReferenceToIt) {
  push(new GameState("Scene/None.xml"));
  ActorBase* actor = new ActorBase();
  ASSERT_TRUE(game->addActor(actor, TavWString("Crate")));
  ControllerBase* controller = new ControllerBase();
  controller->setActor(actor);
  ASSERT_TRUE(game->addController(controller, TavWString("Steer")));
  DelayedActor entry;
  entry.actor = actor;
  entry.position = TavVector3D(1000.0f, 0.0f, 0.0f);
  ASSERT_TRUE(game->addDelayedActor(entry));

  game->destroyActor(actor);
  EXPECT_EQ(nullptr, game->findActor(TavWString("Crate")));
  EXPECT_EQ(nullptr, controller->getActor());
  EXPECT_EQ(nullptr, game->getDelayedActors()[0].actor);
  game->destroyActor(nullptr);  // ignored
  frame();                       // nothing left points at the deleted actor
}

TEST_F(GameStateTest, DestroyActorLeavesNoTouchOrCollisionPointingAtIt) {
  push(new GameState("Scene/None.xml"));
  ActorBase* crate = new ActorBase();
  ActorBase* hero = new ActorBase();
  PhysicsActor* crateBody = scene_test::makeBody(TavVector3D(), crate);
  ASSERT_NE(nullptr, crate->addPhysicsActor(crateBody, TavWString("body")));
  ScenePhysicsActor* heroHolder = hero->addPhysicsActor(scene_test::makeBody(TavVector3D(), hero), TavWString("body"));
  ASSERT_TRUE(game->addActor(crate, TavWString("Crate")));
  ASSERT_TRUE(game->addActor(hero, TavWString("Hero")));
  // The hero touches the crate: it is in the hero's touch list and in its body's collisions.
  PhysicsActor* heroBody = heroHolder->getPhysicsActor();
  heroBody->addCollision(crateBody, 0.0f, 0.0f, TavVector3D(), TavVector3D(0.0f, 1.0f, 0.0f));
  heroHolder->updateOrientationBlend(0.016f);
  heroHolder->updateCollisionLists();
  ASSERT_EQ(crate, heroHolder->getEnteredActor(0));
  heroBody->addCollision(crateBody, 0.0f, 0.0f, TavVector3D(), TavVector3D(0.0f, 1.0f, 0.0f));

  game->destroyActor(crate);
  EXPECT_EQ(nullptr, heroHolder->getEnteredActor(0));
  EXPECT_EQ(0u, heroBody->getCollisions().size());
  // Renewing the lists reads nothing of the deleted body.
  heroHolder->updateOrientationBlend(0.016f);
  heroHolder->updateCollisionLists();
  EXPECT_EQ(nullptr, heroHolder->getEnteredActor(0));
  EXPECT_EQ(nullptr, heroHolder->getOngoingActor(0));
  EXPECT_EQ(nullptr, heroHolder->getLeftActor(0));
}

namespace {
// An actor standing at a point of the ground, facing +z turned by yaw.
ActorBase* placedActor(const TavVector3D& position, float yaw = 0.0f) {
  ActorBase* actor = new ActorBase();
  ScenePhysicsActor* holder = actor->addPhysicsActor(scene_test::makeBody(position), TavWString("body"));
  actor->setMainPhysicsActor(holder);
  actor->setTargetable(true);
  if (yaw != 0.0f) holder->getPhysicsActor()->setOrientation(scene_test::yaw(yaw));
  return actor;
}
}  // namespace

TEST_F(GameStateTest, FindTargetActorPrefersNearAndAheadWithinItsLimits) {
  push(new GameState("Scene/None.xml"));
  ActorBase* hero = placedActor(TavVector3D(0.0f, 0.0f, 0.0f));
  game->addActor(hero, TavWString("Hero"));
  game->addActor(placedActor(TavVector3D(0.0f, 0.0f, 5.0f)), TavWString("Ahead"));
  game->addActor(placedActor(TavVector3D(3.0f, 0.0f, 0.0f)), TavWString("Beside"));
  game->addActor(placedActor(TavVector3D(0.0f, 0.0f, -2.0f)), TavWString("Behind"));
  game->addActor(placedActor(TavVector3D(0.0f, 0.0f, 50.0f)), TavWString("Far"));
  ActorBase* untargetable = placedActor(TavVector3D(0.0f, 0.0f, 1.0f));
  untargetable->setTargetable(false);
  game->addActor(untargetable, TavWString("Ghost"));
  struct Case {
    float maxDistance, minFacing, facingWeight;
    bool targetableOnly;
    const char* expected;  // null: nothing qualifies
  };
  const Case cases[] = {
      {10.0f, 0.5f, 0.0f, true, "Ahead"},     // ahead only
      {10.0f, -1.0f, 0.0f, true, "Behind"},   // nearest of all around
      {10.0f, -1.0f, 0.0f, false, "Ghost"},   // the untargetable one counts too
      {10.0f, -1.0f, 1.5f, true, "Beside"},   // 3 - 0 beats 5 - 1.5 and 2 + 1.5
      {10.0f, -1.0f, 2.0f, true, "Ahead"},    // 5 - 2 ties 3 - 0: the earlier id wins
      {10.0f, -1.0f, 3.5f, true, "Ahead"},    // 5 - 3.5 beats 3 - 0
      {1.0f, -1.0f, 0.0f, true, nullptr},     // nothing that close
      {100.0f, 0.9f, 0.0f, true, "Ahead"},
  };
  for (const Case& c : cases) {
    ActorBase* found = game->findTargetActor(hero, c.maxDistance, c.minFacing, c.facingWeight, c.targetableOnly);
    EXPECT_EQ(c.expected ? std::string(c.expected) : std::string("<none>"),
              found ? utf8(found->getName()) : std::string("<none>"));
  }
}

TEST_F(GameStateTest, HomeMenuRequestPausesAndTheResumeDecidesWhatFollows) {
  push(new GameState("Scene/None.xml"));
  passStartup();
  // Request 0: paused in the home menu; request 2 leaves it.
  game->setHomeMenuRequest(0);
  frame();
  EXPECT_TRUE(game->isPaused());
  EXPECT_EQ(0, game->getHomeMenuState());
  game->setHomeMenuRequest(StateGameBase::kHomeMenuLeave);
  frame();
  EXPECT_FALSE(game->isPaused());

  // After a state on top went: from home-menu state 0 the pause ends at the next update ...
  game->setHomeMenuRequest(0);
  frame();
  game->resume();
  EXPECT_EQ(StateGameBase::kNoRequest, game->getHomeMenuState());
  frame();
  EXPECT_FALSE(game->isPaused());
  // ... from state 1 the state quits: popped and deleted.
  game->setHomeMenuRequest(1);
  frame();
  game->resume();
  EXPECT_EQ(StateGameBase::kHomeMenuLeave, game->getHomeMenuState());
  graphics->setRenderingEnabled(true);
  frame();
  EXPECT_FALSE(graphics->isRenderingEnabled());
  frame();
  EXPECT_EQ(1, count(steps(), "game.deleted"));
}
