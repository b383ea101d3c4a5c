// Game screens: the state XML's names and property styles, every command of the base vocabulary,
// commands sent as "command=" events, events forwarded to another screen, the slider drag and
// formatString over the string table.
#include <gtest/gtest.h>

#include "engine/files/ResourceManager.h"
#include "engine/kernel/ShellServices.h"
#include "engine/ui/UIActor.h"
#include "game/framework/ProfileManager.h"
#include "tests/game/framework/GameStateTestScreen.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using Lines = std::vector<std::string>;

// The body of "States/cmd.xml", which stateXml wraps in a UIManager element. The tests lean on its
// details: "knob" has both "bounds" (left 100, top 200, width 300, height 0) and "target", "plain"
// has neither, and "Extra" is neither the game layer nor the main layer, so it is off the active
// list until a command inserts it.
const char* kCommandState =
    "<UIStyle id=\"global_properties\"><UIAttribute name=\"show_interval\" value=\"60\"/></UIStyle>"
    "<UIStyle id=\"music_properties\"><UIAttribute name=\"bg_music\" value=\"Sound/Theme.ogg\"/>"
    "  <UIAttribute name=\"bg_music_fadeIn\" value=\"1500\"/></UIStyle>"
    "<UIStyle id=\"string_table\">"
    "  <UIAttribute name=\"score\" value=\"%d of %d\"/>"
    "  <UIAttribute name=\"hostile\" value=\"%s|%n|%d|%d|%d|%%\"/>"
    "</UIStyle>"
    "<GxAnim2DAttribute><Animation id=\"spin\" maxFrame=\"20\">"
    "  <KeyFrames key=\"0\" rotate=\"0\"/><KeyFrames key=\"20\" rotate=\"90\"/></Animation></GxAnim2DAttribute>"
    "<UILayer id=\"GameLayer\">"
    "  <UIActor id=\"knob\" position=\"100,200\" border=\"0,0,20,20\" bounds=\"100,200,300,0\" target=\"volume\"/>"
    "  <UIActor id=\"plain\" position=\"0,0\" border=\"0,0,20,20\"/>"
    "</UILayer>"
    "<UILayer id=\"CursorLayer\"/><UILayer id=\"Extra\"/><UILayer id=\"Other\"/>";

// Counts calls of the quit callback below. It is shared by the whole file, so a test that reads it
// must set it to zero first.
int g_quits = 0;
// The entries are positional: the sixth is the quit callback, so a field added to ShellServices
// before it would shift the lambda to another slot. The lambda needs no capture because g_quits is
// a global, which lets it convert to a plain function pointer.
const ShellServices kQuitShell = {nullptr, nullptr, nullptr, nullptr, nullptr, [] { ++g_quits; }, nullptr};

// Each test gets fresh state files and drives a CommandScreen through command() and event(). Most
// take the screen from screenOnStack, which gives a stack of three; the tests of unnamed states
// and missing tables build a bare CommandScreen on the stack instead.
class GameStateCommandTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // Runs before every test; registerClass checks the factory first, so a repeat adds no second
    // entry. The pushes below find the screen by the hash of this class name.
    CommandScreen::registerClass();
    m_data.write("States/cmd.xml", stateXml("Commands", kCommandState));
    m_data.write("States/plain.xml", stateXml("", "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>"));
    // Has to follow the writes, since it is what makes the files in the data folder available to
    // the screens. A test that writes another state file calls it again.
    loadStates();
  }
  // The screen made current through the GameManager above a bottom screen and a middle one.
  CommandScreen* screenOnStack() {
    GraphicsManager::getInstance();
    listedGameManager();
    sm()->pushState(new TestScreen());
    frame();
    // The third argument becomes the screen's parameters, here naming "States/plain.xml". This
    // middle screen gives "pop" two screens to remove above the bottom one, and gives targeted
    // events a TestScreen to reach.
    gm()->pushState(hashString("TestScreen"), wide("belowstate"), wide("plain"));
    // A pushed screen needs two frames: in the first the GameManager hands it over and it loads,
    // in the second it is initialised and entered.
    frames(2);
    gm()->pushState(hashString("CommandScreen"), wide("belowstate"), wide("cmd"));
    frames(2);
    CommandScreen* screen = dynamic_cast<CommandScreen*>(sm()->getCurrentState());
    // A new screen brings a refresh of its own. Clearing the flag means that a pending refresh
    // seen later in a test comes from the command under test.
    if (screen) gm()->clearRefreshPending();
    return screen;
  }
  static bool listed(GxLayer* layer) {
    const TavList<GxLayer*>& list = GraphicsManager::getInstance()->getActiveLayers();
    return list.find(layer) != list.end();
  }
  // The list runs from the bottom layer to the top one, so its last entry is the layer above all
  // others. Call it once a screen has added its layers.
  static GxLayer* topLayer() { return GraphicsManager::getInstance()->getActiveLayers().last()->value; }
};

}  // namespace

