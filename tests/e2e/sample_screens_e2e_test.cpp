// The sample game's screens as a player meets them, in English and in German, each kept as a PNG
// picture of the real frame buffer (e2e-artefacts/sample-screens-LANGUAGE/, the folder printed):
// the first run's language question and tips, the profiles popup and its delete question, the
// exit question, the story book's chosen text size and its "Buy the book" page, the four story
// boards, the memory game's shells (two cards turned at a time), the jigsaw's start and the
// spot-the-difference and word-search results. Where a look is cheap to check from the screen
// file (TAV_TEST_SCREEN_FILE) or the picture, it is: popup buttons inside their panels' frames,
// the delete button hidden by the delete question, the story boards' pictures and blackboard
// covering two thirds of the board with "Next" inside it and no chalk rule before the text, the
// help icon and buttons out of the jigsaw's scatter bands, the result popups centred, the
// text-size mark's contrast, and the page the browser is given.
#include <gtest/gtest.h>
#include <png.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"

using namespace e2e;

namespace {

// A box on the 1024 by 768 screen.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool inside(const Box& outer) const {
    return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
  }
  Box inset(int by) const { return Box{left + by, top + by, right - by, bottom - by}; }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.left << "," << b.top << "-" << b.right << "," << b.bottom;
}

// The box of a shown actor: a button's UI position is its middle (its plate's reference pixel),
// a panel's or picture's its top left corner.
Box middleBox(const ShownActor& a) {
  return Box{a.x - a.w / 2, a.y - a.h / 2, a.x + a.w - a.w / 2, a.y + a.h - a.h / 2};
}
Box cornerBox(const ShownActor& a) { return Box{a.x, a.y, a.x + a.w, a.y + a.h}; }

// The story board's page "bgback": the furniture's 8 by 8 plate at (24, 24) scaled by 122 and 90
// (StoryBoard/StoryBoard.xml; the screen file gives a plate's unscaled size).
const Box kBoardPage{24, 24, 1000, 744};

// The framed panels' inner gilt line lies 11 pixels in from their edge (tools/ui/make_popups.py);
// a popup's buttons keep at least 12 pixels clear of it.
constexpr int kPanelFrame = 24;

// The game on the sample data, windowed on a 1024 by 768 X server. profile: the sealed profile's
// JSON ("" for none: a first run); menu: a main menu state XML in place of the shipped one. A
// stand-in for "xdg-open" on PATH writes the addresses it is given to opened.txt.
class Game : public SampleGame {
public:
  Game(const XServer& x, const std::string& profile, const std::string& menu = "") : SampleGame(x, menu) {
    if (!profile.empty()) sealProfile(profile);
    m_tmp.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_tmp.file("opened.txt") + "'\n");
    chmod(m_tmp.file("bin/xdg-open").c_str(), 0700);
    const char* path = std::getenv("PATH");
    // A player's environment: no SDL_VIDEODRIVER, and the window a player gets.
    start({"PATH=" + m_tmp.file("bin") + ":" + (path ? path : "/usr/bin:/bin"),
           std::string(kNoMultisampleSwitch) + "=0"});
  }
  std::string opened() const { return slurp(m_tmp.file("opened.txt")); }

  // Stops the game where it is (its window keeps the last frame it drew), and lets it go on.
  void pause() const { kill(m_pid, SIGSTOP); }
  void resume() const { kill(m_pid, SIGCONT); }
  // The window as it is now (the game makes a new one when it sets its video mode), with the
  // pointer moved off the screen's buttons first (settle: and ten frames drawn since; a paused
  // game draws none).
  bool shot(const WindowInfo& w, Shot& out, bool settle = true) const {
    WindowInfo now = w;
    findWindow(now);
    if (settle) {
      run({"xdotool", "mousemove", std::to_string(now.x + 4), std::to_string(now.y + now.height / 2)});
      if (!waitFrames(frames() + 10)) return false;
    }
    return shotOf(now, out);
  }
};

bool onScreen(const Game& game, const std::string& screenClass) { return isScreen(game.screen(), screenClass); }

// Waits until the screen is of that class and shows the actor with the part in its line; the
// actor then (found false at the deadline).
ShownActor waitForActor(const Game& game, const std::string& screenClass, const std::string& id,
                        const std::string& part = "") {
  ShownActor actor;
  game.waitUntil([&] {
    const std::string screen = game.screen();
    const std::string line = actorLine(screen, id);
    if (!isScreen(screen, screenClass) || line.empty() || line.find(part) == std::string::npos) return false;
    actor = shownActor(screen, id);
    return actor.found;
  });
  return actor;
}

