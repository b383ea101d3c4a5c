#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/containers/SmartPointer.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"

// Per-class, process-wide state of a module: a module derives from StaticData, registers a class
// factory for it, and finds its single instance through the StaticManager by class ID.
class StaticData : public TavObject {
public:
  ~StaticData() override {}
};

// Keeps one static object per class ID, created through the class factory on first request and
// held until removed. It has no per-frame work and is not on the kernel's update list.
class StaticManager : public Manager, public TavSingleton<StaticManager, kHeapCurrent> {
public:
  TAV_CLASS_NAME(StaticManager)

  StaticManager();
  ~StaticManager() override;

  // The object held under the ID, else a new one from the class factory (null, after the
  // assertion, when no factory knows the ID or the factory's object is not static data).
  StaticData* getStatics(uint32_t classID);
  // Holds the object under its own class ID (an ID already held keeps its object); returns the ID.
  uint32_t insertStatics(StaticData* statics);
  void removeStatics(uint32_t classID);
  bool hasStatics(uint32_t classID) const;
  uint32_t getStaticsCount() const { return m_statics.size(); }

  // The count, then per entry in ascending ID order the ID and the object (class ID, body).
  void serialize(Serializer& serializer) override;

private:
  TavSerializableMap<SmartPointer, uint32_t> m_statics;
};
