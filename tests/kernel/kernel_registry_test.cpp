/*
 * Exercises two registries that find objects by a 32-bit ID. Message receivers join theirs on
 * construction and leave it on destruction, so the tests only create objects and send. Statics are
 * made on the first request, by a class factory registered under the hash of the class name, and
 * then handed out again from the manager. Both managers are singletons, so the statics tests end
 * by destroying the StaticManager and unregistering the factory they added.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/serial/SerialBuffer.h"
#include "engine/kernel/MessageManager.h"
#include "engine/kernel/StaticManager.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/support/AssertCapture.h"

namespace {

class Receiver : public TavObjectReceiver {
public:
  explicit Receiver(uint32_t id) : TavObjectReceiver(id) {}
  // The message arrives as an untyped pointer, so every sender to this class must pass the address
  // of an int. The value is copied, not the pointer.
  void receive(void* message) override { received.push_back(*static_cast<int*>(message)); }
  std::vector<int> received;
};

class PlainReceiver : public TavObjectReceiver {
public:
  explicit PlainReceiver(uint32_t id) : TavObjectReceiver(id) {}
};

}  // namespace

TEST_F(KernelTest, MessagesReachReceiversById) {
  MessageManager* messages = MessageManager::getInstance();
  int one = 1, two = 2;
  Receiver first(7);
  messages->send(7, &one);
  EXPECT_EQ(first.received, (std::vector<int>{1}));
  {
    AssertCapture capture;
    {
      Receiver second(7);
      EXPECT_TRUE(capture.saw("Error: Duplicate named receivers with ids"));
      messages->send(7, &two);  // still the first's
      EXPECT_TRUE(second.received.empty());
    }
    // Destroying the duplicate removed the entry under the ID, the first's included.
    EXPECT_EQ(messages->findReceiver(7), nullptr);
  }
  // first is still alive here, but its entry went with the duplicate's, so nothing is delivered
  // and its list stays {1, 2}.
  messages->send(7, &two);  // no receiver: ignored
  EXPECT_EQ(first.received, (std::vector<int>{1, 2}));

  {
    AssertCapture capture;
    messages->insertReceiver(nullptr);
    messages->deleteReceiver(nullptr);
    EXPECT_TRUE(capture.saw("NULL receiver passed to insertReceiver()"));
    EXPECT_TRUE(capture.saw("NULL receiver passed to deleteReceiver()"));
  }
  LogCapture log;
  PlainReceiver plain(9);
  messages->send(9, &one);
  EXPECT_TRUE(log.contains("Derived TavObjectReceiver receive() not handled"));
}

namespace {
int s_made = 0;
class CounterStatics : public StaticData {
public:
  TAV_CLASS_NAME(CounterStatics)
  CounterStatics() { ++s_made; }
};
class NotStatics : public TavObject {
public:
  TAV_CLASS_NAME(NotStatics)
};
}  // namespace

TEST_F(KernelTest, StaticsCreatedOnceThroughTheFactory) {
  const uint32_t id = hashString("CounterStatics");
  // The factory must be registered before getStatics() is asked for this ID. The pointer isn't
  // kept; the registration is later removed by ID.
  new ClassFactoryInstance<CounterStatics>(id);
  StaticManager* statics = StaticManager::getInstance();
  s_made = 0;
  StaticData* a = statics->getStatics(id);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(statics->getStatics(id), a);
  EXPECT_EQ(s_made, 1);
  statics->removeStatics(id);
  StaticData* b = statics->getStatics(id);
  // After the removal the same ID needs a second construction. The counter shows it, where
  // comparing addresses would not, because a new object can get an old address.
  EXPECT_EQ(s_made, 2);
  EXPECT_EQ(b->getClassID(), id);

  // Serial form: count, then per entry the ID and the object (class ID, empty body).
  uint8_t bytes[32] = {};
  SerialBuffer writer(bytes, sizeof(bytes), true);
  statics->serialize(writer);
  EXPECT_EQ(writer.getOffset(), 12u);
  uint32_t words[3];
  std::memcpy(words, bytes, sizeof(words));
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], id);
  EXPECT_EQ(words[2], id);

  // Reading it back into a fresh registry creates the object through the factory.
  StaticManager::destroyInstance();
  SerialBuffer reader(bytes, 12, false);
  StaticManager::getInstance()->serialize(reader);
  EXPECT_TRUE(StaticManager::getInstance()->hasStatics(id));
  EXPECT_EQ(s_made, 3);

  StaticManager::destroyInstance();
  // The 0xAA filling tells written zeros from untouched bytes: a count of 0 clears the first four,
  // and byte 4 keeps its filling.
  uint8_t empty[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  SerialBuffer emptyWriter(empty, sizeof(empty), true);
  StaticManager::getInstance()->serialize(emptyWriter);
  EXPECT_EQ(emptyWriter.getOffset(), 4u);
  EXPECT_EQ(empty[0] | empty[1] | empty[2] | empty[3], 0);
  EXPECT_EQ(empty[4], 0xAA);

  StaticManager::destroyInstance();
  unregisterClassFactory(id);
}

TEST_F(KernelTest, StaticsWithoutFactoryOrOfAnotherFamily) {
  AssertCapture capture;
  EXPECT_EQ(StaticManager::getInstance()->getStatics(hashString("NoSuchStatics")), nullptr);
  EXPECT_TRUE(capture.saw("Static data factory not found, unable to generate requested statics"));
  const uint32_t id = hashString("NotStatics");
  new ClassFactoryInstance<NotStatics>(id);
  // This factory exists, but NotStatics derives from TavObject and not from StaticData, so the
  // request gives null and leaves no entry behind.
  EXPECT_EQ(StaticManager::getInstance()->getStatics(id), nullptr);
  EXPECT_EQ(StaticManager::getInstance()->getStaticsCount(), 0u);
  unregisterClassFactory(id);
  StaticManager::destroyInstance();
}
