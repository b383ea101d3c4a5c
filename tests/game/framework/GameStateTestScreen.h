#pragma once
// A game screen for the command and furniture tests: it builds itself from "States/<parameters>.xml"
// with the layers "GameLayer", "CursorLayer" and "LoadingLayer", keeps the base's handling of UI
// events and commands, and records the events that reach it and the sounds and music it would
// play instead of playing them. Registered as "CommandScreen".
#include <string>
#include <vector>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "tests/game/framework/FrameworkTestSupport.h"

class CommandScreen : public GameState {
public:
  CommandScreen() {
    setGameLayerName(wide("GameLayer"));
    setMainLayerName(wide("CursorLayer"));
    setLoadingLayerName(wide("LoadingLayer"));
  }
  static void registerClass() {
    if (!FactoryManager::getInstance()->isRegistered(hashString("CommandScreen"))) {
      new ClassFactoryInstance<CommandScreen>(hashString("CommandScreen"));
    }
  }
  const char* getClassName() const override { return "CommandScreen"; }
  void load() override {}
  void initState() override {
    if (m_params.isEmptyString()) return;
    initFromXML(TavWString("States/") + m_params + ".xml");
    addLayers();
  }
  void onUIEvent(UIEvent* event) override {
    events.push_back(narrow(event->m_event) + "@" + narrow(event->m_target));
    GameState::onUIEvent(event);
  }
  void playFeedbackSound(const TavWString&) override {}
  void playSoundEffect(const TavWString& name, int32_t loops, int32_t n) override {
    audio.push_back("playSound:" + narrow(name) + "," + std::to_string(loops) + "," + std::to_string(n));
  }
  void stopSoundEffect(const TavWString& name, int32_t fade) override {
    audio.push_back("stopSound:" + narrow(name) + "," + std::to_string(fade));
  }
  void playMusicTrack(const TavWString& name, int32_t loops, int32_t fade) override {
    audio.push_back("playMusic:" + narrow(name) + "," + std::to_string(loops) + "," + std::to_string(fade));
  }
  void stopMusicTrack(const TavWString& name, int32_t fade) override {
    audio.push_back("stopMusic:" + narrow(name) + "," + std::to_string(fade));
  }

  // Runs a command as a UI handler would deliver it.
  void command(const char* name, const char* param = nullptr, const char* target = "") {
    UICommand c(wide(name), wide(target), param);
    onUICommand(&c);
  }
  void event(const char* name, const char* target = "") {
    UIEvent e(wide(name), wide(target));
    onUIEvent(&e);
  }
  UILayer* layer(const char* id) const { return m_pUIManager->getLayer(wide(id)); }
  UIActor* actor(const char* layerId, const char* id) const {
    UILayer* l = layer(layerId);
    return l ? l->findActor(wide(id)) : nullptr;
  }
  UILayerPtr* entry(const char* id) const { return m_pUIManager->findLayerPtr(wide(id)); }
  void setStylus(float x, float y) { m_stylusPos.set(x, y); }
  void setTorchLevel(float level) { m_fTorchLevel = level; }
  void setFlies(int32_t showInterval, int32_t redStart, int32_t redInterval) {
    m_iShowInterval = showInterval;
    m_iRedStart = redStart;
    m_iRedInterval = redInterval;
  }
  void setSecondLayer(const char* id) { m_pSecondLayer = entry(id); }
  void setTooltipPos(float x, float y) { m_tooltipPos.set(x, y); }

  std::vector<std::string> events;
  std::vector<std::string> audio;
};

// Writes "States/<name>.xml": a UIManager of that id holding body.
inline std::string stateXml(const std::string& id, const std::string& body) {
  return "<TAV><UIManager id=\"" + id + "\">" + body + "</UIManager></TAV>";
}
