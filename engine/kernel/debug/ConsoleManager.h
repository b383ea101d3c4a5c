#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/object/Manager.h"
#include "engine/kernel/EventManager.h"

class ConsoleLayerBase;

// Keeps every debug-console page, makes one of them active, counts frames per second over ten
// frames and rolls the performance monitor's counters once a frame. A singleton on the update
// list, made on the heap current at its first getInstance.
class ConsoleManager : public Manager, public UpdatedSingleton<ConsoleManager, kHeapCurrent> {
public:
  TAV_CLASS_NAME(ConsoleManager)

  ConsoleManager();
  ~ConsoleManager() override;

  void registerLayer(ConsoleLayerBase* layer);
  void unregisterLayer(ConsoleLayerBase* layer);
  ConsoleLayerBase* getActiveLayer() const;
  uint32_t getLayerCount() const { return m_layers.size(); }

  float getFramesPerSecond() const { return m_fFramesPerSecond; }

  void update(uint32_t dt) override;

private:
  using LayerList = TavList<ConsoleLayerBase*>;
  LayerList m_layers;
  int32_t m_iFrameCount;
  float m_fFramesPerSecond;
  float m_fElapsed;
  LayerList::Node* m_pActive;  // the list's end when no layer is active
};
