#include "engine/kernel/debug/ConsoleManager.h"

#include "engine/core/object/Task.h"
#include "engine/kernel/debug/ConsoleLayer.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/debug/PerfMonitor.h"

namespace {
ConsoleManager* s_pInstance = nullptr;
}

ConsoleManager* ConsoleManager::getInstance() {
  if (!s_pInstance) s_pInstance = new ConsoleManager();
  return s_pInstance;
}

ConsoleManager* ConsoleManager::peekInstance() { return s_pInstance; }

void ConsoleManager::destroyInstance() {
  EventManager::retireInstance(s_pInstance);  // the list's reference is normally the last one
}

ConsoleManager::ConsoleManager()
    : m_iFrameCount(0), m_fFramesPerSecond(0.0f), m_fElapsed(0.0f), m_pActive(m_layers.end()) {
  setPriority(2000);
  if (!s_pInstance) s_pInstance = this;
  EventManager::getInstance()->addManager(this);
}

ConsoleManager::~ConsoleManager() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

void ConsoleManager::registerLayer(ConsoleLayerBase* layer) {
  if (!layer) return;
  m_layers.pushBack(layer);
  if (m_pActive == m_layers.end()) {
    m_pActive = m_layers.begin();
    m_pActive->value->setActive(true);
  }
}

void ConsoleManager::unregisterLayer(ConsoleLayerBase* layer) {
  LayerList::Node* node = m_layers.find(layer);
  if (node == m_layers.end()) return;
  if (node == m_pActive) {
    layer->setActive(false);
    m_pActive = m_layers.next(node);
    if (m_pActive != m_layers.end()) m_pActive->value->setActive(true);
  }
  m_layers.erase(node);
}

ConsoleLayerBase* ConsoleManager::getActiveLayer() const {
  return m_pActive != m_layers.end() ? m_pActive->value : nullptr;
}

void ConsoleManager::update(uint32_t dt) {
  const float seconds = millisecondsToSeconds(dt);
  ++m_iFrameCount;
  m_fElapsed += seconds;
  if (m_iFrameCount >= 10) {
    if (m_fElapsed > 0.0f) m_fFramesPerSecond = 10.0f / m_fElapsed;
    m_iFrameCount = 0;
    m_fElapsed = 0.0f;
  }
  rollPerfMonitor();
}
