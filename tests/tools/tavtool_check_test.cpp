// tavtool check: the data check finds each fault of a small broken data folder (plain and packed
// into an archive) and passes on the shipped sample data.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/graphics/movie/MovieHeaders.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// The trailing slash lets a resource name be appended directly. The tests only read from this
// folder; whatever they damage is first copied into a temporary one.
const std::string kData = std::string(TAV_SOURCE_DIR) + "/data/";

// Binary mode keeps each byte as it is. A file that cannot be opened gives an empty string and no
// error, so a renamed sample shows up later, as a fault about an empty file in a test that copies
// it.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The bytes with [from, to) overwritten by a fixed pseudo-random sequence: a file whose header
// stays valid and whose body is damaged.
std::string damaged(std::string bytes, size_t from, size_t to) {
  // The seed has to be nonzero, because shifts and exclusive-ors of zero stay zero. It is fixed so
  // that each run damages a file in the same way, which expected texts such as "1 of its 15
  // pictures" depend on.
  uint32_t state = 0x9E3779B9u;
  // A range reaching past the end is cut at the end, and one starting there changes nothing. For a
  // PNG the range 41 to 300 starts behind the 8-byte signature, the 25-byte IHDR chunk and the 8
  // bytes of length and type of the next chunk.
  for (size_t i = from; i < to && i < bytes.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Only the low byte of the 32-bit state is stored, but the whole state carries on into the
    // next round.
    bytes[i] = static_cast<char>(state & 0xff);
  }
  return bytes;
}

// The zero bytes are only a buffer, since the range covers the whole string. The sequence restarts
// with each call, so noise(400) equals the first 400 bytes of noise(8000).
std::string noise(size_t size) { return damaged(std::string(size, '\0'), 0, size); }

std::string sampleMovie() { return readBytes(kData + "Effects/MainMenu/flip_forward.m4v"); }

// A movie stream that begins with a video object layer header announcing width x height pixels,
// the bytes behind it.
std::string movieAnnouncing(uint32_t width, uint32_t height, const std::string& behind) {
  // Only width and height are set; the other layer options keep their defaults. When a whole movie
  // is passed as the bytes behind, its own layer header comes after this one, so a decoder reading
  // from the front meets the announced size first.
  movieheaders::LayerOptions layer;
  layer.width = width;
  layer.height = height;
  const movieheaders::Bytes header = movieheaders::layerHeader(layer);
  return std::string(header.begin(), header.end()) + behind;
}

// The movie with the start code of its video object layer header made a user data start code:
// nothing in it announces a picture size.
std::string withoutLayerHeader(std::string movie) {
  // The length 4 is needed because the pattern begins with zero bytes: built from the bare
  // literal, the string would end before its first character. Only the first layer header is
  // changed, and a movie without one comes back as it was.
  const size_t at = movie.find(std::string("\0\0\1\x20", 4));
  if (at != std::string::npos) movie[at + 3] = '\xB2';
  return movie;
}

// A TGA picture of the image type and pixel size, 2 by 2 pixels, with the first pixelBytes bytes
// of its pixels (a whole picture of 24 bits a pixel has 12).
std::string tga(uint8_t type, uint8_t bits, size_t pixelBytes) {
  // A TGA header is 18 bytes long. Width and height are 16-bit values with the low byte first, so
  // setting bytes 12 and 14 and leaving 13 and 15 zero gives 2 by 2. At 24 bits a pixel the whole
  // picture needs 2 * 2 * 3 = 12 bytes, and a call with 5 cuts it short.
  std::string header(18, '\0');
  // In TGA, type 2 is uncompressed true colour and type 3 uncompressed greyscale; the cases below
  // use one of each.
  header[2] = static_cast<char>(type);
  header[12] = 2;  // width
  header[14] = 2;  // height
  header[16] = static_cast<char>(bits);
  return header + std::string(pixelBytes, '\x7f');
}

const char* const kUsTable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Strings>\n"
    "  <Table>\n"
    "    <String id=\"hello\" text=\"Hello\"/>\n"
    "    <String id=\"bye\" text=\"Goodbye\"/>\n"
    "    <String id=\"item_lamp\" text=\"Lamp\"/>\n"
    "  </Table>\n"
    "</Strings>\n";
// Holds the same keys on the same lines as the US table. A key that stands in only one of the two
// is a fault, so a new entry has to be added to both.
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

// An atlas beside the pictures (Pics/Atlas/sheet.png) whose one sub-image "lampa" stands for
// Pics/lampa.png, and the lamp's sprite file cutting the lamp out of it.
const char* const kAtlas =
    "<Atlas><Image file=\"sheet.png\"><Sprite name=\"lampa\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/></Image></Atlas>\n";
// No file Pics/lampa.png is ever written, so the cells can find their picture only through the
// atlas. The resource line still names Pics/lamp.png, which the good folder holds, and therefore
// adds no fault of its own.
const char* const kAtlasSprite =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TAV>\n"
    "  <GxSpriteResource texture=\"Pics/lamp.png\">\n"
    "    <Animation id=\"lamp\"><Cells texture=\"Pics/lampa.png\"/></Animation>\n"
    "  </GxSpriteResource>\n"
    "</TAV>\n";

// The game flow of the small data folder: one chapter that opens with the one scene and then the
// location book (the empty entry); the scene's set-up names its file. Line 4 holds the set-up
// entry, line 8 the chapter, line 9 the chapter's scene.
const char* const kFlow =
    "<TAV>\n"
    "<GameFlow id=\"GameFlow\">\n"
    "<GlobalSettings><SceneSetup>\n"
    "<Scene id=\"quay\"><KeyValue keyValue=\"env=level_Quay\"/><KeyValue keyValue=\"merge=Quay.xml\"/></Scene>\n"
    "</SceneSetup><Locations><Location id=\"harbour\"><Scene id=\"quay\"/></Location></Locations>\n"
    "</GlobalSettings>\n"
    "<Chapters>\n"
    "<Chapter id=\"one\" autoplay=\"scene=quay,,\">\n"
    "<Location id=\"harbour\"><Scene id=\"quay\" itemlist=\"item_lamp\"/></Location>\n"
    "</Chapter>\n"
    "</Chapters>\n"
    "</GameFlow>\n"
    "</TAV>\n";
