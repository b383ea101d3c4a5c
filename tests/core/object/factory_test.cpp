/*
 * Checks the class registry from both ends: constructing a factory enters it under a 32-bit ID,
 * and create(id) turns that ID back into a new object. Ownership splits there, since the registry
 * keeps the factory while the caller deletes each object it receives. The manager is one instance
 * shared by these tests, so each test takes its entries out again before it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/CoreModule.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWString.h"
#include "tests/support/AssertCapture.h"

namespace {
struct Alpha : TavObject {
  TAV_CLASS_NAME(FactoryTestAlpha)
};
struct Beta : TavObject {
  TAV_CLASS_NAME(FactoryTestBeta)
};
// A factory that counts its own deletions.
template <class T>
struct CountingFactory : ClassFactoryInstance<T> {
  static int deleted;
  explicit CountingFactory(uint32_t id) : ClassFactoryInstance<T>(id) {}
  ~CountingFactory() override { ++deleted; }
};
template <class T>
int CountingFactory<T>::deleted = 0;
}  // namespace

TEST(ClassFactory, CreatesByClassIdAndForgetsOnRemove) {
  FactoryManager* fm = FactoryManager::getInstance();
  EXPECT_EQ(fm, FactoryManager::getInstance());
  EXPECT_EQ(fm->getClassID(), hashString("FactoryManager"));
  EXPECT_STREQ(fm->getClassName(), "FactoryManager");
  const uint32_t id = hashString("FactoryTestAlpha");
  EXPECT_EQ(fm->create(id), nullptr);  // nothing registered: null, no message

  // The constructor does the registering, so the pointer can be dropped; the registry holds the
  // factory until its ID is removed.
  new ClassFactoryInstance<Alpha>(id);
  TavObject* a = fm->create(id);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getClassID(), id);
  TavObject* b = fm->create(id);
  EXPECT_NE(a, b);  // a new object each time, owned by the caller
  delete a;
  delete b;

  fm->removeClassFactory(id);
  EXPECT_EQ(fm->create(id), nullptr);
  fm->removeClassFactory(id);  // an unknown ID is ignored
  unregisterClassFactory(hashString("NeverRegistered"));
}

TEST(ClassFactory, CollisionKeepsTheFirstAndDeletesTheRefused) {
  FactoryManager* fm = FactoryManager::getInstance();
  // This ID is hashed from a name that belongs to neither class, so the class ID of a created
  // object tells which factory built it.
  const uint32_t id = hashString("FactoryTestShared");
  // Static counters survive from one run of the test to the next in the same process, so they
  // start from zero here.
  CountingFactory<Alpha>::deleted = 0;
  CountingFactory<Beta>::deleted = 0;
  new CountingFactory<Alpha>(id);
  {
    AssertCapture capture;
    new CountingFactory<Beta>(id);
    EXPECT_TRUE(capture.saw("Factory wrapper ID collision, call to insertClassFactory failed"));
    EXPECT_EQ(capture.count(), 1u);
  }
  TavObject* made = fm->create(id);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getClassID(), Alpha::staticClassID());  // the first registration holds
  delete made;
  EXPECT_EQ(CountingFactory<Beta>::deleted, 1);  // the refused factory is gone
  EXPECT_EQ(CountingFactory<Alpha>::deleted, 0);
  unregisterClassFactory(id);
  EXPECT_EQ(CountingFactory<Alpha>::deleted, 1);  // the registry held the last reference
}

TEST(ClassFactory, CoreModuleRegistersTheStringClass) {
  const uint32_t id = hashString("TavWString");
  initCoreModule();
  TavObject* made = FactoryManager::getInstance()->create(id);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getClassID(), id);
  EXPECT_EQ(static_cast<TavWString*>(made)->length(), 0u);
  delete made;
  // Shutdown has to take the registration back out, which the null result below confirms.
  shutdownCoreModule();
  EXPECT_EQ(FactoryManager::getInstance()->create(id), nullptr);
}
