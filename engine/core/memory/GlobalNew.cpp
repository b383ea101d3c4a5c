// The engine's replacements of the global allocation operators: every form the compiler emits
// (plain, array, nothrow, sized, aligned) goes to the heap manager. The build links this object
// into every program that links the core library (see CMakeLists.txt: the symbol below is
// marked undefined on each link line), because a static library member that only defines
// operator new would otherwise never be pulled in: libstdc++ already defines it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/MemoryFastPath.h"
#include "platform/Output.h"

extern "C" {
extern const int tavGlobalNewLinked;
const int tavGlobalNewLinked = TAV_REPLACE_NEW;
}

#if TAV_REPLACE_NEW

namespace {
constexpr int32_t kDefaultAlignment = 4;

int32_t alignmentOf(std::align_val_t alignment) {
  size_t a = static_cast<size_t>(alignment);
  return a > (static_cast<size_t>(1) << 30) ? -1 : static_cast<int32_t>(a);
}

// Only reached when a failed allocation's assertion returned (record-and-continue): operator new
// must not hand back null, so the program stops here.
[[noreturn]] void allocationFailed() {
  platformErrorOutput("operator new: allocation failed; ending the process\n");
  std::abort();
}

void* allocateOrStop(size_t size, int32_t alignment) {
  if (alignment < 0) allocationFailed();
  void* p = memoryAllocate(size, alignment, kHeapCurrent);
  if (!p) allocationFailed();
  return p;
}

void* allocateOrNull(size_t size, int32_t alignment) {
  if (alignment < 0) return nullptr;
  return memoryAllocate(size, alignment, kHeapCurrent);
}
}  // namespace

// The plain forms take the common case inline (MemoryFastPath.h), the rest the heap manager.
void* operator new(size_t size) {
  if (void* p = memoryAllocatePlain(size ? size : 1, kDefaultAlignment, kHeapCurrent)) return p;
  return allocateOrStop(size, kDefaultAlignment);
}
void* operator new[](size_t size) {
  if (void* p = memoryAllocatePlain(size ? size : 1, kDefaultAlignment, kHeapCurrent)) return p;
  return allocateOrStop(size, kDefaultAlignment);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, kDefaultAlignment); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, kDefaultAlignment); }
void* operator new(size_t size, std::align_val_t alignment) { return allocateOrStop(size, alignmentOf(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return allocateOrStop(size, alignmentOf(alignment)); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignmentOf(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignmentOf(alignment));
}

void operator delete(void* pointer) noexcept {
  if (pointer && memoryFreePlain(pointer)) return;
  memoryFree(pointer);
}
void operator delete[](void* pointer) noexcept {
  if (pointer && memoryFreePlain(pointer)) return;
  memoryFree(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept { memoryFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { memoryFree(pointer); }
void operator delete(void* pointer, size_t) noexcept {
  if (pointer && memoryFreePlain(pointer)) return;
  memoryFree(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
  if (pointer && memoryFreePlain(pointer)) return;
  memoryFree(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept { memoryFree(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { memoryFree(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { memoryFree(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { memoryFree(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { memoryFree(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { memoryFree(pointer); }

#endif