// The scene: its game layer holds the lamp (a button showing the lamp's sprite, line 2), a shelf
// that is no item and a sparkle that goes with the lamp.
const char* const kScene =
    "<TAV><UIManager id=\"MainGame\"><UILayer id=\"GameLayer\">\n"
    "<UIActor id=\"lamp\" class=\"UIActorButton\" spriteResource=\"Pics/lamp.sprite\" spriteAnim=\"lamp\" "
    "category=\"item_lamp\" difficulty=\"easy\"/>\n"
    "<UIActor id=\"STATIC_shelf\" category=\"hello\" difficulty=\"easy\"/>\n"
    "<UIActor id=\"EFFECT_lamp\" category=\"bye\" difficulty=\"easy\"/>\n"
    "</UILayer></UIManager></TAV>\n";
// The state files the game loads on its way through that flow, each a screen of its own.
const char* const kStateFiles[] = {"States/IntroScreen.xml", "States/MainMenuPart1.xml", "States/SceneMenu.xml",
                                   "States/PauseScreen.xml", "States/ResultScreenReplayOrMenu.xml",
                                   "States/MainGameResultScreenContinue.xml"};

// A small data folder that passes the check: two languages, one screen, one sprite over one
// picture, word lists in package folders named by the languages, a base table that the US
// folder replaces, and a sound, a movie and a font (with its description) of the sample data;
// the game's way through it: its state files, the game flow and one scene.
void writeGoodData(const TempDir& dir) {
  // Each state file gets the smallest content that passes, which includes the UIManager element: a
  // file without one is reported as unable to build its screen. Tests that need more overwrite
  // single files afterwards.
  for (const char* state : kStateFiles) dir.write(std::string("data/") + state, "<TAV>\n<UIManager id=\"S\"/>\n</TAV>\n");
  dir.write("data/States/GameFlowPart1.xml", kFlow);
  // The path follows from the scene's set-up entry in the flow: "env=level_Quay" gives the folder
  // below SceneEditor/Environments and "merge=Quay.xml" the file in it. Changing either value
  // there means moving this file.
  dir.write("data/SceneEditor/Environments/level_Quay/Quay.xml", kScene);
  dir.write("data/Loc/US/txtUI/texts.str", kUsTable);
  dir.write("data/Loc/DE/txtUI/texts.str", kDeTable);
  // This screen is not among the state files of the flow, yet its keys and resource names are
  // checked, as the faults expected for States/Screen.xml show.
  dir.write("data/States/Screen.xml", kScreen);
  dir.write("data/Pics/lamp.sprite", kSprite);
  // The picture must be a real one, because the check decodes it and does not merely look for the
  // name. The cases that damage it start from the same sample.
  dir.write("data/Pics/lamp.png", readBytes(kData + "Credits/quill.png"));
  // DE has no table of its own under this path and uses this one, while the US table on the next
  // line takes its place for US. Both hold "game_title", so Menu/Title.xml finds its text in
  // either language.
  dir.write("data/Menu/MenuStrings.str", "<Strings><Table>\n<String id=\"game_title\" text=\"Wendrick\"/>\n</Table></Strings>\n");
  dir.write("data/Loc/US/Menu/MenuStrings.str", "<Strings><Table>\n<String id=\"game_title\" text=\"Wendrick!\"/>\n</Table></Strings>\n");
  dir.write("data/Menu/Title.xml", "<TAV>\n<UIActor id=\"t\" text=\"game_title\"/>\n</TAV>\n");
  dir.write("data/Sound/Theme.ogg", readBytes(kData + "Sound/Theme.ogg"));
  dir.write("data/Sound/Click.wav", readBytes(kData + "Sound/Click1.wav"));
  dir.write("data/Movies/flip.m4v", readBytes(kData + "Effects/MainMenu/flip_forward.m4v"));
  // The name has to match the file attribute in fonts.font below. A font that cannot be used is
  // reported twice, on itself and on that description.
  dir.write("data/Common/Fonts/Sans.ttf", readBytes(kData + "Common/Fonts/DejaVuSans.ttf"));
  dir.write("data/Common/Fonts/fonts.font",
            "<TAV><Fonts><Font id=\"Title\" file=\"Common/Fonts/Sans.ttf\" class=\"texture\" size=\"22\"/></Fonts></TAV>\n");
  // The language is taken from the folder name here as well, although these tables lie outside
  // Loc. Both must hold "word_heading", or the good folder would have a fault.
  dir.write("data/Words/US/words.str", "<Strings><Table><String id=\"word_heading\" text=\"Words\"/></Table></Strings>\n");
  dir.write("data/Words/DE/words.str", "<Strings><Table><String id=\"word_heading\" text=\"Wörter\"/></Table></Strings>\n");
  dir.write("data/Words/DE/Words.xml", "<TAV>\n<UIActor id=\"h\" text=\"word_heading\"/>\n</TAV>\n");
}

// The scene with its lamp's attribute text replaced.
std::string sceneWith(const char* from, const std::string& to) {
  std::string scene = kScene;
  scene.replace(scene.find(from), std::strlen(from), to);
  return scene;
}

// Relative to the temporary folder, hence the leading "data/", which the faults leave out because
// they name files relative to the data folder.
const char* const kQuay = "data/SceneEditor/Environments/level_Quay/Quay.xml";

