// A save of the profile that fails is told to the player: once, in a message box in the game's
// language, with the cause and the folder and that the last saved game is kept (or, on a first
// run, that no saved game exists yet); the game plays on and the next save tries again. A leave
// whose last save failed says so once after the shut-down, logs the file it tried, and asks for a
// non-zero exit. Failures are made with the file layer's fault hook, which also sets the system's
// error number the real failure would give.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/files/IOFile.h"
#include "engine/files/OutputTarget.h"
#include "engine/files/StringManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ProfileSaveNotice.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/game/framework/SaveTextsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/FileNodes.h"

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
    // Nor does the save's log line: an old file is kept only where one is.
    const std::string said = log.stdOut();
    const size_t error = said.find("ERROR: Files: could not save");
    ASSERT_NE(error, std::string::npos) << said;
    const std::string line = said.substr(error, said.find('\n', error) - error);
    const std::string ending =
        c.kept ? "(Permission denied); the old file is kept" : "(Permission denied); there is no old file to keep";
    ASSERT_GE(line.size(), ending.size()) << line;
    EXPECT_EQ(line.substr(line.size() - ending.size()), ending) << line;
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
    const SaveFailureTexts texts =
        composeSaveFailureTexts(wide(folder()), ProfileWriteFailure{"write", c.error, TavWString()}, c.kept);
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


// Before the player has chosen a language (a first run whose profile cannot be written: the notice
// comes before the language question), the boxes speak every shipped language, the default first,
// as the language question does; once one is chosen, that language alone.
TEST_F(ProfileSaveNoticeTest, BeforeTheLanguageIsChosenTheBoxesSpeakEveryLanguage) {
  SampleSaveTexts english(m_data, "US");  // the default language's tables, loaded as on a first run
  std::ifstream in(TAV_SOURCE_DIR "/data/Loc/DE/txtUI/save.str");
  std::stringstream german;
  german << in.rdbuf();
  m_data.write("Loc/DE/txtUI/save.str", german.str());
  const std::string en = "Your game could not be saved";
  const std::string de = "Dein Spiel konnte nicht gespeichert werden";
  const std::string enText = "Your progress could not be saved in the folder \"" + folder() +
                             "\": the folder may not be written to.\nNo saved game exists yet. The game goes on and "
                             "tries again at the next save.";
  const std::string deText = "Dein Fortschritt konnte nicht im Ordner \xE2\x80\x9E" + folder() +
                             "\xE2\x80\x9C gespeichert werden: in den Ordner darf nicht geschrieben werden.\nEs gibt "
                             "noch keinen gespeicherten Spielstand. Das Spiel geht weiter und versucht es beim "
                             "n\xC3\xA4" "chsten Speichern erneut.";
  struct Case {
    const char* language;  // the profile's; "" before the choice
    std::string box;       // the notice as the player reads it
    std::string leaveCaption;
  } cases[] = {
      {"", en + " / " + de + "\n" + enText + "\n\n" + deText, "Your game was not saved / Dein Spiel wurde nicht gespeichert"},
      {"US", en + "\n" + enText, "Your game was not saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("the language \"") + c.language + "\"");
    ProfileManager::destroyInstance();
    ProfileManager* profile = ProfileManager::getInstance();
    profile->setLanguage(wide(c.language));
    failSaves(FileOperation::OpenUnnamed, EACCES);
    LogCapture log;
    EXPECT_FALSE(profile->save());
    g_faulty = false;
    EXPECT_EQ(log.messageBoxes(), c.box);
    EXPECT_EQ(profile->getLastSaveFailure().leaveCaption, c.leaveCaption);
    EXPECT_EQ(profile->getLastSaveFailure().leaveText.find("The game ends without saving"), 0u)
        << profile->getLastSaveFailure().leaveText;
    EXPECT_EQ(profile->getLastSaveFailure().leaveText.find("Das Spiel endet") != std::string::npos, !*c.language)
        << profile->getLastSaveFailure().leaveText;
  }
}

