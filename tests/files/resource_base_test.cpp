#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/serial/SerialBuffer.h"
#include "tests/files/resource_support.h"

using restest::ResourceTest;

namespace {
std::vector<std::string> s_stopped;
void recordStop(const TavWString& name) { s_stopped.push_back(restest::utf8(name)); }
}  // namespace

TEST(DataResourceTest, LoadTakesTheBufferAndUnloadFreesIt) {
  DataResource resource;
  resource.setPath(TavWString("Pack/Sub/file.bin"));
  EXPECT_EQ(restest::utf8(resource.getFolder()), "Pack/Sub");
  EXPECT_EQ(restest::utf8(resource.getFileName()), "file.bin");
  void* first = restest::buffer("first");
  resource.load(first, 5);
  EXPECT_EQ(resource.getData(), first);  // taken, not copied
  EXPECT_EQ(resource.getDataSize(), 5u);
  resource.load(restest::buffer("second!"), 7);  // the first buffer is freed (ASan would tell)
  EXPECT_EQ(std::string(static_cast<const char*>(resource.getData()), 7), "second!");
  resource.unload();
  EXPECT_EQ(resource.getData(), nullptr);
  EXPECT_EQ(resource.getDataSize(), 0u);
}

// The serial form is the size and the bytes; a size the serial data cannot back is refused
// before anything is allocated.
TEST(DataResourceTest, SerialFormRoundTripsAndRefusesHostileSizes) {
  DataResource source;
  source.load(restest::buffer("payload"), 7);
  uint8_t bytes[32] = {};
  SerialBuffer writer(bytes, sizeof(bytes), true);
  source.serialize(writer);
  EXPECT_EQ(writer.getOffset(), 11u);
  EXPECT_EQ(bytes[0], 7u);  // little-endian size first

  DataResource copy;
  SerialBuffer reader(bytes, 11, false);
  copy.serialize(reader);
  ASSERT_EQ(copy.getDataSize(), 7u);
  EXPECT_EQ(std::memcmp(copy.getData(), "payload", 7), 0);

  LogCapture log;
  uint8_t hostile[8] = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'};
  SerialBuffer bad(hostile, sizeof(hostile), false);
  copy.serialize(bad);
  EXPECT_TRUE(bad.hasFailed());
  EXPECT_EQ(copy.getDataSize(), 0u);
  EXPECT_EQ(copy.getData(), nullptr);
}

// A resource named like a sound stops that sound (by its full ResID) before its bytes go; no
// hook, nothing happens.
TEST_F(ResourceTest, SoundResourcesStopTheirSoundWhenDeleted) {
  add("Snd/theme.ogg", "ogg");
  add("Snd/hit.wav", "wav");
  add("Snd/notes.txt", "txt");
  add("Snd/theme.OGG.txt", "txt");  // the test is case-sensitive
  s_stopped.clear();
  setDataResourceSoundStopHook(&recordStop);
  manager->unloadResource(TavWString("snd/"));
  setDataResourceSoundStopHook(nullptr);
  EXPECT_EQ(s_stopped, (std::vector<std::string>{"Snd/hit.wav", "Snd/theme.ogg"}));
  add("Snd/again.ogg", "ogg");
  manager->unloadResource(TavWString("snd/"));
  EXPECT_EQ(s_stopped.size(), 2u);
}

// A resource keeps the level it was created at.
TEST_F(ResourceTest, ResourceKeepsItsCreationLevel) {
  manager->setResourceLevel(3);
  TavResource* resource = add("Lvl/a.txt", "a");
  manager->setResourceLevel(1);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->getLevel(), 3u);
  EXPECT_EQ(resource->getClassID(), hashString("DataResource"));
}
