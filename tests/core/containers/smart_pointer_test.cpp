/*
 * Counts how often Tracked's destructor runs while holders are copied, moved, reassigned and
 * dropped, and compares that with the reference count at each stage. The counter is static and
 * shared, so each test zeroes it before creating objects. Inner blocks end holder lifetimes at
 * known points, which makes the counts after them exact.
 */
#include <gtest/gtest.h>

#include "engine/core/containers/SmartPointer.h"
#include "tests/support/AssertCapture.h"

namespace {
struct Tracked : TavObject {
  static int deleted;
  ~Tracked() override { ++deleted; }
};
int Tracked::deleted = 0;
}  // namespace

TEST(SmartPointer, CountsAndDeletesOnce) {
  Tracked::deleted = 0;
  Tracked* t = new Tracked();
  {
    SmartPointer a(t);
    EXPECT_EQ(t->getRefCount(), 1);
    {
      SmartPointer b(a);
      EXPECT_EQ(t->getRefCount(), 2);
      EXPECT_TRUE(b == t);
      EXPECT_EQ(b.get(), t);
    }
    EXPECT_EQ(t->getRefCount(), 1);
    a = a;  // self-assignment keeps the object alive
    // The raw pointer is the one already held, so the count must end at 1 with no deletion on the
    // way.
    a = static_cast<TavObject*>(t);
    EXPECT_EQ(t->getRefCount(), 1);
    EXPECT_EQ(Tracked::deleted, 0);
  }
  EXPECT_EQ(Tracked::deleted, 1);

  SmartPointer empty;
  empty.release();  // nothing to do
  EXPECT_TRUE(empty.isNull());

  Tracked alone;
  alone.addRef();
  alone.releaseRef();  // the bare count never deletes
  EXPECT_EQ(alone.getRefCount(), 0);
}

TEST(SmartPointer, ReassignReleasesTheOldObject) {
  Tracked::deleted = 0;
  SmartPointer p(new Tracked());
  p = new Tracked();
  EXPECT_EQ(Tracked::deleted, 1);
  SmartPointer q(std::move(p));
  EXPECT_TRUE(p.isNull());
  // The move left p empty, so clearing it releases nothing and the second object lives on in q.
  p = nullptr;
  EXPECT_EQ(Tracked::deleted, 1);
  q = nullptr;
  EXPECT_EQ(Tracked::deleted, 2);
}

TEST(SmartArray, LetsGoOfHoldersLeavingTheRange) {
  Tracked::deleted = 0;
  Tracked* objects[5];
  {
    SmartArray a;
    for (auto*& o : objects) {
      o = new Tracked();
      // The temporary holder dies with this statement, leaving the array's holder as the only
      // count.
      a.add(SmartPointer(o));
    }
    a.remove(1, 2);  // objects 1 and 2 go at once, 3 and 4 move down
    EXPECT_EQ(Tracked::deleted, 2);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].get(), objects[3]);
    EXPECT_EQ(objects[3]->getRefCount(), 1);
    EXPECT_EQ(objects[4]->getRefCount(), 1);
    a.resize(2);
    EXPECT_EQ(Tracked::deleted, 3);
    a.resize(3);
    EXPECT_TRUE(a[2].isNull());  // no stale holder reappears
    {
      AssertCapture capture;
      EXPECT_FALSE(a.remove(3, 1));
      EXPECT_TRUE(capture.saw("Out of bounds array access"));
    }
    EXPECT_FALSE(a.remove(SmartArray::invalidIndex, 1));
    EXPECT_TRUE(a.remove(0, 0));  // removing nothing releases nothing
    EXPECT_EQ(a[0].get(), objects[0]);
    EXPECT_EQ(objects[0]->getRefCount(), 1);
  }
  // Three were deleted earlier; objects 0 and 3 go with the array.
  EXPECT_EQ(Tracked::deleted, 5);
}