// A node at the profile's name that is no file the game may replace is refused before anything is
// written and told as a failed save is told: once, in the player's words, the box saying that no
// saved game is kept (there is none at that name), one ERROR line, the node left as it is; the
// next save tries again and is not told a second time. Made as the player might: a FIFO, a
// socket, a folder, a link to one of them or to a device, a link to nothing, a loop of links. A
// sealed profile file loaded before and replaced by such a node is no saved game any more either.
TEST_F(ProfileSaveNoticeTest, ANodeThatIsNoFileAtTheProfilesNameIsRefusedAndToldOnce) {
  struct Case {
    const char* what;
    const char* kind;      // what lstat says at the name
    const char* linkedTo;  // where the link there leads ("" for none)
    bool sealedBefore;     // a sealed file was loaded, then the node put in its place
  } cases[] = {
      {"a FIFO", "FIFO", "", false},
      {"a socket", "socket", "", false},
      {"a folder", "folder", "", false},
      {"a link to a FIFO", "link", "fifo", false},
      {"a link to a folder", "link", "folder", false},
      {"a link to a device", "link", "/dev/null", false},
      {"a link to nothing", "link", "nothing-here", false},
      {"a loop of links", "link", "WendrickVN.per", false},
      {"a FIFO in place of a loaded file", "FIFO", "", true},
  };
  const std::string profile = folder() + "WendrickVN.per";
  ASSERT_EQ(::mkfifo((folder() + "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((folder() + "folder").c_str(), 0700), 0);
  const int reader = ::open((folder() + "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileManager::destroyInstance();
    std::remove(profile.c_str());
    if (c.sealedBefore) {
      ASSERT_TRUE(ProfileManager::getInstance()->save());
    }
    ProfileManager* profileManager = ProfileManager::getInstance();
    EXPECT_EQ(profileManager->hasSavedGameOnDisk(), c.sealedBefore);
    ::unlink(profile.c_str());
    int socketFd = -1;
    const std::string kind = c.kind;
    if (*c.linkedTo) {
      ASSERT_EQ(::symlink(c.linkedTo, profile.c_str()), 0);
    } else if (kind == "FIFO") {
      ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0);
    } else if (kind == "folder") {
      ASSERT_EQ(::mkdir(profile.c_str(), 0700), 0);
    } else {
      socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(profile.size(), sizeof address.sun_path);
      std::memcpy(address.sun_path, profile.c_str(), profile.size() + 1);
      ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    LogCapture log;
    profileManager->setProfileName(wide("New"));
    EXPECT_FALSE(profileManager->save());
    EXPECT_FALSE(profileManager->save());  // tried again, not told again
    EXPECT_EQ(log.messageBoxes(),
              "Your game could not be saved\nYour progress could not be saved in the folder \"" + folder() +
                  "\": what is called \"WendrickVN.per\" there is not a file the game can write to but, for "
                  "example, a folder, a pipe or a link that leads to no file, and it is left as it is.\nNo saved game "
                  "exists yet. The game goes on and tries again at the next save.");
    const std::string said = log.stdOut();
    EXPECT_NE(said.find("ERROR: Files: could not save \"" + profile + "\": it is "), std::string::npos) << said;
    EXPECT_NE(said.find("; it is left as it is, and nothing was written\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("kept"), std::string::npos) << said;
    EXPECT_EQ(nodeKind(profile), c.kind);
    EXPECT_EQ(linkTarget(profile), c.linkedTo);
    EXPECT_EQ(nodeKind(folder() + "fifo"), "FIFO");
    EXPECT_EQ(nodeKind(folder() + "folder"), "folder");
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
    // Nothing was made beside the node, nor in the folder a link leads to.
    for (const std::string& where : {folder(), folder() + "folder/"}) {
      std::string names;
      if (DIR* dir = ::opendir(where.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
          const std::string name = entry->d_name;
          if (name != "." && name != ".." && name != "fifo" && name != "folder" && name != "WendrickVN.per") {
            names += name + " ";
          }
        }
        ::closedir(dir);
      }
      EXPECT_EQ(names, "") << where;
    }
    // The leave says the same: no saved game exists.
    LogCapture leave;
    profileManager->beginLeave();
    EXPECT_FALSE(profileManager->save());
    ResourceManager::getInstance()->setUserPath(TavWString());
    EXPECT_TRUE(tellFailedLeaveSave());
    ResourceManager::getInstance()->setUserPath(wide(folder().c_str()));
    EXPECT_NE(leave.stdOut().find("; no saved game exists\n"), std::string::npos) << leave.stdOut();
    if (socketFd >= 0) ::close(socketFd);
    if (kind == "folder" && !*c.linkedTo) ::rmdir(profile.c_str());
    ::unlink(profile.c_str());
  }
  ::close(reader);
}

// The cause in German: the box is wholly in the player's language, no system's words in it.
TEST_F(ProfileSaveNoticeTest, ANodeThatIsNoFileIsToldInTheLanguageOfTheStringTables) {
  SampleSaveTexts german(m_data, "DE");
  const SaveFailureTexts texts =
      composeSaveFailureTexts(wide(folder()), ProfileWriteFailure{"target", 0, TavWString()}, false);
  const std::string cause =
      "was dort \xE2\x80\x9EWendrickVN.per\xE2\x80\x9C hei\xC3\x9Ft, ist keine Datei, in die das Spiel "
      "schreiben kann, sondern zum Beispiel ein Ordner, eine Pipe oder eine Verkn\xC3\xBCpfung, die zu keiner "
      "Datei f\xC3\xBChrt, und es bleibt, wie es ist";
  EXPECT_EQ(texts.cause, cause);
  EXPECT_EQ(texts.text, "Dein Fortschritt konnte nicht im Ordner \xE2\x80\x9E" + folder() +
                            "\xE2\x80\x9C gespeichert werden: " + cause +
                            ".\nEs gibt noch keinen gespeicherten Spielstand. Das Spiel geht weiter und versucht es "
                            "beim n\xC3\xA4"
                            "chsten Speichern erneut.");
}

// A link at the profile's name to a sealed file in another folder: the load reads through it, and
// every save goes through it, the link staying a link and the file it leads to holding the save;
// a save through it that fails names the folder of that file, and a node put at that file before
// the rename is refused and told as one at the profile's name.
TEST_F(ProfileSaveNoticeTest, ALinkToTheProfileFileElsewhereIsLoadedAndSavedThrough) {
  TempDir elsewhere;
  ProfileManager::destroyInstance();
  ProfileManager::getInstance()->setProfileName(wide("Kept"));
  ASSERT_TRUE(ProfileManager::getInstance()->save());
  ASSERT_EQ(::rename((folder() + "WendrickVN.per").c_str(), elsewhere.file("saved.per").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.file("saved.per").c_str(), (folder() + "WendrickVN.per").c_str()), 0);
  ProfileManager::destroyInstance();
  ProfileManager* profile = ProfileManager::getInstance();
  EXPECT_TRUE(profile->hasSavedGameOnDisk());
  EXPECT_EQ(narrow(profile->getProfileName()), "Kept");
  profile->setProfileName(wide("Through"));
  LogCapture log;
  EXPECT_TRUE(profile->save());
  EXPECT_EQ(log.stdOut(), "");
  EXPECT_EQ(nodeKind(folder() + "WendrickVN.per"), "link");
  EXPECT_EQ(linkTarget(folder() + "WendrickVN.per"), elsewhere.file("saved.per"));
  EXPECT_EQ(nodeKind(elsewhere.file("saved.per")), "file");
  // A save through the link that fails names the folder it tried: that of the file kept elsewhere.
  failSaves(FileOperation::OpenUnnamed, EACCES);
  LogCapture failed;
  EXPECT_FALSE(profile->save());
  g_faulty = false;
  char real[PATH_MAX];
  ASSERT_NE(::realpath(elsewhere.path().c_str(), real), nullptr);
  EXPECT_EQ(failed.messageBoxes(), "Your game could not be saved\nYour progress could not be saved in the folder \"" +
                                       std::string(real) +
                                       "/\": the folder may not be written to.\nYour last saved game is kept. The "
                                       "game goes on and tries again at the next save.");
  ProfileManager::destroyInstance();
  profile = ProfileManager::getInstance();
  EXPECT_EQ(narrow(profile->getProfileName()), "Through");
  EXPECT_EQ(nodeKind(folder() + "WendrickVN.per"), "link");
  // A FIFO put at the file the link leads to just before the rename is refused there and told
  // with the profile's folder, as a node at the profile's name is.
  setRenameCheckHook([](const std::string& at) {
    ::unlink(at.c_str());
    ::mkfifo(at.c_str(), 0600);
  });
  LogCapture refused;
  EXPECT_FALSE(profile->save());
  setRenameCheckHook(nullptr);
  EXPECT_EQ(profile->getLastSaveFailure().folder, folder());
  EXPECT_EQ(refused.messageBoxes().find("Your game could not be saved\nYour progress could not be saved in the folder \"" +
                                        folder() + "\": what is called \"WendrickVN.per\" there is not a file"),
            0u)
      << refused.messageBoxes();
  EXPECT_EQ(nodeKind(elsewhere.file("saved.per")), "FIFO");
  EXPECT_EQ(nodeKind(folder() + "WendrickVN.per"), "link");
}
