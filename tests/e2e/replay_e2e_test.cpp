// A finished chapter played again, as a player reaches it: from a profile whose chapter has its
// end and the epilogue board left, the credits' last button opens the location book on the
// finished chapter, fully shown and once; "Play" then opens that book again, in the same run and
// after a new start, and the page's "Play", pressed at once, starts the quay.
// A book that builds itself opens its first location's page at once: the harbour button's
// "action" commands reach the screen ("ui setKeyValue nextLayer=HarbourPage" in the input log),
// once per book shown; a book that waits for more of the playlist never does.
// Every wait is for an event (a frame, a file's text, an exit) with a generous deadline.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"

namespace {

using namespace e2e;

// A player in the sample chapter with the harbour done and every board but the epilogue seen:
// the playlist stands at the chapter's own end ("skipChapter", which the harbour's completion
// queued), so "Play" ends the chapter through the game flow and plays what it queues.
const char* const kProfile =
    "{\"fullscreen\":0,\"language\":\"US\",\"curprofile\":0,\"profiles\":[{\"name\":\"Ada\",\"data\":{"
    "\"started\":true,\"currentChapter\":\"chapter1\",\"chapter1.unlocked\":true,\"nextLocation\":\"harbour\","
    "\"harbour.unlocked\":false,\"harbour.finished\":true,\"harbour.keysLeft\":0,\"lighthouse.unlocked\":false,"
    "\"harbour.quay.finished\":true,\"harbour.quay.keyItemFound\":true,\"harbour.quay.iTotalFound\":6,"
    "\"harbour.quay.itemsFound\":\"lantern,rope,compass,bell,oar,brass_key\",\"harbour.quay.iPts\":1200,"
    "\"harbour.gulls.finished\":true,\"prologue.finished\":true,\"gulls.finished\":true,"
    "\"lighthouseclue.finished\":true,"
    "\"autoplayScenes\":[\"storyboard=lighthouseclue\",\"minigame=PuzzleGame:lighthouse\","
    "\"minigame=ThoughtLiberationGame:gears\",\"minigame=WordSearchGame:tides\",\"skipChapter\"],"
    "\"autoplayIndex\":4,\"incrementNextAutoPlay\":false}}]}";

const char* const kBookShown = "ui setKeyValue nextLayer=HarbourPage frame ";

class ReplayGame : public SampleGame {
public:
  explicit ReplayGame(const XServer& x) : SampleGame(x, "") { sealProfile(kProfile); }
  bool ready() const { return m_ready; }
  // Starts the game on the profile as the last run left it, with fresh screen, frame and input
  // files (what an earlier run wrote there is no answer of this one).
  void launch() {
    for (const char* name : {"screen.txt", "frames.txt", "input.txt"}) std::remove(m_tmp.file(name).c_str());
    start({"TAV_TEST_INPUT_LOG=" + m_tmp.file("input.txt")});
  }
  std::string inputLog() const { return slurp(m_tmp.file("input.txt")); }
  // The books that have shown themselves in this run.
  int booksShown() const {
    const std::string log = inputLog();
    int n = 0;
    for (size_t at = log.find(kBookShown); at != std::string::npos; at = log.find(kBookShown, at + 1)) ++n;
    return n;
  }
  // Closes the window as a player does; the exit code (the profile is saved on the way out).
  int close(const WindowInfo& w) {
    run({TAV_XHELPER_PATH, "close", std::to_string(w.id)});
    const int code = endProcess(m_pid, kGameDeadlineMs);
    m_pid = -1;
    return code;
  }

