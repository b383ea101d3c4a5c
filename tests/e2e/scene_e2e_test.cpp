// The scene-state framework end to end: the shell in this process, on an X server of the test's
// own, with a root state that pushes a game-play state over the sample "Scene/" data. Its loading
// phase, its 2D actors on screen, the cursor following the X pointer, the biped running its
// control path with the world stepping, Escape pausing (bodies stay put) with the pause menu
// pushed, "Option(Continue)" resuming, a recorded stretch replayed, and "Option(Quit)" popping
// and deleting the state. The pane runtime that would turn clicks into pane commands does not
// exist on this platform, so the menu's commands are handed to it as that runtime would.
// Screenshots are kept in the build tree (e2e-artefacts/).
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/MainLoop.h"
#include "app/SDLApp.h"
#include "app/ShellModules.h"
#include "engine/files/CommonModule.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/StylusManager.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/controllers/ControllerBiped.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "engine/scene/state/StateGameBase.h"
#include "engine/scene/state/StateMessageBox.h"
#include "engine/scene/state/StatePauseMenu.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "tests/e2e/E2ESupport.h"

using namespace e2e;

namespace {

// What the game-play state saw, kept past its deletion.
struct Seen {
  int loadingCalls = 0;
  size_t loadingLayers = 0;      // the most loading layers listed while loading
  bool graphicsLoading = true;   // the GraphicsManager drew only its loading list throughout
  int gameUpdates = 0;
  bool deleted = false;
};
Seen g_seen;

class SceneE2EState : public StateGameBase {
public:
  SceneE2EState() {
    reinitState(TavWString("Scene/SampleState.xml"));
    setActiveCamera(TavWString("FollowCam"));
    // A few frames of loading screen before the state starts.
    setFramesToWait(5);
    // The player runs its patrol path.
    auto* controller = new ControllerBiped();
    controller->setActor(findActor(TavWString("Player")));
    if (!addController(controller, TavWString("PlayerControl"))) delete controller;
  }
  ~SceneE2EState() override { g_seen.deleted = true; }
  bool isLoading() override {
    const bool loading = StateGameBase::isLoading();
    if (loading) {
      ++g_seen.loadingCalls;
      if (GraphicsManager* graphics = GraphicsManager::peekInstance()) {
        g_seen.loadingLayers = std::max<size_t>(g_seen.loadingLayers, graphics->getLoadingLayers().count());
        g_seen.graphicsLoading = g_seen.graphicsLoading && graphics->isLoading();
      }
    }
    return loading;
  }
  void enter() override {
    StateGameBase::enter();
    if (auto* controller = dynamic_cast<ControllerBiped*>(StateGameBase::findController(TavWString("PlayerControl")))) {
      controller->followPath(TavWString("Patrol"), true);
    }
  }
  void updateGame(float) override { ++g_seen.gameUpdates; }
};

SceneE2EState* g_game = nullptr;

// The root: the common module, the packages the scene reads, then the game-play state.
class SceneRootState : public State {
public:
  static State* create() {
    initCommonModule();
    ResourceManager* resources = ResourceManager::getInstance();
    resources->loadPackage(TavWString("Framework"), false, false);
    resources->loadPackage(TavWString("Scene"), false, false);
    return new SceneRootState();
  }
  void enter() override {}
  // The push goes from the first update: a push from enter would meet the push completing.
  void update(float) override {
    if (m_bPushed) return;
    m_bPushed = true;
    ResourceManager::getInstance()->finishLoading();
    g_game = new SceneE2EState();
    StateManager::getInstance()->pushState(g_game);
  }
  void suspend(bool) override {}
  void resume() override { ++resumes; }
  void load() override {}
  bool isLoading() override { return false; }
  static inline int resumes = 0;

private:
  bool m_bPushed = false;
};

class SceneE2ETest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(server.display().empty());
    setenv("DISPLAY", server.display().c_str(), 1);
    env = environmentWith({"DISPLAY"}, {"DISPLAY=" + server.display()});
    artefacts = std::string(TAV_BINARY_DIR) + "/e2e-artefacts";
    mkdir(artefacts.c_str(), 0755);
    std::string data = std::string(TAV_DATA_DIR) + "/";
    char arg0[] = "game";
    char* argv[] = {arg0, data.data(), nullptr};
    setUpFolders(2, argv);
    setRootStateFactory(&SceneRootState::create);
    g_seen = Seen();
    g_game = nullptr;
    app = SDLApp::getInstance(false);
  }
  void TearDown() override {
    SDLApp::shutdown();
    setRootStateFactory(nullptr);
  }
  // Runs frames until done holds; false at the deadline.
  bool frameUntil(const std::function<bool()>& done, int deadlineMs = kGameDeadlineMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!done()) {
      if (Clock::now() > end) return false;
      SDL_Delay(5);
      runMainLoop(1);
    }
    return true;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      SDL_Delay(5);
      runMainLoop(1);
    }
  }
  // A tool run against the test's X server, waited for.
  int run(const std::vector<std::string>& args) {
    const pid_t pid = spawnProcess(args, env, nullptr);
    return pid > 0 ? endProcess(pid, kToolDeadlineMs) : -1;
  }
  // Keeps a screenshot; the number of pixels that are not black.
  size_t shot(const char* name) {
    const std::string file = artefacts + "/scene_" + name + ".ppm";
    EXPECT_EQ(0, run({TAV_XHELPER_PATH, "shot", "root", file})) << file;
    const std::string picture = slurp(file);
    // A binary PPM: "P6", the size, the maximum value, then RGB triples.
    size_t at = 0;
    for (int line = 0; line < 3 && at != std::string::npos; ++line) at = picture.find('\n', at + 1);
    if (at == std::string::npos) return 0;
    size_t lit = 0;
    for (size_t i = at + 1; i + 2 < picture.size(); i += 3) {
      if (picture[i] != 0 || picture[i + 1] != 0 || picture[i + 2] != 0) ++lit;
    }
    return lit;
  }
  // The player's body, where the world puts it.
  TavVector3D body() const {
    ActorBase* player = g_game->findActor(TavWString("Player"));
    ScenePhysicsActor* holder = player ? player->getMainPhysicsActor() : nullptr;
    PhysicsActor* physics = holder ? holder->getPhysicsActor() : nullptr;
    return physics ? physics->getPosition() : TavVector3D();
  }
  StatePauseMenu* menu() const { return dynamic_cast<StatePauseMenu*>(g_game->getPauseMenu()); }
  bool current(const State* state) const { return StateManager::getInstance()->getCurrentState() == state; }
  // Hands the pane of the pause menu's controller the command it carries, as a pane runtime does.
  void choose(const char* paneId) {
    GxUIBaseController* pause = menu()->findController(TavWString("Pause"));
    ASSERT_NE(nullptr, pause);
    GxActorUI* pane = pause->findPane(TavWString(paneId));
    ASSERT_NE(nullptr, pane);
    menu()->onPaneCommand(0, pane);
  }
  void pressEscape() {
    // The keyboard delivers to the shell's window, which has the focus on this bare server.
    EXPECT_EQ(0, run({"xdotool", "key", "Escape"}));
  }

  XServer server{"1024x768x24"};
  std::vector<std::string> env;
  std::string artefacts;
  SDLApp* app = nullptr;
};

}  // namespace

