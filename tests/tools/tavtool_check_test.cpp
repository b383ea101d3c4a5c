// tavtool check: the data check finds each fault of a small broken data folder (plain and packed
// into an archive) and passes on the shipped sample data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

const std::string kData = std::string(TAV_SOURCE_DIR) + "/data/";

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The bytes with [from, to) overwritten by a fixed pseudo-random sequence: a file whose header
// stays valid and whose body is damaged.
std::string damaged(std::string bytes, size_t from, size_t to) {
  uint32_t state = 0x9E3779B9u;
  for (size_t i = from; i < to && i < bytes.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = static_cast<char>(state & 0xff);
  }
  return bytes;
}

std::string noise(size_t size) { return damaged(std::string(size, '\0'), 0, size); }

const char* const kUsTable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Strings>\n"
    "  <Table>\n"
    "    <String id=\"hello\" text=\"Hello\"/>\n"
    "    <String id=\"bye\" text=\"Goodbye\"/>\n"
    "    <String id=\"item_lamp\" text=\"Lamp\"/>\n"
    "  </Table>\n"
    "</Strings>\n";
const char* const kDeTable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Strings>\n"
    "  <Table>\n"
    "    <String id=\"hello\" text=\"Hallo\"/>\n"
    "    <String id=\"bye\" text=\"Auf Wiedersehen\"/>\n"
    "    <String id=\"item_lamp\" text=\"Lampe\"/>\n"
    "  </Table>\n"
    "</Strings>\n";
// Line 4 holds the text key, line 5 the picture, line 6 a literal and a game value, line 7 the
// scene's item list.
const char* const kScreen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TAV>\n"
    "  <UIManager id=\"Screen\">\n"
    "    <UIActor id=\"title\" class=\"UIActorText\" text=\"hello\" tooltip=\"bye\"/>\n"
    "    <UIActor id=\"pic\" spriteResource=\"Pics/lamp.sprite\"/>\n"
    "    <UIActor id=\"lit\" text=\"$As written\" tooltip=\"${playerName}\"/>\n"
    "    <Scene id=\"s\" itemlist=\"item_lamp\"/>\n"
    "  </UIManager>\n"
    "</TAV>\n";
const char* const kSprite =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TAV>\n"
    "  <GxSpriteResource texture=\"Pics/lamp.png\">\n"
    "    <Animation id=\"lamp\"><Cells texture=\"Pics/lamp.png\" coordinates=\"0,0,4,4\"/></Animation>\n"
    "  </GxSpriteResource>\n"
    "</TAV>\n";

// A small data folder that passes the check: two languages, one screen, one sprite over one
// picture, word lists in package folders named by the languages, a base table that the US
// folder replaces, and a sound, a movie and a font (with its description) of the sample data.
void writeGoodData(const TempDir& dir) {
  dir.write("data/Loc/US/txtUI/texts.str", kUsTable);
  dir.write("data/Loc/DE/txtUI/texts.str", kDeTable);
  dir.write("data/States/Screen.xml", kScreen);
  dir.write("data/Pics/lamp.sprite", kSprite);
  dir.write("data/Pics/lamp.png", readBytes(kData + "Credits/quill.png"));
  dir.write("data/Menu/MenuStrings.str", "<Strings><Table>\n<String id=\"game_title\" text=\"Wendrick\"/>\n</Table></Strings>\n");
  dir.write("data/Loc/US/Menu/MenuStrings.str", "<Strings><Table>\n<String id=\"game_title\" text=\"Wendrick!\"/>\n</Table></Strings>\n");
  dir.write("data/Menu/Title.xml", "<TAV>\n<UIActor id=\"t\" text=\"game_title\"/>\n</TAV>\n");
  dir.write("data/Sound/Theme.ogg", readBytes(kData + "Sound/Theme.ogg"));
  dir.write("data/Sound/Click.wav", readBytes(kData + "Sound/Click1.wav"));
  dir.write("data/Movies/flip.m4v", readBytes(kData + "Effects/MainMenu/flip_forward.m4v"));
  dir.write("data/Common/Fonts/Sans.ttf", readBytes(kData + "Common/Fonts/DejaVuSans.ttf"));
  dir.write("data/Common/Fonts/fonts.font",
            "<TAV><Fonts><Font id=\"Title\" file=\"Common/Fonts/Sans.ttf\" class=\"texture\" size=\"22\"/></Fonts></TAV>\n");
  dir.write("data/Words/US/words.str", "<Strings><Table><String id=\"word_heading\" text=\"Words\"/></Table></Strings>\n");
  dir.write("data/Words/DE/words.str", "<Strings><Table><String id=\"word_heading\" text=\"Wörter\"/></Table></Strings>\n");
  dir.write("data/Words/DE/Words.xml", "<TAV>\n<UIActor id=\"h\" text=\"word_heading\"/>\n</TAV>\n");
}