TEST_F(GameStateCommandTest, TheStateXmlNamesRegistersAndReadsItsPropertyStyles) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(narrow(screen->getName()), "Commands");
  EXPECT_EQ(gm()->findNamedState(wide("Commands")), screen);
  ASSERT_NE(screen->getGlobalProperties(), nullptr);
  EXPECT_EQ(screen->getGlobalProperties()->getAttribute("show_interval")->asInt(), 60);
  ASSERT_NE(screen->getMusicProperties(), nullptr);
  ASSERT_NE(screen->getStringTable(), nullptr);
  // A state whose element has no id stays unnamed.
  CommandScreen unnamed;
  // Must come before initState, which returns at once on empty parameters and otherwise builds the
  // path from them: "plain" gives "States/plain.xml".
  unnamed.setParameters(wide("plain"));
  unnamed.initState();
  EXPECT_EQ(narrow(unnamed.getName()), "");
  EXPECT_EQ(unnamed.getStringTable(), nullptr);
}

TEST_F(GameStateCommandTest, PushKeepsTheScreenBelowUnlessItsSecondItemNamesNone) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  // The param is a class name, optionally followed by the name of the screen to keep visible. With
  // one item, the current screen is kept.
  screen->command("push", "CommandScreen");
  EXPECT_EQ(gm()->getQueuedStateCount(), 1u);
  frames(2);
  EXPECT_NE(sm()->getCurrentState(), screen);
  EXPECT_TRUE(screen->layer("GameLayer")->isVisible());  // kept visible beneath

  CommandScreen* second = dynamic_cast<CommandScreen*>(sm()->getCurrentState());
  ASSERT_NE(second, nullptr);
  // No screen is registered as "Nowhere", so the name matches nothing and the screens beneath are
  // hidden.
  second->command("push", "CommandScreen,Nowhere");
  frames(2);
  EXPECT_FALSE(screen->layer("GameLayer")->isVisible());  // nothing kept beneath
}

TEST_F(GameStateCommandTest, PopTwoPopsTwoScreensInTheNextUpdate) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  const uint32_t depth = sm()->getStateCount();
  ASSERT_EQ(depth, 3u);
  screen->command("pop", "2");
  // The command just adds to a pending count; the stack changes in later frames. Two pops from a
  // depth of three leave the bottom screen, whereas a count of three would be dropped whole.
  EXPECT_EQ(gm()->getPendingPopCount(), 2);
  // The popped screens are deleted during these frames, so the screen pointer must not be used
  // after this line.
  frames(3);
  EXPECT_EQ(sm()->getStateCount(), 1u);
}

TEST_F(GameStateCommandTest, ACountThatIsNotPositivePopsNothing) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  AssertCapture asserts;
  screen->command("pop", "-1");
  // A missing param counts like a number that is not positive: nothing is queued and no assert is
  // raised.
  screen->command("pop", nullptr);
  EXPECT_EQ(gm()->getPendingPopCount(), 0);
  EXPECT_FALSE(asserts.any());
}

TEST_F(GameStateCommandTest, ShowQueuesAPopupWithItsStateXml) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  // Unlike "push", this takes the full path of a state file. The class is fixed, ShowScreen, and
  // the path is kept in the popup.
  screen->command("show", "States/plain.xml");
  ASSERT_EQ(gm()->getQueuedStateCount(), 1u);
  frames(2);
  GameState* popup = dynamic_cast<GameState*>(sm()->getCurrentState());
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->getClassName(), "ShowScreen");
  EXPECT_EQ(narrow(popup->getXmlPath()), "States/plain.xml");
  EXPECT_TRUE(screen->layer("GameLayer")->isVisible());
}

