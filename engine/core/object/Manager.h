#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Task.h"

// One queued change of a manager's listener list.
struct ListenerAction {
  bool add;        // true: add, false: remove
  void* listener;
};

// A task with a list of listeners whose changes are queued and applied at one fixed point of
// the frame (updateListenerList), so a listener may register or unregister itself while the
// manager is handing out events. Each manager knows which listener interface it holds; the
// list keeps untyped pointers, and an entry may be null between a removal and the next refresh.
class Manager : public Task {
public:
  Manager();
  ~Manager() override;

  virtual void addListener(void* listener);
  virtual void removeListener(void* listener);
  virtual void postUpdate();
  virtual float getFloatA(int32_t unused) const;
  virtual float getFloatB(int32_t unused) const;

  // Drops blanked entries, then applies the queued additions and removals in order.
  void updateListenerList();

  void setTimeScale(float scale) { m_fTimeScale = scale; }
  float getTimeScale() const { return m_fTimeScale; }
  // The time scale in place, for console pages that edit it live.
  float* getTimeScaleAddress() { return &m_fTimeScale; }

  // The listener list, for walks by index (skip null entries).
  uint32_t getListenerCount() const { return m_listeners.size(); }
  void* getListener(uint32_t index) const { return m_listeners[index]; }
  const TavArray<void*>& getListenerList() const { return m_listeners; }
  uint32_t getPendingActionCount() const { return m_actions.size(); }

private:
  TavArray<void*> m_listeners;
  float m_fTimeScale;
  TavArray<ListenerAction> m_actions;
};