// Clicks the actor's middle (plus dx, dy) once it takes input, until the condition holds.
bool clickUntil(const Game& game, const WindowInfo& w, const std::string& screenClass, const std::string& id,
                const std::function<bool()>& done, int dx = 0, int dy = 0) {
  const auto end = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
  while (Clock::now() < end) {
    const ShownActor a = waitForActor(game, screenClass, id, " 1 ");
    if (!a.found) return done();
    if (!game.waitFrames(game.frames() + 20)) return false;
    game.click(w, a.x + dx, a.y + dy);
    if (game.waitUntil(done, 8000)) return true;
  }
  return false;
}

// Keeps the window's picture as FOLDER/NAME.png.
void keepShot(const Game& game, const WindowInfo& w, const std::string& folder, const std::string& name, Shot& shot,
              bool settle = true) {
  ASSERT_TRUE(game.shot(w, shot, settle)) << name;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(shot.width);
  png.height = static_cast<png_uint_32>(shot.height);
  png.format = PNG_FORMAT_RGB;
  const std::string path = folder + "/" + name + ".png";
  EXPECT_NE(png_image_write_to_file(&png, path.c_str(), 0, shot.rgb.data(), 0, nullptr), 0) << path;
}

// The first run's profile: none. A later one of the language, with a player in the first slot.
std::string profileOf(const std::string& language) {
  return "{\"fullscreen\":0,\"language\":\"" + language +
         "\",\"curprofile\":0,\"profiles\":[{\"name\":\"Ada\",\"data\":{\"started\":true}}]}";
}

// A main menu of one strip per entry, each running the commands.
std::string launcherMenu(const std::vector<std::string>& entries) {
  const int strip = 768 / static_cast<int>(entries.size());
  std::string menu = "<TAV><UIManager id=\"MainMenu\" loadAll=\"true\"><UILayer id=\"GameLayer\" visible=\"true\">";
  for (size_t i = 0; i < entries.size(); ++i) {
    menu += "<UIActor id=\"launch" + std::to_string(i) + "\" position=\"0," + std::to_string(i * strip) +
            "\" border=\"0,0,1024," + std::to_string(strip) + "\"><UIEventHandler event=\"stylusTap\">" + entries[i] +
            "</UIEventHandler></UIActor>";
  }
  return menu + "</UILayer></UIManager></TAV>\n";
}

std::string phaseThen(const std::string& phase, const std::string& state) {
  return "<UICommand command=\"setKeyValue\" param=\"phase=" + phase + "\"/><UICommand command=\"push\" param=\"" +
         state + ",none\"/>";
}

class SampleScreens : public ::testing::TestWithParam<const char*> {
protected:
  void start(const std::string& profile, const std::string& menu = "") {
    m_game.reset();
    m_x.reset(new XServer("1024x768x24"));
    ASSERT_FALSE(m_x->display().empty());
    m_game.reset(new Game(*m_x, profile, menu));
    ASSERT_TRUE(m_game->started());
    ASSERT_TRUE(m_game->findWindow(m_window)) << m_game->output();
    const std::string artefacts = std::string(TAV_BINARY_DIR) + "/e2e-artefacts";
    m_folder = artefacts + "/sample-screens-" + GetParam();
    mkdir(artefacts.c_str(), 0755);
    mkdir(m_folder.c_str(), 0755);
    std::printf("[ screens  ] %s\n", m_folder.c_str());
  }
  void keep(const std::string& name, bool settle = true) {
    ASSERT_NO_FATAL_FAILURE(keepShot(*m_game, m_window, m_folder, name, m_shot, settle));
  }
  // The memory game's eight faces, two at a time: two cards of different faces turned (a click
  // on each card's back, "card_N_h"), the game stopped once both have turned (a turn takes 12
  // frames; a miss stays in view for 1.5 s), their picture kept, and the game let go on until
  // they have turned back.
  void keepTheShells() {
    const Game& game = *m_game;
    ASSERT_TRUE(game.waitFrames(game.frames() + 15));
    std::map<std::string, std::string> cardOfFace;  // one card of each face
    for (const ShownActor& a : shownActors(game.screen())) {
      if (a.id.rfind("card_", 0) == 0 && a.id.find('_', 5) == std::string::npos) cardOfFace.emplace(a.shows, a.id);
    }
    ASSERT_EQ(cardOfFace.size(), 8u) << game.screen();
    std::vector<std::string> cards;
    for (const auto& face : cardOfFace) cards.push_back(face.second);
    for (size_t i = 0; i + 1 < cards.size(); i += 2) {
      for (size_t k = i; k < i + 2; ++k) {
        const ShownActor back = shownActor(game.screen(), cards[k] + "_h");
        ASSERT_TRUE(back.found) << cards[k] << "\n" << game.screen();
        game.click(m_window, back.x, back.y);
        ASSERT_TRUE(game.waitFrames(game.frames() + 2));
      }
      ASSERT_TRUE(game.waitFrames(game.frames() + 16));
      game.pause();
      keep("21-memory-game-shells-" + std::to_string(i / 2 + 1), false);
      game.resume();
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_TRUE(game.waitFrames(game.frames() + 120));
    }
  }
  // Waits for the screen's fades, then keeps its picture.
  void settleAndKeep(const std::string& name) {
    ASSERT_TRUE(m_game->waitFrames(m_game->frames() + 40));
    keep(name);
  }

