// The game and its data check installed at a deep path: a data folder whose path is 300 bytes long
// is played from (the main menu comes) and passes the check, where a listing that refused folder
// paths of more than 260 bytes lost its packages and the game could not start. An entry whose path
// is longer than the system takes is named by the game on stderr, with its cause, and the game
// goes on; the check counts it as a fault.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/SampleGame.h"
#include "tests/support/DeepFolders.h"

namespace {

using namespace e2e;

constexpr size_t kDeepDataPath = 300;

// The sample game with its data folder moved below folders that make its path kDeepDataPath
// bytes long; the profile is an English player's, so the menu comes without the language question.
class DeepGame : public SampleGame {
public:
  explicit DeepGame(const XServer& x) : SampleGame(x, "") {
    sealProfile("{\"fullscreen\":0,\"language\":\"US\"}");
    const size_t tail = std::string("/gamedata").size();
    std::string folders = "deep";
    while (m_tmp.path().size() + 1 + folders.size() + tail < kDeepDataPath) {
      const size_t room = kDeepDataPath - (m_tmp.path().size() + 1 + folders.size() + tail);
      folders += "/" + std::string(room - 1 < 100 ? room - 1 : 100, 'p');
    }
    m_tmp.mkdirs(folders);
    const std::string deep = m_tmp.file(folders + "/gamedata");
    m_moved = ::rename(m_dataFolder.c_str(), deep.c_str()) == 0;
    if (m_moved) m_dataFolder = deep;
    m_ready = m_ready && m_moved;
  }
  const std::string& data() const { return dataFolder(); }
  bool moved() const { return m_moved; }

  // Starts the game on the deep data folder as SampleGame starts it.
  void startDeep() { start({}); }

private:
  bool m_moved = false;
};

}  // namespace

TEST(DeepPathE2E, ADataFolderAtADeepPathIsPlayedAndChecked) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "no Xvfb";
  DeepGame game(x);
  ASSERT_TRUE(game.moved()) << game.startProblem();
  ASSERT_EQ(game.data().size(), kDeepDataPath) << game.data();

  std::string said;
  EXPECT_EQ(game.run({tavtoolPath(), "check", game.data()}, &said), 0) << said;
  EXPECT_NE(said.find(game.data() + ": "), std::string::npos) << said;
  EXPECT_NE(said.find(": no faults\n"), std::string::npos) << said;

  // Folders in "Common" down to one whose path the system does not take.
  const std::string common = game.data() + "/Common";
  const std::vector<std::string> chain = folderChainPastPathLimit(common.size());
  ASSERT_TRUE(makeFolderChain(common, chain, "below.xml"));
  const std::string beyond = folderChainPath(common, chain, chain.size());
  const std::string cause = "has a path longer than the system takes (" + std::to_string(PATH_MAX - 1) + " bytes)";
  EXPECT_EQ(game.run({tavtoolPath(), "check", game.data()}, &said), 1) << said;
  EXPECT_NE(said.find(beyond.substr(game.data().size() + 1) + ":0: " + cause + "\n"), std::string::npos) << said;

  game.startDeep();
  ASSERT_TRUE(game.started()) << game.startProblem();
  EXPECT_TRUE(game.waitUntil([&] { return isScreen(game.screen(), "MainMenu"); })) << game.screen() << game.output();
  // The game's line shows the path by its first 200 and last 800 bytes.
  const std::string shown = beyond.substr(0, 200) + "..." + beyond.substr(beyond.size() - 800);
  EXPECT_NE(game.output().find("ERROR: Files: skipped \"" + shown + "\": " + cause + "\n"), std::string::npos)
      << game.output();
}
