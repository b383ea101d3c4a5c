#pragma once
#include <cstdint>
#include <new>

#include "engine/core/object/FactoryManager.h"
#include "engine/core/object/TavObject.h"

// Makes one class of engine object by class ID. getClassID answers the ID it was made with.
class ClassFactory : public TavObject {
public:
  explicit ClassFactory(uint32_t classID) : m_uClassID(classID) {}
  uint32_t getClassID() const override { return m_uClassID; }
  // A new default object of the class, or null when it cannot be allocated.
  virtual TavObject* create() = 0;

private:
  uint32_t m_uClassID;
};

// The factory of class T. Constructing one registers it with the FactoryManager, which owns it
// from then on: a module registers T with `new ClassFactoryInstance<T>(hashString("T"))` and
// drops the pointer.
template <class T>
class ClassFactoryInstance : public ClassFactory {
public:
  explicit ClassFactoryInstance(uint32_t classID) : ClassFactory(classID) {
    FactoryManager::getInstance()->insertClassFactory(classID, this);
  }
  TavObject* create() override { return new (std::nothrow) T(); }
};
