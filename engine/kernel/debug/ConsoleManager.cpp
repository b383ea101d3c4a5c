/*
 * Keeps a list of console layers with at most one active, and does the per-frame performance
 * bookkeeping. Registering and unregistering move the active mark between list nodes, telling the
 * layers involved. Each update refreshes the frame rate and then rolls the performance counters.
 */
#include "engine/kernel/debug/ConsoleManager.h"

#include "engine/core/object/Task.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/debug/ConsoleLayer.h"
#include "engine/kernel/debug/PerfMonitor.h"

ConsoleManager::ConsoleManager()
    : m_iFrameCount(0), m_fFramesPerSecond(0.0f), m_fElapsed(0.0f), m_pActive(m_layers.end()) {
  setPriority(2000);
}

ConsoleManager::~ConsoleManager() {}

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
    // The mark moves on before the erase, while the node is still linked and its successor can be
    // reached.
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
    // Ten frames that took 0.16 s give 62.5; a zero sum keeps the previous rate rather than
    // dividing by zero.
    if (m_fElapsed > 0.0f) m_fFramesPerSecond = 10.0f / m_fElapsed;
    m_iFrameCount = 0;
    m_fElapsed = 0.0f;
  }
  rollPerfMonitor();
}
