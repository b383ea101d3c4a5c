#pragma once
// Guard-page placement of resource buffers, for tests and corpus replays: every block that
// allocateResourceBuffer hands out ends exactly where an inaccessible page begins, so a parser
// that reads one byte past its buffer faults at once, even inside a library that no sanitizer
// instruments (TinyXML). Install a GuardPageScope around the code under test.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/files/DataResource.h"

namespace guardpage {

struct Block {
  void* user;
  void* base;
  size_t length;
};

inline Block* blocks() {
  static Block table[256];
  return table;
}
constexpr size_t kMaxBlocks = 256;

inline void* allocate(size_t size) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  if (size > SIZE_MAX - 2 * page) return nullptr;
  const size_t usable = (size + page - 1) / page * page;
  const size_t length = usable + page;
  void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  char* guard = static_cast<char*>(base) + usable;
  if (::mprotect(guard, page, PROT_NONE) != 0) {
    ::munmap(base, length);
    return nullptr;
  }
  void* user = guard - size;
  for (size_t i = 0; i < kMaxBlocks; ++i) {
    if (!blocks()[i].user) {
      blocks()[i] = Block{user, base, length};
      return user;
    }
  }
  ::munmap(base, length);
  std::abort();  // more live blocks than the table holds: a harness limit, not a finding
}

inline bool release(void* user) {
  for (size_t i = 0; i < kMaxBlocks; ++i) {
    if (blocks()[i].user == user) {
      ::munmap(blocks()[i].base, blocks()[i].length);
      blocks()[i] = Block{nullptr, nullptr, 0};
      return true;
    }
  }
  return false;
}

inline size_t liveBlocks() {
  size_t n = 0;
  for (size_t i = 0; i < kMaxBlocks; ++i) n += blocks()[i].user != nullptr;
  return n;
}

// Installs the placement for its lifetime. Free what was loaded before it ends: while blocks
// are still alive the placement stays installed, so that their later free finds them.
class GuardPageScope {
public:
  GuardPageScope() { setResourceBufferAllocator(&s_allocator); }
  ~GuardPageScope() {
    if (liveBlocks() == 0) setResourceBufferAllocator(nullptr);
  }
  GuardPageScope(const GuardPageScope&) = delete;
  GuardPageScope& operator=(const GuardPageScope&) = delete;

private:
  static constexpr ResourceBufferAllocator s_allocator{&allocate, &release};
};

}  // namespace guardpage
