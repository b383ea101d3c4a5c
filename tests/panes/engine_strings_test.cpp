// The engine string table: reading "Common/Strings.xml" once, line breaks, duplicates, lookups
// and the numeric variables of formatText.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/XmlResource.h"
#include "engine/panes/EngineStrings.h"
#include "tests/support/LogCapture.h"
#include "tests/panes/PanesTestText.h"

namespace {

// The string table is static state shared by the whole process. It is released before and after
// each test, because a table that is already loaded would make the next loadStrings() read
// nothing.
class EngineStringsTest : public ::testing::Test {
protected:
  void SetUp() override {
    EngineStrings::release();
    XmlResource::setRootElementName(TavWString("TAV"));
  }
  void TearDown() override { EngineStrings::release(); }

  // Loads text as an XML resource (rooted at the engine's primary root tag).
  void loadText(XmlResource& resource, const std::string& body) {
    // The root tag is read back from XmlResource instead of being written out, so the document
    // matches whatever name SetUp() has set.
    const std::string root = XmlResource::getRootElementName();
    const std::string text = "<" + root + ">" + body + "</" + root + ">";
    void* buffer = allocateResourceBuffer(text.size());
    // Only the characters are copied, without a terminating zero, so the length passed to load()
    // is what marks the end.
    std::memcpy(buffer, text.data(), text.size());
    // A failed ASSERT leaves only this helper, not the calling test, which would go on with an
    // unloaded resource.
    ASSERT_TRUE(resource.load(buffer, text.size()));
  }
  std::string get(const char* id) { return utf8(EngineStrings::getString(TavWString(id))); }
};

TEST_F(EngineStringsTest, ReadsTheFirstGroupThenTheMenuGroup) {
  XmlResource strings;
  // The doubled backslash is C++ escaping: the XML holds a backslash followed by the letter n, and
  // it is the string table that turns the pair into a real line break.
  loadText(strings,
           "<Strings><String id='TITLE' text='Lantern Hollow'/><String id='TWO' text='one\\ntwo'/></Strings>"
           "<Strings id='Other'><String id='UNREAD' text='x'/></Strings>"
           "<Strings id='Menu'><String id='PLAY' text='Play'/><String id='TITLE' text='Menu title'/></Strings>");
  LogCapture log;
  EngineStrings::loadStrings(&strings);
  EXPECT_TRUE(EngineStrings::isLoaded());
  EXPECT_EQ("Lantern Hollow", get("TITLE"));  // the first entry stays
  EXPECT_TRUE(log.contains("TW: duplicate string in Strings.xml:   TITLE  --> Menu title"));
  // The log shows the text as it stood in the file, with the two-character break, while the lookup
  // below returns the converted text.
  EXPECT_TRUE(log.contains("TW: from Strings.xml:   TWO  --> one\\ntwo"));
  EXPECT_EQ("one\ntwo", get("TWO"));
  EXPECT_EQ("Play", get("PLAY"));
  // The group 'Other' is neither the first nor the one with the id 'Menu', so its entries never
  // reach the table.
  EXPECT_EQ("", get("UNREAD"));
  EXPECT_EQ("", get("NO_SUCH_ID"));  // never the id itself
  EXPECT_FALSE(log.contains("NO <Strings id='Menu'>"));
}

TEST_F(EngineStringsTest, MissingMenuGroupIsLogged) {
  XmlResource strings;
  loadText(strings, "<Strings><String id='A' text='a'/></Strings>");
  LogCapture log;
  EngineStrings::loadStrings(&strings);
  EXPECT_TRUE(log.contains("*** NO <Strings id='Menu'> defined in Strings.xml"));
  // The missing menu group costs only a log line; the first group is in the table all the same.
  EXPECT_EQ("a", get("A"));
}

TEST_F(EngineStringsTest, ASecondLoadReadsNothing) {
  XmlResource first, changed;
  loadText(first, "<Strings><String id='A' text='old'/></Strings>");
  loadText(changed, "<Strings><String id='A' text='new'/><String id='B' text='b'/></Strings>");
  EngineStrings::loadStrings(&first);
  // The second load is ignored as a whole, not merged: A keeps its old text, and even the new id B
  // stays unknown.
  EngineStrings::loadStrings(&changed);
  EXPECT_EQ("old", get("A"));
  EXPECT_EQ("", get("B"));
}

TEST_F(EngineStringsTest, AMissingFileStillEndsTheLoading) {
  // The cast selects the overload that takes a resource; the call with false further down uses the
  // one that takes a flag.
  EngineStrings::loadStrings(static_cast<const XmlResource*>(nullptr));
  EXPECT_TRUE(EngineStrings::isLoaded());
  EXPECT_EQ("", get("A"));
  // Without this release the table would still count as loaded, and the next check of isLoaded()
  // would prove nothing.
  EngineStrings::release();
  EngineStrings::loadStrings(false);  // a state without its own element reads no file
  EXPECT_TRUE(EngineStrings::isLoaded());
}

TEST_F(EngineStringsTest, EntriesWithoutIdAreSkipped) {
  XmlResource strings;
  loadText(strings, "<Strings><String text='orphan'/><String id='EMPTY'/></Strings><Strings id='Menu'/>");
  EngineStrings::loadStrings(&strings);
  // The entry without an id is dropped, while EMPTY, which has an id but no text, is stored. The
  // size has to show this, since get() gives an empty string for a stored empty text and for an
  // unknown id alike.
  EXPECT_EQ(1u, EngineStrings::getTable()->size());
  EXPECT_EQ("", get("EMPTY"));
}

// A break at index 0 is converted like the others but also logged, hence the separate startLog
// column. In the case with two backslashes before the n, only the second one belongs to the break,
// so the first stays in front of the new line.
TEST_F(EngineStringsTest, ConvertLineBreaks) {
  const struct {
    const char* in;
    const char* out;
    bool found;
    bool startLog;
  } cases[] = {
      {"one\\ntwo", "one\ntwo", true, false},
      {"\\nstart", "\nstart", true, true},
      {"a\\n\\nb", "a\n\nb", true, false},
      {"end\\n", "end\n", true, false},
      {"\\\\n", "\\\n", true, false},
      {"no breaks", "no breaks", false, false},
      {"\\", "\\", false, false},
      {"n\\", "n\\", false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    TavWString text(c.in);
    // Starting from the opposite of the expected value makes the check fail if convertLineBreaks()
    // leaves the flag unwritten, whether a break is found or not.
    bool found = !c.found;
    LogCapture log;
    EngineStrings::convertLineBreaks(text, found);
    EXPECT_EQ(c.out, utf8(text)) << c.in;
    EXPECT_EQ(c.found, found) << c.in;
    EXPECT_EQ(c.startLog, log.contains("TW stringFind returned index 0")) << c.in;
  }
  LogCapture log;
  // In memory this is four characters: backslash, n, a, b. Converted, it has three, which are the
  // two lengths in the expected message.
  TavWString text("\\nab");
  bool found = false;
  EngineStrings::convertLineBreaks(text, found);
  EXPECT_TRUE(log.contains(
      "TW stringFind returned index 0, and substring(0,0) returned string of length 3 from 4 length"));
}

TEST_F(EngineStringsTest, FormatTextFillsVariablesAndPlurals) {
  XmlResource strings;
  loadText(strings,
           "<Strings>"
           "<String id='FOUND' text='You found %{var1} item%{s1}.'/>"
           "<String id='LAST' text='x%{var1}!'/>"
           "<String id='TWO' text='%{var2} of %{var1} clue%{s1}, %{var2} hint%{s2}'/>"
           "<String id='ORPHAN' text='item%{s1}'/>"
           "<String id='ALL' text='%{var1}%{var2}%{var3}%{var4}%{s4}'/>"
           "</Strings>");
  EngineStrings::loadStrings(&strings);
  // values[0] to values[3] feed %{var1} to %{var4}. The marker %{sN} becomes "s" unless the value
  // N is 1, so 0 takes the plural too. In ALL the fourth value is 1, so %{s4} vanishes and the
  // result is "1231". TWO with {1, 5} gives "clue" but "hints", and its second %{var2} remains as
  // written.
  const struct {
    const char* id;
    uint32_t values[4];
    const char* out;
  } cases[] = {
      {"FOUND", {1, 0, 0, 0}, "You found 1 item."},
      {"FOUND", {3, 0, 0, 0}, "You found 3 items."},
      {"FOUND", {0, 0, 0, 0}, "You found 0 items."},
      {"FOUND", {4294967295u, 0, 0, 0}, "You found 4294967295 items."},
      {"LAST", {7, 0, 0, 0}, "x7!"},
      {"TWO", {1, 5, 0, 0}, "5 of 1 clue, %{var2} hints"},  // only the first of each is replaced
      {"ORPHAN", {1, 0, 0, 0}, "item%{s1}"},                // no variable: the marker stays
      {"ALL", {1, 2, 3, 1}, "1231"},
      {"MISSING", {1, 2, 3, 4}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, utf8(EngineStrings::formatText(TavWString(c.id), c.values[0], c.values[1], c.values[2],
                                                    c.values[3])))
        << c.id << " " << c.values[0];
  }
}

}  // namespace
