// The language folder from the profile's language code: only plain codes naming a shipped folder
// under "Loc/" are taken; everything else is the default, with a log line. The texts loaded from
// one language folder follow a change to another.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/files/TavResource.h"
#include "engine/files/XmlResource.h"
#include "game/framework/LanguageFolder.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

class LanguageFolderTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    m_data.write("Loc/US/txt/menu.str", "x");
    m_data.write("Loc/FR/txt/menu.str", "x");
    m_data.write("Loc/FR/x/y.txt", "x");
    m_data.write("etc/passwd", "x");
  }
};

}  // namespace

TEST_F(LanguageFolderTest, PlainShippedCodesAreTakenAndEverythingElseFallsBackWithALogLine) {
  struct Case {
    const char* code;
    const char* folder;
    bool logged;
  };
  const Case cases[] = {
      {"US", "Loc/US/", false},
      {"FR", "Loc/FR/", false},
      {"", "Loc/US/", false},         // no language chosen
      {"DE", "Loc/US/", true},        // not shipped
      {"../x", "Loc/US/", true},
      {"..", "Loc/US/", true},
      {"/etc", "Loc/US/", true},
      {"../../etc", "Loc/US/", true},
      {"FR/x", "Loc/US/", true},      // a shipped folder's subfolder
      {"US/x", "Loc/US/", true},
      {"F R", "Loc/US/", true},
      {"FR\\x", "Loc/US/", true},
      {"FR.", "Loc/US/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    LogCapture log;
    EXPECT_EQ(narrow(getLanguageFolder(wide(c.code))), c.folder);
    EXPECT_EQ(log.contains("is not one of the shipped languages"), c.logged);
  }
}

TEST_F(LanguageFolderTest, ACodeOutsideAsciiLettersIsRefused) {
  m_data.write("Loc/\xc3\x89T/a.txt", "x");  // a folder named with a non-ASCII letter
  LogCapture log;
  const uint16_t units[] = {0xC9, 'T', 0};
  EXPECT_EQ(narrow(resolveLanguageCode(TavWString(units))), "US");
  EXPECT_TRUE(log.contains("is not one of the shipped languages"));
}

namespace {

std::string table(const char* key, const char* text) {
  return std::string("<Strings><Table><String id=\"") + key + "\" text=\"" + text + "\"/></Table></Strings>";
}

std::string stringOf(const char* key) {
  TavWString text;
  StringManager::getInstance()->getString(wide(key), text);
  return narrow(text);
}

// The root element's "says" attribute of an XML resource, or "(not loaded)".
std::string saying(const char* resID) {
  auto* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(wide(resID)));
  if (!xml || !xml->getDocument() || !xml->getDocument()->RootElement()) return "(not loaded)";
  const char* says = xml->getDocument()->RootElement()->Attribute("says");
  return says ? says : "";
}

int32_t levelOf(const char* resID) {
  TavResource* resource = ResourceManager::getInstance()->getResource(wide(resID));
  return resource ? static_cast<int32_t>(resource->getLevel()) : -1;
}

// Texts loaded from one language folder while the language changes to the other.
class LanguageTextsTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    m_savedFolder = ResourceManager::getInstance()->getLanguagePath();
    m_data.write("Loc/US/txtX/a.str", table("greeting", "Hello"));
    m_data.write("Loc/FR/txtX/a.str", table("greeting", "Bonjour"));
    m_data.write("Tables/t.str", table("door", "Door"));
    m_data.write("Loc/US/Tables/t.str", table("door", "Door (US)"));
    m_data.write("Book/Text.xml", "<Book says=\"base\"/>");
    m_data.write("Book/cover.xml", "<Cover says=\"base cover\"/>");
    m_data.write("Loc/FR/Book/Text.xml", "<Book says=\"fr\"/>");
    m_data.write("Screen/s.xml", "<TAV says=\"us screen\"/>");
    m_data.write("Loc/FR/Screen/s.xml", "<TAV says=\"fr screen\"/>");
    m_data.write("Loc/FR/Later/l.str", table("later", "Plus tard"));
    m_data.write("Loc/FR/beside.str", table("beside", "A c\xC3\xB4t\xC3\xA9"));
  }
  void TearDown() override {
    ResourceManager::getInstance()->setLanguagePath(m_savedFolder);
    FrameworkTest::TearDown();
  }
  static void loadAt(uint32_t level, const char* package) {
    ResourceManager* resources = ResourceManager::getInstance();
    resources->setResourceLevel(level);
    resources->loadPackage(wide(package), false, false);
  }

  TavWString m_savedFolder;
};

}  // namespace

TEST_F(LanguageTextsTest, TablesAndTheNamedPackagesFollowTheNewFolderAtTheirLevelsAndNothingElseMoves) {
  ResourceManager* resources = ResourceManager::getInstance();
  resources->setLanguagePath(wide("Loc/US/"));
  loadAt(3, "txtX");
  loadAt(4, "Tables");
  loadAt(5, "Book");
  loadAt(6, "Screen");
  resources->setResourceLevel(7);
  ASSERT_EQ(stringOf("greeting"), "Hello");
  ASSERT_EQ(stringOf("door"), "Door (US)");
  ASSERT_EQ(saying("Book/Text.xml"), "base");

  resources->setLanguagePath(wide("Loc/FR/"));
  reloadLanguageTexts(wide("Loc/US/"), {"Book"});

  // A table of both folders comes from the new one; a table only the old folder held gives way
  // to the base package's; the named package's text follows; each keeps its level.
  EXPECT_EQ(stringOf("greeting"), "Bonjour");
  EXPECT_EQ(levelOf("txtX/a.str"), 3);
  EXPECT_EQ(stringOf("door"), "Door");
  EXPECT_EQ(levelOf("Tables/t.str"), 4);
  EXPECT_EQ(saying("Book/Text.xml"), "fr");
  EXPECT_EQ(levelOf("Book/Text.xml"), 5);
  EXPECT_EQ(saying("Book/cover.xml"), "base cover");
  // A screen's XML outside the named packages stays (a live screen may hold it); nothing that
  // was not loaded is loaded; the level in force is kept.
  EXPECT_EQ(saying("Screen/s.xml"), "us screen");
  EXPECT_EQ(levelOf("Later/l.str"), -1);
  EXPECT_EQ(levelOf("beside.str"), -1);
  EXPECT_EQ(resources->getResourceLevel(), 7u);

  // And back again.
  resources->setLanguagePath(wide("Loc/US/"));
  reloadLanguageTexts(wide("Loc/FR/"), {"Book"});
  EXPECT_EQ(stringOf("greeting"), "Hello");
  EXPECT_EQ(stringOf("door"), "Door (US)");
  EXPECT_EQ(saying("Book/Text.xml"), "base");
  EXPECT_EQ(levelOf("Book/Text.xml"), 5);
}
