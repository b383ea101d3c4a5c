#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/containers/SmartPointer.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"

class ClassFactory;

// The registry of class factories by class ID. A singleton created on first use and never
// destroyed; it is not on the kernel's update list. Registration and creation run on the main
// thread only.
class FactoryManager : public Manager, private TavSingleton<FactoryManager, kHeapCurrent> {
public:
  TAV_CLASS_NAME(FactoryManager)

  // Made on the current heap at the first call; there is no destroyInstance.
  using TavSingleton::getInstance;

  // Takes ownership of factory. An ID already in use reports "Factory wrapper ID collision,
  // call to insertClassFactory failed"; the first registration stays in force and the refused
  // factory is deleted (at the registry's next call, so a factory refused from inside its own
  // constructor is never deleted while that constructor runs).
  void insertClassFactory(uint32_t classID, ClassFactory* factory);
  // Unregisters the ID (the factory is deleted when nothing else holds it); unknown IDs are
  // ignored.
  void removeClassFactory(uint32_t classID);
  // A new object of the class registered under classID, or null; the caller owns it.
  TavObject* create(uint32_t classID);
  bool isRegistered(uint32_t classID) const;
  ClassFactory* getClassFactory(uint32_t classID) const;
  uint32_t getFactoryCount() const { return m_factories.count(); }

private:
  friend class TavSingleton<FactoryManager, kHeapCurrent>;
  FactoryManager();
  ~FactoryManager() override;

  TavMap<SmartPointer, uint32_t> m_factories;
  SmartPointer m_refused;
};

// The free form that module shut-downs call: FactoryManager::removeClassFactory on the singleton.
void unregisterClassFactory(uint32_t classID);
