#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "fuzz/GuardPage.h"
#include "tests/files/resource_support.h"

using restest::ResourceTest;

namespace {

std::string printed(XmlResource* resource) {
  if (!resource || !resource->getDocument()) return "<no document>";
  TiXmlPrinter printer;
  resource->getDocument()->Accept(&printer);
  return printer.CStr();
}

const char* attr(TiXmlElement* element, const char* name) {
  if (!element) return "<null>";
  const char* value = element->Attribute(name);
  return value ? value : "<no attribute>";
}

const char* kScene =
    "<?xml version=\"1.0\"?>\n"
    "<TAV>\n"
    "  <Group id=\"outer\">\n"
    "    <Item id=\"deep\" n=\"nested\"/>\n"
    "    <Item n=\"no-id\"/>\n"
    "  </Group>\n"
    "  <Item id=\"deep\" n=\"shallow-later\"/>\n"
    "  <Item id=\"top\" n=\"top\">  spaced   text  </Item>\n"
    "  <item id=\"top\" n=\"lower-case tag\"/>\n"
    "</TAV>\n";

}  // namespace

// The same text stored plain and encrypted (with the extension in either case) gives the same
// document and the same lookups; the stored bytes are the deciphered text.
TEST_F(ResourceTest, XmlAndEncryptedXmlGiveTheSameTree) {
  add("Pair/scene.xml", kScene);
  add("Pair/scene2.exml", restest::encryptXml(kScene));
  add("Pair/SCENE3.EXML", restest::encryptXml(kScene));
  XmlResource* plain = xml("Pair/scene.xml");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->getDocument(), nullptr);
  EXPECT_EQ(plain->getDataSize(), std::string(kScene).size() + 1);  // the terminating zero counts
  for (const char* name : {"Pair/scene2.exml", "Pair/SCENE3.EXML"}) {
    SCOPED_TRACE(name);
    XmlResource* encrypted = xml(name);
    ASSERT_NE(encrypted, nullptr);
    EXPECT_EQ(printed(encrypted), printed(plain));
    EXPECT_EQ(std::string(static_cast<const char*>(encrypted->getData())).substr(0, std::string(kScene).size()),
              kScene);
    EXPECT_STREQ(attr(encrypted->getElement(TavWString("Item"), TavWString("deep")), "n"), "nested");
  }
}

// An encrypted file whose length is not whole cipher blocks is logged and left without a
// document; the game goes on (no assertion).
TEST_F(ResourceTest, EncryptedXmlOfBrokenLengthHasNoDocument) {
  std::string cipher = restest::encryptXml(kScene);
  cipher.resize(cipher.size() - 3);
  add("Pair/broken.exml", cipher);
  XmlResource* broken = xml("Pair/broken.exml");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->getDocument(), nullptr);
  EXPECT_EQ(broken->getElement(TavWString("Item"), TavWString()), nullptr);
  EXPECT_TRUE(log.contains("whole number of 8-byte blocks"));
}

TEST_F(ResourceTest, GetElementFindsDepthFirstInDocumentOrder) {
  add("Find/scene.xml", kScene);
  XmlResource* scene = xml("Find/scene.xml");
  ASSERT_NE(scene, nullptr);
  struct Case {
    const char* type;
    const char* id;
    const char* n;
  } cases[] = {
      {"Item", "deep", "nested"},         // earlier in the document wins over shallower
      {"Item", "", "nested"},             // an empty id matches any element of the type
      {"Item", "top", "top"},
      {"item", "top", "lower-case tag"},  // tags compare exactly
      {"Group", "outer", "<no attribute>"},
      {"Item", "missing", "<null>"},
      {"TAV", "", "<null>"},              // the root itself is no candidate
      {"Item", "Deep", "<null>"},         // ids compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "#" + c.id);
    EXPECT_STREQ(attr(scene->getElement(TavWString(c.type), TavWString(c.id)), "n"), c.n);
  }
  // White space in text is kept as written.
  TiXmlElement* top = scene->getElement(TavWString("Item"), TavWString("top"));
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->GetText(), "  spaced   text  ");
}

TEST_F(ResourceTest, GetElementUsesEitherRootTag) {
  add("Roots/zrt.xml", "<ZRT><Item id=\"a\" n=\"zrt\"/></ZRT>");
  add("Roots/both.xml", "<ZRT><Item id=\"a\" n=\"zrt\"/></ZRT><TAV><Item id=\"a\" n=\"tav\"/></TAV>");
  add("Roots/other.xml", "<Other><Item id=\"a\" n=\"other\"/></Other>");
  EXPECT_STREQ(attr(xml("Roots/zrt.xml")->getElement(TavWString("Item"), TavWString("a")), "n"), "zrt");
  EXPECT_STREQ(attr(xml("Roots/both.xml")->getElement(TavWString("Item"), TavWString("a")), "n"), "tav");
  EXPECT_EQ(xml("Roots/other.xml")->getElement(TavWString("Item"), TavWString("a")), nullptr);
}