// One fault to plant in the good folder and the lines that must follow from it. The texts are
// searched as parts of the output, so an entry may stop early where the rest is a decoder's or
// parser's own wording.
struct BrokenCase {
  // Mostly a label for failures, but the loop also compares it: the two cases whose expected text
  // ends at the file name are picked out by name for a further test, so renaming them would drop
  // it.
  const char* name;
  // Runs on a freshly written good folder, so it only has to make its own change.
  std::function<void(const TempDir&)> breakIt;
  std::vector<std::string> faults;  // lines the check must print
};

}  // namespace

// This is the base for the broken cases, each of which changes this folder a little: should it
// have a fault itself, their exit codes would prove nothing. The languages are listed in sorted
// order, not in the order in which they were written.
TEST(TavtoolCheck, AGoodDataFolderPasses) {
  TempDir dir;
  writeGoodData(dir);
  ToolResult result = runTavtool({"check", dir.file("data")});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("languages DE, US: no faults"), std::string::npos) << result.out;
}

// The UI commands of the game's own menu pass: an empty "pushNext" (the menu comes back), a push
// of a screen the game has, a "show" of a state file that is there.
TEST(TavtoolCheck, UICommandsNamingWhatTheGameHasPass) {
  TempDir dir;
  writeGoodData(dir);
  // Replaces the minimal main menu. The push and the show both lead to files that the good folder
  // already holds, States/SceneMenu.xml and States/PauseScreen.xml.
  dir.write("data/States/MainMenuPart1.xml",
            "<TAV>\n<UIManager id=\"MainMenu\">\n"
            "<UICommand command=\"setKeyValue\" param=\"pushNext=\"/>\n"
            "<UICommand command=\"push\" param=\"SceneMenu,belowstate\"/>\n"
            "<UICommand command=\"show\" param=\"States/PauseScreen.xml\"/>\n"
            "</UIManager>\n</TAV>\n");
  ToolResult result = runTavtool({"check", dir.file("data")});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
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
                              // The key exists for US only, while the file using it belongs to DE.
                              // It is therefore missing for DE alone, and nothing is expected for
                              // US, although US does not have that file.
                              d.write("data/Loc/US/more.str", "<S><T><E id=\"only_us\" text=\"x\"/></T></S>"); },
       {"Words/DE/Words.xml:3: text key \"only_us\" is missing in DE", "Loc/US/more.str:1: key \"only_us\" is missing in DE"}},
      {"a missing picture",
       [](const TempDir& d) { unlink(d.file("data/Pics/lamp.png").c_str()); },
       {"Pics/lamp.sprite:3: texture names \"Pics/lamp.png\", which is not in the data",
        "Pics/lamp.sprite:4: texture names \"Pics/lamp.png\", which is not in the data",
        "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the picture "
        "\"Pics/lamp.png\" of the animation \"lamp\" of the sprite file \"Pics/lamp.sprite\" is missing or empty: the game ends the scene on it"}},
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
       {"Pics/lamp.png:0: no decoder of the game reads it to pixels",
        "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the picture "
        "\"Pics/lamp.png\" of the animation \"lamp\" of the sprite file \"Pics/lamp.sprite\" does not decode: the game ends the scene on it"}},
      {"a picture with a valid header and a damaged body",
       [](const TempDir& d) { d.write("data/Pics/lamp.png", damaged(readBytes(kData + "Credits/quill.png"), 41, 300)); },
       {"Pics/lamp.png:0: no decoder of the game reads it to pixels",
        "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the picture "
        "\"Pics/lamp.png\" of the animation \"lamp\" of the sprite file \"Pics/lamp.sprite\" does not decode: the game ends the scene on it"}},
      {"the scene item's picture cut in half",
       [](const TempDir& d) {
         // Half of the file still has the PNG signature and header, so the kind of picture is
         // recognised and the failure comes from the missing rest. The fault is expected on the
         // picture and again on the scene item that shows it.
         const std::string quill = readBytes(kData + "Credits/quill.png");
         d.write("data/Pics/lamp.png", quill.substr(0, quill.size() / 2));
       },
       {"Pics/lamp.png:0: no decoder of the game reads it to pixels (ERROR: Picture \"Pics/lamp.png\" refused: ",
        "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the picture "
        "\"Pics/lamp.png\" of the animation \"lamp\" of the sprite file \"Pics/lamp.sprite\" does not decode: the game ends the scene on it"}},
      {"the scene item's picture a short XPM text",
       [](const TempDir& d) { d.write("data/Pics/lamp.png", "/* XPM */\nstatic char *x[] = {\n\"2 2 1 1\",\n"); },
       {"Pics/lamp.png:0: no decoder of the game reads it to pixels", "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the picture "
        "\"Pics/lamp.png\" of the animation \"lamp\" of the sprite file \"Pics/lamp.sprite\" does not decode: the game ends the scene on it"}},
      {"the scene item's picture empty",
       [](const TempDir& d) { d.write("data/Pics/lamp.png", ""); },
       {"Pics/lamp.png:0: is an empty file", "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the picture "
        "\"Pics/lamp.png\" of the animation \"lamp\" of the sprite file \"Pics/lamp.sprite\" is missing or empty: the game ends the scene on it"}},
      {"the atlas picture of the scene item's sub-image cut in half",
       [](const TempDir& d) {
         // The sprite file names Pics/lampa.png, but the faults must name the sheet, because that
         // is the file whose pixels are read. The picture Pics/lamp.png stays whole, so only the
         // atlas is at fault.
         const std::string quill = readBytes(kData + "Credits/quill.png");
         d.write("data/Pics/Atlas/sheet.atlas", kAtlas);
         d.write("data/Pics/Atlas/sheet.png", quill.substr(0, quill.size() / 2));
         d.write("data/Pics/lamp.sprite", kAtlasSprite);
       },
       {"Pics/Atlas/sheet.png:0: no decoder of the game reads it to pixels",
        "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the picture "
        "\"Pics/Atlas/sheet.png\" of the animation \"lamp\" of the sprite file \"Pics/lamp.sprite\" does not decode: "
        "the game ends the scene on it"}},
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
         // The header at the front still announces the full length of the "data" chunk, but only
         // half of the file follows. The decoder warns about this and does not refuse the sound;
         // the expected text stops before the byte count, so it does not depend on the sample's
         // size.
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
      {"a movie whose header announces pictures wider than the decoder takes",
       [](const TempDir& d) { d.write("data/Movies/flip.m4v", movieAnnouncing(4096, 64, sampleMovie())); },
       {"Movies/flip.m4v:0: the game's movie decoder refuses the picture size its stream header announces, 4096 x 64 "
        "pixels: it takes 1 to 2048 pixels a side (WARNING: CXvidDecoder: a stream header announces 4096 x 64 pictures"}},
      {"a movie whose header announces pictures one pixel taller than the decoder takes",
       [](const TempDir& d) { d.write("data/Movies/flip.m4v", movieAnnouncing(64, 2049, sampleMovie())); },
       {"Movies/flip.m4v:0: the game's movie decoder refuses the picture size its stream header announces, 64 x 2049 "
        "pixels: it takes 1 to 2048 pixels a side"}},
      {"a movie whose header announces pictures larger than its bytes can hold",
       [](const TempDir& d) { d.write("data/Movies/flip.m4v", movieAnnouncing(1024, 1024, std::string(100, '\0'))); },
       {"Movies/flip.m4v:0: the game's movie decoder takes no picture size from it; its stream header announces 1024 x "
        "1024 pixels (WARNING: CXvidDecoder: a stream header announces 1024 x 1024 pictures, more than the"}},
      {"a movie whose stream announces no picture size",
       [](const TempDir& d) { d.write("data/Movies/flip.m4v", withoutLayerHeader(sampleMovie())); },
       {"Movies/flip.m4v:0: the game's movie decoder finds no picture size in it"}},
      {"a font of random bytes",
       [](const TempDir& d) { d.write("data/Common/Fonts/Sans.ttf", noise(80000)); },
       {"Common/Fonts/Sans.ttf:0: FTGL cannot make a font of it (FreeType does not read it: unknown file format (FreeType error 2))",
        "Common/Fonts/fonts.font:0: the engine leaves part of it out: ERROR: Failed to read font file Common/Fonts/Sans.ttf"}},
      {"a font with a valid table directory and a damaged body",
       [](const TempDir& d) { d.write("data/Common/Fonts/Sans.ttf", damaged(readBytes(kData + "Common/Fonts/DejaVuSans.ttf"), 4096, 86968)); },
       {"Common/Fonts/Sans.ttf:0: "}},
      {"an empty font file",
       [](const TempDir& d) { d.write("data/Common/Fonts/Sans.ttf", ""); },
       {"Common/Fonts/Sans.ttf:0: is an empty file",
        "Common/Fonts/fonts.font:0: the engine leaves part of it out: ERROR: The file \"Common/Fonts/Sans.ttf\" specified "
        "for the Font Title in Common/Fonts/fonts.font is an empty font file"}},
      {"a TGA picture cut short",
       [](const TempDir& d) { d.write("data/Pics/cut.tga", tga(2, 24, 5)); },
       {"Pics/cut.tga:0: no decoder of the game reads it to pixels (ERROR: TGA image \"Pics/cut.tga\" refused: it is "
        "damaged or cut short"}},
      {"a TGA picture of a type the game does not read",
       [](const TempDir& d) { d.write("data/Pics/grey.tga", tga(3, 8, 4)); },
       {"Pics/grey.tga:0: no decoder of the game reads it to pixels (ERROR: TGA image \"Pics/grey.tga\" refused: it is in "
        "a form the game does not read"}},
      {"a JPEG cut short",
       [](const TempDir& d) { d.write("data/Pics/photo.jpg", readBytes(kData + "Common/Samples/photo.jpg").substr(0, 200)); },
       {"Pics/photo.jpg:0: no decoder of the game reads it to pixels (ERROR: Picture \"Pics/photo.jpg\" refused: SDL_image: "}},
      {"a JPEG-2000 picture with a valid signature and a damaged body",
       [](const TempDir& d) {
         // The signature lies within the first 200 bytes and stays intact, so the file is still
         // taken for JPEG 2000. Everything behind them is overwritten up to the end.
         const std::string glass = readBytes(kData + "Common/Samples/glass.jp2");
         d.write("data/Pics/glass.jp2", damaged(glass, 200, glass.size()));
       },
       {"Pics/glass.jp2:0: no decoder of the game reads it to pixels (ERROR: Picture \"Pics/glass.jp2\" refused: OpenJPEG "
        "cannot "}},
      {"a sprite file that does not parse",
       [](const TempDir& d) { d.write("data/Pics/lamp.sprite", std::string(kSprite).substr(0, 150)); },
       {"Pics/lamp.sprite:4: does not parse: Error reading Attributes. (column 57)"}},
      // The game's way through its data.
      {"no main menu",
       [](const TempDir& d) { unlink(d.file("data/States/MainMenuPart1.xml").c_str()); },
       {"States/MainMenuPart1.xml:0: is not in the data, and the screen MainMenu (the game's start) loads it"}},
      {"no game flow",
       [](const TempDir& d) { unlink(d.file("data/States/GameFlowPart1.xml").c_str()); },
       {"States/GameFlowPart1.xml:0: is not in the data, and the screen MainMenu (the game's start) loads it"}},
      {"a game flow without its element",
       [](const TempDir& d) { d.write("data/States/GameFlowPart1.xml", "<TAV><GameFlow id=\"Flow\"/></TAV>"); },
       {"States/GameFlowPart1.xml:0: has no \"GameFlow\" element with id \"GameFlow\": the main menu has nothing to offer"}},
      {"a game flow that does not parse",
       [](const TempDir& d) { d.write("data/States/GameFlowPart1.xml", std::string(kFlow).substr(0, 200)); },
       {"States/GameFlowPart1.xml:5: the screen MainMenu (the game's start) cannot be built from it: it does not parse "
        "(Error parsing Element., column 35)"}},
      {"a state file without its UIManager element",
       [](const TempDir& d) { d.write("data/States/IntroScreen.xml", "<TAV>\n<UILayer id=\"S\"/>\n</TAV>\n"); },
       {"States/IntroScreen.xml:0: has no \"UIManager\" element, and the screen IntroScreen (the game's start) cannot be "
        "built without it"}},
      {"a state file in one language only",
       [](const TempDir& d) {
         // The content must be read before the file is unlinked. Written back below Loc/US, it
         // exists for US only, and the fault is expected for DE with the hint that the file is
         // there only below Loc.
         const std::string intro = d.read("data/States/IntroScreen.xml");
         unlink(d.file("data/States/IntroScreen.xml").c_str());
         d.write("data/Loc/US/States/IntroScreen.xml", intro);
       },
       {"States/IntroScreen.xml:0: is not in the data of DE (only below Loc/), and the screen IntroScreen"}},
      {"a state file of the scene's screens that does not parse",
       [](const TempDir& d) { d.write("data/States/PauseScreen.xml", "<TAV>\n<UIManager id=\"S\">\n</TAV>\n"); },
       {"States/PauseScreen.xml:3: the screen MainGame (the scene \"quay\" (States/GameFlowPart1.xml:9)) cannot be built "
        "from it: it does not parse"}},
      {"no location book",
       [](const TempDir& d) { unlink(d.file("data/States/SceneMenu.xml").c_str()); },
       {"States/SceneMenu.xml:0: is not in the data, and the screen SceneMenu (the empty game flow entry of autoplay "
        "(States/GameFlowPart1.xml:8)) loads it"}},
      {"no scene file",
       [](const TempDir& d) { unlink(d.file("data/SceneEditor/Environments/level_Quay/Quay.xml").c_str()); },
       {"SceneEditor/Environments/level_Quay/Quay.xml:0: is not in the data, and the scene \"quay\" "
        "(States/GameFlowPart1.xml:9) loads it"}},
      {"a scene without a set-up entry",
       [](const TempDir& d) {
         std::string flow = kFlow;
         flow.replace(flow.find("<Scene id=\"quay\"><KeyValue"), 17, "<Scene id=\"pier\">");
         d.write("data/States/GameFlowPart1.xml", flow);
       },
       {"States/GameFlowPart1.xml:9: the scene \"quay\" (States/GameFlowPart1.xml:9) has no set-up entry with \"env=\" "
        "and \"merge=\" values"}},
      {"an item list naming an item the scene does not hold",
       [](const TempDir& d) {
         std::string scene = kScene;
         // The 20 characters are the whole attribute with its quotes, 9 for the name and equals
         // sign and 11 for the quoted value. The lamp keeps its id and picture, so the fault shows
         // that the item list is matched against the category and not against the id.
         scene.replace(scene.find("category=\"item_lamp\""), 20, "category=\"hello\"");
         d.write("data/SceneEditor/Environments/level_Quay/Quay.xml", scene);
       },
       {"States/GameFlowPart1.xml:9: the scene \"quay\" (States/GameFlowPart1.xml:9) lists the item \"item_lamp\", which "
        "the game layer of SceneEditor/Environments/level_Quay/Quay.xml does not hold"}},
      {"an item list naming only a shelf and a sparkle of the scene",
       [](const TempDir& d) {
         std::string flow = kFlow;
         // Both names are categories that do occur in the game layer, on STATIC_shelf and
         // EFFECT_lamp. They are still reported, so having the category is not enough: actors like
         // these two do not count as items.
         flow.replace(flow.find("itemlist=\"item_lamp\""), 20, "itemlist=\"hello,bye\"");
         d.write("data/States/GameFlowPart1.xml", flow);
       },
       {"lists the item \"hello\", which the game layer", "lists the item \"bye\", which the game layer"}},
      // A scene whose item the player could not see: the game ends the scene on it.
      {"a scene item whose animation its sprite file lacks",
       [](const TempDir& d) { d.write(kQuay, sceneWith("spriteAnim=\"lamp\"", "spriteAnim=\"lamp_99\"")); },
       {"SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the sprite file "
        "\"Pics/lamp.sprite\" has no animation \"lamp_99\": the game ends the scene on it"}},
      {"a scene item whose sprite file is not there",
       [](const TempDir& d) { d.write(kQuay, sceneWith("Pics/lamp.sprite", "Pics/gone.sprite")); },
       {"SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the sprite file "
        "\"Pics/gone.sprite\" is not loaded as a sprite resource: the game ends the scene on it"}},
      {"a scene item without an animation name whose sprite file has no animation",
       [](const TempDir& d) {
         // Without an animation name the item could fall back on what its sprite file offers. The
         // next line therefore takes the animations away as well, leaving a resource with a
         // texture and nothing to show.
         d.write(kQuay, sceneWith("spriteAnim=\"lamp\"", ""));
         d.write("data/Pics/lamp.sprite", "<TAV>\n<GxSpriteResource texture=\"Pics/lamp.png\"/>\n</TAV>\n");
       },
       {"SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the sprite file "
        "\"Pics/lamp.sprite\" gives no animation"}},
      {"a scene item inheriting a sprite file that is not there",
       [](const TempDir& d) {
         std::string scene = sceneWith("spriteResource=\"Pics/lamp.sprite\"", "inherit=\"plate\"");
         scene.replace(scene.find("<UILayer"), 0, "<UIActor id=\"plate\" spriteResource=\"Pics/plate.sprite\"/>");
         d.write(kQuay, scene);
       },
       {"SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the sprite file "
        "\"Pics/plate.sprite\" is not loaded as a sprite resource"}},
      {"a scene item naming a sprite file outside the data",
       [](const TempDir& d) {
         // This file lies beside the data folder, exactly where the path below leads: from
         // data/Pics up to data, then up to the temporary folder. It does exist, so the faults
         // arise from leaving the data and not from a missing file.
         d.write("lamp.sprite", kSprite);
         d.write(kQuay, sceneWith("Pics/lamp.sprite", "Pics/../../lamp.sprite"));
       },
       {"SceneEditor/Environments/level_Quay/Quay.xml:2: spriteResource names \"Pics/../../lamp.sprite\" outside the data",
        "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the sprite file "
        "\"Pics/../../lamp.sprite\" is not loaded as a sprite resource"}},
      {"game flow entries naming nothing the game plays",
       [](const TempDir& d) {
         std::string flow = kFlow;
         // The 12 characters are the whole autoplay list. The new one again ends in two commas,
         // which keeps the empty entry for the location book, and puts four entries before it that
         // fail in different ways: an unknown screen, an unknown scene, an unknown story board and
         // an unknown kind.
         flow.replace(flow.find("scene=quay,,"), 12, "minigame=NoGame:x,scene=pier,storyboard=none,dance=x,,");
         d.write("data/States/GameFlowPart1.xml", flow);
       },
       {"States/GameFlowPart1.xml:8: the game flow entry \"minigame=NoGame:x\" of autoplay (States/GameFlowPart1.xml:8) "
        "names \"NoGame\", which is no screen of the game: the game halts on it",
        "States/GameFlowPart1.xml:8: the game flow entry \"scene=pier\" of autoplay (States/GameFlowPart1.xml:8) names the "
        "scene \"pier\", which no location of the chapter \"one\" holds",
        "the game flow entry \"storyboard=none\" of autoplay (States/GameFlowPart1.xml:8) names the story board \"none\", "
        "which the game flow does not hold",
        "StoryBoard/StoryBoard.xml:0: is not in the data, and the screen StoryBoard",
        "the game flow entry \"dance=x\" of autoplay (States/GameFlowPart1.xml:8) is no kind of entry the game plays"}},
      {"menu commands naming a screen the game lacks and state files the data lacks",
       [](const TempDir& d) {
         d.write("data/States/MainMenuPart1.xml",
                 "<TAV>\n<UIManager id=\"MainMenu\">\n"
                 "<UICommand command=\"push\" param=\"Nowhere,belowstate\"/>\n"
                 "<UICommand command=\"show\" param=\"States/Gone.xml,belowstate\"/>\n"
                 "<UICommand command=\"setKeyValue\" param=\"pushNext=Credits\"/>\n"
                 "<UICommand command=\"setKeyValue\" param=\"nextScene=States/Book.xml\"/>\n"
                 "<UICommand command=\"setKeyValue\" param=\"pushNext=\"/>\n"
                 "</UIManager>\n</TAV>\n");
       },
       {"States/MainMenuPart1.xml:3: the command \"push Nowhere,belowstate\" (States/MainMenuPart1.xml:3) names "
        "\"Nowhere\", which is no screen of the game",
        "States/Gone.xml:0: is not in the data, and the command \"show States/Gone.xml,belowstate\" "
        "(States/MainMenuPart1.xml:4) loads it",
        "States/Credits.xml:0: is not in the data, and the screen Credits (the command \"setKeyValue pushNext=Credits\" "
        "(States/MainMenuPart1.xml:5)) loads it",
        "States/Book.xml:0: is not in the data, and the location book of the command \"setKeyValue "
        "nextScene=States/Book.xml\" (States/MainMenuPart1.xml:6) loads it"}},
      {"location book buttons launching a game the book does not know and one whose state file is not there",
       [](const TempDir& d) {
         // Buttons "a" and "b" fail differently: the first names a game the book does not know,
         // the second a known one that leads to the screen MemoryGame, whose state file is not in
         // the folder. "game=main" is a launch with no fault listed for it.
         d.write("data/States/SceneMenu.xml",
                 "<TAV>\n<UIManager id=\"SceneMenu\">\n"
                 "<UIActor id=\"a\" keyValues=\"game=minigame-9-kites\"/>\n"
                 "<UIActor id=\"b\" keyValues=\"lastScene=quay,game=minigame-2-shells\"/>\n"
                 "<UIActor id=\"c\" keyValues=\"game=main\"/>\n"
                 "</UIManager>\n</TAV>\n");
       },
       {"States/SceneMenu.xml:3: the location book's launch \"game=minigame-9-kites\" (States/SceneMenu.xml:3) names no "
        "game the book can launch: its button starts nothing",
        "States/MemoryGame.xml:0: is not in the data, and the screen MemoryGame (the location book's launch "
        "\"game=minigame-2-shells\" (States/SceneMenu.xml:4)) loads it"}},
      {"a FIFO where the game flow should be",
       [](const TempDir& d) {
         // The regular file has to go first, because mkfifo fails when the path exists. Opening a
         // FIFO for reading normally waits for a writer, so the check has to recognise it without
         // a plain open. For the main menu it then counts as absent, hence the second fault.
         unlink(d.file("data/States/GameFlowPart1.xml").c_str());
         mkfifo(d.file("data/States/GameFlowPart1.xml").c_str(), 0600);
       },
       {"States/GameFlowPart1.xml:0: is a FIFO, not a regular file",
        "States/GameFlowPart1.xml:0: is not in the data, and the screen MainMenu (the game's start) loads it"}},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's damage out of the next.
    TempDir dir;
    writeGoodData(dir);
    c.breakIt(dir);
    ToolResult result = runTavtool({"check", dir.file("data")});
    EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.out;
    // Each text only has to appear somewhere in the output, in whatever order, and further lines
    // are allowed. The tests that compare the whole output are the ones that show nothing else is
    // reported.
    for (const std::string& fault : c.faults) {
      EXPECT_NE(result.out.find(fault), std::string::npos) << c.name << ": " << fault << "\n" << result.out;
    }
    // These two cases expect only the file name and a colon, leaving the line and the parser's
    // wording open. This makes sure that the line found there is about parsing.
    if (std::string(c.name) == "a broken XML file" || std::string(c.name) == "a broken string table") {
      EXPECT_NE(result.out.find("does not parse"), std::string::npos) << c.name << "\n" << result.out;
    }
  }
}

