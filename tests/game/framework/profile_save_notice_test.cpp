// A save of the profile that fails is told to the player: once, in a message box in the game's
// language, with the cause and the folder and that the last saved game is kept; the game plays on
// and the next save tries again. A leave whose last save failed says so once after the shut-down
// and asks for a non-zero exit. Failures are made with the file layer's fault hook, which also
// sets the system's error number the real failure would give.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "engine/files/IOFile.h"
#include "engine/files/StringManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ProfileSaveNotice.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/support/LogCapture.h"

namespace {

// The next profile save fails at operation with error (every later one too, until cleared).
struct Fault {
  FileOperation operation;
  int error;
};
Fault g_fault{FileOperation::Write, 0};
bool g_faulty = false;
bool failProfileSave(FileOperation operation, const TavWString& path) {
  if (!g_faulty || operation != g_fault.operation || narrow(path).find("WendrickVN.per") == std::string::npos) {
    return false;
  }
  errno = g_fault.error;
  return true;
}

std::string noticeSourceFile(const std::string& path) {
  std::ifstream in(std::string(TAV_SOURCE_DIR "/") + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProfileSaveNoticeTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    setFileFaultHook(&failProfileSave);
    g_faulty = false;
  }
  void TearDown() override {
    g_faulty = false;
    setFileFaultHook(nullptr);
    FrameworkTest::TearDown();
  }
  void failSaves(FileOperation operation, int error) {
    g_fault = Fault{operation, error};
    g_faulty = true;
  }
  std::string folder() const { return m_user.path() + "/"; }
  std::string profileBytes() const { return m_user.read("WendrickVN.per"); }
  // The language's string tables, from the sample data.
  void loadLanguage(const char* code) {
    const std::string file = std::string("Loc/") + code + "/txtUI/save.str";
    m_data.write(file, noticeSourceFile("data/" + file));
    ResourceManager* resources = ResourceManager::getInstance();
    resources->setLanguagePath(wide(std::string("Loc/") + code + "/"));
    resources->loadPackage(wide("txtUI"), false, false);
  }
};

}  // namespace

// Each kind of failure: the box names the folder and the cause in the player's words, says the
// last saved game is kept, and the old file is untouched; the log names the file and the step.
TEST_F(ProfileSaveNoticeTest, AFailedSaveIsToldWithItsCauseAndFolderAndKeepsTheOldFile) {
  ProfileManager* profile = ProfileManager::getInstance();
  profile->setProfileName(wide("Old"));
  ASSERT_TRUE(profile->save());
  const std::string old = profileBytes();
  struct Case {
    const char* what;
    FileOperation operation;
    int error;
    const char* cause;  // as the player reads it
  } cases[] = {
      {"a read-only folder", FileOperation::OpenUnnamed, EACCES, "the folder may not be written to"},
      {"a read-only file system", FileOperation::OpenUnnamed, EROFS, "the folder may not be written to"},
      {"a full disk", FileOperation::Write, ENOSPC, "the disk is full"},
      {"an input/output error", FileOperation::Rename, EIO, "the system refused the file (Input/output error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileManager::destroyInstance();
    profile = ProfileManager::getInstance();
    profile->setProfileName(wide("New"));
    failSaves(c.operation, c.error);
    LogCapture log;
    EXPECT_FALSE(profile->save());
    EXPECT_TRUE(profile->didLastSaveFail());
    EXPECT_EQ(profileBytes(), old);
    EXPECT_EQ(log.messageBoxes(), "Your game could not be saved\nYour progress could not be saved in the folder \"" +
                                      folder() + "\": " + c.cause +
                                      ".\nYour last saved game is kept. The game goes on and tries again at the "
                                      "next save.");
    // One ERROR line naming the profile and the file it tried, never a name template.
    const std::string said = log.stdOut();
    EXPECT_EQ(said.find("ERROR"), said.rfind("ERROR")) << said;
    EXPECT_NE(said.find("ERROR: Files: could not save \"" + folder() + "WendrickVN.per\""), std::string::npos)
        << said;
    EXPECT_EQ(said.find("XXXXXX"), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(c.error)), std::string::npos) << said;
    g_faulty = false;
  }
}

