// The profile store: its defaults, the sealed file byte for byte, files it must not trust, the
// typed accessors, and saves that fail or are killed half way.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/containers/Array.h"
#include "game/framework/ProfileFile.h"
#include "tests/game/framework/ProfileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

const std::string kEmptyProfile = "{\"data\":{},\"name\":\"\"}";

std::string readSource(const std::string& relative) {
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TavWString key(const char* text) { return TavWString(text); }

// The file the tamper cases start from: a hand-written document that differs from the defaults
// wherever it can, so a fresh document is told apart from a loaded one.
const std::string kHandText =
    "{\"fullscreen\":0,\"musicvol\":0.25,\"profiles\":[{\"data\":{\"a\":1},\"name\":\"Ann\"}]}";

// "WendrickVN.per.unreadable-" followed by a date and a time, "yyyymmdd-hhmmss".
bool isKeptName(const std::string& name) {
  const std::string prefix = "WendrickVN.per.unreadable-";
  if (name.size() != prefix.size() + 15 || name.rfind(prefix, 0) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const bool dash = i == prefix.size() + 8;
    if (dash ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// The lines of text that contain needle.
int countLines(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(needle) != std::string::npos;
  return n;
}

// Expects the store to hold a fresh document with the defaults.
void expectFresh(ProfileManager* pm) {
  EXPECT_FALSE(ProfileManager::isProfileLoaded());
  EXPECT_EQ(pm->getProfileCount(), 5u);
  EXPECT_FLOAT_EQ(pm->getFullscreen(), 1.0f);
  EXPECT_FLOAT_EQ(pm->getMusicVolume(), 0.5f);
  EXPECT_EQ(narrow(pm->getProfileName()), "");
  EXPECT_EQ(pm->getInt(key("a")), 0);
}

}  // namespace

TEST_F(ProfileTest, FreshStoreHasTheDefaultsAndSavesTheGoldenFile) {
  ProfileManager* pm = ProfileManager::getInstance();
  EXPECT_FALSE(ProfileManager::isProfileLoaded());
  EXPECT_EQ(pm->getProfileCount(), 5u);
  EXPECT_FLOAT_EQ(pm->getMusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(pm->getSfxVolume(), 0.5f);
  EXPECT_FLOAT_EQ(pm->getGamma(), 0.5f);
  EXPECT_FLOAT_EQ(pm->getRenderQuality(), 1.0f);
  EXPECT_FLOAT_EQ(pm->getCursor(), 0.0f);
  EXPECT_FLOAT_EQ(pm->getFullscreen(), 1.0f);
  EXPECT_EQ(narrow(pm->getLanguage()), "");
  EXPECT_FALSE(pm->getRoot()->getValue(key("curprofile")));  // made by its first read
  EXPECT_EQ(pm->getCurrentProfileIndex(), 0);
  for (uint32_t i = 0; i < 5; ++i) {
    pm->setCurrentProfileIndex(static_cast<int32_t>(i));
    EXPECT_EQ(narrow(pm->getProfileName()), "") << i;
    ASSERT_NE(pm->getData(), nullptr) << i;
    EXPECT_EQ(pm->getData()->size(), 0u) << i;
  }
  pm->setCurrentProfileIndex(0);

  ASSERT_TRUE(pm->save());
  // The golden file was sealed outside the engine (md5sum over our key and the text).
  const std::string golden = readSource("tests/game/framework/fixtures/fresh.per");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(fileBytes(), golden);
  std::string text = "{\"curprofile\":0,\"cursor\":0,\"fullscreen\":1,\"gamma\":0.5,\"language\":\"\",\"musicvol\":0.5,"
                     "\"profiles\":[" + kEmptyProfile + "," + kEmptyProfile + "," + kEmptyProfile + "," +
                     kEmptyProfile + "," + kEmptyProfile + "],\"renderQ\":1,\"sfxvol\":0.5}";
  EXPECT_EQ(fileBytes(), sealed(text));
  EXPECT_FALSE(fileExists("WendrickVN.per.tmp"));

  reopen();
  EXPECT_TRUE(ProfileManager::isProfileLoaded());
}

TEST_F(ProfileTest, HandSealedFileLoadsWithItsValues) {
  writeFile(sealed(kHandText));
  ProfileManager* pm = reopen();
  EXPECT_TRUE(ProfileManager::isProfileLoaded());
  EXPECT_FLOAT_EQ(pm->getFullscreen(), 0.0f);
  EXPECT_FLOAT_EQ(pm->getMusicVolume(), 0.25f);
  EXPECT_EQ(narrow(pm->getProfileName()), "Ann");
  EXPECT_EQ(pm->getInt(key("a")), 1);
  EXPECT_EQ(pm->getProfileCount(), 5u);
}

// The mode the shell opens its first window in, read before the store exists, is the one the
// store then loads: the file's option, or the default (full screen) when there is none to trust.
TEST_F(ProfileTest, TheSavedFullScreenReadBeforeTheStoreIsTheOneItLoads) {
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    bool fullScreen;
  };
  const Case cases[] = {
      {"no file", false, "", true},
      {"windowed", true, sealed("{\"fullscreen\":0}"), false},
      {"full screen", true, sealed("{\"fullscreen\":1}"), true},
      {"no such option", true, sealed("{\"musicvol\":0.25}"), true},
      {"a windowed file not sealed", true, "{\"fullscreen\":0}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileManager::destroyInstance();
    std::remove(profilePath().c_str());
    if (c.present) writeFile(c.bytes);
    EXPECT_EQ(ProfileManager::readSavedFullScreen(), c.fullScreen);
    EXPECT_EQ(reopen()->getFullscreen() > 0.5f, c.fullScreen);
  }
}

TEST_F(ProfileTest, UntrustedFilesGiveAFreshDocumentAndAreKeptWholeBesideIt) {
  std::string good = sealed(kHandText);
  std::string oneChanged = good;
  oneChanged[oneChanged.find("Ann")] = 'B';
  std::string oneBitFlipped = good;
  oneBitFlipped[good.size() / 2] = static_cast<char>(oneBitFlipped[good.size() / 2] ^ 0x10);
  std::string lowerSeal = kHandText;
  for (char c : oracleSeal(kHandText)) lowerSeal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"one character of the text changed", oneChanged},
      {"one bit flipped on the disk", oneBitFlipped},
      {"the seal in lower-case digits", lowerSeal},
      {"a line end after the seal", good + "\n"},
      {"shorter than a seal", good.substr(0, 31)},
      {"exactly a seal (of the empty text)", oracleSeal("")},
      {"a seal over text that is no JSON", sealed("{\"fullscreen\":0,")},
      {"a seal over a JSON array", sealed("[{\"fullscreen\":0}]")},
      {"\"profiles\" that is no array", sealed("{\"fullscreen\":0,\"profiles\":{\"name\":\"Ann\"}}")},
      {"a profile that is no object", sealed("{\"fullscreen\":0,\"profiles\":[{\"name\":\"Ann\"},3]}")},
      {"a profile's data that is no object", sealed("{\"fullscreen\":0,\"profiles\":[{\"name\":\"Ann\",\"data\":7}]}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(c.bytes);
    LogCapture log;
    ProfileManager* pm = reopen();
    expectFresh(pm);
    // The file is moved aside whole before anything can be saved over it, under a name that
    // says when, which the one log line names.
    EXPECT_FALSE(fileExists("WendrickVN.per"));
    const std::vector<std::string> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(isKeptName(aside[0])) << aside[0];
    EXPECT_EQ(m_dir.read(aside[0]), c.bytes);
    EXPECT_EQ(countLines(log.stdOut(), "WARNING: Profile: "), 1) << log.stdOut();
    EXPECT_TRUE(log.contains("WARNING: Profile: the profile file is ignored (")) << log.stdOut();
    EXPECT_TRUE(log.contains("kept as \"" + m_dir.file(aside[0]) + "\"")) << log.stdOut();
    // The player is told the kept file's name once.
    TavWString folder;
    EXPECT_EQ(narrow(pm->takeKeptFileName(&folder)), aside[0]);
    EXPECT_EQ(narrow(folder), m_dir.path() + "/");
    EXPECT_EQ(narrow(pm->takeKeptFileName()), "");
    // The next save writes a fresh file and leaves the kept one as it was.
    pm->setProfileName(wide("Fresh"));
    ASSERT_TRUE(pm->save());
    EXPECT_EQ(m_dir.read(aside[0]), c.bytes);
    EXPECT_EQ(narrow(reopen()->getProfileName()), "Fresh");
    ASSERT_EQ(::unlink(m_dir.file(aside[0]).c_str()), 0);
  }
}

// An unreadable file that a link at the profile's name leads to is moved aside beside itself; the
// link stays, the player is told the kept file and its folder, and the next save makes the file
// again through the link. Links absolute, relative and in a chain of two.
TEST_F(ProfileTest, AnUnreadableFileBehindALinkIsKeptBesideItselfAndTheLinkStays) {
  const std::string bad = sealed(kHandText) + "x";
  m_dir.mkdirs("keep");
  char real[PATH_MAX];
  ASSERT_NE(::realpath(m_dir.file("keep").c_str(), real), nullptr);
  const std::string keepFolder = std::string(real) + "/";
  struct Case {
    const char* what;
    std::string link;          // what the link at the profile's name holds
    const char* middle;        // a second link in the chain, in the user folder, or null
    std::string middleTarget;  // what it holds
  } cases[] = {
      {"an absolute link", m_dir.file("keep/saved.per"), nullptr, ""},
      {"a relative link", "keep/saved.per", nullptr, ""},
      {"a link to a link", "middle", "middle", "keep/saved.per"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dir.write("keep/saved.per", bad);
    ASSERT_EQ(::symlink(c.link.c_str(), profilePath().c_str()), 0);
    if (c.middle) {
      ASSERT_EQ(::symlink(c.middleTarget.c_str(), m_dir.file(c.middle).c_str()), 0);
    }
    ProfileManager* pm = nullptr;
    std::vector<std::string> kept;
    {
      LogCapture log;
      pm = reopen();
      expectFresh(pm);
      EXPECT_TRUE(asideFiles().empty());  // nothing beside the link
      // The file, not the link, is moved: beside itself, under its own name.
      if (DIR* dir = ::opendir(m_dir.file("keep").c_str())) {
        while (dirent* entry = ::readdir(dir)) {
          if (std::string(entry->d_name).rfind("saved.per.unreadable-", 0) == 0) kept.push_back(entry->d_name);
        }
        ::closedir(dir);
      }
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0].size(), std::string("saved.per.unreadable-").size() + 15) << kept[0];
      EXPECT_EQ(m_dir.read("keep/" + kept[0]), bad);
      EXPECT_EQ(countLines(log.stdOut(), "WARNING: Profile: "), 1) << log.stdOut();
      EXPECT_TRUE(log.contains("kept as \"" + keepFolder + kept[0] + "\"")) << log.stdOut();
    }
    struct stat st;
    ASSERT_EQ(::lstat(profilePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The player is told the kept file's name and the folder it lies in, once.
    TavWString folder;
    EXPECT_EQ(narrow(pm->takeKeptFileName(&folder)), kept[0]);
    EXPECT_EQ(narrow(folder), keepFolder);
    EXPECT_EQ(narrow(pm->takeKeptFileName(&folder)), "");
    EXPECT_EQ(narrow(folder), "");
    // The next save goes through the link into the file's place; the kept file stays as it was.
    pm->setProfileName(wide("Fresh"));
    ASSERT_TRUE(pm->save());
    ASSERT_EQ(::lstat(profilePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(m_dir.file("keep/saved.per").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(m_dir.read("keep/" + kept[0]), bad);
    EXPECT_EQ(narrow(reopen()->getProfileName()), "Fresh");
    EXPECT_TRUE(ProfileManager::isProfileLoaded());
    ASSERT_EQ(::unlink(m_dir.file("keep/" + kept[0]).c_str()), 0);
    ASSERT_EQ(::unlink(profilePath().c_str()), 0);
    if (c.middle) {
      ASSERT_EQ(::unlink(m_dir.file(c.middle).c_str()), 0);
    }
  }
}

// Two unreadable files in a row (within one second, as a quick restart may be) are both kept.
TEST_F(ProfileTest, ASecondUnreadableFileNeverReplacesTheFirstKeptOne) {
  const std::string first = sealed(kHandText) + "x", second = "not a profile at all, and long enough to hold a seal";
  writeFile(first);
  reopen();
  writeFile(second);
  reopen();
  std::vector<std::string> kept;
  for (const std::string& name : asideFiles()) kept.push_back(m_dir.read(name));
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
}

// A file that cannot be moved aside is never saved over: each save tries the move again and
// fails, and once the move works the save goes through.
TEST_F(ProfileTest, AnUnreadableFileThatCannotBeMovedIsNotSavedOver) {
  const std::string bad = sealed(kHandText) + "x";
  writeFile(bad);
  setFileFaultHook([](FileOperation operation, const TavWString&) { return operation == FileOperation::Rename; });
  ProfileManager* pm = nullptr;
  {
    LogCapture log;
    pm = reopen();
    EXPECT_TRUE(log.contains("could not be moved aside")) << log.stdOut();
  }
  expectFresh(pm);
  EXPECT_EQ(narrow(pm->takeKeptFileName()), "");  // nothing was kept aside to tell of
  pm->setProfileName(wide("New"));
  {
    LogCapture log;
    EXPECT_FALSE(pm->save());
    EXPECT_TRUE(log.contains("could not be moved aside")) << log.stdOut();
  }
  EXPECT_EQ(fileBytes(), bad);
  EXPECT_TRUE(asideFiles().empty());
  setFileFaultHook(nullptr);
  ASSERT_TRUE(pm->save());
  const std::vector<std::string> aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(m_dir.read(aside[0]), bad);
  EXPECT_EQ(narrow(reopen()->getProfileName()), "New");
}

// A missing or empty file is no player's work: nothing is moved and nothing is logged.
TEST_F(ProfileTest, AMissingOrEmptyFileIsNotMovedAside) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "missing");
    if (empty) writeFile("");
    LogCapture log;
    ProfileManager* pm = reopen();
    expectFresh(pm);
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(narrow(pm->takeKeptFileName()), "");
    EXPECT_FALSE(log.contains("Profile:")) << log.stdOut();
  }
}

TEST_F(ProfileTest, MissingOptionIsAddedAndEveryOtherValueKept) {
  const std::string text =
      "{\"cursor\":1,\"fullscreen\":0,\"gamma\":0.75,\"language\":\"de\",\"musicvol\":0.25,"
      "\"profiles\":[{\"data\":{\"k\":\"v\"},\"name\":\"Ann\"}],\"renderQ\":0.5}";
  writeFile(sealed(text));
  ProfileManager* pm = reopen();
  EXPECT_TRUE(ProfileManager::isProfileLoaded());
  EXPECT_FLOAT_EQ(pm->getSfxVolume(), 0.5f);
  ASSERT_TRUE(pm->save());
  const std::string want =
      "{\"cursor\":1,\"fullscreen\":0,\"gamma\":0.75,\"language\":\"de\",\"musicvol\":0.25,"
      "\"profiles\":[{\"data\":{\"k\":\"v\"},\"name\":\"Ann\"}," + kEmptyProfile + "," + kEmptyProfile + "," +
      kEmptyProfile + "," + kEmptyProfile + "],\"renderQ\":0.5,\"sfxvol\":0.5}";
  EXPECT_EQ(fileBytes(), sealed(want));
}

TEST_F(ProfileTest, SixProfilesAreKept) {
  std::string text = "{\"curprofile\":5,\"profiles\":[";
  for (int i = 0; i < 6; ++i) {
    text += std::string(i ? "," : "") + "{\"data\":{},\"name\":\"P" + std::to_string(i) + "\"}";
  }
  text += "]}";
  writeFile(sealed(text));
  ProfileManager* pm = reopen();
  EXPECT_TRUE(ProfileManager::isProfileLoaded());
  EXPECT_EQ(pm->getProfileCount(), 6u);
  EXPECT_EQ(pm->getCurrentProfileIndex(), 5);
  EXPECT_EQ(narrow(pm->getProfileName()), "P5");
  pm->setInt(key("sixth"), 6);
  ASSERT_TRUE(pm->save());
  pm = reopen();
  EXPECT_EQ(pm->getProfileCount(), 6u);
  EXPECT_EQ(narrow(pm->getProfileName()), "P5");
  EXPECT_EQ(pm->getInt(key("sixth")), 6);
}

TEST_F(ProfileTest, CurrentProfileIndexStaysInsideTheProfiles) {
  struct Case {
    int profiles;
    const char* stored;
    int want;
  } cases[] = {{5, "7", 4}, {5, "-3", 0}, {5, "2", 2}, {5, "2.9", 2}, {6, "7", 5}, {5, "\"3\"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " of " + std::to_string(c.profiles));
    std::string text = "{\"curprofile\":" + std::string(c.stored) + ",\"profiles\":[";
    for (int i = 0; i < c.profiles; ++i) {
      text += std::string(i ? "," : "") + "{\"name\":\"P" + std::to_string(i) + "\"}";
    }
    text += "]}";
    writeFile(sealed(text));
    ProfileManager* pm = reopen();
    ASSERT_TRUE(ProfileManager::isProfileLoaded());
    EXPECT_EQ(pm->getCurrentProfileIndex(), c.want);
    EXPECT_EQ(narrow(pm->getProfileName()), "P" + std::to_string(c.want));
    pm->setInt(key("here"), 1);  // lands in that profile, not past the array
    EXPECT_EQ(pm->getInt(key("here")), 1);
  }
  writeFile("");
  ProfileManager* pm = reopen();
  pm->setCurrentProfileIndex(7);
  EXPECT_EQ(pm->getCurrentProfileIndex(), 4);
  EXPECT_EQ(pm->getRoot()->getInt(key("curprofile")), 4);
  pm->setCurrentProfileIndex(-3);
  EXPECT_EQ(pm->getCurrentProfileIndex(), 0);
}

TEST_F(ProfileTest, ResetProfileEmptiesOnlyTheCurrentProfileAndResetsTheVolumes) {
  ProfileManager* pm = ProfileManager::getInstance();
  for (int i = 0; i < 5; ++i) {
    pm->setCurrentProfileIndex(i);
    pm->setProfileName(wide("P" + std::to_string(i)));
    pm->setInt(key("level"), 10 + i);
    pm->setString(key("venice.dock.saved"), wide("a,b"));
  }
  pm->setMusicVolume(0.2f);
  pm->setSfxVolume(0.9f);
  pm->setGamma(0.8f);
  pm->setCurrentProfileIndex(2);
  pm->resetProfile();
  EXPECT_EQ(narrow(pm->getProfileName()), "");
  EXPECT_EQ(pm->getData()->size(), 0u);
  EXPECT_FLOAT_EQ(pm->getMusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(pm->getSfxVolume(), 0.5f);
  EXPECT_FLOAT_EQ(pm->getGamma(), 0.8f);  // only the volumes
  EXPECT_EQ(pm->getCurrentProfileIndex(), 2);
  for (int i : {0, 1, 3, 4}) {
    pm->setCurrentProfileIndex(i);
    EXPECT_EQ(narrow(pm->getProfileName()), "P" + std::to_string(i));
    EXPECT_EQ(pm->getInt(key("level")), 10 + i);
    EXPECT_EQ(narrow(pm->getString(key("venice.dock.saved"))), "a,b");
  }
}

TEST_F(ProfileTest, TypedAccessorsReadAndReplaceValues) {
  ProfileManager* pm = ProfileManager::getInstance();
  // Missing keys read as neutral values.
  EXPECT_FALSE(pm->getBool(key("none")));
  EXPECT_EQ(pm->getInt(key("none")), 0);
  EXPECT_EQ(narrow(pm->getString(key("none"))), "");

  pm->setBool(key("flag"), true);
  EXPECT_TRUE(pm->getBool(key("flag")));
  pm->setBool(key("flag"), false);
  EXPECT_FALSE(pm->getBool(key("flag")));
  pm->setInt(key("num"), -42);
  EXPECT_EQ(pm->getInt(key("num")), -42);
  EXPECT_FALSE(pm->getBool(key("num")));  // only a JSON true is true
  EXPECT_EQ(narrow(pm->getString(key("num"))), "-42");
  pm->setString(key("text"), wide("42abc"));
  EXPECT_EQ(pm->getInt(key("text")), 42);
  EXPECT_EQ(narrow(pm->getString(key("text"))), "42abc");

  // A setter replaces whatever the key held: one member, the new kind.
  pm->setInt(key("k"), 1);
  pm->setString(key("k"), wide("x"));
  pm->setBool(key("k"), true);
  EXPECT_TRUE(pm->getBool(key("k")));
  EXPECT_EQ(pm->getData()->size(), 4u);  // flag, k, num, text
  pm->removeKey(key("k"));
  EXPECT_FALSE(pm->getBool(key("k")));
  EXPECT_EQ(pm->getData()->size(), 3u);

  // A one-element array stands for its element.
  JOM::ValueArray* wrapped = new JOM::ValueArray();
  wrapped->getArray()->add(new JOM::Value(true));
  pm->getData()->insertValue(key("wrapped"), wrapped);
  EXPECT_TRUE(pm->getBool(key("wrapped")));

  // String arrays.
  TavArray<TavWString> in, out;
  in.add(wide("a"));
  in.add(wide("b,c"));
  in.add(wide(""));
  pm->setStringArray(key("list"), in);
  ASSERT_EQ(pm->getStringArray(key("list"), out), 3);
  EXPECT_EQ(narrow(out[0]), "a");
  EXPECT_EQ(narrow(out[1]), "b,c");
  EXPECT_EQ(narrow(out[2]), "");
  EXPECT_EQ(pm->getStringArray(key("text"), out), 0);  // a plain string is no array
  EXPECT_EQ(out.size(), 0u);
  out.add(wide("stale"));
  EXPECT_EQ(pm->getStringArray(key("none"), out), 0);
  EXPECT_EQ(out.size(), 0u);

  // Options and the language live at the root, not in a profile.
  pm->setMusicVolume(0.3f);
  pm->setSfxVolume(0.7f);
  pm->setGamma(0.1f);
  pm->setRenderQuality(0.25f);
  pm->setCursor(1.0f);
  pm->setFullscreen(0.0f);
  pm->setLanguage(wide("fr"));
  EXPECT_FLOAT_EQ(pm->getMusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(pm->getSfxVolume(), 0.7f);
  EXPECT_FLOAT_EQ(pm->getGamma(), 0.1f);
  EXPECT_FLOAT_EQ(pm->getRenderQuality(), 0.25f);
  EXPECT_FLOAT_EQ(pm->getCursor(), 1.0f);
  EXPECT_FLOAT_EQ(pm->getFullscreen(), 0.0f);
  EXPECT_EQ(narrow(pm->getLanguage()), "fr");

  // Each profile has its own data.
  pm->setCurrentProfileIndex(1);
  EXPECT_EQ(pm->getInt(key("num")), 0);
  pm->setCurrentProfileIndex(0);
  EXPECT_EQ(pm->getInt(key("num")), -42);
}

TEST_F(ProfileTest, ValuesSurviveASaveAndTheNextRunExactly) {
  ProfileManager* pm = ProfileManager::getInstance();
  pm->setInt(key("venice.dock.seed"), 16777215);
  pm->setInt(key("venice.dock.timeLeft"), 1234567);
  pm->setInt(key("big"), -2147483647 - 1);
  const TavWString awkward(u"quote\" back\\ slash/ tab\t line\n \U0001F600 \u00e9");
  pm->setString(key("awkward"), awkward);
  pm->setProfileName(awkward);
  pm->setMusicVolume(0.3f);
  ASSERT_TRUE(pm->save());
  EXPECT_NE(fileBytes().find("\"venice.dock.seed\":16777215,"), std::string::npos) << fileBytes();
  EXPECT_NE(fileBytes().find("\"venice.dock.timeLeft\":1234567}"), std::string::npos) << fileBytes();

  pm = reopen();
  ASSERT_TRUE(ProfileManager::isProfileLoaded());
  EXPECT_EQ(pm->getInt(key("venice.dock.seed")), 16777215);
  EXPECT_EQ(pm->getInt(key("venice.dock.timeLeft")), 1234567);
  EXPECT_EQ(pm->getInt(key("big")), -2147483647 - 1);
  EXPECT_TRUE(pm->getString(key("awkward")) == awkward) << narrow(pm->getString(key("awkward")));
  EXPECT_TRUE(pm->getProfileName() == awkward);
  EXPECT_FLOAT_EQ(pm->getMusicVolume(), 0.3f);
}

namespace {

// Fails the nth call of one file operation on the profile's files.
struct FaultPlan {
  FileOperation operation;
  int nth;
  int seen;
};
FaultPlan g_plan;

bool failPlannedOperation(FileOperation operation, const TavWString& path) {
  if (operation != g_plan.operation || narrow(path).find("WendrickVN.per") == std::string::npos) return false;
  return ++g_plan.seen == g_plan.nth;
}

}  // namespace

TEST_F(ProfileTest, FailedSaveKeepsTheOldFileAndSaysSo) {
  struct Case {
    FileOperation operation;
    int nth;
    const char* step;
  } cases[] = {
      {FileOperation::OpenForWriting, 1, "open"}, {FileOperation::Write, 1, "write"},
      {FileOperation::Write, 2, "write"},         {FileOperation::Flush, 1, "flush"},
      {FileOperation::Close, 1, "close"},         {FileOperation::Rename, 1, "rename"},
  };
  ProfileManager* pm = ProfileManager::getInstance();
  pm->setProfileName(wide("Old"));
  ASSERT_TRUE(pm->save());
  const std::string old = fileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step + std::string(" #") + std::to_string(c.nth));
    pm->setProfileName(wide("New"));
    g_plan = {c.operation, c.nth, 0};
    setFileFaultHook(&failPlannedOperation);
    LogCapture log;
    EXPECT_FALSE(pm->save());
    setFileFaultHook(nullptr);
    EXPECT_EQ(g_plan.seen, c.nth);  // the fault was really reached
    EXPECT_EQ(fileBytes(), old);
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_TRUE(log.contains(std::string("ERROR: Files: could not save \"") + profilePath() + "\": the " + c.step))
        << log.stdOut();
    // One line: the file, the step and the cause.
    EXPECT_EQ(countLines(log.stdOut(), "ERROR"), 1) << log.stdOut();
    EXPECT_EQ(countLines(log.stdOut(), "(no reason given); the old file is kept"), 1) << log.stdOut();
    EXPECT_EQ(narrow(pm->getProfileName()), "New");  // the document is unchanged
    pm->setProfileName(wide("Old"));
  }
  // A later save works again.
  pm->setProfileName(wide("New"));
  ASSERT_TRUE(pm->save());
  EXPECT_EQ(narrow(reopen()->getProfileName()), "New");
}

TEST_F(ProfileTest, FailedFolderSyncIsReportedWithTheNewFileInPlace) {
  ProfileManager* pm = ProfileManager::getInstance();
  pm->setProfileName(wide("New"));
  setFileFaultHook([](FileOperation operation, const TavWString&) { return operation == FileOperation::SyncFolder; });
  LogCapture log;
  EXPECT_FALSE(pm->save());
  setFileFaultHook(nullptr);
  EXPECT_TRUE(log.contains("could not be synced")) << log.stdOut();
  EXPECT_EQ(narrow(reopen()->getProfileName()), "New");
}

TEST_F(ProfileTest, WithoutAUserFolderNothingIsReadOrWritten) {
  ResourceManager::getInstance()->setUserPath(TavWString());
  ProfileManager* pm = reopen();
  expectFresh(pm);
  LogCapture log;
  EXPECT_FALSE(pm->save());
  EXPECT_TRUE(log.contains("ERROR: Profile: no user folder")) << log.stdOut();
}

// A save loop in a child process killed at random moments: whenever it dies, the profile file is
// there, sealed and loadable, holding one of the values the loop saved.
TEST_F(ProfileTest, SaveKilledAtAnyMomentLeavesASealedFile) {
  ProfileManager* pm = ProfileManager::getInstance();
  pm->setInt(key("counter"), 0);
  ASSERT_TRUE(pm->save());
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int cutShort = 0;  // rounds killed while a temporary file existed
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      char one = 1;
      if (write(ready[1], &one, 1) != 1) _exit(3);
      for (int32_t i = 1;; ++i) {
        pm->setInt(key("counter"), i);
        pm->setString(key("filler"), TavWString::fromInt(i * 7919));
        pm->save();
      }
    }
    close(ready[1]);
    // The child is killed and reaped whatever happens here, so no save loop outlives the test.
    char one = 0;
    const bool started = read(ready[0], &one, 1) == 1;
    close(ready[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string bytes = fileBytes();
    JOM doc;
    ASSERT_EQ(readSealedProfile(bytes.data(), bytes.size(), doc), ProfileFileStatus::Sealed) << bytes;
    ProfileManager* loaded = reopen();
    ASSERT_TRUE(ProfileManager::isProfileLoaded());
    const int32_t counter = loaded->getInt(key("counter"));
    EXPECT_GE(counter, 0);
    if (counter > 0) {
      EXPECT_EQ(loaded->getInt(key("filler")), counter * 7919);
    }
    cutShort += static_cast<int>(temporaryFiles().size());
    pm = loaded;
  }
  RecordProperty("killedDuringAWrite", cutShort);
}