// Each line is pinned on the file it is about: a picture of the package "Common" that the game
// cannot read is named once, on itself, and not again on the font description whose load (the
// whole package, as the game loads it) met it too, as "the engine leaves part of it out".
TEST(TavtoolCheck, EachLineIsPinnedOnTheFileItIsAbout) {
  struct Case {
    const char* what;
    // Plants the fault under the name pic.png, which the loop over the permissions relies on to
    // leave it alone.
    std::function<void(const TempDir&)> breakIt;
    bool unprivileged;  // root reads a file of mode 000
    const char* fault;  // the whole output
  } cases[] = {
      {"a FIFO picture", [](const TempDir& d) { mkfifo(d.file("data/Common/Fonts/pic.png").c_str(), 0644); }, false,
       "Common/Fonts/pic.png:0: is a FIFO, not a regular file\n"},
      {"a picture that cannot be read",
       [](const TempDir& d) {
         // The content is a whole, valid picture, so the permissions set on the next line are the
         // only reason it cannot be used.
         d.write("data/Common/Fonts/pic.png", readBytes(kData + "Credits/quill.png"));
         chmod(d.file("data/Common/Fonts/pic.png").c_str(), 0);
       },
       true, "Common/Fonts/pic.png:0: cannot be read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeGoodData(dir);
    c.breakIt(dir);
    // An unprivileged run must reach and read the rest of the folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      // The planted file keeps its mode, which is the fault itself in the second case. Directories
      // need the execute bit as well, because without it another user cannot reach the files
      // inside them.
      if (entry.path().filename() != "pic.png") chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    }
    // The iterator visits what lies below the folder but not the folder itself, so its own mode is
    // set separately.
    chmod(dir.path().c_str(), 0755);
    ToolLimits limits;
    limits.seconds = 120;
    limits.unprivileged = c.unprivileged;
    const ToolResult result = runTavtool({"check", dir.file("data")}, limits);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // Comparing the whole output shows that the fault is named once. A second line on fonts.font,
    // which lies in the same package, would fail here although the expected line is present.
    EXPECT_EQ(result.out, c.fault);
  }
}