// Includes are searched after the file itself, in order, recursively; the first hit wins; an
// include that is not a loaded XML resource, or names a file outside the data roots, is skipped.
TEST_F(ResourceTest, GetElementFollowsIncludesInOrder) {
  add("Inc/main.xml",
      "<TAV><Include file=\"Inc/missing.xml\"/><Include file=\"../Inc/a.xml\"/>"
      "<Include file=\"Inc/notes.txt\"/><Include file=\"Inc/a.xml\"/><Include file=\"Inc/b.xml\"/>"
      "<Item id=\"own\" n=\"main\"/></TAV>");
  add("Inc/notes.txt", "<TAV><Item id=\"x\" n=\"text file\"/></TAV>");
  add("Inc/a.xml", "<TAV><Include file=\"INC\\Deeper.xml\"/><Item id=\"both\" n=\"a\"/></TAV>");
  add("Inc/b.xml", "<ZRT><Item id=\"both\" n=\"b\"/><Item id=\"onlyb\" n=\"b\"/></ZRT>");
  add("Inc/deeper.exml", restest::encryptXml("<TAV><Item id=\"x\" n=\"deeper\"/></TAV>"));
  XmlResource* main = xml("Inc/main.xml");
  ASSERT_NE(main, nullptr);
  struct Case {
    const char* id;
    const char* n;
  } cases[] = {
      {"own", "main"}, {"both", "a"}, {"onlyb", "b"},
      {"x", "deeper"},  // through a's include, its ".xml" name found as ".exml"
      {"nowhere", "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(attr(main->getElement(TavWString("Item"), TavWString(c.id)), "n"), c.n);
  }
  EXPECT_TRUE(log.contains("../Inc/a.xml"));
}

// A file that includes itself, or two files that include each other, end the search.
TEST_F(ResourceTest, GetElementCutsIncludeCycles) {
  add("Cycle/self.xml", "<TAV><Include file=\"Cycle/self.xml\"/><Item id=\"a\" n=\"self\"/></TAV>");
  add("Cycle/a.xml", "<TAV><Include file=\"Cycle/b.xml\"/><Item id=\"a\" n=\"a\"/></TAV>");
  add("Cycle/b.xml", "<TAV><Include file=\"Cycle/a.xml\"/><Item id=\"b\" n=\"b\"/></TAV>");
  EXPECT_EQ(xml("Cycle/self.xml")->getElement(TavWString("Item"), TavWString("zzz")), nullptr);
  EXPECT_EQ(xml("Cycle/a.xml")->getElement(TavWString("Item"), TavWString("zzz")), nullptr);
  EXPECT_STREQ(attr(xml("Cycle/b.xml")->getElement(TavWString("Item"), TavWString("a")), "n"), "a");
  EXPECT_TRUE(log.contains("Include cycle"));
}

// Two files that include the same third one are no cycle: the shared file is searched once
// and nothing is logged.
TEST_F(ResourceTest, GetElementSearchesASharedIncludeOnce) {
  add("Dia/top.xml", "<TAV><Include file=\"Dia/left.xml\"/><Include file=\"Dia/right.xml\"/></TAV>");
  add("Dia/left.xml", "<TAV><Include file=\"Dia/shared.xml\"/></TAV>");
  add("Dia/right.xml", "<TAV><Include file=\"Dia/shared.xml\"/><Item id=\"r\" n=\"right\"/></TAV>");
  add("Dia/shared.xml", "<TAV><Item id=\"s\" n=\"shared\"/></TAV>");
  XmlResource* top = xml("Dia/top.xml");
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(attr(top->getElement(TavWString("Item"), TavWString("r")), "n"), "right");
  EXPECT_STREQ(attr(top->getElement(TavWString("Item"), TavWString("s")), "n"), "shared");
  EXPECT_EQ(top->getElement(TavWString("Item"), TavWString("none")), nullptr);
  EXPECT_FALSE(log.contains("Include cycle"));
}

// Nesting deep enough to exhaust the parser's stack is refused before parsing; ordinary depth
// and comments or quoted values that look like tags are not.
TEST_F(ResourceTest, DeepNestingIsRefused) {
  std::string deep = "<TAV>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  add("Deep/deep.xml", deep);
  EXPECT_EQ(xml("Deep/deep.xml")->getDocument(), nullptr);
  EXPECT_TRUE(log.contains("nests elements deeper"));

  std::string fine = "<TAV>";
  for (int i = 0; i < 200; ++i) fine += "<a x=\"<b>\"><!-- <c><c><c> --><![CDATA[<d>]]><e/>";
  fine += "<Item id=\"i\"/>";
  for (int i = 0; i < 200; ++i) fine += "</a>";
  fine += "</TAV>";
  add("Deep/fine.xml", fine);
  EXPECT_NE(xml("Deep/fine.xml")->getElement(TavWString("Item"), TavWString("i")), nullptr);
}

TEST(XmlResourceDepth, MeasuresLikeTheParser) {
  struct Case {
    const char* text;
    size_t depth;
  } cases[] = {
      {"", 0},
      {"<a/>", 0},
      {"<a></a><b><c/></b>", 1},
      {"<a><b><c></c></b></a>", 3},
      {"<?xml version=\"1.0\"?><!DOCTYPE x><a><!-- <b><c> --></a>", 1},
      {"<a t='>'><b t=\"/>\"><c/></b></a>", 2},
      {"<a><![CDATA[ <b><c><d> ]]></a>", 1},
      {"<a><b>", 2},  // unclosed elements still nest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XmlResource::measureDepth(c.text, std::strlen(c.text), 100), c.depth);
  }
}

// A document that ends inside a multi-byte UTF-8 character makes the parser step over the
// terminating zero. Each buffer here ends right before an inaccessible page, so a read past it
// faults (the parser is not instrumented, the sanitizers cannot see it). Plain, encrypted
// (eight bytes, so no padding is added) and string-table files all go through the same load.
TEST_F(ResourceTest, DocumentCutInsideACharacterIsNotReadPastItsEnd) {
  struct Case {
    const char* resID;
    std::string text;
  } cases[] = {
      {"Cut/minimal.xml", "<?xml><a>\xF1"},
      {"Cut/text.xml", "<TAV><Item id=\"x\">Caf\xC3"},
      {"Cut/attribute.xml", "<TAV><Item id=\"\xE2\x82"},
      {"Cut/name.xml", "<TAV><\xF0\x9F"},
      {"Cut/comment.xml", "<TAV><!--\xF4"},
      {"Cut/whole.exml", restest::encryptXml("<TAV>ab\xF1")},
      {"Cut/strings.str", "<TAV><Strings><S id=\"k\" text=\"\xF1"},
  };
  EXPECT_EXIT(
      {
        {
          guardpage::GuardPageScope guard;
          for (const Case& c : cases) add(c.resID, c.text);
          for (const Case& c : cases) {
            if (!has(c.resID)) std::_Exit(2);
          }
          manager->unloadResourceLevel(0, false);
        }
        std::_Exit(guardpage::liveBlocks() == 0 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// Text parsed outside a resource (documents the game builds, fuzz inputs) goes through the same
// padded copy: texts cut after a lead byte, each copy right before an inaccessible page, are not
// read past; text nested too deeply is refused before the parser sees it; whole text parses.
TEST(XmlParseText, ParsesAPaddedCopyAndRefusesDeepText) {
  struct Case {
    std::string text;
    bool parsed;
    const char* root;  // the root element's name; "" for none; null: not checked (a cut text)
  };
  std::string deep;
  for (size_t i = 0; i <= XmlResource::kMaxDepth; ++i) deep += "<a>";
  const Case cases[] = {
      {"<TAV><Item id=\"x\">Caf\xC3\xA9</Item></TAV>", true, "TAV"},
      {"<PhysicsActors><PhysicsActor id=\"a\xF0", false, nullptr},
      {"<TAV><GameFlow><Chapter id=\"x\xE2", false, nullptr},
      {"<book><chapter name=\"\xF4", false, nullptr},
      {"<\xF0\x9F", false, nullptr},
      {"", false, ""},
      {deep, false, ""},
  };
  EXPECT_EXIT(
      {
        {
          guardpage::GuardPageScope guard;
          for (const Case& c : cases) {
            // The caller's text itself ends before a guard page too.
            char* text = static_cast<char*>(guardpage::allocate(c.text.size()));
            std::memcpy(text, c.text.data(), c.text.size());
            TiXmlDocument document;
            const bool parsed = XmlResource::parseText(document, text, c.text.size());
            guardpage::release(text);
            const TiXmlElement* root = document.RootElement();
            if (parsed != c.parsed) std::_Exit(2);
            if (c.root && !*c.root && root) std::_Exit(3);
            if (c.root && *c.root && (!root || std::strcmp(root->Value(), c.root) != 0)) std::_Exit(4);
          }
        }
        std::_Exit(guardpage::liveBlocks() == 0 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

// A malformed document is logged with the parser's own words and the row where it stopped.
TEST_F(ResourceTest, MalformedXmlIsLoggedWithTheParserErrorAndRow) {
  add("Bad/broken.xml", "<TAV>\n  <Item id=\"a\">\n  </Wrong>\n</TAV>\n");
  EXPECT_TRUE(log.contains("Bad/broken.xml")) << log.debugger();
  EXPECT_TRUE(log.contains("Error reading end tag")) << log.debugger();
  EXPECT_TRUE(log.contains("row 3")) << log.debugger();
}