  std::unique_ptr<XServer> m_x;
  std::unique_ptr<Game> m_game;  // ended before its X server
  WindowInfo m_window;
  std::string m_folder;
  Shot m_shot;
};

// Buttons of a popup lie inside its panel's inner frame line.
void expectInsideTheFrame(const std::string& screen, const std::string& panel,
                          const std::vector<const char*>& buttons) {
  const ShownActor p = shownActor(screen, panel);
  ASSERT_TRUE(p.found) << panel << "\n" << screen;
  const Box inner = cornerBox(p).inset(kPanelFrame);
  for (const char* id : buttons) {
    const ShownActor b = shownActor(screen, id);
    ASSERT_TRUE(b.found) << id << "\n" << screen;
    EXPECT_TRUE(middleBox(b).inside(inner)) << id << " " << middleBox(b) << " not inside " << inner;
  }
}

// The word search played to its end: each listed word dragged over the grid (its letters are
// the enabled "letter_" actors at 48-pixel steps from the top left one; the list's are disabled).
void solveTheWordSearch(const Game& game, const WindowInfo& w) {
  ASSERT_TRUE(waitForActor(game, "WordSearchGame", "SKIP_BTN", " sprite=").found) << game.screen();
  ASSERT_TRUE(game.waitFrames(game.frames() + 20));
  const std::vector<ShownActor> actors = shownActors(game.screen());
  int left = 1024, top = 768;
  for (const ShownActor& a : actors) {
    if (a.id.rfind("letter_", 0) != 0 || !a.enabled) continue;
    left = std::min(left, a.x);
    top = std::min(top, a.y);
  }
  std::map<std::pair<int, int>, std::string> grid;
  std::vector<std::string> words;
  for (const ShownActor& a : actors) {
    if (a.id.rfind("letter_", 0) != 0 || a.shows.rfind("text=", 0) != 0) continue;
    if (a.enabled) {
      grid[{(a.y - top) / 48, (a.x - left) / 48}] = a.shows.substr(5);
    } else {
      words.push_back(a.shows.substr(5));
    }
  }
  ASSERT_FALSE(words.empty()) << game.screen();
  const int steps[8][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}, {0, -1}, {-1, 0}, {-1, -1}, {1, -1}};
  auto cell = [&](int r, int c) {
    auto it = grid.find({r, c});
    return it == grid.end() ? std::string() : it->second;
  };
  for (const std::string& word : words) {
    // The word's letters (UTF-8 sequences).
    std::vector<std::string> letters;
    for (size_t i = 0; i < word.size();) {
      const unsigned char lead = static_cast<unsigned char>(word[i]);
      const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      letters.push_back(word.substr(i, n));
      i += n;
    }
    int r0 = -1, c0 = -1, dr = 0, dc = 0;
    for (const auto& entry : grid) {
      for (const auto& step : steps) {
        bool all = r0 < 0;
        for (size_t i = 0; i < letters.size() && all; ++i) {
          all = cell(entry.first.first + step[0] * static_cast<int>(i),
                     entry.first.second + step[1] * static_cast<int>(i)) == letters[i];
        }
        if (all) {
          r0 = entry.first.first;
          c0 = entry.first.second;
          dr = step[0];
          dc = step[1];
        }
      }
    }
    ASSERT_GE(r0, 0) << word << "\n" << game.screen();
    const int n = static_cast<int>(letters.size()) - 1;
    auto moveTo = [&](int r, int c) {
      game.run({"xdotool", "mousemove", std::to_string(w.x + left + 48 * c), std::to_string(w.y + top + 48 * r + 10)});
      game.waitFrames(game.frames() + 2);
    };
    moveTo(r0, c0);
    game.run({"xdotool", "mousedown", "1"});
    for (int i = 1; i <= n; ++i) moveTo(r0 + dr * i, c0 + dc * i);
    game.run({"xdotool", "mouseup", "1"});
    ASSERT_TRUE(game.waitFrames(game.frames() + 10));
  }
  ASSERT_TRUE(game.waitUntil([&] { return onScreen(game, "ResultScreen"); })) << game.screen();
}

}  // namespace