struct BrokenCase {
  const char* name;
  std::function<void(const TempDir&)> breakIt;
  std::vector<std::string> faults;  // lines the check must print
};

}  // namespace

TEST(TavtoolCheck, AGoodDataFolderPasses) {
  TempDir dir;
  writeGoodData(dir);
  ToolResult result = runTavtool({"check", dir.file("data")});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("languages DE, US: no faults"), std::string::npos) << result.out;
}

TEST(TavtoolCheck, EachFaultOfABrokenFolderIsNamedWithItsFileAndLine) {
  const std::vector<BrokenCase> cases = {
      {"a key missing in one language",
       [](const TempDir& d) {
         d.write("data/Loc/DE/txtUI/texts.str",
                 "<Strings><Table><String id=\"hello\" text=\"Hallo\"/><String id=\"item_lamp\" text=\"Lampe\"/></Table></Strings>");
       },
       {"States/Screen.xml:4: tooltip key \"bye\" is missing in DE", "Loc/US/txtUI/texts.str:5: key \"bye\" is missing in DE"}},
      {"a key missing in every language",
       [](const TempDir& d) { d.write("data/States/Other.xml", "<TAV>\n\n<UIActor text=\"nowhere\"/></TAV>"); },
       {"States/Other.xml:3: text key \"nowhere\" is missing in DE", "States/Other.xml:3: text key \"nowhere\" is missing in US"}},
      {"an item of a scene's list missing in one language",
       [](const TempDir& d) {
         d.write("data/Loc/US/txtUI/texts.str",
                 "<Strings><Table><String id=\"hello\" text=\"Hello\"/><String id=\"bye\" text=\"Bye\"/></Table></Strings>");
       },
       {"States/Screen.xml:7: itemlist key \"item_lamp\" is missing in US", "Loc/DE/txtUI/texts.str:6: key \"item_lamp\" is missing in US"}},
      {"a language's own file using a key of another language only",
       [](const TempDir& d) { d.write("data/Words/DE/Words.xml", "<TAV>\n<UIActor id=\"h\" text=\"word_heading\"/>\n<UIActor text=\"only_us\"/></TAV>\n");
                              d.write("data/Loc/US/more.str", "<S><T><E id=\"only_us\" text=\"x\"/></T></S>"); },
       {"Words/DE/Words.xml:3: text key \"only_us\" is missing in DE", "Loc/US/more.str:1: key \"only_us\" is missing in DE"}},
      {"a missing picture",
       [](const TempDir& d) { unlink(d.file("data/Pics/lamp.png").c_str()); },
       {"Pics/lamp.sprite:3: texture names \"Pics/lamp.png\", which is not in the data",
        "Pics/lamp.sprite:4: texture names \"Pics/lamp.png\", which is not in the data"}},
      {"a missing sprite",
       [](const TempDir& d) { unlink(d.file("data/Pics/lamp.sprite").c_str()); },
       {"States/Screen.xml:5: spriteResource names \"Pics/lamp.sprite\", which is not in the data"}},
      {"a file named outside the data",
       [](const TempDir& d) { d.write("data/States/Up.xml", "<TAV><Include file=\"../secret.xml\"/></TAV>"); },
       {"States/Up.xml:1: file names \"../secret.xml\" outside the data"}},
      {"a broken XML file",
       [](const TempDir& d) { d.write("data/States/Broken.xml", "<TAV>\n  <UIActor id=\"a\">\n</TAV>\n"); },
       {"States/Broken.xml:"}},
      {"a broken string table",
       [](const TempDir& d) { d.write("data/Loc/DE/txtUI/broken.str", "<Strings>\n<Table>\n<String id=\"x\" text=\"y\">\n</Strings>"); },
       {"Loc/DE/txtUI/broken.str:"}},
      {"a table entry without a key and a key held twice",
       [](const TempDir& d) {
         d.write("data/Loc/US/txtUI/texts.str",
                 "<Strings><Table>\n<String id=\"hello\" text=\"a\"/>\n<String id=\"bye\" text=\"b\"/>\n<String id=\"item_lamp\" text=\"c\"/>\n"
                 "<String text=\"no key\"/>\n<String id=\"bye\" text=\"again\"/>\n</Table></Strings>");
       },
       {"Loc/US/txtUI/texts.str:5: an entry without \"id\"", "Loc/US/txtUI/texts.str:6: key \"bye\" is held twice"}},
      {"a language's table replacing a base table without one of its keys",
       [](const TempDir& d) { d.write("data/Loc/DE/Menu/MenuStrings.str", "<Strings><Table>\n</Table></Strings>\n"); },
       {"Menu/Title.xml:2: text key \"game_title\" is missing in DE: Loc/DE/Menu/MenuStrings.str replaces "
        "Menu/MenuStrings.str, which holds it",
        "Menu/MenuStrings.str:2: key \"game_title\" is missing in DE: Loc/DE/Menu/MenuStrings.str replaces "
        "Menu/MenuStrings.str, which holds it"}},
      {"a picture of random bytes",
       [](const TempDir& d) { d.write("data/Pics/lamp.png", noise(400)); },
       {"Pics/lamp.png:0: no decoder of the game reads it to pixels"}},
      {"a picture with a valid header and a damaged body",
       [](const TempDir& d) { d.write("data/Pics/lamp.png", damaged(readBytes(kData + "Credits/quill.png"), 41, 300)); },
       {"Pics/lamp.png:0: no decoder of the game reads it to pixels"}},
      {"a sound of random bytes",
       [](const TempDir& d) { d.write("data/Sound/Theme.ogg", noise(8000)); },
       {"Sound/Theme.ogg:0: the game's sound decoder refuses it (ERROR: Audio: Ogg sound refused: no Ogg page at the "
        "start (file \"Sound/Theme.ogg\"))"}},
      {"a sound with valid headers and a damaged body",
       [](const TempDir& d) { d.write("data/Sound/Theme.ogg", damaged(readBytes(kData + "Sound/Theme.ogg"), 4000, 5000)); },
       {"Sound/Theme.ogg:0: its body is damaged: the Ogg reader skips bytes that are no whole page"}},
      {"a sound without its last page",
       [](const TempDir& d) { d.write("data/Sound/Theme.ogg", readBytes(kData + "Sound/Theme.ogg").substr(0, 7925)); },
       {"Sound/Theme.ogg:0: it ends before the stream's last page"}},
      {"a WAVE sound cut short",
       [](const TempDir& d) {
         const std::string wave = readBytes(kData + "Sound/Click1.wav");
         d.write("data/Sound/Click.wav", wave.substr(0, wave.size() / 2));
       },
       {"Sound/Click.wav:0: the game's sound decoder: WARNING: Audio: WAVE \"data\" chunk of"}},
      {"a movie of random bytes",
       [](const TempDir& d) { d.write("data/Movies/flip.m4v", noise(10000)); },
       {"Movies/flip.m4v:0: the game's movie decoder"}},
      {"a movie with a valid header and a damaged body",
       [](const TempDir& d) { d.write("data/Movies/flip.m4v", damaged(readBytes(kData + "Effects/MainMenu/flip_forward.m4v"), 200, 2000)); },
       {"Movies/flip.m4v:0: the game's movie decoder gives 1 of its 15 pictures before its end"}},
      {"a font of random bytes",
       [](const TempDir& d) { d.write("data/Common/Fonts/Sans.ttf", noise(80000)); },
       {"Common/Fonts/Sans.ttf:0: FTGL cannot make a font of it", "Common/Fonts/fonts.font:0: the engine leaves part of it out: ERROR: Failed to read font file Common/Fonts/Sans.ttf"}},
      {"a font with a valid table directory and a damaged body",
       [](const TempDir& d) { d.write("data/Common/Fonts/Sans.ttf", damaged(readBytes(kData + "Common/Fonts/DejaVuSans.ttf"), 4096, 86968)); },
       {"Common/Fonts/Sans.ttf:0: "}},
      {"an empty font file",
       [](const TempDir& d) { d.write("data/Common/Fonts/Sans.ttf", ""); },
       {"Common/Fonts/Sans.ttf:0: is an empty file",
        "Common/Fonts/fonts.font:0: the engine leaves part of it out: ERROR: The file \"Common/Fonts/Sans.ttf\" specified "
        "for the Font Title in Common/Fonts/fonts.font is an empty font file"}},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeGoodData(dir);
    c.breakIt(dir);
    ToolResult result = runTavtool({"check", dir.file("data")});
    EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.out;
    for (const std::string& fault : c.faults) {
      EXPECT_NE(result.out.find(fault), std::string::npos) << c.name << ": " << fault << "\n" << result.out;
    }
    if (std::string(c.name) == "a broken XML file" || std::string(c.name) == "a broken string table") {
      EXPECT_NE(result.out.find("does not parse"), std::string::npos) << c.name << "\n" << result.out;
    }
  }
}

