// The singleton shape: lazy creation, peek without creating, destroy and re-create, and a
// pointer that never outlives its object.
#include <gtest/gtest.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/core/object/Singleton.h"

namespace {

struct Counted : TavSingleton<Counted> {
  static inline int s_live = 0;
  Counted() { ++s_live; }
  ~Counted() { --s_live; }
};

TEST(Singleton, CreatesOnFirstGetAndPeekNeverCreates) {
  EXPECT_EQ(Counted::peekInstance(), nullptr);
  Counted* first = Counted::getInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Counted::getInstance(), first);
  EXPECT_EQ(Counted::peekInstance(), first);
  EXPECT_EQ(Counted::s_live, 1);
  Counted::destroyInstance();
  EXPECT_EQ(Counted::peekInstance(), nullptr);
  EXPECT_EQ(Counted::s_live, 0);
  Counted::destroyInstance();  // nothing to destroy: harmless
  EXPECT_NE(Counted::getInstance(), nullptr);
  EXPECT_EQ(Counted::s_live, 1);
  Counted::destroyInstance();
}

TEST(Singleton, DeletingTheInstanceDirectlyClearsThePointer) {
  delete Counted::getInstance();
  EXPECT_EQ(Counted::peekInstance(), nullptr);
  EXPECT_EQ(Counted::s_live, 0);
}

TEST(Singleton, AnotherObjectOfTheClassLeavesThePointerAlone) {
  Counted* instance = Counted::getInstance();
  { Counted other; }
  EXPECT_EQ(Counted::peekInstance(), instance);
  Counted::destroyInstance();
}

}  // namespace

namespace {

struct OnDatabase : TavSingleton<OnDatabase, kHeapDatabase> {
  char payload[4096];  // large enough for the heap itself, not the small-block allocator
};
struct OnCurrent : TavSingleton<OnCurrent, kHeapCurrent> {
  char payload[4096];
};
size_t usedBytes(int32_t heap) { return MemoryCore::getSimpleHeap(heap)->getUsedBytes(); }

TEST(Singleton, CreatedOnTheNamedHeapOrTheCurrentOne) {
  const size_t database = usedBytes(kHeapDatabase);
  ASSERT_NE(OnDatabase::getInstance(), nullptr);
  EXPECT_GE(usedBytes(kHeapDatabase) - database, sizeof(OnDatabase)) << "not made on the Database heap";
  OnDatabase::destroyInstance();

  const size_t ui = usedBytes(kHeapUI);
  {
    SetHeap heap(kHeapUI);
    ASSERT_NE(OnCurrent::getInstance(), nullptr);
  }
  EXPECT_GE(usedBytes(kHeapUI) - ui, sizeof(OnCurrent)) << "not made on the heap current at creation";
  OnCurrent::destroyInstance();
}

}  // namespace