TEST_F(GameStateCommandTest, RefreshReloadParamAndKeyValueReachTheGameManager) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  screen->command("refresh");
  EXPECT_TRUE(gm()->isRefreshPending());
  screen->command("reload");
  EXPECT_TRUE(gm()->isReloadPending());
  // The text is split at its first "=", so the key is "pushNext" and the value "a=b" keeps its own
  // sign. Without any "=", as in the next command, the key's value is emptied.
  screen->command("setKeyValue", "pushNext=a=b");
  EXPECT_EQ(narrow(gm()->getValue(wide("pushNext"))), "a=b");
  screen->command("setKeyValue", "pushNext");
  EXPECT_EQ(narrow(gm()->getValue(wide("pushNext"))), "");
  // The pending reload then refresh run in the GameManager's next updates.
  screen->events.clear();
  frames(3);
  EXPECT_FALSE(gm()->isReloadPending());
  EXPECT_FALSE(gm()->isRefreshPending());
  EXPECT_EQ(narrow(screen->getName()), "Commands");
  // Changes the parameters alone, not the UI already built. An initState after this would look for
  // "States/chapter2.xml", which is not among the files written here.
  screen->command("setParam", "chapter2");
  EXPECT_EQ(narrow(screen->getParameters()), "chapter2");
}

TEST_F(GameStateCommandTest, TheFourLayerCommands) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  UILayer* extra = screen->layer("Extra");
  UILayer* main = screen->layer("CursorLayer");
  ASSERT_NE(extra, nullptr);
  // The layer exists in the UI but is not yet among the active layers; without this check the
  // insert below would prove nothing.
  ASSERT_FALSE(listed(extra));

  screen->command("insertLayer", "Extra");
  EXPECT_TRUE(listed(extra));
  EXPECT_TRUE(extra->isActive());
  EXPECT_EQ(topLayer(), main);  // the main layer stays on top

  screen->command("disableLayer", "Extra");
  EXPECT_FALSE(extra->isActive());
  EXPECT_TRUE(extra->isVisible());
  // Hidden by hand because "disableLayer" leaves a layer visible. This shows that "enableLayer"
  // restores visibility as well as activity.
  extra->setVisible(false);
  screen->command("enableLayer", "Extra");
  EXPECT_TRUE(extra->isActive());
  EXPECT_TRUE(extra->isVisible());

  screen->command("removeLayer", "Extra");
  EXPECT_FALSE(listed(extra));
  EXPECT_FALSE(extra->isActive());
  // A layer the UI lacks: nothing.
  for (const char* name : {"insertLayer", "removeLayer", "enableLayer", "disableLayer"}) screen->command(name, "Missing");
  EXPECT_EQ(topLayer(), main);
}

TEST_F(GameStateCommandTest, SetProfileDataStoresABooleanAStringOrRemovesTheKey) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  ProfileManager* profile = ProfileManager::getInstance();
  // The words "true" and "false" are stored as booleans, and other values as strings. A string
  // such as "hard" then reads as false through getBool.
  screen->command("setProfileData", "intro.seen=true");
  EXPECT_TRUE(profile->getBool(wide("intro.seen")));
  screen->command("setProfileData", "intro.seen=false");
  EXPECT_FALSE(profile->getBool(wide("intro.seen")));
  EXPECT_EQ(profile->getData()->getValue(wide("intro.seen"))->getKind(), JOM::KindFalse);  // a boolean, not a text
  screen->command("setProfileData", "profile.difficulty=hard");
  EXPECT_EQ(narrow(profile->getString(wide("profile.difficulty"))), "hard");
  EXPECT_FALSE(profile->getBool(wide("profile.difficulty")));
  screen->command("setProfileData", "profile.difficulty=");
  EXPECT_EQ(narrow(profile->getString(wide("profile.difficulty"))), "");
  // Stored again so that the next command, which has no "=", has a value to remove. The check then
  // looks for the entry itself, since getString gives an empty text for an empty value too.
  screen->command("setProfileData", "profile.difficulty=easy");
  screen->command("setProfileData", "profile.difficulty");
  EXPECT_EQ(profile->getData()->getValue(wide("profile.difficulty")), nullptr);
}

TEST_F(GameStateCommandTest, SetAnimGivesTheTargetALibraryAnimationOrClearsIt) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  UIActor* plain = screen->actor("GameLayer", "plain");
  ASSERT_NE(plain, nullptr);
  screen->command("setAnim", "spin", "plain");
  EXPECT_NE(plain->getAnim(), nullptr);
  // An id that the animation library lacks takes away the animation the actor has, which is why
  // "spin" is set first.
  screen->command("setAnim", "nosuch", "plain");
  EXPECT_EQ(plain->getAnim(), nullptr);
  screen->command("setAnim", "spin", "missingActor");  // nothing
}

