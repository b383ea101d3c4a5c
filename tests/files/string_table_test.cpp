#include <string>

#include <gtest/gtest.h>

#include "engine/files/StringManager.h"
#include "engine/files/StringResource.h"
#include "tests/files/resource_support.h"

using restest::ResourceTest;

namespace {

std::string getString(const char* key, bool* found = nullptr) {
  TavWString out;
  bool result = StringManager::getInstance()->getString(TavWString(key), out);
  if (found) *found = result;
  return restest::utf8(out);
}

const char* kFirst =
    "<Strings><Table>"
    "<String id=\"shared\" text=\"first\"/>"
    "<String id=\"two\" text=\"a\\nb\\nc\"/>"
    "<String id=\"real\" text=\"x&#10;y\"/>"
    "<String id=\"escaped\" text=\"c:\\\\new\"/>"
    "<String id=\"notext\"/>"
    "<Other id=\"odd\" text=\"odd element\"/>"
    "<String text=\"no id\"/>"
    "<String id=\"dup\" text=\"first of two\"/>"
    "<String id=\"dup\" text=\"second of two\"/>"
    "<String id=\"utf\" text=\"Caf\xC3\xA9\"/>"
    "</Table></Strings>";

const char* kSecond =
    "<Anything><Table>"
    "<String id=\"shared\" text=\"second\"/>"
    "<String id=\"notext\" text=\"from second\"/>"
    "<String id=\"onlysecond\" text=\"2\"/>"
    "</Table></Anything>";

}  // namespace

TEST_F(ResourceTest, StringTablesAnswerInCreationOrder) {
  add("txt/first.str", kFirst);
  add("txt/second.str", kSecond);
  EXPECT_TRUE(log.contains("StringResource: Fail to find Attribute id"));
  struct Case {
    const char* key;
    const char* text;
    bool found;
  } cases[] = {
      {"shared", "first", true},
      {"two", "a\nb\nc", true},           // backslash-n becomes a line break, every time
      {"real", "x\ny", true},             // a real line break stays
      {"escaped", "c:\\\new", true},      // the pair after a backslash still turns
      {"notext", "from second", true},    // no text: the next table answers
      {"odd", "odd element", true},       // element names are free
      {"dup", "first of two", true},      // a key twice in one table keeps its first entry
      {"utf", "Caf\xC3\xA9", true},
      {"onlysecond", "2", true},
      {"missing", "NULL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    bool found = false;
    EXPECT_EQ(getString(c.key, &found), c.text);
    EXPECT_EQ(found, c.found);
  }
  // Unloading the first table hands its keys to the next one.
  manager->unloadResource(TavWString("TXT/FIRST"));
  EXPECT_EQ(getString("shared"), "second");
  EXPECT_EQ(getString("two"), "NULL");
}

TEST_F(ResourceTest, StringTableWithoutStringsElementContributesNothing) {
  add("txt/empty.str", "<Strings/>");
  add("txt/broken.str", "no xml at all");
  EXPECT_TRUE(log.contains("StringResource: Failed to find Strings Element"));
  EXPECT_TRUE(log.contains("StringResource: Failed to find Root Element"));
  auto* empty = dynamic_cast<StringResource*>(manager->getResource(TavWString("txt/empty.str")));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getEntryCount(), 0u);
  EXPECT_EQ(empty->lookup(TavWString("anything")), nullptr);
}

// Deleting a table takes it out of the manager: no text of it is handed out afterwards.
TEST_F(ResourceTest, DeletedTableLeavesTheManager) {
  const size_t before = StringManager::getInstance()->getTables().count();
  add("txt/gone.str", kSecond);
  EXPECT_EQ(StringManager::getInstance()->getTables().count(), before + 1);
  EXPECT_EQ(getString("onlysecond"), "2");
  manager->unloadResourceLevel(0, false);
  EXPECT_EQ(StringManager::getInstance()->getTables().count(), before);
  EXPECT_EQ(getString("onlysecond"), "NULL");
}
