// tavtool's commands that read a data folder the way the game does: cat and string.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// A data folder without an archive: the native files are what the game loads.
void writeDataFolder(TempDir& dir) {
  dir.write("data/Pack/a.txt", "plain bytes");
  dir.write("data/Pack/doc.xml", "<TAV><Item id=\"x\"/></TAV>");
  dir.write("data/txt/base.str", "<S><T><E id=\"greeting\" text=\"Hello\\nthere\"/></T></S>");
}

}  // namespace

TEST(TavtoolData, CatPrintsResourceBytesWithOrWithoutTheTrailingSlash) {
  TempDir dir;
  writeDataFolder(dir);
  for (const std::string& folder : {dir.file("data"), dir.file("data") + "/"}) {
    ToolResult cat = runTavtool({"cat", folder, "Pack/a.txt"});
    EXPECT_EQ(cat.exitCode, 0) << folder << ": " << cat.err;
    EXPECT_EQ(cat.out, "plain bytes") << folder;
  }
  // An XML resource prints its text without the terminating zero the engine keeps.
  ToolResult xml = runTavtool({"cat", dir.file("data"), "Pack/doc.xml"});
  EXPECT_EQ(xml.exitCode, 0) << xml.err;
  EXPECT_EQ(xml.out, "<TAV><Item id=\"x\"/></TAV>");
  // "-v" may come anywhere after the command and lets the engine's log lines through.
  ToolResult verbose = runTavtool({"cat", "-v", dir.file("data"), "Pack/a.txt"});
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_EQ(verbose.out, "plain bytes");
  EXPECT_NE(verbose.err, "");
  ToolResult quiet = runTavtool({"cat", dir.file("data"), "Pack/a.txt"});
  EXPECT_EQ(quiet.err, "");
}

TEST(TavtoolData, CatRefusesMissingResourcesAndBadArguments) {
  TempDir dir;
  writeDataFolder(dir);
  ToolResult missing = runTavtool({"cat", dir.file("data"), "Pack/none.txt"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("is not a resource"), std::string::npos) << missing.err;
  ToolResult noPackage = runTavtool({"cat", dir.file("data"), "a.txt"});
  EXPECT_EQ(noPackage.exitCode, 1);
  EXPECT_NE(noPackage.err.find("names no package"), std::string::npos) << noPackage.err;
  EXPECT_EQ(runTavtool({"cat", dir.file("data")}).exitCode, 2);
  EXPECT_EQ(runTavtool({"cat", dir.file("data"), "Pack/a.txt", "extra"}).exitCode, 2);
}

TEST(TavtoolData, StringPrintsTheTextOrSaysNoTableHoldsTheKey) {
  TempDir dir;
  writeDataFolder(dir);
  ToolResult found = runTavtool({"string", dir.file("data"), "greeting"});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(found.out, "Hello\nthere\n");
  ToolResult missing = runTavtool({"string", dir.file("data"), "absent", "-v"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no string table of " + dir.file("data") + " holds the key \"absent\""), std::string::npos)
      << missing.err;
  EXPECT_EQ(runTavtool({"string", "-v", dir.file("data")}).exitCode, 2);
}

// A FIFO in a package folder is skipped (with a log line under -v) instead of blocking the
// package load in its open; the other files of the package still print.
TEST(TavtoolData, CatSkipsAFifoInThePackage) {
  TempDir dir;
  writeDataFolder(dir);
  ASSERT_EQ(mkfifo(dir.file("data/Pack/b.txt").c_str(), 0600), 0);
  ToolLimits bounded;
  bounded.seconds = 60;
  ToolResult cat = runTavtool({"cat", "-v", dir.file("data"), "Pack/a.txt"}, bounded);
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, "plain bytes");
  EXPECT_NE(cat.err.find("b.txt\": not a regular file"), std::string::npos) << cat.err;
}

// The tables of every package are loaded as the game loads them: a language folder's table in
// place of the base table of the same ResID, package folders of other languages left out; a key
// held with different texts is shown with each file.
TEST(TavtoolData, StringAnswersAsTheGameInEachLanguage) {
  TempDir dir;
  auto table = [](const char* key, const char* text) {
    return std::string("<S><T><E id=\"") + key + "\" text=\"" + text + "\"/></T></S>";
  };
  dir.write("data/Loc/US/txtUI/menu.str", table("menu_play", "Play"));
  dir.write("data/Loc/DE/txtUI/menu.str", table("menu_play", "Spielen"));
  dir.write("data/UI_FrontendCommon/MenuStrings.str", table("game_title", "Wendrick"));
  dir.write("data/Loc/DE/UI_FrontendCommon/MenuStrings.str", table("game_title", "Wendrick (DE)"));
  dir.write("data/Words/US/words.str", table("word", "Word"));
  dir.write("data/Words/DE/words.str", table("word", "Wort"));
  dir.write("data/txt/a.str", table("twice", "One"));
  dir.write("data/Other/b.str", table("twice", "Two"));
  dir.write("data/Common/UI/c.str", table("same", "Same"));
  dir.write("data/Zed/z.str", table("same", "Same"));
  struct Case {
    std::vector<std::string> extra;
    const char* key;
    int exitCode;
    const char* out;
    const char* err;  // a part of stderr ("" for none)
  };
  const Case cases[] = {
      {{}, "menu_play", 0, "Play\n", ""},
      {{"--language", "DE"}, "menu_play", 0, "Spielen\n", ""},
      {{}, "game_title", 0, "Wendrick\n", ""},
      {{"--language", "DE"}, "game_title", 0, "Wendrick (DE)\n", ""},
      {{"--language", "US"}, "word", 0, "Word\n", ""},
      {{"--language", "DE"}, "word", 0, "Wort\n", ""},
      {{}, "same", 0, "Same\n", ""},
      {{}, "twice", 0, "Other/b.str: Two\ntxt/a.str: One\n", "2 tables hold \"twice\" with different texts"},
      {{"--language", "DE"}, "absent", 1, "", "holds the key \"absent\" in language DE (the game shows \"NULL\")"},
      {{"--language", "FR"}, "menu_play", 1, "", "ships no language \"FR\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"string", dir.file("data"), c.key};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    ToolResult r = runTavtool(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (*c.err) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
  EXPECT_EQ(runTavtool({"string", dir.file("data"), "menu_play", "--language"}).exitCode, 2);
}

// The sample data's main menu texts, which the game shows.
TEST(TavtoolData, StringFindsTheSampleMenuTexts) {
  const std::string data = std::string(TAV_SOURCE_DIR) + "/data";
  for (const char* key : {"menu_play", "game_title"}) {
    ToolResult r = runTavtool({"string", data, key});
    EXPECT_EQ(r.exitCode, 0) << key << ": " << r.err;
    EXPECT_NE(r.out, "NULL\n") << key;
  }
  EXPECT_EQ(runTavtool({"string", data, "menu_play"}).out, "Play\n");
}
