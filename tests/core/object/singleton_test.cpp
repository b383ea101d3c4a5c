// The singleton shape: lazy creation, peek without creating, destroy and re-create, and a
// pointer that never outlives its object.
#include <gtest/gtest.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/core/object/Singleton.h"

namespace {

// The counter rises in the constructor and falls in the destructor, so the tests can tell a
// destroyed object from one whose pointer was merely cleared.
struct CountedSingleton : TavSingleton<CountedSingleton> {
  static inline int s_live = 0;
  CountedSingleton() { ++s_live; }
  ~CountedSingleton() { --s_live; }
};

// Needs a state without an instance at the start, which is why each test on this class destroys
// its own before it ends.
TEST(Singleton, CreatesOnFirstGetAndPeekNeverCreates) {
  EXPECT_EQ(CountedSingleton::peekInstance(), nullptr);
  CountedSingleton* first = CountedSingleton::getInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CountedSingleton::getInstance(), first);
  EXPECT_EQ(CountedSingleton::peekInstance(), first);
  EXPECT_EQ(CountedSingleton::s_live, 1);
  CountedSingleton::destroyInstance();
  EXPECT_EQ(CountedSingleton::peekInstance(), nullptr);
  EXPECT_EQ(CountedSingleton::s_live, 0);
  CountedSingleton::destroyInstance();  // nothing to destroy: harmless
  EXPECT_NE(CountedSingleton::getInstance(), nullptr);
  EXPECT_EQ(CountedSingleton::s_live, 1);
  CountedSingleton::destroyInstance();
}

TEST(Singleton, DeletingTheInstanceDirectlyClearsThePointer) {
  // Destruction itself has to reset the stored pointer, since destroyInstance() is bypassed here;
  // otherwise peekInstance() would return a dangling address.
  delete CountedSingleton::getInstance();
  EXPECT_EQ(CountedSingleton::peekInstance(), nullptr);
  EXPECT_EQ(CountedSingleton::s_live, 0);
}

// A second object is built and destroyed while the instance lives, so clearing the pointer must
// depend on which object is dying.
TEST(Singleton, AnotherObjectOfTheClassLeavesThePointerAlone) {
  CountedSingleton* instance = CountedSingleton::getInstance();
  { CountedSingleton other; }
  EXPECT_EQ(CountedSingleton::peekInstance(), instance);
  CountedSingleton::destroyInstance();
}

}  // namespace

namespace {

struct OnDatabase : TavSingleton<OnDatabase, kHeapDatabase> {
  char payload[4096];  // large enough for the heap itself, not the small-block allocator
};
struct OnCurrent : TavSingleton<OnCurrent, kHeapCurrent> {
  char payload[4096];
};
size_t heapUsedBytes(int32_t heap) { return MemoryCore::getSimpleHeap(heap)->getUsedBytes(); }

TEST(Singleton, CreatedOnTheNamedHeapOrTheCurrentOne) {
  const size_t database = heapUsedBytes(kHeapDatabase);
  ASSERT_NE(OnDatabase::getInstance(), nullptr);
  // At least, not exactly, the object's size: the heap may count its own overhead as used.
  EXPECT_GE(heapUsedBytes(kHeapDatabase) - database, sizeof(OnDatabase)) << "not made on the Database heap";
  OnDatabase::destroyInstance();

  const size_t ui = heapUsedBytes(kHeapUI);
  {
    // The heap is current only inside this block. The instance outlives it and is destroyed later,
    // when kHeapUI is no longer selected by this scope.
    SetHeap heap(kHeapUI);
    ASSERT_NE(OnCurrent::getInstance(), nullptr);
  }
  EXPECT_GE(heapUsedBytes(kHeapUI) - ui, sizeof(OnCurrent)) << "not made on the heap current at creation";
  OnCurrent::destroyInstance();
}

}  // namespace
