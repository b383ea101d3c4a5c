#pragma once
// Shared by the game framework tests: a data folder of state XML written per test, the resource
// and UI classes, a recording screen class registered as "TestScreen", and frames run through the
// EventManager as the kernel runs them (StateManager first, then the input managers the screens
// create, then the GameManager).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/KeyboardManager.h"
#include "engine/kernel/input/StylusManager.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameState.h"
#include "game/framework/GameUIManager.h"
#include "game/framework/ProfileManager.h"
#include "tests/game/GameTestText.h"
#include "tests/support/TempDir.h"

inline TavWString wide(const char* s) { return TavWString(s); }

// What the recording screens did, in order, shared by all of them.
inline std::vector<std::string>& screenLog() {
  static std::vector<std::string> s_log;
  return s_log;
}

// A game screen that builds itself from "States/<parameters>.xml" with the standard layers
// "GameLayer" and "CursorLayer" (the parameter string names the file), logs its life, its UI
// events and commands and the feedback sounds it plays instead of playing them.
class TestScreen : public GameState {
public:
  TestScreen() {
    setGameLayerName(wide("GameLayer"));
    setMainLayerName(wide("CursorLayer"));
  }
  ~TestScreen() override { screenLog().push_back("~" + label()); }
  const char* getClassName() const override { return "TestScreen"; }
  void enter() override { screenLog().push_back(label() + ".enter"); }
  void suspend(bool removeLayers) override {
    screenLog().push_back(label() + (removeLayers ? ".suspend(remove)" : ".suspend"));
    GameState::suspend(removeLayers);
  }
  void resume() override {
    screenLog().push_back(label() + ".resume");
    GameState::resume();
  }
  void refresh() override {
    screenLog().push_back(label() + ".refresh");
    GameState::refresh();
  }
  void load() override { screenLog().push_back(label() + ".load"); }
  void initState() override {
    screenLog().push_back(label() + ".initState");
    if (!m_params.isEmptyString()) {
      initFromXML(TavWString("States/") + m_params + ".xml");
      addLayers();
    }
  }
  void onUIEvent(UIEvent* event) override { events.push_back(narrow(event->m_event) + "@" + narrow(event->m_target)); }
  void onUICommand(UICommand* command) override {
    events.push_back("command:" + narrow(command->m_command));
    GameState::onUICommand(command);
  }
  void playFeedbackSound(const TavWString& name) override { sounds.push_back(narrow(name)); }

  std::string label() const { return m_params.isEmptyString() ? std::string("screen") : narrow(m_params); }
  UILayer* layer(const char* id) const { return m_pUIManager->getLayer(wide(id)); }
  using GameState::m_effects;

  std::vector<std::string> events;
  std::vector<std::string> sounds;
};

class FrameworkTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Started when not running: another suite of the program (a shell's) may have taken the
    // modules down since.
    FactoryManager* factories = FactoryManager::getInstance();
    if (!factories->isRegistered(hashString("DataResource"))) initResourceModule();
    if (!factories->isRegistered(hashString("XmlResource"))) initPlatformModule();
    XmlResource::setRootElementName(wide("TAV"));
    XmlResource::setSecondaryRootElementName(wide("ZRT"));
    if (!factories->isRegistered(hashString("UILayer"))) registerUIClasses();
    if (!factories->isRegistered(hashString("TestScreen"))) {
      new ClassFactoryInstance<TestScreen>(hashString("TestScreen"));
    }
    ResourceManager* resources = ResourceManager::getInstance();
    resources->setDataPath(TavWString((m_data.path() + "/").c_str()));
    resources->setUserPath(TavWString((m_user.path() + "/").c_str()));
    ProfileManager::destroyInstance();
    GameUIManager::setDeliveryHold(1);
    screenLog().clear();
    // The StateManager first, as the shell makes it.
    StateManager::getInstance()->setAutoResourceLevels(true);
  }
  void TearDown() override {
    StateManager::destroyInstance();
    GameManager::destroyInstance();
    GraphicsManager::destroyInstance();
    EventManager::destroyInstance();
    ProfileManager::destroyInstance();
    ResourceManager* resources = ResourceManager::getInstance();
    resources->unloadResourceLevel(0, false);
    // The level the screens of this test left current: the next test's packages load at 0.
    resources->setResourceLevel(0);
    resources->setDataPath(TavWString());
    resources->setUserPath(TavWString());
    setGlobalPause(false);
    GameState::setGlowHidden(false);  // a screen of this test may have held the glow hidden
  }

  // Writes a state XML: "States/<name>.xml" holding a UIManager of that id with the layers given.
  void writeState(const std::string& name, const std::string& body, const std::string& id = "") {
    m_data.write("States/" + name + ".xml", "<TAV><UIManager id=\"" + (id.empty() ? name : id) + "\">" + body +
                                                 "</UIManager></TAV>");
  }
  void loadStates() { ResourceManager::getInstance()->loadPackage(wide("States"), true, false); }

  // One frame as the kernel runs it (without a GraphicsManager in the list).
  void frame(uint32_t ms = 16) { EventManager::getInstance()->update(ms); }
  void frames(int n, uint32_t ms = 16) {
    for (int i = 0; i < n; ++i) frame(ms);
  }

  static StateManager* sm() { return StateManager::getInstance(); }
  static GameManager* gm() { return GameManager::getInstance(); }
  // The GameManager on the update list, as the root state puts it there.
  static GameManager* listedGameManager() {
    GameManager* manager = GameManager::getInstance();
    if (!EventManager::getInstance()->containsManager(manager)) EventManager::getInstance()->addManager(manager);
    return manager;
  }
  static TestScreen* current() { return dynamic_cast<TestScreen*>(sm()->getCurrentState()); }
  static TestScreen* push(const char* params, const char* below = "belowstate") {
    return dynamic_cast<TestScreen*>(gm()->pushState(hashString("TestScreen"), wide(below), wide(params)));
  }
  static std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(screenLog());
    return out;
  }

  TempDir m_data;
  TempDir m_user;
};