TEST_F(GameStateCommandTest, SoundAndMusicCommandsPassTheirNumbers) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  screen->command("playMusic", "Sound/Theme.ogg,2,500");
  screen->command("playMusic", "Sound/Theme.ogg");
  screen->command("stopMusic", "Sound/Theme.ogg,250");
  screen->command("playSound", "Sound/Click1.wav,3,7");
  screen->command("stopSound", "Sound/Click1.wav");
  screen->command("debug");
  // Numbers left out of a param arrive as 0, as in the second playMusic and in stopSound. "debug"
  // adds no line. The order is that of the commands, since the screen's overrides record each call
  // as it comes.
  EXPECT_EQ(screen->audio, (Lines{"playMusic:Sound/Theme.ogg,2,500", "playMusic:Sound/Theme.ogg,0,0",
                                  "stopMusic:Sound/Theme.ogg,250", "playSound:Sound/Click1.wav,3,7",
                                  "stopSound:Sound/Click1.wav,0"}));
}

TEST_F(GameStateCommandTest, QuitGameEndsTheApplicationThroughTheShell) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  g_quits = 0;
  installShellServices(&kQuitShell);
  screen->command("quitGame");
  // Taken out before the check, so the counting callback is not left installed for later tests
  // whatever the result.
  installShellServices(nullptr);
  EXPECT_EQ(g_quits, 1);
}

TEST_F(GameStateCommandTest, CommandEventsRunAsCommandsWithTheEventsTarget) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  // The text after "command=" is split at commas into the command and its param. The actor comes
  // from the event's target, "plain", and not from the third item.
  screen->event("command=setAnim,spin,ignored", "plain");
  EXPECT_NE(screen->actor("GameLayer", "plain")->getAnim(), nullptr);
  screen->event("command=refresh");
  EXPECT_TRUE(gm()->isRefreshPending());
  screen->event("command=push,StoryBook");
  ASSERT_EQ(gm()->getQueuedStateCount(), 1u);
  frames(2);
  GameState* book = dynamic_cast<GameState*>(sm()->getCurrentState());
  ASSERT_NE(book, nullptr);
  EXPECT_STREQ(book->getClassName(), "StoryBook");
  EXPECT_TRUE(screen->layer("GameLayer")->isVisible());  // "belowstate"
}

TEST_F(GameStateCommandTest, CommandsThroughTheUIReachTheScreen) {
  m_data.write("States/handler.xml",
               stateXml("Handler",
                        "<UILayer id=\"GameLayer\"><UIActor id=\"go\" position=\"0,0\" border=\"0,0,10,10\">"
                        "<UIEventHandler event=\"stylusTap\"><UICommand command=\"setKeyValue\" param=\"tapped=yes\"/>"
                        "<UICommand command=\"sendEvent\" param=\"command=setParam,fromEvent\"/>"
                        "</UIEventHandler></UIActor></UILayer><UILayer id=\"CursorLayer\"/>"));
  // The file was written after SetUp had loaded the states, so they are loaded again. The stack is
  // built by hand here because screenOnStack pushes "cmd".
  loadStates();
  listedGameManager();
  sm()->pushState(new TestScreen());
  frame();
  gm()->pushState(hashString("CommandScreen"), wide("belowstate"), wide("handler"));
  frames(2);
  CommandScreen* screen = dynamic_cast<CommandScreen*>(sm()->getCurrentState());
  ASSERT_NE(screen, nullptr);
  // The tap runs both commands of the handler on "go". The second sends an event whose name begins
  // with "command=", which the screen turns back into a command, setParam. The frames that follow
  // give this chain time to finish.
  screen->getUIManager()->sendEvent(UIEvent(wide("stylusTap"), wide("go")));
  frames(6);
  EXPECT_EQ(narrow(gm()->getValue(wide("tapped"))), "yes");
  EXPECT_EQ(narrow(screen->getParameters()), "fromEvent");
}

