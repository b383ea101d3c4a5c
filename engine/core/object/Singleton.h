#pragma once
// The one shape of the engine's services: a lazily created singleton per class, reached through
//   getInstance()     creates it on first use (on the heap the class names, General by default),
//   peekInstance()    the instance if it exists, never creating it,
//   destroyInstance() deletes it; a later getInstance() makes a new one.
// A class joins by deriving from TavSingleton<Self> (a base with no data: the pointer is a
// constant-initialised static, valid before main) and befriending it when its constructor is
// not public. Deleting the instance any other way clears the pointer too, so a stale instance is
// never handed out. Services that are updated every frame use the kernel's UpdatedSingleton,
// which adds the instance to the update list on creation.
#include "engine/core/memory/MemoryCore.h"

template <class T, int32_t Heap = kHeapGeneral>
class TavSingleton {
public:
  static T* getInstance() {
    if (!s_pInstance) {
      SetHeap heap(Heap);
      s_pInstance = new T();
    }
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
  ~TavSingleton() {
    if (s_pInstance && static_cast<TavSingleton*>(s_pInstance) == this) s_pInstance = nullptr;
  }
  TavSingleton(const TavSingleton&) = delete;
  TavSingleton& operator=(const TavSingleton&) = delete;

  static inline T* s_pInstance = nullptr;
};
