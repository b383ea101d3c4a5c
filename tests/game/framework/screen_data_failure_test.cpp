// A screen whose state XML is not there, does not parse or has no UIManager, or whose text needs
// a font that did not load, is not built: the failure is logged naming the file, a message box
// in the player's language names the file and says whether the progress was saved (where not,
// the folder, why, and whether a saved game is kept), and the shell is asked once to end the game
// with exit code 1. Only a screen that goes on without its UI (the intro)
// stays empty with a warning when its file is not there; a font element that cannot be read ends
// only the screens whose texts need it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ScreenDataFailure.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/game/framework/SaveTextsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

int g_failedQuits = 0;
const ShellServices kFailShell = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [] { ++g_failedQuits; }};

class ScreenDataFailureTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    CommandScreen::registerClass();
    clearScreenDataFailure();
    g_failedQuits = 0;
    installShellServices(&kFailShell);
  }
  void TearDown() override {
    installShellServices(nullptr);
    clearScreenDataFailure();
    FrameworkTest::TearDown();
  }
};

// A screen that goes on without its UI, as the intro goes on to the menu.
class OptionalScreen : public CommandScreen {
public:
  bool isStateXmlOptional() const override { return true; }
};

// Every profile save fails as a read-only folder makes it fail, while set.
bool g_savesFail = false;
bool failProfileOpen(FileOperation operation, const TavWString& path) {
  if (!g_savesFail || operation != FileOperation::OpenUnnamed) return false;
  (void)path;
  errno = EACCES;
  return true;
}