TEST_F(GameStateCommandTest, TargetedEventsGoOnceToTheScreenOfThatClass) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  // Two TestScreens are on the stack, and the search by class name returns the topmost, the middle
  // one. That is also the one the event reaches.
  TestScreen* below = dynamic_cast<TestScreen*>(gm()->findStateByName(wide("TestScreen")));
  ASSERT_NE(below, nullptr);
  below->events.clear();
  screen->event("optionsChanged", "TestScreen");
  EXPECT_EQ(below->events, (Lines{"optionsChanged@TestScreen"}));
  // Targeted at its own class, an event comes back once and goes no further.
  screen->events.clear();
  screen->event("selfTalk", "CommandScreen");
  // The first entry is the event as sent, the second the copy forwarded to the topmost
  // CommandScreen, which is the sender itself. The copy must not be forwarded again, or the screen
  // would call itself without end.
  EXPECT_EQ(screen->events, (Lines{"selfTalk@CommandScreen", "selfTalk@CommandScreen"}));
  // No screen of that class, or no target: nothing more.
  screen->events.clear();
  screen->event("lost", "NoSuchScreen");
  screen->event("plain");
  EXPECT_EQ(screen->events, (Lines{"lost@NoSuchScreen", "plain@"}));
}

TEST_F(GameStateCommandTest, ADragPastTheBoundStopsAtItWithTheValueOne) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  UIActor* knob = screen->actor("GameLayer", "knob");
  ASSERT_NE(knob, nullptr);
  // The knob stands at (100, 200), so it is grabbed 10 to the right of and 5 below its position.
  // The drag keeps this offset, and the knob does not jump to the stylus.
  screen->setStylus(110.0f, 205.0f);
  screen->command("startDragSlider", "knob");
  EXPECT_EQ(screen->getDragSlider(), knob);
  EXPECT_EQ(screen->events, (Lines{"startDragSlider@volume"}));

  screen->setStylus(260.0f, 300.0f);  // half way, well below the track
  screen->command("dragSlider", "knob");
  // The stylus at 260 less the grab offset of 10 puts the knob at 250, and (250 - 100) / 300 =
  // 0.5.
  EXPECT_FLOAT_EQ(screen->getSliderValue().x, 0.5f);
  EXPECT_FLOAT_EQ(knob->getUIPosition().x, 250.0f);
  EXPECT_FLOAT_EQ(knob->getUIPosition().y, 200.0f);  // no vertical range: it stays on the track

  screen->setStylus(110.0f + 300.0f + 500.0f, 205.0f);  // 500 px past the right bound
  screen->command("dragSlider", "knob");
  // The stylus at 910 would put the knob at 900; it is held at the right bound, 100 + 300 = 400,
  // which is the value 1.
  EXPECT_FLOAT_EQ(screen->getSliderValue().x, 1.0f);
  // The track has height 0, so the vertical value has to be a plain 0 and not the result of a
  // division by that height.
  EXPECT_FLOAT_EQ(screen->getSliderValue().y, 0.0f);
  EXPECT_FLOAT_EQ(knob->getUIPosition().x, 400.0f);

  // Far to the left, so the knob would leave 400 if a command naming another actor moved it.
  screen->setStylus(0.0f, 205.0f);
  screen->command("dragSlider", "plain");  // not the dragged slider
  EXPECT_FLOAT_EQ(knob->getUIPosition().x, 400.0f);
  screen->command("endDragSlider", "plain");
  EXPECT_EQ(screen->getDragSlider(), knob);
  screen->command("endDragSlider", "knob");
  EXPECT_EQ(screen->getDragSlider(), nullptr);
  // The slider just released stays available after the drag has ended, when getDragSlider is
  // already null.
  EXPECT_EQ(screen->getLastSlider(), knob);
  // The events carry the actor's "target" attribute, "volume", and not its id. The commands that
  // named "plain" sent none.
  EXPECT_EQ(screen->events, (Lines{"startDragSlider@volume", "dragSlider@volume", "dragSlider@volume",
                                   "endDragSlider@volume"}));
  // An actor without "bounds" and "target" is no slider.
  screen->command("startDragSlider", "plain");
  EXPECT_EQ(screen->getDragSlider(), nullptr);
}

TEST_F(GameStateCommandTest, FormatStringFillsIntegersOnlyAndNeverReadsMissingArguments) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  LogCapture log;
  // A leading "$" marks the text itself as the format and stays in the result; without it the text
  // is a key of the string table. The width in "%02d" is honoured.
  EXPECT_EQ(narrow(screen->formatString(wide("$%d:%02d left"), {3, 10})), "$3:10 left");
  EXPECT_EQ(narrow(screen->formatString(wide("score"), {3, 10})), "3 of 10");
  // "%s" and "%n" stay as written; the third "%d" has no argument and stays too.
  EXPECT_EQ(narrow(screen->formatString(wide("hostile"), {1, 2})), "%s|%n|1|2|%d|%");
  EXPECT_TRUE(log.contains("cannot fill"));
  EXPECT_EQ(narrow(screen->formatString(wide("$%s%s%s%s%n"), {})), "$%s%s%s%s%n");
  // A key the table lacks gives an empty text and a log line.
  EXPECT_EQ(narrow(screen->formatString(wide("nosuchkey"), {1})), "");
  EXPECT_TRUE(log.contains("nosuchkey"));
}