  ShownActor actor(const std::string& id) const { return shownActor(screen(), id); }
  bool on(const std::string& screenClass) const { return isScreen(screen(), screenClass); }
  bool enabled(const std::string& screenClass, const std::string& id) const {
    const std::string now = screen();
    const ShownActor a = shownActor(now, id);
    return isScreen(now, screenClass) && a.found && a.enabled;
  }
  // Clicks the actor (dx, dy from its UI position) while it takes input, again every eight
  // seconds (a tap can go unanswered on a busy machine), until done holds.
  bool clickUntil(const WindowInfo& w, const std::string& id, const std::function<bool()>& done, int dx = 0,
                  int dy = 0) const {
    return repeatUntil(
        [&] {
          const ShownActor a = actor(id);
          if (a.found && a.enabled) click(w, a.x + dx, a.y + dy);
        },
        done, 8000);
  }
};

// The book on the finished chapter, fully shown: its heading, the harbour complete, the left
// page's buttons and the harbour's page taking input with the quay open to play.
bool bookFullyShown(const ReplayGame& game) {
  const std::string now = game.screen();
  if (!isScreen(now, "SceneMenu")) return false;
  if (shownActor(now, "chapter_heading").shows != "text=Chapter One complete") return false;
  if (shownActor(now, "harbourProgress").shows != "text=Completed") return false;
  for (const char* id : {"harbourButton", "journalButton", "menuBtn_Exit", "quayButton", "playButton"}) {
    const ShownActor a = shownActor(now, id);
    if (!a.found || !a.enabled) return false;
  }
  return true;
}

// Waits until the book is fully shown; then, some frames later, it is still the one book shown.
void expectOneBookFullyShown(const ReplayGame& game, int booksBefore) {
  ASSERT_TRUE(game.waitUntil([&] { return bookFullyShown(game); })) << game.screen();
  ASSERT_TRUE(game.waitFrames(game.frames() + 60)) << game.output();
  EXPECT_TRUE(bookFullyShown(game)) << game.screen();
  EXPECT_EQ(game.booksShown(), booksBefore + 1) << game.inputLog();
}

// From the menu: "Play" (clicked until the menu gives way to the loading screen or another
// screen), then the book, once, and the page's "Play" at once, as a player presses it: the page
// has chosen the quay (the last scene played, first on the page although its shell game follows
// the quay's lock too), so the quay starts and lists its items. A page that chose nothing fades
// the book out and starts nothing: the wait for the scene ends at its deadline.
void playOpensTheBookAndTheQuay(ReplayGame& game, const WindowInfo& w) {
  ASSERT_TRUE(game.waitUntil([&] { return game.enabled("MainMenu", "menuBtn_Play"); })) << game.screen();
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << game.output();
  const int books = game.booksShown();
  ASSERT_TRUE(game.clickUntil(w, "menuBtn_Play",
                              [&] { return !game.on("MainMenu") || game.actor("loadingBg").found; }))
      << game.screen();
  ASSERT_NO_FATAL_FAILURE(expectOneBookFullyShown(game, books));
  const std::string book = game.screen();
  ASSERT_TRUE(game.clickUntil(w, "playButton", [&] { return !game.enabled("SceneMenu", "playButton"); }))
      << game.screen();
  ASSERT_TRUE(game.waitUntil([&] { return game.on("MainGame") && game.actor("HidnObj5").found; }))
      << "the book as \"Play\" was pressed:\n" << book << "\nnow:\n" << game.screen();
  EXPECT_EQ(game.booksShown(), books + 1) << game.inputLog();
}

}  // namespace

TEST(ReplayE2E, TheFinishedChaptersBookOpensOnceAfterTheCreditsAndFromPlayInEveryLaterRun) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  ReplayGame game(x);
  ASSERT_TRUE(game.ready());
  game.launch();
  ASSERT_TRUE(game.started());
  WindowInfo w;
  ASSERT_TRUE(game.findWindow(w)) << game.output();

  // "Play": the chapter ends, the epilogue board plays, then the completion screen and the
  // credits, whose last button leads to the book.
  ASSERT_TRUE(game.waitUntil([&] { return game.enabled("MainMenu", "menuBtn_Play"); })) << game.screen();
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << game.output();
  ASSERT_TRUE(game.clickUntil(w, "menuBtn_Play", [&] { return game.on("StoryBoard"); })) << game.screen();
  ASSERT_TRUE(game.waitUntil([&] { return game.enabled("StoryBoard", "next"); })) << game.screen();
  ASSERT_TRUE(game.clickUntil(w, "next", [&] { return !game.on("StoryBoard"); })) << game.screen();
  ASSERT_TRUE(game.waitUntil([&] { return game.enabled("GameCompleteAnim", "progress_continue"); })) << game.screen();
  ASSERT_TRUE(game.clickUntil(w, "progress_continue", [&] { return !game.enabled("GameCompleteAnim", "progress_continue"); }))
      << game.screen();
  ASSERT_TRUE(game.clickUntil(w, "menuBtn_Exit", [&] { return !game.on("GameCompleteAnim"); })) << game.screen();

  // The book after the credits, once; closed, it leaves for the menu and no second book follows.
  ASSERT_NO_FATAL_FAILURE(expectOneBookFullyShown(game, 0));
  ASSERT_TRUE(game.clickUntil(w, "menuBtn_Exit", [&] { return !game.on("SceneMenu"); })) << game.screen();
  ASSERT_TRUE(game.waitUntil([&] { return game.enabled("MainMenu", "menuBtn_Play"); })) << game.screen();
  ASSERT_TRUE(game.waitFrames(game.frames() + 60)) << game.output();
  EXPECT_TRUE(game.on("MainMenu")) << game.screen();
  EXPECT_EQ(game.booksShown(), 1) << game.inputLog();

  // "Play" in the same run: the book again, and the quay from it.
  ASSERT_NO_FATAL_FAILURE(playOpensTheBookAndTheQuay(game, w));
  EXPECT_EQ(game.close(w), 0) << game.output();

  // A new start on that profile: "Play" still leads to the book and the quay.
  game.launch();
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.findWindow(w)) << game.output();
  ASSERT_NO_FATAL_FAILURE(playOpensTheBookAndTheQuay(game, w));
  EXPECT_EQ(game.close(w), 0) << game.output();
}