// The same folder packed as a shipped game packs it: every XML file encrypted, everything in the
// archive "default.efs", which is then the data folder's only file.
TEST(TavtoolCheck, APackedFolderIsCheckedThroughItsArchive) {
  // The intact round comes first to show that packing and encrypting add no faults. What the
  // second round reports must then come from the changes made below.
  for (bool broken : {false, true}) {
    TempDir dir;
    writeGoodData(dir);
    if (broken) {
      dir.write("data/Loc/DE/txtUI/texts.str", "<Strings><Table><String id=\"hello\" text=\"Hallo\"/></Table></Strings>");
      unlink(dir.file("data/Pics/lamp.png").c_str());
      dir.write(kQuay, sceneWith("spriteAnim=\"lamp\"", "spriteAnim=\"lamp_99\""));
    }
    // The screen goes in encrypted (States/Screen.exml); the rest as it is.
    ToolResult encrypt = runTavtool({"exml", "encrypt", dir.file("data/States/Screen.xml"), dir.file("data/States/Screen.exml")});
    // A failed preparation ends the test at once, because checking a folder without the encrypted
    // screen would say nothing about archives.
    ASSERT_EQ(encrypt.exitCode, 0) << encrypt.err;
    // The plain file must go, or the archive would hold the screen in both forms. It is the only
    // file encrypted here, and its faults are then reported under the .exml name.
    ASSERT_EQ(unlink(dir.file("data/States/Screen.xml").c_str()), 0);
    // The archive gets a folder of its own, so that it is not packed into itself and the checked
    // folder contains nothing else.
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
                              "SceneEditor/Environments/level_Quay/Quay.xml:2: the item \"lamp\" has no picture: the "
                              "sprite file \"Pics/lamp.sprite\" has no animation \"lamp_99\"",
                              "States/Screen.exml:7: itemlist key \"item_lamp\" is missing in DE",
                              "Pics/lamp.sprite:3: texture names \"Pics/lamp.png\", which is not in the data"}) {
      EXPECT_NE(result.out.find(fault), std::string::npos) << fault << "\n" << result.out;
    }
  }
}

