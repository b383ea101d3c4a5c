#pragma once
// The one shape of the engine's services: a lazily created singleton per class, reached through
//   getInstance()     creates it on first use,
//   peekInstance()    the instance if it exists, never creating it,
//   destroyInstance() deletes it; a later getInstance() makes a new one.
// A class joins by deriving from TavSingleton<Self> (a base with no data: the pointer is a
// constant-initialised static, valid before main) and befriending it when its constructor is
// not public. Deleting the instance any other way clears the pointer too, so a stale instance is
// never handed out. Services that are updated every frame use the kernel's UpdatedSingleton,
// which adds the instance to the update list on creation.
//
// The parameters say how the instance is made:
//   Heap           the heap it is created on (General by default); kHeapCurrent takes whatever
//                  heap is current at the first getInstance,
//   NullOnFailure  a failed allocation gives null (getInstance returns null and tries again on
//                  the next call) instead of ending the process as a plain new does.
#include <new>

#include "engine/core/memory/MemoryCore.h"

template <class T, int32_t Heap = kHeapGeneral, bool NullOnFailure = false>
class TavSingleton {
public:
  static T* getInstance() {
    if (!s_pInstance) s_pInstance = create();
    return s_pInstance;
  }
  static T* peekInstance() { return s_pInstance; }
  static void destroyInstance() {
    T* instance = s_pInstance;
    s_pInstance = nullptr;  // cleared first: getInstance during the destructor makes no new one
    delete instance;
  }

protected:
  TavSingleton() = default;
  ~TavSingleton() { forgetInstance(this); }
  TavSingleton(const TavSingleton&) = delete;
  TavSingleton& operator=(const TavSingleton&) = delete;

  // Clears the pointer when it points at object. A destructor calls it first thing when its
  // work reaches code that asks for the instance, so that code never sees the dying object.
  static void forgetInstance(const TavSingleton* object) {
    if (s_pInstance && static_cast<const TavSingleton*>(s_pInstance) == object) s_pInstance = nullptr;
  }

  static inline T* s_pInstance = nullptr;

private:
  static T* make() {
    if constexpr (NullOnFailure) {
      return new (std::nothrow) T();
    } else {
      return new T();
    }
  }
  static T* create() {
    if constexpr (Heap == kHeapCurrent) {
      return make();
    } else {
      SetHeap heap(Heap);
      return make();
    }
  }
};
