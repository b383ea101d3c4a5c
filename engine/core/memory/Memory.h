#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/memory/MemoryCore.h"

// The engine's placement form: allocates in a named heap (or kHeapCurrent) with an alignment,
// e.g. new (kHeapGraphics, 4) Font(...). The matching delete runs only when the constructor of
// such an object fails; the object is otherwise released with plain delete.
void* operator new(size_t size, int32_t heap, int32_t alignment);
void* operator new[](size_t size, int32_t heap, int32_t alignment);
void operator delete(void* pointer, int32_t heap, int32_t alignment) noexcept;
void operator delete[](void* pointer, int32_t heap, int32_t alignment) noexcept;
