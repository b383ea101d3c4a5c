// A save of the profile that fails is told to the player: once, in a message box in the game's
// language, with the cause and the folder and that the last saved game is kept (or, on a first
// run, that no saved game exists yet); the game plays on and the next save tries again. A leave
// whose last save failed says so once after the shut-down, logs the file it tried, and asks for a
// non-zero exit. Failures are made with the file layer's fault hook, which also sets the system's
// error number the real failure would give.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "engine/files/IOFile.h"
#include "engine/files/StringManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ProfileSaveNotice.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/game/framework/SaveTextsTestSupport.h"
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
      {"an input/output error", FileOperation::Rename, EIO, "the system refused the file"},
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
// without saving, and the exit is to be non-zero. A leave whose last save worked says nothing. The
// ERROR line names the file the save tried, though the shut-down has taken the folder away.
TEST_F(ProfileSaveNoticeTest, ALeaveWhoseLastSaveFailedSaysSoOnceAndAsksForAFailedExit) {
  struct Case {
    const char* what;
    bool savedBefore;  // a saved game is on disk (else a first run)
    bool failBefore;   // a failure during play, told then
    bool failLeave;    // the leave's saves fail
    bool toldByScreenFailure;
    const char* box;   // the box after the leave's end: its last sentence; null: none
  } cases[] = {
      {"the leave's saves fail", true, false, true, false, "Your last saved game is kept."},
      {"the leave's saves fail on a first run", false, false, true, false, "No saved game exists yet."},
      {"failing all along", true, true, true, false, "Your last saved game is kept."},
      {"failing all along from the first run", false, true, true, false, "No saved game exists yet."},
      {"a failure in play, the leave saves", true, true, false, false, nullptr},
      {"nothing fails", false, false, false, false, nullptr},
      {"a broken screen's box told it", true, false, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((folder() + "WendrickVN.per").c_str());
    if (c.savedBefore) {
      ProfileManager::destroyInstance();
      ASSERT_TRUE(ProfileManager::getInstance()->save());
    }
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
    // The shell has shut down: no folder is known any more.
    ResourceManager::getInstance()->setUserPath(TavWString());
    EXPECT_EQ(tellFailedLeaveSave(), c.failLeave);
    ResourceManager::getInstance()->setUserPath(wide(folder().c_str()));
    const std::string leaveBox = "Your game was not saved\nThe game ends without saving your latest progress in the "
                                 "folder \"" + folder() + "\": the disk is full.\n" + (c.box ? c.box : "");
    EXPECT_EQ(log.messageBoxes(), c.box ? leaveBox : "");
    const std::string line = "ERROR: Profile: the game ends without saving the latest progress in \"" + folder() +
                             "WendrickVN.per\"; " +
                             (c.savedBefore ? "the last saved game is kept\n" : "no saved game exists\n");
    EXPECT_EQ(log.stdOut().find(line) != std::string::npos, c.failLeave) << log.stdOut();
  }
}

// Whether a saved game is kept is what the store knows of the disk: a sealed file loaded, or a
// save of this run that worked. A first run, a file that could not be read (moved aside) and a
// folder with only other files have none, and the box does not claim one.
TEST_F(ProfileSaveNoticeTest, ABoxClaimsASavedGameIsKeptOnlyWhenOneIs) {
  struct Case {
    const char* what;
    const char* fileBefore;  // the profile file at the start; null: none
    bool saveFirst;          // a save works before the failure
    bool kept;
  } cases[] = {
      {"a first run", nullptr, false, false},
      {"a first run after a save that worked", nullptr, true, true},
      {"a sealed profile file", "sealed", false, true},
      {"an unreadable profile file, moved aside", "not a profile", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileManager::destroyInstance();
    std::remove((folder() + "WendrickVN.per").c_str());
    if (c.fileBefore && std::string(c.fileBefore) == "sealed") {
      ASSERT_TRUE(ProfileManager::getInstance()->save());
      ProfileManager::destroyInstance();
    } else if (c.fileBefore) {
      m_user.write("WendrickVN.per", c.fileBefore);
    }
    LogCapture log;
    ProfileManager* profile = ProfileManager::getInstance();
    if (c.saveFirst) {
      ASSERT_TRUE(profile->save());
    }
    EXPECT_EQ(profile->hasSavedGameOnDisk(), c.kept);
    failSaves(FileOperation::OpenUnnamed, EACCES);
    EXPECT_FALSE(profile->save());
    g_faulty = false;
    const std::string box = "Your game could not be saved\nYour progress could not be saved in the folder \"" +
                            folder() + "\": the folder may not be written to.\n" +
                            (c.kept ? "Your last saved game is kept." : "No saved game exists yet.") +
                            " The game goes on and tries again at the next save.";
    EXPECT_EQ(log.messageBoxes(), box);
  }
}

// The texts come from the string tables of the language loaded (German here), the cause and what
// is kept in the same language; the system's own words (English) are left to the log.
TEST_F(ProfileSaveNoticeTest, TheNoticeIsInTheLanguageOfTheStringTables) {
  SampleSaveTexts german(m_data, "DE");
  struct Case {
    int error;
    bool kept;
    const char* cause;
  } cases[] = {
      {EACCES, true, "in den Ordner darf nicht geschrieben werden"},
      {ENOSPC, true, "der Datentr\xC3\xA4ger ist voll"},
      {EIO, true, "das System hat die Datei abgelehnt"},
      {EACCES, false, "in den Ordner darf nicht geschrieben werden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cause) + (c.kept ? "" : ", a first run"));
    const SaveFailureTexts texts = composeSaveFailureTexts(wide(folder()), c.error, c.kept);
    const std::string kept =
        c.kept ? "Dein zuletzt gespeichertes Spiel bleibt erhalten." : "Es gibt noch keinen gespeicherten Spielstand.";
    EXPECT_EQ(texts.cause, c.cause);
    EXPECT_EQ(texts.kept, kept);
    EXPECT_EQ(texts.folder, folder());
    EXPECT_EQ(texts.caption, "Dein Spiel konnte nicht gespeichert werden");
    EXPECT_EQ(texts.text, "Dein Fortschritt konnte nicht im Ordner \xE2\x80\x9E" + folder() +
                              "\xE2\x80\x9C gespeichert werden: " + c.cause + ".\n" + kept +
                              " Das Spiel geht weiter und versucht es beim n\xC3\xA4" "chsten Speichern erneut.");
    EXPECT_EQ(texts.leaveCaption, "Dein Spiel wurde nicht gespeichert");
    EXPECT_EQ(texts.leaveText, "Das Spiel endet, ohne deinen neuesten Fortschritt im Ordner \xE2\x80\x9E" + folder() +
                                   "\xE2\x80\x9C zu speichern: " + c.cause + ".\n" + kept);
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
