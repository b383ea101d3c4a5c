// The real program on sample data with one item picture of the quay damaged: the lantern's picture
// cut in half would leave the scene unwinnable (the lantern on the list, nothing to see or click),
// so the scene ends with the box that names the picture and the item as the list names it (in
// English, and in German on the packed data), the profile saved as that box saves it,
// and exit code 1; on the plain data folder and on the same folder packed into "default.efs".
// Every wait is for an event (a window, a screen, a box, an exit) with a generous deadline.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"

namespace {

using namespace e2e;

const char* const kQuay = "SceneEditor/Environments/level_HarbourQuay/";
const char* const kLantern = "SceneEditor/Environments/level_HarbourQuay/items/item_lantern_1.png";

// The sample game with a sealed profile past its first run (a language, a window).
class QuayGame : public SampleGame {
public:
  QuayGame(const XServer& x, const std::string& language) : SampleGame(x, "") {
    sealProfile("{\"fullscreen\":0,\"language\":\"" + language + "\"}");
  }
  bool ready() const { return m_ready; }
  void launch() { start({}); }
  pid_t pid() const { return m_pid; }
  std::string profileFile() const { return m_tmp.file("data-home/Velkor Games/WendrickVN.per"); }
  std::string boxTool() const { return m_tmp.file("box-tool.txt"); }
  int exitCode() {
    if (m_exit == -1000) m_exit = waitExit(m_pid, kGameDeadlineMs);
    if (m_exit != -1000) m_pid = -1;
    return m_exit;
  }

  // The data folder's lantern picture: its first half only.
  bool cutTheLantern() {
    const std::string path = dataFolder() + "/" + kLantern;
    const std::string whole = slurp(path);
    if (whole.size() < 100) return false;
    m_tmp.write(std::string("gamedata/") + kLantern, whole.substr(0, whole.size() / 2));
    return true;
  }

  // The copied data folder packed as a shipped game packs it; "" when it went well, else what
  // failed.
  std::string packTheDataFolder() {
    return packDataFolderAsShipped(dataFolder(), m_tmp.file("packed-stage"),
                                   [this](const std::vector<std::string>& args, std::string* out) {
                                     return SampleGame::run(args, out);
                                   });
  }


  // From the main menu through "Play", the playlist's story boards (turned) and its
  // spot-the-difference game (skipped) towards the quay, until the game ends or the scene's list
  // shows; whether the list showed.
  bool walkTowardsTheQuay(const WindowInfo& w) {
    const auto end = Clock::now() + std::chrono::milliseconds(4 * kGameDeadlineMs);
    bool played = false;
    while (Clock::now() < end && !hasEnded(m_pid)) {
      const std::string now = screen();
      if (isScreen(now, "MainGame") && shownActor(now, "HidnObj0").found) return true;
      const ShownActor play = shownActor(now, "menuBtn_Play");
      const ShownActor next = shownActor(now, "next");
      const ShownActor skip = shownActor(now, "SKIP_BTN");
      if (!played && isScreen(now, "MainMenu") && play.found && play.enabled && waitFrames(frames() + 30)) {
        click(w, play.x, play.y);
        played = !isScreen(screen(), "MainMenu") || waitUntil([&] { return !isScreen(screen(), "MainMenu"); }, 5000);
      }
      if (isScreen(now, "StoryBoard") && next.enabled) click(w, next.x, next.y);
      if (isScreen(now, "DifferenceGame") && skip.enabled) click(w, skip.x, skip.y);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }

private:
  int m_exit = -1000;
};

}  // namespace

TEST(DamagedPictureE2E, TheQuayWithItsLanternPictureCutInHalfEndsWithTheBoxNamingThePicture) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  // The box in the player's language, naming the item as the list does; the log line in the
  // data's own words, naming the item's id.
  struct Case {
    bool packed;
    const char* language;
    const char* caption;
    std::string text;
  };
  const Case cases[] = {
      {false, "US", "Can't show the screen",
       "The game cannot show its next screen: the file \"" + std::string(kLantern) +
           "\" does not decode. The item \"Lantern\" of the list cannot be shown without it.\n\nThe game's data is "
           "damaged; installing the game again restores it. Your progress is saved."},
      {true, "DE", "Bildschirm kann nicht angezeigt werden",
       "Das Spiel kann den n\xC3\xA4" "chsten Bildschirm nicht anzeigen: Die Datei \xE2\x80\x9E" + std::string(kLantern) +
           "\xE2\x80\x9C fehlt oder ist besch\xC3\xA4" "digt. Ohne sie kann der Gegenstand \xE2\x80\x9ELaterne\xE2\x80\x9C "
           "der Suchliste nicht gezeigt werden.\n\nWenn du das Spiel neu installierst, wird sie wiederhergestellt. "
           "Dein Fortschritt ist gespeichert."},
  };
  for (const Case& c : cases) {
    const bool packed = c.packed;
    SCOPED_TRACE(std::string(packed ? "packed into default.efs, " : "plain data folder, ") + c.language);
    QuayGame game(x, c.language);
    ASSERT_TRUE(game.ready()) << game.startProblem();
    ASSERT_TRUE(game.cutTheLantern());
    if (packed) {
      const std::string problem = game.packTheDataFolder();
      ASSERT_EQ(problem, "");
      ASSERT_FALSE(slurp(game.dataFolder() + "/default.efs").empty());
    }
    const std::string sealed = slurp(game.profileFile());
    ASSERT_FALSE(sealed.empty());
    game.launch();
    ASSERT_TRUE(game.started()) << game.startProblem();
    WindowInfo w;
    ASSERT_TRUE(game.findWindow(w)) << game.windowProblem() << game.output();
    // The box holds the game until the player presses OK: a player presses it as soon as it
    // shows, while the way to the scene is still being walked.
    bool pressed = false;
    std::thread player([&] {
      pressed = pressMessageBoxOk(TAV_XHELPER_PATH, x.display(), c.caption, game.boxTool(), game.pid(),
                                  "", 6 * kGameDeadlineMs);
    });
    const bool listShown = game.walkTowardsTheQuay(w);
    // A scene played without the picture would hold the game (and the wait for the box) forever.
    if (listShown) kill(game.pid(), SIGKILL);
    player.join();
    EXPECT_FALSE(listShown) << "the quay was played without the lantern's picture\n" << game.screen();
    EXPECT_TRUE(pressed) << game.output();
    EXPECT_EQ(game.exitCode(), 1) << game.output();
    const std::string said = game.output();
    // The log names the item by its id, for the data's makers; the box as the player's list does.
    const std::string cause = std::string("\"") + kLantern + "\" does not decode, so the item \"item_lantern_1\" has no picture";
    EXPECT_NE(said.find("ERROR: The screen cannot be built: " + cause + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find(std::string("[message box: error] ") + c.caption + "\n" + c.text), std::string::npos) << said;
    // The decoder named the picture first; the quay's scene file was loaded (the way reached it).
    EXPECT_NE(said.find(std::string("ERROR: Picture \"") + kLantern + "\" refused"), std::string::npos) << said;
    EXPECT_NE(said.find(kQuay), std::string::npos) << said;
    // The profile was written again on the way out (the box's save and the leave's), whole.
    const std::string saved = slurp(game.profileFile());
    EXPECT_NE(saved, sealed);
    std::string verified;
    EXPECT_EQ(game.run({tavtoolPath(), "profile", "verify", game.profileFile()}, &verified), 0) << verified;
  }
}
