// The game in German, screen by screen, as a player with a German profile sees it: the whole
// sample data, each screen reached as the game reaches it (the menu's entries, the playlist's
// commands from a launcher menu; the mini-games one after the other in one run), and every text
// actor of the screen (the screen file lists them) read: no "NULL", no "#key#", no English text that has a German one, and the screen's
// own German text there. One more run switches an English profile to German in the options and
// finds the menu, its popups, the story book and the credits German without a restart. A picture
// of every screen is kept (e2e-artefacts/german/, half size).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"

using namespace e2e;

namespace {

// The texts of the shipped tables: key to text, per language ("\n" pairs made line breaks).
std::map<std::string, std::string> readTables(const std::string& folder) {
  std::map<std::string, std::string> out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      for (const auto& entry : readTables(path)) out.insert(entry);
      continue;
    }
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".str") != 0) continue;
    const std::string text = slurp(path);
    for (size_t at = text.find("<String id=\""); at != std::string::npos; at = text.find("<String id=\"", at + 1)) {
      const size_t keyEnd = text.find('"', at + 12);
      const size_t textAt = text.find("text=\"", keyEnd);
      const size_t textEnd = text.find('"', textAt + 6);
      if (keyEnd == std::string::npos || textAt == std::string::npos || textEnd == std::string::npos) break;
      std::string value = text.substr(textAt + 6, textEnd - textAt - 6);
      const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},     {"&gt;", ">"},   {"&quot;", "\""},
                                                              {"&apos;", "'"},   {"&#xE9;", "\xC3\xA9"},
                                                              {"\\n", "\n"},     {"&amp;", "&"}};
      for (const auto& e : entities) {
        for (size_t p = value.find(e.first); p != std::string::npos; p = value.find(e.first, p + std::strlen(e.second)))
          value.replace(p, std::strlen(e.first), e.second);
      }
      out.emplace(text.substr(at + 12, keyEnd - at - 12), value);
    }
  }
  return out;
}

// English texts (lines of them, and the literal start of a format) that have a different German
// text and that no German text holds: shown under German, they are untranslated.
struct EnglishOnly {
  std::set<std::string> lines;
  std::vector<std::string> formatStarts;
};

const EnglishOnly& englishOnly() {
  static const EnglishOnly only = [] {
    std::map<std::string, std::string> us = readTables(std::string(TAV_DATA_DIR) + "/Loc/US");
    std::map<std::string, std::string> de = readTables(std::string(TAV_DATA_DIR) + "/Loc/DE");
    for (const auto& e : readTables(std::string(TAV_DATA_DIR) + "/WordSearchMG/US")) us.insert(e);
    for (const auto& e : readTables(std::string(TAV_DATA_DIR) + "/WordSearchMG/DE")) de.insert(e);
    std::set<std::string> german;
    for (const auto& e : de) {
      std::istringstream lines(e.second);
      for (std::string line; std::getline(lines, line);) german.insert(line);
    }
    EnglishOnly out;
    for (const auto& e : us) {
      const auto other = de.find(e.first);
      if (other != de.end() && other->second == e.second) continue;
      const size_t percent = e.second.find('%');
      if (percent != std::string::npos) {
        if (percent >= 6) out.formatStarts.push_back(e.second.substr(0, percent));
        continue;
      }
      std::istringstream lines(e.second);
      for (std::string line; std::getline(lines, line);) {
        if (line.size() >= 3 && !german.count(line)) out.lines.insert(line);
      }
    }
    return out;
  }();
  return only;
}

// The texts of a screen file: each "text=" of an actor line with the lines that continue it.
std::vector<std::string> shownTexts(const std::string& screen) {
  std::vector<std::string> texts;
  std::istringstream in(screen);
  bool inText = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("actor ", 0) == 0) {
      // The text is the last field ("actor LAYER ID X Y W H ENABLED text=...").
      const size_t at = line.find(" text=");
      inText = at != std::string::npos;
      if (inText) texts.push_back(line.substr(at + 6));
    } else if (line.rfind("screen ", 0) == 0 || line.rfind("frame ", 0) == 0) {
      inText = false;
    } else if (inText) {
      texts.back() += "\n" + line;
    }
  }
  return texts;
}