std::string failureSourceFile(const std::string& path) {
  std::ifstream in(std::string(TAV_SOURCE_DIR "/") + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST_F(ScreenDataFailureTest, AStateXmlThatCannotBuildTheScreenIsReportedAndEndsTheGameOnce) {
  {
    LogCapture log;
    OptionalScreen screen;
    screen.setParameters(wide("missing"));
    screen.initState();
    EXPECT_NE(log.debugger().find("WARNING: State XML \"States/missing.xml\" is not there - Screen left empty"),
              std::string::npos);
    EXPECT_EQ(log.messageBoxes(), "");
    EXPECT_EQ(g_failedQuits, 0);
  }
  const std::string whole = stateXml("Whole", "<UILayer id=\"GameLayer\"><UIActor id=\"a\" position=\"1,2\"/></UILayer>"
                                              "<UILayer id=\"CursorLayer\"/>");
  m_data.write("States/whole.xml", whole);
  m_data.write("States/cut.xml", whole.substr(0, whole.size() / 2));
  m_data.write("States/other.xml", "<TAV><Other/></TAV>");
  loadStates();
  struct Case {
    const char* name;   // the screen's parameters: States/<name>.xml
    const char* cause;  // null: the screen is built
  } cases[] = {
      {"whole", nullptr},
      {"missing", "is not there"},
      {"cut", "does not parse (Error reading Attributes. at row 1, column 68)"},
      {"other", "has no \"UIManager\" element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearScreenDataFailure();
    g_failedQuits = 0;
    LogCapture log;
    CommandScreen screen;
    screen.setParameters(wide(c.name));
    screen.initState();
    const std::string file = std::string("States/") + c.name + ".xml";
    if (!c.cause) {
      EXPECT_NE(screen.actor("GameLayer", "a"), nullptr);
      EXPECT_EQ(log.messageBoxes(), "");
      EXPECT_FALSE(wasScreenDataFailureReported());
      EXPECT_EQ(g_failedQuits, 0);
      continue;
    }
    // Nothing half built: no layer at all.
    EXPECT_EQ(screen.layer("GameLayer"), nullptr);
    EXPECT_NE(log.debugger().find("ERROR: The screen cannot be built: \"" + file + "\" " + c.cause), std::string::npos)
        << log.debugger();
    EXPECT_NE(log.messageBoxes().find("Can't show the screen\nThe game cannot show its next screen: the file \"" + file +
                                      "\" " + c.cause),
              std::string::npos)
        << log.messageBoxes();
    EXPECT_EQ(g_failedQuits, 1);
    // A second failure while the game winds down is logged, without a second box or request.
    log.clear();
    CommandScreen again;
    again.setParameters(wide(c.name));
    again.initState();
    EXPECT_NE(log.debugger().find("ERROR: The screen cannot be built"), std::string::npos);
    EXPECT_EQ(log.messageBoxes(), "");
    EXPECT_EQ(g_failedQuits, 1);
  }
}

// The box says the progress is saved only when the save made before it worked; otherwise in which
// folder it was not, why, and whether a saved game is kept (none on a first run). The whole box
// is in the player's language: English before the tables load, and the tables' US and German.
// It is the only box: no notice of the failed save, and the leave does not say it a second time.
TEST_F(ScreenDataFailureTest, TheBoxSaysInThePlayersLanguageWhetherTheProgressIsSaved) {
  const std::string folder = m_user.path() + "/";
  const std::string english = "Can't show the screen\nThe game cannot show its next screen: the file "
                              "\"States/missing.xml\" is not there.\n\nThe game's data is damaged; installing the "
                              "game again restores it. ";
  const std::string englishNotSaved = english + "Your progress could not be saved in the folder \"" + folder +
                                      "\": the folder may not be written to. ";
  const std::string german = "Bildschirm kann nicht angezeigt werden\nDas Spiel kann den n\xC3\xA4" "chsten "
                             "Bildschirm nicht anzeigen: Die Datei \xE2\x80\x9EStates/missing.xml\xE2\x80\x9C fehlt "
                             "oder ist besch\xC3\xA4" "digt.\n\nWenn du das Spiel neu installierst, wird sie "
                             "wiederhergestellt. ";
  const std::string germanNotSaved = german + "Dein Fortschritt konnte nicht im Ordner \xE2\x80\x9E" + folder +
                                     "\xE2\x80\x9C gespeichert werden: in den Ordner darf nicht geschrieben werden. ";
  struct Case {
    const char* what;
    const char* language;  // the string tables loaded; null: none yet
    bool savedBefore;      // a saved game is on disk (else a first run)
    bool savesFail;
    std::string box;
  } cases[] = {
      {"the save works", nullptr, true, false, english + "Your progress is saved."},
      {"the folder is read-only", nullptr, true, true, englishNotSaved + "Your last saved game is kept."},
      {"the folder is read-only on a first run", nullptr, false, true, englishNotSaved + "No saved game exists yet."},
      {"US: the save works", "US", false, false, english + "Your progress is saved."},
      {"US: the folder is read-only", "US", true, true, englishNotSaved + "Your last saved game is kept."},
      {"US: the folder is read-only on a first run", "US", false, true,
       englishNotSaved + "No saved game exists yet."},
      {"DE: the save works", "DE", true, false, german + "Dein Fortschritt ist gespeichert."},
      {"DE: the folder is read-only", "DE", true, true,
       germanNotSaved + "Dein zuletzt gespeichertes Spiel bleibt erhalten."},
      {"DE: the folder is read-only on a first run", "DE", false, true,
       germanNotSaved + "Es gibt noch keinen gespeicherten Spielstand."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<SampleSaveTexts> texts;
    if (c.language) texts.reset(new SampleSaveTexts(m_data, c.language));
    ProfileManager::destroyInstance();
    std::remove((folder + "WendrickVN.per").c_str());
    if (c.savedBefore) {
      ASSERT_TRUE(ProfileManager::getInstance()->save());
      ProfileManager::destroyInstance();
    }
    ProfileManager* profile = ProfileManager::getInstance();
    clearScreenDataFailure();
    g_savesFail = c.savesFail;
    setFileFaultHook(&failProfileOpen);
    LogCapture log;
    CommandScreen screen;
    screen.setParameters(wide("missing"));
    screen.initState();
    setFileFaultHook(nullptr);
    g_savesFail = false;
    // One box: the notice of the failed save is this one.
    EXPECT_EQ(log.messageBoxes(), c.box);
    EXPECT_EQ(profile->didLastSaveFail(), c.savesFail);
    // The leave's end asks for a failed exit when the save failed, without a second box.
    EXPECT_EQ(profile->tellFailedLeave(), c.savesFail);
    EXPECT_EQ(log.messageBoxes(), c.box);
  }
}

// A font element that cannot be read is skipped with its own ERROR line; only the screens whose
// texts need it end with the box naming the file, and a screen with other fonts is built.
TEST_F(ScreenDataFailureTest, OnlyAScreenWhoseTextNeedsAFontThatDidNotLoadEndsTheGame) {
  m_data.write("Common/Fonts/DejaVuSans.ttf", failureSourceFile("data/Common/Fonts/DejaVuSans.ttf"));
  m_data.write("Common/Fonts/garbage.ttf", std::string(4096, '\x5a'));
  m_data.write("Common/Fonts/test.font",
               "<TAV><Fonts>"
               "<Font id=\"body\" file=\"Common/Fonts/DejaVuSans.ttf\" size=\"20\"/>"
               "<Font id=\"broken\" file=\"Common/Fonts/garbage.ttf\"/>"
               "<Font id=\"lost\" file=\"Common/Fonts/none.ttf\"/>"
               "<Font id=\"nofile\"/>"
               "</Fonts></TAV>");
  if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
  LogCapture fontLog;
  ResourceManager* resources = ResourceManager::getInstance();
  resources->loadPackage(wide("Common/Fonts"), false, false);
  resources->finishLoading();
  // The elements' own lines.
  const std::string fontLines = fontLog.debugger();
  EXPECT_NE(fontLines.find("ERROR: Failed to read font file Common/Fonts/garbage.ttf"), std::string::npos) << fontLines;
  EXPECT_NE(fontLines.find("ERROR: Unable to find the file \"Common/Fonts/none.ttf\" specified for the Font lost in "
                           "Common/Fonts/test.font"),
            std::string::npos)
      << fontLines;
  EXPECT_NE(fontLines.find("ERROR: No file specified for the Font nofile in Common/Fonts/test.font"), std::string::npos)
      << fontLines;
  struct Case {
    const char* name;  // the screen's state XML
    const char* font;  // its text's font; null: a screen without text
    const char* file;  // the file the box names; null: the screen is built
    const char* cause;
  } cases[] = {
      {"plain", nullptr, nullptr, nullptr},
      {"body", "body", nullptr, nullptr},
      {"undescribed", "nowhere", nullptr, nullptr},  // no description names it: nothing skipped was it
      {"broken", "broken", "Common/Fonts/garbage.ttf", "cannot be read as a TrueType font"},
      {"lost", "lost", "Common/Fonts/none.ttf", "cannot be found"},
      {"nofile", "nofile", "Common/Fonts/test.font", "names no file for its font"},
  };
  for (const Case& c : cases) {
    const std::string text = c.font ? std::string("<UIActor id=\"t\" class=\"UIActorText\" text=\"$Hi\" textFont=\"") +
                                          c.font + "\"/>"
                                    : std::string();
    writeState(c.name, "<UILayer id=\"GameLayer\"><UIActor id=\"a\" position=\"1,2\"/>" + text +
                           "</UILayer><UILayer id=\"CursorLayer\"/>");
  }
  loadStates();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearScreenDataFailure();
    g_failedQuits = 0;
    LogCapture log;
    CommandScreen screen;
    screen.setParameters(wide(c.name));
    screen.initState();
    if (!c.file) {
      EXPECT_EQ(log.messageBoxes(), "");
      EXPECT_FALSE(wasScreenDataFailureReported());
      EXPECT_EQ(g_failedQuits, 0);
      EXPECT_NE(screen.actor("GameLayer", "a"), nullptr);
      continue;
    }
    EXPECT_NE(log.debugger().find(std::string("ERROR: The screen cannot be built: \"") + c.file + "\" " + c.cause),
              std::string::npos)
        << log.debugger();
    EXPECT_EQ(log.messageBoxes().find(std::string("Can't show the screen\nThe game cannot show its next screen: the "
                                                  "file \"") + c.file + "\" " + c.cause),
              0u)
        << log.messageBoxes();
    EXPECT_EQ(g_failedQuits, 1);
  }

  // A second description that does not parse: a font no description names may have been in it,
  // but one that another description gives is still there.
  m_data.write("Common/Fonts/more.font", "<TAV><Fonts><Font id=\"extra\" file=\"Common/Fonts/DejaVuSans.ttf\"");
  {
    LogCapture quiet;
    resources->loadPackage(wide("Common/Fonts"), false, false);
    resources->finishLoading();
  }
  struct Then {
    const char* name;
    const char* file;  // null: built
  } thens[] = {{"body", nullptr}, {"undescribed", "Common/Fonts/more.font"}};
  for (const Then& t : thens) {
    SCOPED_TRACE(std::string("with a cut description: ") + t.name);
    clearScreenDataFailure();
    g_failedQuits = 0;
    LogCapture log;
    CommandScreen screen;
    screen.setParameters(wide(t.name));
    screen.initState();
    if (!t.file) {
      EXPECT_EQ(log.messageBoxes(), "");
      EXPECT_EQ(g_failedQuits, 0);
      continue;
    }
    EXPECT_EQ(log.messageBoxes().find(std::string("Can't show the screen\nThe game cannot show its next screen: the "
                                                  "file \"") + t.file + "\" does not parse"),
              0u)
        << log.messageBoxes();
    EXPECT_EQ(g_failedQuits, 1);
  }
}
