#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/Kernel.h"
#include "engine/kernel/StateManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/controllers/ControllerBase.h"
#include "engine/scene/state/StateGameBase.h"
#include "tests/scene/state/StateTestSupport.h"
#include "tests/support/ManualClock.h"

// A game-play state driven through the real StateManager and kernel on the manual clock.
namespace state_test {

inline std::vector<std::string>& steps() {
  static std::vector<std::string> s_steps;
  return s_steps;
}

// The state below the game-play state, so that it can be popped.
class RootState : public State {
public:
  void enter() override {}
  void suspend(bool) override {}
  void resume() override { steps().push_back("root.resume"); }
  void update(float) override {}
  void load() override {}
  bool isLoading() override { return false; }
};

class GameState : public StateGameBase {
public:
  explicit GameState(const char* xml = nullptr) {
    if (xml) reinitState(TavWString(xml));
  }
  ~GameState() override { steps().push_back("game.deleted"); }
  void updateGame(float dt) override {
    steps().push_back("game");
    gameDts.push_back(dt);
  }
  void updateDelayedActors(float dt) override {
    steps().push_back("delayed");
    StateGameBase::updateDelayedActors(dt);
  }
  void updateCamera(float dt) override {
    steps().push_back("camera");
    StateGameBase::updateCamera(dt);
  }
  void updateReplay(float dt) override {
    steps().push_back("replay");
    StateGameBase::updateReplay(dt);
  }
  void onActorAdded(ActorBase* actor) override { added.push_back(utf8(actor->getName())); }
  std::vector<float> gameDts;
  std::vector<std::string> added;
  using StateGameBase::m_iSpawnBudget;
};

class RecordingActor : public ActorBase {
public:
  explicit RecordingActor(const char* name) : m_name(name) {}
  void updateState(float dt) override {
    steps().push_back(m_name + ".state");
    ActorBase::updateState(dt);
  }
  void update(float dt) override {
    steps().push_back(m_name + ".update");
    ActorBase::update(dt);
  }

private:
  std::string m_name;
};

class RecordingController : public ControllerBase {
public:
  explicit RecordingController(const char* name) : m_name(name) {}
  void preUpdate(float) override { steps().push_back(m_name + ".pre"); }
  void update(float) override { steps().push_back(m_name + ".update"); }

private:
  std::string m_name;
};

// The kernel, the GraphicsManager and a root state, with the engine's base XML.
class GameStateTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { startModules(); }
  void SetUp() override {
    initPanesModule();
    steps().clear();
    StateBase::setLoadingFlag(false);
    assign(StateBase::kBaseXmlFile, "<State id='StateBase'/>");
    graphics = GraphicsManager::getInstance();
    // Nothing is drawn: a window left by an earlier test of the program would otherwise have
    // the GraphicsManager step the layers that the tests step by hand.
    graphics->setRenderingEnabled(false);
    states = StateManager::getInstance();
    states->setAutoResourceLevels(false);
    states->pushState(new RootState());
    frame();
  }
  void TearDown() override {
    stopKernel();
    EngineStrings::release();
    unassign(StateBase::kBaseXmlFile);
    shutdownPanesModule();
  }
  // Pushes the state and runs the frame that completes its push.
  void push(GameState* state) {
    game = state;
    states->pushState(state);
    frame();
    ASSERT_EQ(state, states->getCurrentState());
    steps().clear();
  }
  // One kernel frame of ms milliseconds.
  void frame(uint32_t ms = 16) {
    clock.advance(ms);
    Kernel::getInstance()->update(ms);
  }
  // Frames until the game-play state has been updated eleven times.
  void passStartup() {
    while (game->getUpdateCount() < StateGameBase::kStartupUpdates) frame();
    steps().clear();
    game->gameDts.clear();
  }

  ManualClock clock;
  GraphicsManager* graphics = nullptr;
  StateManager* states = nullptr;
  GameState* game = nullptr;
};

}  // namespace state_test