// The menu's popups, tips and story book of a first run in the language.
TEST_P(SampleScreens, TheMenuItsPopupsAndTheStoryBook) {
  const std::string language = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(""));
  const Game& game = *m_game;
  const WindowInfo& w = m_window;
  auto shows = [&](const char* id) { return !actorLine(game.screen(), id).empty(); };

  // The first run: the language question, then the tips in that language.
  ASSERT_TRUE(waitForActor(game, "MainMenu", "language" + language, " 1 ").found) << game.screen() << game.output();
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("01-language-question"));
  ASSERT_TRUE(clickUntil(game, w, "MainMenu", "language" + language, [&] { return shows("tips_text"); }))
      << game.screen();
  ASSERT_TRUE(waitForActor(game, "MainMenu", "tips_text").found) << game.screen();
  // The rule's own penalty: a burst of clicks takes 100 points (no time).
  const std::string tips = game.screen();
  EXPECT_NE(tips.find(language == "DE" ? "wildes Klicken kostet 100 Punkte." : "clicking wildly costs 100 points."),
            std::string::npos)
      << tips;
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("02-tips"));
  expectInsideTheFrame(game.screen(), "panel", {"closeButton"});
  ASSERT_TRUE(clickUntil(game, w, "MainMenu", "closeButton", [&] { return !shows("tips_text"); })) << game.screen();

  // The profiles popup with the first run's player in the first slot: its delete button inside
  // the frame.
  ASSERT_TRUE(clickUntil(
      game, w, "MainMenu", "menuBtn_Profiles", [&] { return shows("profiles_title"); }, 20, 10))
      << game.screen();
  ASSERT_TRUE(waitForActor(game, "MainMenu", "deleteButton", " 1 ").found) << game.screen();
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("03-profiles"));
  const std::string profiles = game.screen();
  expectInsideTheFrame(profiles, "panel", {"deleteButton", "closeButton"});
  const Box deleteButton = middleBox(shownActor(profiles, "deleteButton"));

  // The delete question over it hides the delete button wholly.
  ASSERT_TRUE(clickUntil(game, w, "MainMenu", "deleteButton", [&] { return shows("delete_profile_heading"); }))
      << game.screen();
  ASSERT_TRUE(waitForActor(game, "MainMenu", "menuBtn_NO", " 1 ").found) << game.screen();
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("04-profiles-delete-question"));
  const std::string question = game.screen();
  expectInsideTheFrame(question, "profile_delete_dialog", {"menuBtn_YES", "menuBtn_NO"});
  EXPECT_TRUE(deleteButton.inside(cornerBox(shownActor(question, "profile_delete_dialog")))) << deleteButton << "\n"
                                                                                             << question;
  ASSERT_TRUE(clickUntil(game, w, "MainMenu", "menuBtn_NO", [&] { return !shows("delete_profile_heading"); }))
      << game.screen();
  ASSERT_TRUE(clickUntil(game, w, "MainMenu", "closeButton", [&] { return !shows("profiles_title"); }))
      << game.screen();

  // The exit question: its buttons inside the frame; "No" goes back to the menu.
  ASSERT_TRUE(clickUntil(
      game, w, "MainMenu", "menuBtn_Exit", [&] { return onScreen(game, "ShowScreen"); }, 20, 10))
      << game.screen();
  ASSERT_TRUE(waitForActor(game, "ShowScreen", "noButton", " 1 ").found) << game.screen();
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("05-exit-question"));
  expectInsideTheFrame(game.screen(), "panel", {"yesButton", "noButton"});
  ASSERT_TRUE(clickUntil(game, w, "ShowScreen", "noButton", [&] { return onScreen(game, "MainMenu"); }))
      << game.screen();

  // The story book in the middle text size: the mark behind its "A" dark round a pale letter.
  ASSERT_TRUE(clickUntil(
      game, w, "MainMenu", "menuBtn_Story", [&] { return onScreen(game, "StoryBook"); }, 20, 10))
      << game.screen();
  ASSERT_TRUE(clickUntil(
      game, w, "StoryBook", "fntsize2",
      [&] {
        return actorLine(game.screen(), "fntsizeiconhighlight").find("fntsizeiconhighlight 841 ") != std::string::npos;
      },
      10, 10))
      << game.screen();
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("06-storybook-text-size"));
  const ShownActor mark = shownActor(game.screen(), "fntsizeiconhighlight");
  int pale = 0, dark = 0;
  for (int y = mark.y + 4; y < mark.y + mark.h - 4; ++y) {
    for (int x = mark.x + 4; x < mark.x + mark.w - 4; ++x) {
      const unsigned char* p = m_shot.at(x, y);
      if (p[0] > 200 && p[1] > 190) ++pale;
      if (p[0] < 110 && p[1] < 90) ++dark;
    }
  }
  EXPECT_GT(pale, 25) << "no pale letter on the mark";
  EXPECT_GT(dark, 300) << "no dark ground round the letter";

  // "Buy the book": the browser gets the page shipped in the data folder.
  ASSERT_TRUE(clickUntil(game, w, "StoryBook", "menuBtn_Buy", [&] { return !game.opened().empty(); })) << game.output();
  const std::string page = "file://" + game.dataFolder() + "/Common/Web/book.html\n";
  EXPECT_EQ(game.opened(), page);
  EXPECT_FALSE(slurp(std::string(TAV_DATA_DIR) + "/Common/Web/book.html").empty());
}