TEST_F(SceneE2ETest, SceneStateLoadsRunsPausesResumesReplaysAndQuits) {
  // Loading: the loading screen's layers are listed while the state's own draw nothing.
  ASSERT_TRUE(frameUntil([] { return g_game && StateManager::getInstance()->getCurrentState() == g_game; }));
  EXPECT_GT(g_seen.loadingCalls, 0);
  EXPECT_GT(g_seen.loadingLayers, 0u);
  EXPECT_TRUE(g_seen.graphicsLoading);
  ASSERT_TRUE(frameUntil([] { return g_seen.gameUpdates > 20; }));

  // The 2D actors are in their layer, and something is on screen.
  ActorBase2D* banner = g_game->findActor2D(TavWString("Banner"));
  ASSERT_NE(nullptr, banner);
  EXPECT_GT(banner->getGraphicsActors().count(), 0u);
  EXPECT_GT(shot("running"), 1000u);

  // The cursor actor follows the X pointer.
  EXPECT_EQ(0, run({"xdotool", "mousemove", "300", "200"}));
  UILayerPtr* cursorLayer = g_game->getUIManager()->findLayerPtr(TavWString("ZZZZZZZZ"));
  ASSERT_NE(nullptr, cursorLayer);
  auto cursorAt = [&](float x, float y) {
    UIActor* cursor = cursorLayer->m_pLayer ? cursorLayer->m_pLayer->findActor(TavWString("Cursor")) : nullptr;
    return cursor && cursor->getUIPosition().x == x && cursor->getUIPosition().y == y;
  };
  EXPECT_TRUE(frameUntil([&] { return cursorAt(300.0f, 200.0f); }));
  EXPECT_EQ(0, run({"xdotool", "mousemove", "640", "480"}));
  EXPECT_TRUE(frameUntil([&] { return cursorAt(640.0f, 480.0f); }));

  // The biped runs its path: the world moves its body.
  const TavVector3D start = body();
  ASSERT_TRUE(frameUntil([&] { return (body() - start).length() > 0.5f; }));

  // Escape: paused, the pause menu pushed; the bodies stay put while it is up.
  pressEscape();
  ASSERT_TRUE(frameUntil([&] { return menu() && current(menu()); }));
  EXPECT_TRUE(g_game->isPaused());
  const TavVector3D paused = body();
  ASSERT_TRUE(frameUntil([&] { return !menu()->findController(TavWString("Pause"))->isHidden(); }));
  frames(30);
  EXPECT_EQ(paused.x, body().x);
  EXPECT_EQ(paused.y, body().y);
  EXPECT_EQ(paused.z, body().z);
  shot("paused");

  // Continue: the menu pops itself (kept), the world runs again.
  choose("Continue");
  ASSERT_TRUE(frameUntil([&] { return current(g_game) && !g_game->isPaused(); }));
  ASSERT_TRUE(frameUntil([&] { return (body() - paused).length() > 0.2f; }));

  // A recorded stretch, replayed to its end.
  g_game->startRecording();
  const int recordedFrom = g_seen.gameUpdates;
  ASSERT_TRUE(frameUntil([&] { return g_seen.gameUpdates > recordedFrom + 30; }));
  EXPECT_GT(g_game->getLayer3D()->getRecordedFrameCount(), 0u);
  g_game->startReplay();
  EXPECT_EQ(StateGameBase::kReplayMode, g_game->getMode());
  ASSERT_TRUE(frameUntil([&] { return g_game->getMode() != StateGameBase::kReplayMode; }));
  shot("replayed");

  // A message box that freezes rendering while it opens: nothing reaches the screen until its
  // fourth update, then the frame changes (the suspended scene is no longer drawn).
  int32_t answer = -1;
  StateMessageBox* box = new StateMessageBox("MENU_QUIT_CONFIRM", nullptr, "MENU_PLAY", "MENU_QUIT", &answer);
  box->setFreezeRendering(true);
  StateManager::getInstance()->pushState(box);
  ASSERT_TRUE(frameUntil([&] { return current(box); }));
  box->showMessage();
  const std::string frozenFile = artefacts + "/scene_box_frozen.ppm";
  shot("box_frozen");
  const std::string frozen = slurp(frozenFile);
  int frozenUpdates = 0;
  while (box->isFreezingRendering() && frozenUpdates < 10) {
    EXPECT_FALSE(GraphicsManager::getInstance()->isRenderingEnabled());
    frames(1);
    ++frozenUpdates;
    if (box->isFreezingRendering()) {
      shot("box_frozen_again");
      EXPECT_EQ(frozen, slurp(artefacts + "/scene_box_frozen_again.ppm")) << "update " << frozenUpdates;
    }
  }
  EXPECT_EQ(4, frozenUpdates);
  EXPECT_TRUE(GraphicsManager::getInstance()->isRenderingEnabled());
  frames(2);
  shot("box_drawn");
  EXPECT_NE(frozen, slurp(artefacts + "/scene_box_drawn.ppm"));
  GxUIBaseController* popUp = box->findController(TavWString("PopUp"));
  ASSERT_NE(nullptr, popUp);
  box->onPaneCommand(0, popUp->findPane(TavWString("Button_1")));  // "Option(Yes)": popped and deleted
  ASSERT_TRUE(frameUntil([&] { return current(g_game); }));
  EXPECT_EQ(1, answer);

  // Escape again, the same menu, then Quit: the state is popped and deleted.
  pressEscape();
  ASSERT_TRUE(frameUntil([&] { return menu() && current(menu()); }));
  ASSERT_TRUE(frameUntil([&] { return !menu()->findController(TavWString("Pause"))->isHidden(); }));
  const int resumes = SceneRootState::resumes;
  choose("Quit");
  ASSERT_TRUE(frameUntil([] { return g_seen.deleted; }));
  EXPECT_TRUE(frameUntil([&] { return SceneRootState::resumes > resumes; }));
  EXPECT_EQ(1u, StateManager::getInstance()->getStateCount());
}
