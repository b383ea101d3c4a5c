#pragma once
#include <cstdint>

class Serializer;

// The class-ID hash: h = h * 31 + c over the bytes taken as signed 8-bit values, wrapping
// modulo 2^32. A null pointer and the empty string give 0.
uint32_t hashString(const char* text);

// Root of every engine object: an intrusive reference count for SmartPointer and a one-thread
// re-entrancy guard (lock word and owner).
class TavObject {
public:
  TavObject() : m_uRefCount(0), m_uLock(0), m_pLockOwner(nullptr) {}
  // A copy starts with a fresh header: reference count 0, unlocked.
  TavObject(const TavObject&) : TavObject() {}
  TavObject& operator=(const TavObject&) { return *this; }
  virtual ~TavObject() {}

  virtual void start() {}
  virtual uint32_t getClassID() const;
  virtual void serialize(Serializer& serializer);
  virtual void hook() {}

  void addRef() { ++m_uRefCount; }
  void releaseRef() { --m_uRefCount; }
  uint16_t getRefCount() const { return m_uRefCount; }

  bool lock(void* owner);
  bool unlock(void* owner);
  bool isLocked() const { return m_uLock != 0; }

private:
  uint16_t m_uRefCount;
  uint16_t m_uLock;
  void* m_pLockOwner;
};

// Declares getClassName and getClassID for a class known by name: the ID is hashString of the name.
// Neither is marked override: getClassName is new in the first class of a family that uses this.
#define TAV_CLASS_NAME(Name)                                                   \
  virtual const char* getClassName() const { return #Name; }                   \
  virtual uint32_t getClassID() const { return hashString(#Name); }          \
  static uint32_t staticClassID() { return hashString(#Name); }