// What is wrong with the screen's texts under German: "NULL", "#key#", untranslated English.
std::string textFaults(const std::string& screen) {
  std::string faults;
  const EnglishOnly& english = englishOnly();
  for (const std::string& text : shownTexts(screen)) {
    if (text == "NULL") faults += "a missing key (NULL)\n";
    if (text.size() >= 3 && text.front() == '#' && text.back() == '#') faults += "a missing key: " + text + "\n";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (english.lines.count(line)) faults += "English: " + line + "\n";
    }
    for (const std::string& start : english.formatStarts) {
      if (text.rfind(start, 0) == 0) faults += "English: " + text + "\n";
    }
  }
  return faults;
}

// The game on the whole sample data with a sealed profile of the given language, windowed on a
// 1024 by 768 X server; menu, when given, replaces the main menu's state XML.
class Game : public SampleGame {
public:
  Game(const XServer& x, const std::string& language, const std::string& menu = "") : SampleGame(x, menu) {
    sealProfile("{\"fullscreen\":0,\"language\":\"" + language + "\"}");
    start({"SDL_VIDEODRIVER=x11"});
  }
  void key(const WindowInfo& w, const char* name) const {
    run({"xdotool", "windowfocus", "--sync", std::to_string(w.id)});
    run({"xdotool", "key", name});
  }
  // The window as it is now: the game makes a new one when it changes its video mode.
  bool shot(const WindowInfo& w, Shot& out) const {
    WindowInfo now = w;
    findWindow(now);
    return shotOf(now, out);
  }
};

bool onScreen(const Game& game, const std::string& screenClass) { return isScreen(game.screen(), screenClass); }

// Waits until the screen shows the actor with the part in its line; the line then.
std::string waitForActor(const Game& game, const std::string& screenClass, const std::string& id,
                         const std::string& part = "") {
  std::string line;
  game.waitUntil([&] {
    const std::string screen = game.screen();
    line = actorLine(screen, id);
    return screen.rfind("screen " + screenClass + "\n", 0) == 0 && !line.empty() && line.find(part) != std::string::npos;
  });
  return line;
}

// Clicks the actor's UI position (plus dx, dy) once it is enabled, until the condition holds.
bool clickActorUntil(const Game& game, const WindowInfo& w, const std::string& screenClass, const std::string& id,
                     const std::function<bool()>& done, int dx = 0, int dy = 0) {
  const auto end = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
  while (Clock::now() < end) {
    const std::string line = waitForActor(game, screenClass, id, " 1 ");
    if (line.empty()) return done();
    std::istringstream words(line);
    std::string kind, layer, name;
    int x = 0, y = 0;
    words >> kind >> layer >> name >> x >> y;
    if (!game.waitFrames(game.frames() + 20)) return false;
    game.click(w, x + dx, y + dy);
    if (game.waitUntil(done, 8000)) return true;
  }
  return false;
}

