#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Manager.h"
#include "engine/core/containers/SmartPointer.h"

// Holds every manager that is updated once a frame, in the order in which they were added.
// Each entry holds a reference, so the list keeps its managers alive; releasing the last
// reference deletes a manager. Despite its name it handles no events of its own.
class EventManager : public Manager {
public:
  TAV_CLASS_NAME(EventManager)

  // The singleton, created on the first call.
  static EventManager* getInstance();
  // The singleton if it exists; never creates it.
  static EventManager* peekInstance();
  // Deletes the singleton: the suspended list, then the manager list from first to last entry
  // are released, deleting every manager held only by the list, in list order.
  static void destroyInstance();

  EventManager();
  ~EventManager() override;

  void addManager(Manager* manager);
  void removeManager(Manager* manager);
  void moveManagerToEnd(Manager* manager);
  bool suspendManager(Manager* manager);
  bool resumeManager(Manager* manager);

  // Creates a manager singleton on first use and adds it to the update list, which then owns it.
  template <class T>
  static T* joinInstance(T*& instance) {
    if (!instance) {
      instance = new T();
      getInstance()->addManager(instance);
    }
    return instance;
  }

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

// The singleton shape of a manager that is updated every frame: the first getInstance() creates
// it on the General heap and adds it to the EventManager's update list, which then owns it;
// destroyInstance() retires it from the lists (it is deleted when the last reference goes).
template <class T>
class UpdatedSingleton {
public:
  static T* getInstance() {
    if (!s_pInstance) {
      {
        SetHeap heap(kHeapGeneral);
        s_pInstance = new T();
      }
      EventManager::getInstance()->addManager(s_pInstance);
    }
    return s_pInstance;
  }
  static T* peekInstance() { return s_pInstance; }
  static void destroyInstance() { EventManager::retireInstance(s_pInstance); }

protected:
  UpdatedSingleton() = default;
  ~UpdatedSingleton() {
    if (s_pInstance && static_cast<UpdatedSingleton*>(s_pInstance) == this) s_pInstance = nullptr;
  }
  UpdatedSingleton(const UpdatedSingleton&) = delete;
  UpdatedSingleton& operator=(const UpdatedSingleton&) = delete;

  static inline T* s_pInstance = nullptr;
};
