#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/TavObject.h"

// Intrusive reference-counted holder of an engine object. The count lives in the object, so
// holders and raw pointers may share it; the holder that drops the count to zero deletes it.
// Counting is not atomic: holders of one object stay on one thread.
class SmartPointer {
public:
  SmartPointer() : m_pObject(nullptr) {}
  SmartPointer(TavObject* object) : m_pObject(object) {  // NOLINT: implicit by design
    if (m_pObject) m_pObject->addRef();
  }
  SmartPointer(const SmartPointer& other) : m_pObject(other.m_pObject) {
    if (m_pObject) m_pObject->addRef();
  }
  SmartPointer(SmartPointer&& other) noexcept : m_pObject(other.m_pObject) { other.m_pObject = nullptr; }
  virtual ~SmartPointer() { release(); }

  // The new object gains its reference before the old one loses its own, so assigning the
  // object already held is safe.
  SmartPointer& operator=(TavObject* object) {
    if (object) object->addRef();
    release();
    m_pObject = object;
    return *this;
  }
  SmartPointer& operator=(const SmartPointer& other) { return *this = other.m_pObject; }
  SmartPointer& operator=(SmartPointer&& other) noexcept {
    if (this != &other) {
      release();
      m_pObject = other.m_pObject;
      other.m_pObject = nullptr;
    }
    return *this;
  }

  bool operator==(const TavObject* object) const { return m_pObject == object; }
  bool operator!=(const TavObject* object) const { return m_pObject != object; }
  bool operator==(const SmartPointer& other) const { return m_pObject == other.m_pObject; }
  bool operator!=(const SmartPointer& other) const { return m_pObject != other.m_pObject; }

  TavObject* get() const { return m_pObject; }
  template <class T>
  T* getAs() const {
    return static_cast<T*>(m_pObject);
  }
  TavObject* operator->() const { return m_pObject; }
  TavObject& operator*() const { return *m_pObject; }
  explicit operator bool() const { return m_pObject != nullptr; }
  bool isNull() const { return m_pObject == nullptr; }

  // Drops this holder's reference (deleting the object when it was the last) and holds null.
  void release() {
    TavObject* object = m_pObject;
    m_pObject = nullptr;
    if (object) {
      object->releaseRef();
      if (object->getRefCount() == 0) delete object;
    }
  }

private:
  TavObject* m_pObject;
};

// An array of holders that lets go of a holder as soon as its slot leaves the used range, so
// no reference outlives its element.
class SmartArray : public TavSerializableArray<SmartPointer> {
public:
  SmartArray() {}
  ~SmartArray() override {
    for (uint32_t i = 0; i < m_uSize; ++i) m_pData[i] = nullptr;
  }

  void resize(uint32_t n) override {
    for (uint32_t i = n; i < m_uSize; ++i) m_pData[i] = nullptr;
    TavSerializableArray<SmartPointer>::resize(n);
  }

  void clear() override {
    resize(0);
    TavSerializableArray<SmartPointer>::clear();
  }
};