// Keeps a half-size picture of the window under e2e-artefacts/german/.
void keepShot(const Game& game, const WindowInfo& w, const std::string& name) {
  const std::string artefacts = std::string(TAV_BINARY_DIR) + "/e2e-artefacts";
  const std::string folder = artefacts + "/german";
  mkdir(artefacts.c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  Shot shot;
  if (!game.shot(w, shot)) {
    ADD_FAILURE() << "no picture of " << name;
    return;
  }
  std::ofstream out(folder + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << shot.width / 2 << " " << shot.height / 2 << "\n255\n";
  for (int y = 0; y + 1 < shot.height; y += 2)
    for (int x = 0; x + 1 < shot.width; x += 2)
      out.write(reinterpret_cast<const char*>(&shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3]), 3);
}

// Reads the screen once it shows the German text: its texts must all be German.
void expectGermanScreen(const Game& game, const WindowInfo& w, const std::string& screenClass, const std::string& german,
                        const std::string& shotName) {
  std::string screen;
  const bool shown = game.waitUntil([&] {
    screen = game.screen();
    return screen.rfind("screen " + screenClass + "\n", 0) == 0 && screen.find(german) != std::string::npos;
  });
  EXPECT_TRUE(shown) << shotName << ": \"" << german << "\" not shown\n" << screen;
  // The screen as it is once its fades have run.
  ASSERT_TRUE(game.waitFrames(game.frames() + 40));
  screen = game.screen();
  EXPECT_EQ(textFaults(screen), "") << shotName << "\n" << screen;
  keepShot(game, w, shotName);
}

// One screen reached from a one-button menu: the button's commands, the screen's class, an actor
// whose line must hold a part before the screen is read (its last text shown), and a German text
// the screen shows.
struct ScreenCase {
  const char* name;
  std::string commands;  // UICommand elements; none for the real menu
  const char* screenClass;
  const char* readyActor;
  const char* readyPart;
  const char* german;
};

std::string launcherMenu(const std::string& commands) {
  return std::string("<TAV><UIManager id=\"MainMenu\" loadAll=\"true\"><UILayer id=\"GameLayer\" visible=\"true\">"
                     "<UIActor id=\"launch\" position=\"0,0\" border=\"0,0,1024,768\">"
                     "<UIEventHandler event=\"stylusTap\">") +
         commands + "</UIEventHandler></UIActor></UILayer></UIManager></TAV>\n";
}

// The German runs. A run's start: an X server of the logical size, the game on it with a sealed profile of the
// language (menu: as for Game) and its window found.
class GermanE2E : public ::testing::Test {
protected:
  void start(const std::string& language, const std::string& menu = "") {
    m_x.reset(new XServer("1024x768x24"));
    ASSERT_FALSE(m_x->display().empty());
    m_game.reset(new Game(*m_x, language, menu));
    ASSERT_TRUE(m_game->started());
    ASSERT_TRUE(m_game->findWindow(m_window)) << m_game->output();
  }
  const Game& game() const { return *m_game; }
  const WindowInfo& window() const { return m_window; }

  // Whether the screen shows the actor now.
  bool shows(const char* id) const { return !actorLine(game().screen(), id).empty(); }
  // Chooses German in the options of the English menu and waits for the menu's German entries.
  void chooseGermanInTheOptions() const {
    const Game& game = this->game();
    const WindowInfo& w = window();
    ASSERT_NE(waitForActor(game, "MainMenu", "menuBtn_Play", "text=Play"), "") << game.screen();
    ASSERT_TRUE(clickActorUntil(
        game, w, "MainMenu", "menuBtn_Options", [&] { return shows("options_title"); }, 20, 10))
        << game.screen();
    ASSERT_TRUE(clickActorUntil(game, w, "MainMenu", "languageButton", [&] { return shows("languageDE"); }))
        << game.screen();
    ASSERT_TRUE(clickActorUntil(game, w, "MainMenu", "languageDE", [&] { return !shows("languageDE"); }))
        << game.screen();
    ASSERT_NE(waitForActor(game, "MainMenu", "menuBtn_Play", "text=Spielen"), "") << game.screen();
  }
  // Leaves the menu through its entry.
  void openFromTheMenu(const char* entry) const {
    ASSERT_TRUE(clickActorUntil(
        game(), window(), "MainMenu", entry, [&] { return !onScreen(game(), "MainMenu"); }, 20, 10))
        << game().screen();
  }
  // Goes back to the menu through the screen's "menuBtn_Exit" (the story book's and the credits'
  // way back).
  void backToTheMenu(const char* screenClass) const {
    ASSERT_TRUE(clickActorUntil(game(), window(), screenClass, "menuBtn_Exit", [&] {
      return onScreen(game(), "MainMenu");
    })) << game().screen();
  }
  // Closes the options popup.
  void closeTheOptions() const {
    ASSERT_TRUE(clickActorUntil(game(), window(), "MainMenu", "closeButton", [&] { return !shows("options_title"); }))
        << game().screen();
  }

private:
  std::unique_ptr<XServer> m_x;
  std::unique_ptr<Game> m_game;  // ended before its X server
  WindowInfo m_window;
};

// The commands that set the playlist's phase and push the state.
std::string phaseThen(const char* phase, const char* state) {
  return std::string("<UICommand command=\"setKeyValue\" param=\"phase=") + phase +
         "\"/><UICommand command=\"push\" param=\"" + state + ",none\"/>";
}

class GermanScreen : public GermanE2E, public ::testing::WithParamInterface<ScreenCase> {};

}  // namespace

TEST_F(GermanE2E, TheShippedTablesGiveAnEnglishTextForTheCheckToFind) {
  // The check below is only as good as its list of untranslated texts.
  const EnglishOnly& english = englishOnly();
  for (const char* text : {"Continue", "Skip", "Close book", "Lantern", "The Harbour"}) {
    EXPECT_TRUE(english.lines.count(text)) << text;
  }
  EXPECT_FALSE(english.lines.count("OK"));  // the same in both languages
  EXPECT_EQ(textFaults("screen X\nactor L a 0 0 0 0 1 text=Weiter\nactor L b 0 0 0 0 1 text=Continue\n"
                       "actor L c 0 0 0 0 1 text=#menu_play#\nactor L d 0 0 0 0 1 text=NULL\n"
                       "actor L e 0 0 0 0 1 text=Zeile eins\nThe story so far\nframe 3\n"),
            "English: Continue\na missing key: #menu_play#\na missing key (NULL)\nEnglish: The story so far\n");
}

