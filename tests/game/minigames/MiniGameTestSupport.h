#pragma once
// Shared by the mini-game screen tests: a real window with the graphics up, the test game's class
// registered under its name, the common package's file, the menu screen the games are pushed over
// and the result screens, and pushing a game of a phase.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "game/framework/MiniGame.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/GLFixture.h"

// A file of the source tree (the sample data's pictures and sprites), whole.
inline std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The layers of the menu screen, and of a result screen without texts.
inline const char* plainScreenLayers() { return "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>"; }
// The layers of a result screen with its title and body texts.
inline const char* resultTextLayers() {
  return "<UILayer id=\"GameLayer\"><UIActor id=\"title\" class=\"UIActorText\"/>"
         "<UIActor id=\"body\" class=\"UIActorText\"/></UILayer><UILayer id=\"CursorLayer\"/>";
}

class MiniGameFixture : public FrameworkTest {
protected:
  struct Window : GLFixture {
    using GLFixture::SetUp;
    void TestBody() override {}
  };

  // The framework, the window and the graphics, the test game's class G as className, and the
  // common package's file. Each test's SetUp calls it first.
  template <class G>
  void setUpWindowAndGame(const char* className) {
    FrameworkTest::SetUp();
    m_window.SetUp();
    recordMainThreadId();
    if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
    GraphicsManager::getInstance()->initGraphics();
    if (!FactoryManager::getInstance()->isRegistered(hashString(className))) {
      new ClassFactoryInstance<G>(hashString(className));
    }
    m_data.write("MinigameCommon/common.xml", "<TAV/>");
  }

  // Copies a file of the sample data into the test's data folder under the same name.
  void copyData(const std::string& name) { m_data.write(name, sourceFile("data/" + name)); }

  // The menu screen and the result screens named, with the result layers given.
  void writeScreens(const std::string& resultLayers,
                    std::initializer_list<const char*> results = {"ResultScreenContinue"}) {
    writeState("menu", plainScreenLayers());
    for (const char* result : results) writeState(result, resultLayers);
  }

  // Loads the states (kept for the whole test, as the intro's are) and, when given, a package
  // that stays loaded as well; then the menu over the bottom screen, with the log taken.
  void startOnMenu(const char* keptPackage = nullptr) {
    ResourceManager* resources = ResourceManager::getInstance();
    resources->setResourceLevel(0);
    loadStates();
    if (keptPackage) resources->loadPackage(wide(keptPackage), false, false);
    listedGameManager();
    sm()->pushState(new TestScreen());  // the bottom screen
    frame();
    push("menu");
    frames(2);
    takeLog();
  }

  // Loads the state XML at path again (while no game is on the stack), after the test rewrote it.
  static void reloadState(const char* path) {
    ResourceManager* resources = ResourceManager::getInstance();
    const uint32_t level = resources->getResourceLevel();
    resources->unloadResource(wide(path));
    resources->setResourceLevel(0);
    resources->loadPackage(wide("States"), false, false);
    resources->setResourceLevel(level);
  }

  // Pushes the game registered as className with the phase over the menu and runs three frames;
  // the game is then the current screen.
  template <class G>
  G* pushMiniGame(const char* className, const char* phase) {
    gm()->setValue(wide("phase"), wide(phase));
    auto* game = dynamic_cast<G*>(gm()->pushState(hashString(className), wide("belowstate"), TavWString()));
    EXPECT_NE(game, nullptr);
    frames(3);
    EXPECT_EQ(sm()->getCurrentState(), game);
    return game;
  }
  // Frames of ms each until the game's skip wait is over, so that every update runs the game.
  void passSkipWait(MiniGame* game, uint32_t ms = 16) {
    while (game && game->getSkipDelayFrames() > 0) frame(ms);
  }

  static ProfileManager* profile() { return ProfileManager::getInstance(); }

  Window m_window;
};