TEST_F(GameStateCommandTest, FormatStringCutsAt255UnitsWithoutSplittingAPair) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  LogCapture log;
  const TavWString& plain = screen->formatString(wide(("$" + std::string(400, 'x')).c_str()));
  // The "$" counts towards the 255 units, so 254 of the 400 letters remain.
  EXPECT_EQ(plain.length(), 255u);
  // Three-byte characters: 255 of them fit however the bytes fall.
  std::string euros = "$";
  for (int i = 0; i < 400; ++i) euros += "\xE2\x82\xAC";
  const TavWString& cut = screen->formatString(wide(euros.c_str()));
  // The limit counts UTF-16 units, not bytes: "$" and 254 euro signs make 255 units, though they
  // take 763 bytes in UTF-8.
  ASSERT_EQ(cut.length(), 255u);
  EXPECT_EQ(cut.charAt(254), 0x20ACu);
  // A pair that would straddle the cut is dropped whole.
  std::string pairs = "$" + std::string(253, 'x');
  for (int i = 0; i < 10; ++i) pairs += "\xF0\x9F\x98\x80";  // U+1F600
  const TavWString& noHalf = screen->formatString(wide(pairs.c_str()));
  // "$" and 253 letters fill 254 units. The next character needs two, which would end at 256, so
  // the text stops one unit short of the limit.
  ASSERT_EQ(noHalf.length(), 254u);
  EXPECT_EQ(noHalf.charAt(253), 'x');
  EXPECT_FALSE(log.contains("FFFD"));
  EXPECT_FALSE(log.contains("malformed"));
}

// The language's string tables win over the screen's own table, so a screen's formats follow the
// player's language; a key they lack comes from the screen's table, as before.
TEST_F(GameStateCommandTest, FormatStringTakesTheLanguagesTableBeforeTheScreens) {
  CommandScreen* screen = screenOnStack();
  ASSERT_NE(screen, nullptr);
  m_data.write("txtFormats/formats.str",
               "<Strings><Table><String id=\"score\" text=\"%d von %d\"/><String id=\"lines\" text=\"%d\\n%d\"/>"
               "</Table></Strings>");
  ResourceManager* resources = ResourceManager::getInstance();
  resources->loadPackage(wide("txtFormats"), false, false);
  EXPECT_EQ(narrow(screen->formatString(wide("score"), {3, 10})), "3 von 10");
  EXPECT_EQ(narrow(screen->formatString(wide("lines"), {1, 2})), "1\n2");  // the table's line break
  // The language's table has no "hostile", so the lookup falls back to the screen's own.
  EXPECT_EQ(narrow(screen->formatString(wide("hostile"), {1, 2})), "%s|%n|1|2|%d|%");
  // A screen without a table of its own takes the language's text without complaint.
  {
    // Its initState is not run, so it has no string table; the text can come from the language's
    // table alone.
    CommandScreen bare;
    AssertCapture asserts;
    EXPECT_EQ(narrow(bare.formatString(wide("score"), {1, 2})), "1 von 2");
    EXPECT_FALSE(asserts.saw("String Table should not be null"));
  }
  resources->unloadResource(wide("txtFormats"));
  // With the package gone, the same key gives the screen's own format again, so the table is
  // looked up at each call and not remembered.
  EXPECT_EQ(narrow(screen->formatString(wide("score"), {3, 10})), "3 of 10");
}

TEST_F(GameStateCommandTest, FormatStringWithoutAStringTableAsserts) {
  CommandScreen screen;
  AssertCapture asserts;
  // With neither a language table nor one of its own, the screen returns an empty text and
  // asserts, where a key missing from an existing table is just logged.
  EXPECT_EQ(narrow(screen.formatString(wide("score"), {1})), "");
  EXPECT_TRUE(asserts.saw("String Table should not be null"));
  // A "$" key needs no table.
  EXPECT_EQ(narrow(screen.formatString(wide("$%d"), {7})), "$7");
}