TEST_P(GermanScreen, ShowsOnlyGermanTexts) {
  const ScreenCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start("DE", launcherMenu(c.commands)));
  const Game& game = this->game();
  const WindowInfo& w = window();
  ASSERT_TRUE(game.waitUntil([&] { return onScreen(game, "MainMenu"); })) << game.screen() << game.output();
  ASSERT_TRUE(clickActorUntil(game, w, "MainMenu", "launch", [&] { return !onScreen(game, "MainMenu"); }, 512, 384))
      << game.screen();
  if (c.readyActor) {
    ASSERT_NE(waitForActor(game, c.screenClass, c.readyActor, c.readyPart), "") << game.screen();
  }
  expectGermanScreen(game, w, c.screenClass, c.german, c.name);
  const std::string name = c.name;
  if (name == "scene") {
    // Its pause.
    game.key(w, "Escape");
    ASSERT_NE(waitForActor(game, "ShowScreen", "continueButton"), "") << game.screen();
    expectGermanScreen(game, w, "ShowScreen", "text=Dein Spiel ist gespeichert.", "pause");
  } else if (name == "location-book") {
    // Its journal.
    ASSERT_TRUE(clickActorUntil(game, w, "SceneMenu", "journalButton", [&] { return onScreen(game, "Journal"); }))
        << game.screen();
    expectGermanScreen(game, w, "Journal", "text=Miras Tagebuch", "journal");
  }
}

