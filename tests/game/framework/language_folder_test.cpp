// The language folder from the profile's language code: only plain codes naming a shipped folder
// under "Loc/" are taken; everything else is the default, with a log line.
#include <gtest/gtest.h>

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
