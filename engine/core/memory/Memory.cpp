/*
 * Forwards the heap-and-alignment forms of operator new and delete to the heap manager.
 */
#include "engine/core/memory/Memory.h"

// memoryAllocate takes alignment before heap; both are int32_t, so swapping them would still
// compile.
void* operator new(size_t size, int32_t heap, int32_t alignment) { return memoryAllocate(size, alignment, heap); }

void* operator new[](size_t size, int32_t heap, int32_t alignment) { return memoryAllocate(size, alignment, heap); }

void operator delete(void* pointer, int32_t, int32_t) noexcept { memoryFree(pointer); }

void operator delete[](void* pointer, int32_t, int32_t) noexcept { memoryFree(pointer); }