INSTANTIATE_TEST_SUITE_P(
    GermanE2E, GermanScreen,
    ::testing::Values(
        ScreenCase{"story-board", phaseThen("prologue", "StoryBoard"), "StoryBoard", "next",
                   " 1 sprite=", "text=In der Nacht gingen am Hafen"},
        ScreenCase{"scene",
                   "<UICommand command=\"setKeyValue\" param=\"env=level_HarbourQuay\"/><UICommand "
                   "command=\"setKeyValue\" param=\"merge=HarbourQuay.xml\"/><UICommand command=\"setKeyValue\" "
                   "param=\"lastScene=harbour.quay\"/><UICommand command=\"push\" param=\"MainGame,none\"/>",
                   "MainGame", "HidnObj0", "text=", "text=Punkte"},
        ScreenCase{"completion", "<UICommand command=\"push\" param=\"GameCompleteAnim,none\"/>", "GameCompleteAnim",
                   "progress_continue", " 1 ", "text=Erstes Kapitel abgeschlossen"},
        ScreenCase{"location-book", "<UICommand command=\"push\" param=\"SceneMenu,none\"/>", "SceneMenu",
                   "journalButton", " 1 text=", "text=Tagebuch"}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) {
      std::string name;
      bool upper = true;
      for (const char* p = info.param.name; *p; ++p) {
        if (*p == '-') {
          upper = true;
          continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
        upper = false;
      }
      return name;
    });

// The five mini-games of a German player, one game start for all: a launcher menu of one strip
// per game (its phase set, the game pushed); each game is read once its skip button takes input,
// then left through the shared menu button ("MENU_BTN") back to the launcher for the next.
TEST_F(GermanE2E, TheMiniGamesShowOnlyGermanTexts) {
  struct MiniGameCase {
    const char* name;  // also the picture's name
    const char* phase;
    const char* screenClass;
    const char* german;
  };
  const MiniGameCase cases[] = {
      {"difference-game", "teacup", "DifferenceGame", "text=Noch 8 Unterschiede"},
      {"memory-game", "shells", "MemoryGame", "text=Paare finden"},
      {"jigsaw", "lighthouse", "PuzzleGame", "text=Puzzle"},
      {"tiles", "gears", "ThoughtLiberationGame", "text=R\xC3\xA4um das Brett ab"},
      {"word-search", "tides", "WordSearchGame", "text=Finde die W\xC3\xB6rter"},
  };
  const int count = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
  const int strip = 768 / count;
  std::string menu = "<TAV><UIManager id=\"MainMenu\" loadAll=\"true\"><UILayer id=\"GameLayer\" visible=\"true\">";
  for (int i = 0; i < count; ++i) {
    menu += "<UIActor id=\"launch" + std::to_string(i) + "\" position=\"0," + std::to_string(i * strip) +
            "\" border=\"0,0,1024," + std::to_string(strip) + "\"><UIEventHandler event=\"stylusTap\">" +
            phaseThen(cases[i].phase, cases[i].screenClass) + "</UIEventHandler></UIActor>";
  }
  menu += "</UILayer></UIManager></TAV>\n";
  ASSERT_NO_FATAL_FAILURE(start("DE", menu));
  const Game& game = this->game();
  const WindowInfo& w = window();
  for (int i = 0; i < count; ++i) {
    const MiniGameCase& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(clickActorUntil(game, w, "MainMenu", "launch" + std::to_string(i),
                                [&] { return !onScreen(game, "MainMenu"); }, 512, strip / 2))
        << c.name << "\n" << game.screen() << game.output();
    ASSERT_NE(waitForActor(game, c.screenClass, "SKIP_BTN", " 1 sprite="), "") << c.name << "\n" << game.screen();
    expectGermanScreen(game, w, c.screenClass, c.german, c.name);
    const std::string screen = game.screen();
    // The shared mini-game buttons.
    EXPECT_NE(screen.find("text=\xC3\x9C" "berspringen"), std::string::npos) << c.name << "\n" << screen;
    if (std::string(c.name) == "word-search") {
      // The German puzzle: MÖWE among its words.
      EXPECT_NE(screen.find("text=M\xC3\x96WE"), std::string::npos) << screen;
    }
    ASSERT_TRUE(clickActorUntil(game, w, c.screenClass, "MENU_BTN", [&] { return onScreen(game, "MainMenu"); }))
        << c.name << "\n" << game.screen();
  }
}

// The menu's story book and credits of a German player, one after the other (the story book's
// and the credits' way back lead to the menu), then the menu's profiles popup.
TEST_F(GermanE2E, TheMenuItsProfilesStoryBookAndCreditsShowOnlyGermanTexts) {
  ASSERT_NO_FATAL_FAILURE(start("DE"));
  const Game& game = this->game();
  const WindowInfo& w = window();
  ASSERT_TRUE(game.waitUntil([&] { return onScreen(game, "MainMenu"); })) << game.screen() << game.output();
  expectGermanScreen(game, w, "MainMenu", "text=Spielen", "menu");
  ASSERT_NO_FATAL_FAILURE(openFromTheMenu("menuBtn_Story"));
  expectGermanScreen(game, w, "StoryBook", "Der Laternenanz\xC3\xBCnder", "story-book");
  ASSERT_NO_FATAL_FAILURE(backToTheMenu("StoryBook"));
  ASSERT_NO_FATAL_FAILURE(openFromTheMenu("menuBtn_Credits"));
  expectGermanScreen(game, w, "Credits", "text=Der Hafen des Laternenanz\xC3\xBCnders", "credits");
  ASSERT_NO_FATAL_FAILURE(backToTheMenu("Credits"));
  ASSERT_TRUE(clickActorUntil(game, w, "MainMenu", "menuBtn_Profiles",
                              [&] { return game.screen().find("text=Wer spielt?") != std::string::npos; }))
      << game.screen();
  expectGermanScreen(game, w, "MainMenu", "text=Wer spielt?", "menu-profiles");
}

// An English player switches to German in the options: the menu's entries and its popups turn
// German at once, and so do the screens the menu opens then, without a restart: the story book,
// laid out in English while the intro ran (its chapter and its text), and the credits.
TEST_F(GermanE2E, ChoosingGermanInTheOptionsTurnsTheMenuTheStoryBookAndTheCreditsGerman) {
  ASSERT_NO_FATAL_FAILURE(start("US"));
  const Game& game = this->game();
  const WindowInfo& w = window();
  ASSERT_NO_FATAL_FAILURE(chooseGermanInTheOptions());
  expectGermanScreen(game, w, "MainMenu", "text=Optionen", "switched-options");
  ASSERT_NO_FATAL_FAILURE(closeTheOptions());
  expectGermanScreen(game, w, "MainMenu", "text=Spielen", "switched-menu");
  ASSERT_NO_FATAL_FAILURE(openFromTheMenu("menuBtn_Story"));
  expectGermanScreen(game, w, "StoryBook", "Der Laternenanz\xC3\xBCnder", "switched-story-book");
  const std::string screen = game.screen();
  EXPECT_EQ(screen.find("The Lamplighter"), std::string::npos) << screen;
  EXPECT_NE(screen.find("In der Nacht, in der der"), std::string::npos) << screen;
  ASSERT_NO_FATAL_FAILURE(backToTheMenu("StoryBook"));
  ASSERT_NO_FATAL_FAILURE(openFromTheMenu("menuBtn_Credits"));
  expectGermanScreen(game, w, "Credits", "text=Der Hafen des Laternenanz\xC3\xBCnders", "switched-credits");
}