// The story boards, the shells, the jigsaw and the difference game's result.
TEST_P(SampleScreens, TheStoryBoardsAndTheMiniGames) {
  const std::string language = GetParam();
  const char* const boards[] = {"prologue", "gulls", "lighthouseclue", "epilogue"};
  std::vector<std::string> entries;
  for (const char* board : boards) entries.push_back(phaseThen(board, "StoryBoard"));
  entries.push_back(phaseThen("shells", "MemoryGame"));
  entries.push_back(phaseThen("lighthouse", "PuzzleGame"));
  entries.push_back(phaseThen("teacup", "DifferenceGame"));
  entries.push_back(phaseThen("tides", "WordSearchGame"));
  const int strip = 768 / static_cast<int>(entries.size());
  ASSERT_NO_FATAL_FAILURE(start(profileOf(language), launcherMenu(entries)));
  const Game& game = *m_game;
  const WindowInfo& w = m_window;
  auto launch = [&](size_t i) {
    return clickUntil(
        game, w, "MainMenu", "launch" + std::to_string(i), [&] { return !onScreen(game, "MainMenu"); }, 512, strip / 2);
  };

  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(boards[i]);
    ASSERT_TRUE(launch(i)) << game.screen() << game.output();
    // No chalk rule before the text shows.
    bool ruleEarly = false;
    ASSERT_TRUE(game.waitUntil([&] {
      const std::string screen = game.screen();
      if (!isScreen(screen, "StoryBoard")) return false;
      const bool text = shownActor(screen, "text").found;
      ruleEarly = ruleEarly || (!text && shownActor(screen, "story_hline_above").found);
      return text;
    })) << game.screen();
    EXPECT_FALSE(ruleEarly);
    ASSERT_TRUE(waitForActor(game, "StoryBoard", "next", " 1 ").found) << game.screen();
    ASSERT_NO_FATAL_FAILURE(settleAndKeep("1" + std::to_string(i) + "-storyboard-" + boards[i]));
    const std::string screen = game.screen();
    const ShownActor bgback = shownActor(screen, "bgback");
    ASSERT_TRUE(bgback.found && bgback.x == kBoardPage.left && bgback.y == kBoardPage.top) << screen;
    const Box& page = kBoardPage;
    EXPECT_TRUE(middleBox(shownActor(screen, "next")).inside(page))
        << middleBox(shownActor(screen, "next")) << " " << page;
    long covered = 0;
    for (const char* id : {"blackboard", "quay", "gulls", "dawn", "lamp", "lighthouse"}) {
      const ShownActor a = shownActor(screen, id);
      if (a.found) covered += static_cast<long>(a.w) * a.h;
    }
    const long area = static_cast<long>(page.right - page.left) * (page.bottom - page.top);
    EXPECT_GE(covered * 3, area * 2) << covered << " of " << area << "\n" << screen;
    ASSERT_TRUE(clickUntil(game, w, "StoryBoard", "next", [&] { return onScreen(game, "MainMenu"); })) << game.screen();
  }

  // The shells and the jigsaw: nothing of the heads-up display in the jigsaw's scatter bands.
  for (size_t i = 4; i < 6; ++i) {
    const char* screenClass = i == 4 ? "MemoryGame" : "PuzzleGame";
    ASSERT_TRUE(launch(i)) << game.screen();
    ASSERT_TRUE(waitForActor(game, screenClass, "SKIP_BTN", " sprite=").found) << game.screen();
    ASSERT_NO_FATAL_FAILURE(settleAndKeep(i == 4 ? "20-memory-game-start" : "22-jigsaw-start"));
    if (i == 4) {
      ASSERT_NO_FATAL_FAILURE(keepTheShells());
    }
    if (i == 5) {
      const std::string screen = game.screen();
      const Box bands{40, 40, 984, 648};
      for (const char* id : {"SKIP_BTN", "MENU_BTN", "helpicon"}) {
        const Box b = middleBox(shownActor(screen, id));
        const bool apart =
            b.right <= bands.left || b.left >= bands.right || b.bottom <= bands.top || b.top >= bands.bottom;
        EXPECT_TRUE(apart) << id << " " << b;
      }
    }
    ASSERT_TRUE(clickUntil(game, w, screenClass, "MENU_BTN", [&] { return onScreen(game, "MainMenu"); }))
        << game.screen();
  }

  // The difference game played to its result: the result popup centred.
  ASSERT_TRUE(launch(6)) << game.screen();
  ASSERT_TRUE(waitForActor(game, "DifferenceGame", "score").found) << game.screen();
  std::vector<ShownActor> differences;
  ASSERT_TRUE(game.waitUntil([&] {
    differences.clear();
    for (const ShownActor& a : shownActors(game.screen())) {
      if (a.layer == "Actors" && a.enabled && a.shows.rfind("sprite=", 0) == 0 && a.w > 0) differences.push_back(a);
    }
    return differences.size() == 8u;
  })) << game.screen();
  for (const ShownActor& d : differences) {
    ASSERT_TRUE(game.waitFrames(game.frames() + 20));
    game.click(w, d.x + d.w / 2, d.y + d.h / 2);
    ASSERT_TRUE(game.waitUntil([&] {
      const std::string screen = game.screen();
      return !isScreen(screen, "DifferenceGame") || !shownActor(screen, d.id).enabled;
    })) << d.id
        << "\n"
        << game.screen();
  }
  ASSERT_TRUE(waitForActor(game, "ResultScreen", "continueButton", " 1 ").found) << game.screen();
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("23-difference-result"));
  const std::string result = game.screen();
  const Box panel = cornerBox(shownActor(result, "panel"));
  EXPECT_EQ(panel.left + panel.right, 1024) << panel;
  expectInsideTheFrame(result, "panel", {"continueButton"});
  ASSERT_TRUE(clickUntil(game, w, "ResultScreen", "continueButton", [&] { return onScreen(game, "MainMenu"); }))
      << game.screen();

  // The word search solved, word by word, to its result: the result popup centred.
  ASSERT_TRUE(launch(7)) << game.screen();
  ASSERT_NO_FATAL_FAILURE(solveTheWordSearch(game, w));
  ASSERT_TRUE(waitForActor(game, "ResultScreen", "continueButton", " 1 ").found) << game.screen();
  ASSERT_NO_FATAL_FAILURE(settleAndKeep("24-word-search-result"));
  const std::string words = game.screen();
  const Box wordsPanel = cornerBox(shownActor(words, "panel"));
  EXPECT_EQ(wordsPanel.left + wordsPanel.right, 1024) << wordsPanel;
  expectInsideTheFrame(words, "panel", {"continueButton"});
}

INSTANTIATE_TEST_SUITE_P(SampleScreens, SampleScreens, ::testing::Values("US", "DE"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "DE" ? std::string("German") : std::string("English");
                         });