// Told once while the failures go on; a save that works ends the streak, and the next failure is
// told again. The pause screen and a screen that cannot be built say it in their own words.
TEST_F(ProfileSaveNoticeTest, TheFailureIsToldOnceUntilASaveWorksAgain) {
  ProfileManager* profile = ProfileManager::getInstance();
  struct Step {
    bool failing;
    ProfileManager::SaveTelling telling;
    int boxes;  // boxes this save shows
  } steps[] = {
      {true, ProfileManager::SaveTelling::kNotice, 1},  {true, ProfileManager::SaveTelling::kNotice, 0},
      {true, ProfileManager::SaveTelling::kNotice, 0},  {false, ProfileManager::SaveTelling::kNotice, 0},
      {true, ProfileManager::SaveTelling::kNotice, 1},  {false, ProfileManager::SaveTelling::kNotice, 0},
      {true, ProfileManager::SaveTelling::kCaller, 0},  {true, ProfileManager::SaveTelling::kNotice, 0},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("save " + std::to_string(++n));
    if (step.failing) failSaves(FileOperation::OpenUnnamed, EACCES);
    LogCapture log;
    EXPECT_EQ(profile->save(step.telling), !step.failing);
    g_faulty = false;
    const std::string boxes = log.messageBoxes();
    int count = 0;
    for (size_t at = boxes.find("Your game could not be saved"); at != std::string::npos;
         at = boxes.find("Your game could not be saved", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, step.boxes) << boxes;
    EXPECT_EQ(profile->didLastSaveFail(), step.failing);
  }
}

// The leave: its saves only note their result; after the shut-down one box says the game ended
// without saving, and the exit is to be non-zero. A leave whose last save worked says nothing.
TEST_F(ProfileSaveNoticeTest, ALeaveWhoseLastSaveFailedSaysSoOnceAndAsksForAFailedExit) {
  struct Case {
    const char* what;
    bool failBefore;  // a failure during play, told then
    bool failLeave;   // the leave's saves fail
    bool toldByScreenFailure;
    const char* boxes;  // after the leave
  } cases[] = {
      {"the leave's saves fail", false, true, false, "leave"},
      {"failing all along", true, true, false, "leave"},
      {"a failure in play, the leave saves", true, false, false, ""},
      {"nothing fails", false, false, false, ""},
      {"a broken screen's box told it", false, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileManager::destroyInstance();
    ProfileManager* profile = ProfileManager::getInstance();
    if (c.failBefore) {
      failSaves(FileOperation::Write, ENOSPC);
      LogCapture quiet;
      profile->save();
      g_faulty = false;
    }
    LogCapture log;
    profile->beginLeave();
    if (c.failLeave) failSaves(FileOperation::Write, ENOSPC);
    if (c.toldByScreenFailure) {
      EXPECT_FALSE(profile->save(ProfileManager::SaveTelling::kCaller));
      profile->noteFailedSaveToldForLeave();
    }
    // Every screen saves as it goes.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(profile->save(), !c.failLeave);
    EXPECT_EQ(log.messageBoxes(), "");
    g_faulty = false;
    EXPECT_EQ(tellFailedLeaveSave(), c.failLeave);
    const std::string leaveBox = "Your game was not saved\nThe game ends without saving your latest progress in the folder \"" +
                                 folder() + "\": the disk is full.\nYour last saved game is kept.";
    EXPECT_EQ(log.messageBoxes(), std::string(c.boxes) == "leave" ? leaveBox : "");
    if (c.failLeave) {
      EXPECT_NE(log.stdOut().find("ERROR: Profile: the game ends without saving the latest progress in \"" + folder() +
                                  "WendrickVN.per\""),
                std::string::npos)
          << log.stdOut();
    }
  }
}

// The texts come from the string tables of the language loaded (German here); the system's own
// words stay as they are.
TEST_F(ProfileSaveNoticeTest, TheNoticeIsInTheLanguageOfTheStringTables) {
  loadLanguage("DE");
  struct Case {
    int error;
    const char* cause;
  } cases[] = {
      {EACCES, "in den Ordner darf nicht geschrieben werden"},
      {ENOSPC, "der Datentr\xC3\xA4ger ist voll"},
      {EIO, "das System hat die Datei abgelehnt (Input/output error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    const SaveFailureTexts texts = composeSaveFailureTexts(wide(folder()), c.error);
    EXPECT_EQ(texts.cause, c.cause);
    EXPECT_EQ(texts.caption, "Dein Spiel konnte nicht gespeichert werden");
    EXPECT_EQ(texts.text, "Dein Fortschritt konnte nicht im Ordner \xE2\x80\x9E" + folder() +
                              "\xE2\x80\x9C gespeichert werden: " + c.cause +
                              ".\nDein zuletzt gespeichertes Spiel bleibt erhalten. Das Spiel geht weiter und "
                              "versucht es beim n\xC3\xA4" "chsten Speichern erneut.");
    EXPECT_EQ(texts.leaveCaption, "Dein Spiel wurde nicht gespeichert");
    EXPECT_EQ(texts.leaveText, "Das Spiel endet, ohne deinen neuesten Fortschritt im Ordner \xE2\x80\x9E" + folder() +
                                   "\xE2\x80\x9C zu speichern: " + c.cause +
                                   ".\nDein zuletzt gespeichertes Spiel bleibt erhalten.");
  }
  // A screen's change saves through the notice: the German box.
  ProfileManager* profile = ProfileManager::getInstance();
  failSaves(FileOperation::OpenUnnamed, EACCES);
  LogCapture log;
  {
    TestScreen screen;
  }  // a screen that goes saves the profile
  g_faulty = false;
  EXPECT_EQ(log.messageBoxes().rfind("Dein Spiel konnte nicht gespeichert werden\nDein Fortschritt", 0), 0u)
      << log.messageBoxes();
  EXPECT_TRUE(profile->didLastSaveFail());
}