// Runs on the sample data in place, not on a copy. Anything added to that folder has to pass the
// check too, or this test fails and prints the lines.
TEST(TavtoolCheck, TheShippedDataPasses) {
  ToolResult result = runTavtool({"check", std::string(TAV_SOURCE_DIR) + "/data"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

// The shipped scene with one item's animation renamed to one its sprite file lacks: the game ends
// that scene with a box, so the check names the scene file, the item's line and the item.
TEST(TavtoolCheck, TheShippedSceneWithAnItemAnimationItsSpritesLackFails) {
  TempDir dir;
  // The whole sample is copied because the check follows links between many files. The change is
  // made in the copy, so the source tree stays as it is for the other tests.
  std::filesystem::copy(kData, dir.file("data"), std::filesystem::copy_options::recursive);
  const std::string scene = "data/SceneEditor/Environments/level_HarbourQuay/HarbourQuay.xml";
  std::string xml = dir.read(scene);
  const std::string anim = "spriteAnim=\"item_coin_2\"";
  // Stops the test if the sample scene no longer has this animation. Otherwise npos would be used
  // below as an offset into the text.
  ASSERT_NE(xml.find(anim), std::string::npos);
  const size_t at = xml.find(anim);
  // The line is one more than the number of line breaks before the match, so a match on the first
  // line gives 1. Counting it here lets the sample scene gain or lose lines without a change to
  // the test, as long as the attribute stands on the line reported for its item.
  const std::string line = std::to_string(1 + std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  xml.replace(at, anim.size(), "spriteAnim=\"item_coin_99\"");
  dir.write(scene, xml);
  ToolResult result = runTavtool({"check", dir.file("data")});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  // The whole output is compared, so the one renamed animation must lead to exactly one line. The
  // item keeps its id "item_coin_2", while the missing animation appears under its new name.
  EXPECT_EQ(result.out,
            "SceneEditor/Environments/level_HarbourQuay/HarbourQuay.xml:" + line + ": the item \"item_coin_2\" has no "
            "picture: the sprite file \"SceneEditor/Environments/level_HarbourQuay/items.sprite\" has no animation \"item_coin_99\": "
            "the game ends the scene on it\n");
}

// The shipped quay with the lantern's picture cut in half: the game would end the scene on the
// lantern, so the check names the item beside the picture's own fault, and nothing else.
TEST(TavtoolCheck, TheShippedQuayWithItsLanternPictureCutInHalfFails) {
  TempDir dir;
  std::filesystem::copy(kData, dir.file("data"), std::filesystem::copy_options::recursive);
  const std::string folder = "SceneEditor/Environments/level_HarbourQuay/";
  const std::string lantern = "data/" + folder + "items/item_lantern_1.png";
  const std::string whole = dir.read(lantern);
  // Guards against a sample that was not read or is nearly empty: half of it would no longer be a
  // picture with a valid start and a missing rest.
  ASSERT_GT(whole.size(), 100u);
  dir.write(lantern, whole.substr(0, whole.size() / 2));
  const std::string xml = dir.read("data/" + folder + "HarbourQuay.xml");
  // Searches for the start of the element, because the same name also serves as an animation name
  // and as a file name. The closing quote keeps longer ids, such as one ending in 10, from
  // matching.
  const size_t at = xml.find("<UIActor id=\"item_lantern_1\"");
  ASSERT_NE(at, std::string::npos);
  const std::string line = std::to_string(1 + std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  ToolResult result = runTavtool({"check", dir.file("data")});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  const std::string picture = folder + "items/item_lantern_1.png";
  const std::string itemLine = folder + "HarbourQuay.xml:" + line + ": the item \"item_lantern_1\" has no picture: the picture \"" +
                               picture + "\" of the animation \"item_lantern_1\" of the sprite file \"" + folder +
                               "items.sprite\" does not decode: the game ends the scene on it\n";
  // Ends at "refused: " because what follows is the reason given by the decoder, which is not
  // fixed here. That is also why the output is tested in pieces and not compared as a whole.
  const std::string pictureLine = picture + ":0: no decoder of the game reads it to pixels (ERROR: Picture \"" + picture + "\" refused: ";
  // The item's line must open the output, and the picture's line must begin exactly where it ends.
  // Together with the count of two line breaks this leaves no room for a third line.
  EXPECT_EQ(result.out.find(itemLine), 0u) << result.out;
  EXPECT_EQ(result.out.find(pictureLine), itemLine.size()) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2) << result.out;
}

// A scene item cut out of an atlas has its picture when the atlas picture decodes.
TEST(TavtoolCheck, ASceneItemCutOutOfAWholeAtlasPicturePasses) {
  TempDir dir;
  writeGoodData(dir);
  // The same files as in the broken atlas case, except that the sheet is whole. The pair shows
  // that the cut picture causes that fault, not the detour through the atlas.
  dir.write("data/Pics/Atlas/sheet.atlas", kAtlas);
  dir.write("data/Pics/Atlas/sheet.png", readBytes(kData + "Credits/quill.png"));
  dir.write("data/Pics/lamp.sprite", kAtlasSprite);
  ToolResult result = runTavtool({"check", dir.file("data")});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

// Every screen the game registers has its state files in the check: a new screen cannot pass
// unchecked because nobody told the check what it loads.
TEST(TavtoolCheck, KnowsTheStateFilesOfEveryScreenTheGameRegisters) {
  TempDir dir;
  writeGoodData(dir);
  ToolResult result = runTavtool({"check", dir.file("data")});
  // The message is looked for in the error output, not among the fault lines. Its wording in the
  // tool and here must stay the same, or a screen unknown to the check would go unnoticed by this
  // line.
  EXPECT_EQ(result.err.find("does not know the state files"), std::string::npos) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

TEST(TavtoolCheck, RefusesBadArguments) {
  EXPECT_EQ(runTavtool({"check"}).exitCode, 2);
  TempDir dir;
  writeGoodData(dir);
  // The folder itself is good, so the extra argument is the only reason for the 2.
  EXPECT_EQ(runTavtool({"check", dir.file("data"), "extra"}).exitCode, 2);
  ToolResult missing = runTavtool({"check", dir.file("none")});
  // The command line is correct here and only the folder cannot be opened, so the result is 1, as
  // for data with faults. The message on the error output tells the two apart.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot open the data folder " + dir.file("none")), std::string::npos) << missing.err;
}