// The same folder packed as a shipped game packs it: every XML file encrypted, everything in the
// archive "default.efs", which is then the data folder's only file.
TEST(TavtoolCheck, APackedFolderIsCheckedThroughItsArchive) {
  for (bool broken : {false, true}) {
    TempDir dir;
    writeGoodData(dir);
    if (broken) {
      dir.write("data/Loc/DE/txtUI/texts.str", "<Strings><Table><String id=\"hello\" text=\"Hallo\"/></Table></Strings>");
      unlink(dir.file("data/Pics/lamp.png").c_str());
    }
    // The screen goes in encrypted (States/Screen.exml); the rest as it is.
    ToolResult encrypt = runTavtool({"exml", "encrypt", dir.file("data/States/Screen.xml"), dir.file("data/States/Screen.exml")});
    ASSERT_EQ(encrypt.exitCode, 0) << encrypt.err;
    ASSERT_EQ(unlink(dir.file("data/States/Screen.xml").c_str()), 0);
    dir.mkdirs("packed");
    ToolResult pack = runTavtool({"efs", "pack", dir.file("data"), dir.file("packed/default.efs")});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    ToolResult result = runTavtool({"check", dir.file("packed")});
    if (!broken) {
      EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
      continue;
    }
    EXPECT_EQ(result.exitCode, 1) << result.out;
    for (const char* fault : {"States/Screen.exml:4: tooltip key \"bye\" is missing in DE",
                              "States/Screen.exml:7: itemlist key \"item_lamp\" is missing in DE",
                              "Pics/lamp.sprite:3: texture names \"Pics/lamp.png\", which is not in the data"}) {
      EXPECT_NE(result.out.find(fault), std::string::npos) << fault << "\n" << result.out;
    }
  }
}

TEST(TavtoolCheck, TheShippedDataPasses) {
  ToolResult result = runTavtool({"check", std::string(TAV_SOURCE_DIR) + "/data"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

TEST(TavtoolCheck, RefusesBadArguments) {
  EXPECT_EQ(runTavtool({"check"}).exitCode, 2);
  TempDir dir;
  writeGoodData(dir);
  EXPECT_EQ(runTavtool({"check", dir.file("data"), "extra"}).exitCode, 2);
  ToolResult missing = runTavtool({"check", dir.file("none")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot open the data folder " + dir.file("none")), std::string::npos) << missing.err;
}
