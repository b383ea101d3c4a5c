// The singleton shape: lazy creation, peek without creating, destroy and re-create, and a
// pointer that never outlives its object.
#include <gtest/gtest.h>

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
