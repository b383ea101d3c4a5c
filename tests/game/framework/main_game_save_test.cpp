// The hidden-object scene's pause and saved game: the record in the profile (754.3 s as 754300
// ms and back), the pause screen with the file written, "nosave", a second pause while the
// first is on its way, resume discarding the saved game, and a restart from the profile file
// restoring the same list, found actors, struck entries, score and time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/files/IOFile.h"
#include "engine/files/JOM.h"
#include "engine/ui/UIActorButton.h"
#include "tests/game/framework/MainGameTestScene.h"
#include "tests/support/LogCapture.h"

namespace {

// Profile files written, as the fault hook sees them (each written file is renamed over the
// profile once), and whether writing them is made to fail (at the opening).
int g_profileWrites = 0;
bool g_failProfileWrites = false;
bool watchProfileWrites(FileOperation operation, const TavWString& path) {
  if (narrow(path).find("WendrickVN.per") == std::string::npos) return false;
  if (operation == FileOperation::Rename) ++g_profileWrites;
  return operation == FileOperation::OpenForWriting && g_failProfileWrites;
}

class MainGameSaveTest : public MainGameSceneTest {
protected:
  static ProfileManager* profile() { return ProfileManager::getInstance(); }
  static TavWString key(const char* suffix) { return wide(kSceneId) + suffix; }
  std::string profileText() const {
    TavWString* text = profile()->getRoot()->toJSON();
    std::string out = narrow(*text);
    delete text;
    return out;
  }
  bool profileFileExists() const {
    struct stat info;
    return stat(narrow(profile()->getProfilePath()).c_str(), &info) == 0;
  }
  // The scene as a player sees it: each list entry's name, whether its label shows and whether
  // its strike shows, in list order.
  std::vector<std::string> listView() const {
    std::vector<std::string> out;
    const TavArray<CategoryItem*>& list = m_scene->getFindList();
    for (uint32_t i = 0; i < list.size(); ++i) {
      const CategoryItem* e = list[i];
      out.push_back(narrow(e->label->getText()) + (e->label->isVisible() ? " shown" : " waiting") +
                    " at " + std::to_string(static_cast<int>(e->label->getUIPosition().x)) +
                    (e->strike->isVisible() ? " struck" : ""));
    }
    return out;
  }
  void TearDown() override {
    setFileFaultHook(nullptr);
    g_failProfileWrites = false;
    MainGameSceneTest::TearDown();
  }
  // Counts the profile's saves from now on; failing makes each of them fail.
  void watchSaves(bool failing) {
    g_profileWrites = 0;
    g_failProfileWrites = failing;
    setFileFaultHook(&watchProfileWrites);
  }
  int savesSeen() const { return g_profileWrites; }
  // Finds the first actor of the entry at index (by id, as a click on it).
  std::string find(uint32_t index) {
    CategoryItem* entry = m_scene->getFindList()[index];
    const std::string id = narrow(entry->actors->begin()->value->getId());
    m_scene->click(id.c_str(), TavVector2D(500.0f, 500.0f));
    m_scene->update(kFrame);
    return id;
  }
};

TEST_F(MainGameSaveTest, RecordRoundTripsThroughTheProfileInWholeMilliseconds) {
  const struct {
    double seconds;
    int32_t ms;
  } cases[] = {{754.3, 754300}, {0.0, 0}, {0.0004, 0}, {0.0005, 1}, {899.9996, 900000}, {432000.0, 432000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(MainGame::toWholeMilliseconds(c.seconds), c.ms);
  }
  MainGame::SavedGame saved;
  saved.timeLeftMs = MainGame::toWholeMilliseconds(754.3);
  saved.score = 1250;
  saved.foundActorIds = wide("item_cup,coin_a");
  saved.itemsFound = wide("$cup");
  MainGame::writeSavedGame(*profile(), wide(kSceneId), saved);
  EXPECT_TRUE(profile()->getBool(key(".savedGame")));
  EXPECT_EQ(profile()->getInt(key(".timeLeft")), 754300);
  EXPECT_EQ(narrow(profile()->getString(key(".saved"))), "item_cup,coin_a");

  // Through the sealed file and back.
  ASSERT_TRUE(profile()->save());
  ProfileManager::destroyInstance();
  MainGame::SavedGame back;
  EXPECT_TRUE(MainGame::readSavedGame(*profile(), wide(kSceneId), back));
  EXPECT_EQ(back.timeLeftMs, 754300);
  EXPECT_DOUBLE_EQ(back.timeLeftMs / 1000.0, 754.3);
  EXPECT_EQ(back.score, 1250);
  EXPECT_EQ(narrow(back.foundActorIds), "item_cup,coin_a");
  EXPECT_EQ(narrow(back.itemsFound), "$cup");

  MainGame::clearSavedGame(*profile(), wide(kSceneId));
  EXPECT_FALSE(MainGame::readSavedGame(*profile(), wide(kSceneId), back));
  EXPECT_TRUE(profile()->getData()->getValue(key(".savedGame")) != nullptr);
  for (const char* gone : {".timeLeft", ".iPts", ".saved", ".itemsFound"}) {
    EXPECT_EQ(profile()->getData()->getValue(key(gone)), nullptr) << gone;
  }
}

TEST_F(MainGameSaveTest, PauseSavesTheGameWritesTheFileAndShowsThePauseScreenOnce) {
  startScene(6);
  const std::string first = find(oneActorEntry());
  m_scene->m_fTimeLeft = 754.3;
  const int32_t score = m_scene->getScore();
  ASSERT_GT(score, 0);
  ASSERT_FALSE(profileFileExists());

  m_scene->send("pauseGame");
  EXPECT_TRUE(m_scene->isPausing());
  EXPECT_EQ(gm()->getQueuedStateCount(), 1u);
  EXPECT_TRUE(GameState::isGlowHidden());
  // A second request while the first is being pushed (by key or event) is ignored.
  m_scene->send("pause");
  m_scene->pauseAndSave();
  EXPECT_EQ(gm()->getQueuedStateCount(), 1u);

  EXPECT_TRUE(profileFileExists());
  ProfileManager::destroyInstance();  // what the file holds
  EXPECT_TRUE(profile()->getBool(key(".savedGame")));
  EXPECT_EQ(profile()->getInt(key(".timeLeft")), 754300);
  EXPECT_EQ(profile()->getInt(key(".iPts")), score);
  EXPECT_EQ(narrow(profile()->getString(key(".saved"))), first);
  EXPECT_EQ(narrow(profile()->getString(key(".itemsFound"))), narrow(m_scene->getItemsFound()));
  EXPECT_FALSE(m_scene->getItemsFound().isEmptyString());
}

TEST_F(MainGameSaveTest, NosaveLeavesTheProfileUnchanged) {
  startScene(6);
  find(0);
  gm()->setValue(wide("nosave"), wide("x"));
  const std::string before = profileText();
  m_scene->send("pauseGame");
  EXPECT_EQ(gm()->getQueuedStateCount(), 1u);  // the pause screen still shows
  EXPECT_EQ(profileText(), before);
  EXPECT_FALSE(profileFileExists());
}

TEST_F(MainGameSaveTest, PauseThenResumeLeavesNoSavedGame) {
  startScene(6);
  find(0);
  m_scene->send("pauseGame");
  ASSERT_TRUE(profile()->getBool(key(".savedGame")));
  m_scene->discardSavedGame();
  EXPECT_FALSE(profile()->getBool(key(".savedGame")));
  for (const char* gone : {".timeLeft", ".iPts", ".saved", ".itemsFound"}) {
    EXPECT_EQ(profile()->getData()->getValue(key(gone)), nullptr) << gone;
  }
  EXPECT_FALSE(m_scene->isPausing());
  EXPECT_FALSE(GameState::isGlowHidden());
  // Pausing again works.
  m_scene->send("pauseGame");
  EXPECT_TRUE(profile()->getBool(key(".savedGame")));
}

TEST_F(MainGameSaveTest, RestartFromTheFileRestoresListFindsStrikesScoreAndTime) {
  // A list longer than the three shown, so that completed entries are replaced; a hard profile,
  // whose clock counts down from 900 s.
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  startScene(6);
  find(oneActorEntry());  // completed, replaced by a waiting one
  run(3.0f);            // the swap is done
  const std::string coinEntry = "$coin";
  // The two-actor entry, when listed: one of its two found.
  if (CategoryItem* coin = m_scene->entry(coinEntry.c_str())) {
    const std::string id = narrow(coin->actors->begin()->value->getId());
    m_scene->click(id.c_str(), TavVector2D(500.0f, 500.0f));
    m_scene->update(kFrame);
  }
  find(1);
  run(3.0f);
  m_scene->m_fTimeLeft = 754.3;
  const std::vector<std::string> view = listView();
  const int32_t score = m_scene->getScore();
  const std::string foundIds = narrow(m_scene->getFoundActorIds());
  const std::string itemsFound = narrow(m_scene->getItemsFound());
  m_scene->send("pauseGame");

  // The program ends (the scene goes, the file is written again) and starts again.
  delete m_scene;
  m_scene = nullptr;
  ProfileManager::destroyInstance();
  startScene(6);

  EXPECT_EQ(listView(), view);
  EXPECT_EQ(m_scene->getScore(), score);
  EXPECT_EQ(narrow(m_scene->getFoundActorIds()), foundIds);
  EXPECT_EQ(narrow(m_scene->getItemsFound()), itemsFound);
  // The clock was restored in the set-up and has run only the frames since.
  EXPECT_NEAR(m_scene->m_fTimeLeft, 754.3, 0.05);
  // The shown score is the saved one at once, without rolling up.
  EXPECT_EQ(MainGame::getShownScore(), score);
  // Found actors are hidden and disabled.
  for (const std::string& id : {foundIds.substr(0, foundIds.find(','))}) {
    UIActor* actor = m_scene->item(id.c_str());
    ASSERT_NE(actor, nullptr);
    EXPECT_FALSE(actor->isVisible());
    EXPECT_FALSE(actor->isEnabled());
  }
  // The saved game waits until the scene ends or is resumed.
  EXPECT_TRUE(profile()->getBool(key(".savedGame")));
}

// The pause screen says the game is saved only when the file was written; a failure is told there,
// in its words, and in no notice box over it.
TEST_F(MainGameSaveTest, ThePauseScreenSaysWhetherTheSaveWorked) {
  struct Case {
    const char* what;
    bool failing;
    bool nosave;
    const char* shown;
  } cases[] = {
      {"the save works", false, false, "pause_saved"},
      {"the file cannot be written", true, false, "pause_not_saved"},
      {"saving is off", false, true, "$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gm()->removeValue(wide("nosave"));
    if (c.nosave) gm()->setValue(wide("nosave"), wide("1"));
    gm()->setValue(wide("saveResult"), wide("stale"));
    startScene(6);
    find(0);
    watchSaves(c.failing);
    LogCapture log;
    m_scene->send("pauseGame");
    setFileFaultHook(nullptr);
    EXPECT_EQ(narrow(gm()->getValue(wide("saveResult"))), c.shown);
    EXPECT_EQ(savesSeen(), c.nosave || c.failing ? 0 : 1);
    EXPECT_EQ(log.messageBoxes(), "");
    // A failed save is one error line naming the file and the cause.
    const std::string errors = log.stdOut();
    EXPECT_EQ(errors.find("ERROR") != std::string::npos, c.failing) << errors;
    if (c.failing) {
      EXPECT_EQ(errors.find("ERROR"), errors.rfind("ERROR")) << errors;
      EXPECT_NE(errors.find("could not save \"" + narrow(profile()->getProfilePath()) + "\""), std::string::npos)
          << errors;
    }
  }
  gm()->removeValue(wide("nosave"));
}

// Leaving the game (its window closed, a quit, a termination signal) while the scene is in play
// saves it as the pause does, and the next start of the scene restores it.
TEST_F(MainGameSaveTest, LeavingTheGameInPlaySavesTheSceneAndTheNextStartRestoresIt) {
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  startScene(6);
  const std::string first = find(0);
  const std::string second = find(1);
  run(3.0f);
  m_scene->m_fTimeLeft = 612.25;
  const int32_t score = m_scene->getScore();
  ASSERT_GT(score, 0);
  const std::string foundIds = narrow(m_scene->getFoundActorIds());
  const std::string itemsFound = narrow(m_scene->getItemsFound());
  const std::vector<std::string> view = listView();
  ASSERT_FALSE(profileFileExists());

  watchSaves(false);
  m_scene->leaveApplication();
  EXPECT_EQ(savesSeen(), 1);
  ASSERT_TRUE(profileFileExists());

  // The program ends and starts again on the file alone.
  delete m_scene;
  m_scene = nullptr;
  ProfileManager::destroyInstance();
  EXPECT_TRUE(profile()->getBool(key(".savedGame")));
  EXPECT_EQ(profile()->getInt(key(".timeLeft")), 612250);
  EXPECT_EQ(narrow(profile()->getString(key(".saved"))), first + "," + second);
  startScene(6);
  EXPECT_EQ(m_scene->getScore(), score);
  EXPECT_EQ(narrow(m_scene->getFoundActorIds()), foundIds);
  EXPECT_EQ(narrow(m_scene->getItemsFound()), itemsFound);
  EXPECT_EQ(listView(), view);
  EXPECT_NEAR(m_scene->m_fTimeLeft, 612.25, 0.05);
  EXPECT_FALSE(m_scene->item(first.c_str())->isVisible());
}

// What leaving writes, by the scene's state: only a scene in play that the pause has not saved
// is written, once; "nosave" writes nothing.
TEST_F(MainGameSaveTest, LeavingTheGameSavesOnlyAGameInPlayThatIsNotSavedYet) {
  struct Case {
    const char* what;
    int saves;          // profile writes made by leaving
    bool savedGame;     // ".savedGame" in the profile afterwards
  } cases[] = {
      {"in play", 1, true},
      {"paused (the pause saved it)", 0, true},
      {"paused, then back in play", 1, true},
      {"nosave", 0, false},
      {"the scene has ended", 0, false},
  };
  profile()->setInt(wide("haveTorch"), 1);  // no torch popup holds the end
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    gm()->removeValue(wide("nosave"));
    // Only a timed (hard) scene runs out of time.
    profile()->setString(wide("profile.difficulty"), wide(what == "the scene has ended" ? "hard" : "normal"));
    startScene(6);
    find(0);
    if (what == "nosave") gm()->setValue(wide("nosave"), wide("1"));
    if (what.rfind("paused", 0) == 0) m_scene->send("pauseGame");
    if (what == "paused, then back in play") m_scene->discardSavedGame();
    if (what == "the scene has ended") {
      m_scene->m_fTimeLeft = 0.0;  // the time is up
      for (int i = 0; i < 100 && m_scene->getPhase() != MainGame::kPhaseEnd; ++i) m_scene->update(kFrame);
      ASSERT_FALSE(m_scene->isInPlay());
    }
    const int32_t score = m_scene->getScore();
    watchSaves(false);
    m_scene->leaveApplication();
    setFileFaultHook(nullptr);
    EXPECT_EQ(savesSeen(), c.saves);
    EXPECT_EQ(profile()->getBool(key(".savedGame")), c.savedGame);
    if (c.savedGame) {
      EXPECT_EQ(profile()->getInt(key(".iPts")), score);
    }
    MainGame::clearSavedGame(*profile(), wide(kSceneId));
  }
  gm()->removeValue(wide("nosave"));
}

TEST_F(MainGameSaveTest, RestoreSkipsIdsTheSceneDoesNotHave) {
  MainGame::SavedGame saved;
  saved.timeLeftMs = 1000;
  saved.score = 300;
  saved.foundActorIds = wide("no_such_item,,item_cup");
  MainGame::writeSavedGame(*profile(), wide(kSceneId), saved);
  profile()->setInt(key(".seed"), 1234);
  startScene(6);
  EXPECT_EQ(m_scene->getScore(), 300);
  EXPECT_FALSE(m_scene->item("item_cup")->isVisible());
  EXPECT_EQ(m_scene->entry("$cup"), nullptr);
}

}  // namespace
