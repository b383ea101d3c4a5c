#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/containers/SmartPointer.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"

// Holds every manager that is updated once a frame, in the order in which they were added.
// Each entry holds a reference, so the list keeps its managers alive; releasing the last
// reference deletes a manager. Despite its name it handles no events of its own.
//
// A singleton made on the heap current at its first getInstance. destroyInstance releases the
// suspended list, then the manager list from first to last entry, deleting every manager held
// only by the list, in list order.
class EventManager : public Manager, public TavSingleton<EventManager, kHeapCurrent> {
public:
  TAV_CLASS_NAME(EventManager)

  EventManager();
  ~EventManager() override;

  void addManager(Manager* manager);
  void removeManager(Manager* manager);
  void moveManagerToEnd(Manager* manager);
  bool suspendManager(Manager* manager);
  bool resumeManager(Manager* manager);

  // Ends a manager that the lists may hold: the update list and the suspended list drop their
  // references, and the manager is deleted unless another reference (a frame walk in progress,
  // a holder elsewhere) still keeps it. A manager held by nothing is deleted at once. Works
  // whether or not the EventManager exists.
  static void retireManager(Manager* manager);
  // Ends a singleton manager: clears its instance pointer first (so getInstance during the
  // manager's destruction makes no new one), then retires it as above. Nothing when it is null.
  template <class T>
  static void retireInstance(T*& instance) {
    T* manager = instance;
    instance = nullptr;
    retireManager(manager);
  }

  bool containsManager(const Manager* manager) const;
  bool isSuspended(const Manager* manager) const;
  uint32_t getManagerCount() const { return m_managers.size(); }

  // One frame: for each manager of a copy of the list, update, refresh its listener list, then
  // post-update. Managers added during the walk start in the next frame.
  void update(uint32_t dt) override;

private:
  TavList<SmartPointer> m_managers;
  TavList<SmartPointer> m_suspended;
};

// The singleton shape of a manager that is updated every frame: TavSingleton's, and the first
// getInstance() adds the new instance to the EventManager's update list, which then owns it;
// destroyInstance() retires it from the lists (it is deleted when the last reference goes);
// clearInstance() only forgets the pointer, leaving the object to the lists that hold it.
template <class T, int32_t Heap = kHeapGeneral, bool NullOnFailure = false>
class UpdatedSingleton : public TavSingleton<T, Heap, NullOnFailure> {
  using Base = TavSingleton<T, Heap, NullOnFailure>;

public:
  static T* getInstance() {
    if (!Base::s_pInstance) {
      Base::getInstance();
      if (Base::s_pInstance) EventManager::getInstance()->addManager(Base::s_pInstance);
    }
    return Base::s_pInstance;
  }
  static void destroyInstance() { EventManager::retireInstance(Base::s_pInstance); }
  static void clearInstance() { Base::s_pInstance = nullptr; }

protected:
  UpdatedSingleton() = default;
};
