// The main menu's profile and options popups over the sample popups (States/MainMenuPopups.xml):
// slots, names and deletion, the selection brackets, the delete dialog growing out of its
// button, the sliders with their snapping, the tick boxes and the full-screen request, and the
// language choice.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/IOFile.h"
#include "engine/files/StringManager.h"
#include "engine/kernel/ShellServices.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UICommand.h"
#include "game/framework/BackHook.h"
#include "game/frontend/BookLayout.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/StoryBook.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

std::string profilesSourceFile(const char* path) {
  std::ifstream in(std::string(TAV_SOURCE_DIR "/") + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The menu with a hand on its stylus and its UI.
class TestMenu : public MainMenu {
public:
  void setStylus(float x, float y) { m_stylusPos.set(x, y); }
  void command(const char* name, const char* param) {
    UICommand c(wide(name), TavWString(), param);
    onUICommand(&c);
  }
  void event(const char* name) {
    UIEvent e(wide(name), TavWString());
    onUIEvent(&e);
  }
  UIActor* actor(const char* layerId, const char* id) const {
    UILayer* l = m_pUIManager->getLayer(wide(layerId));
    return l ? l->findActor(wide(id)) : nullptr;
  }
  float bracketBase() const { return m_fProfileSelectBaseY; }
  void setFirstRun(bool firstRun) { m_bFirstRun = firstRun; }
};

// Shell entries that record the requested display mode.
int g_fullScreenRequests = 0;
bool g_fullScreen = false;
void recordFullScreen(bool fullScreen) {
  ++g_fullScreenRequests;
  g_fullScreen = fullScreen;
}
const ShellServices kShell = {recordFullScreen, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

class MainMenuProfilesTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    m_data.write("States/GameFlowPart1.xml", profilesSourceFile("data/States/GameFlowPart1.xml"));
    m_data.write("States/MainMenuPopups.xml", profilesSourceFile("data/States/MainMenuPopups.xml"));
    m_data.write("States/MainMenuPart1.xml",
                 "<TAV><Include file=\"States/MainMenuPopups.xml\"/>"
                 "<UIManager id=\"MainMenu\" loadAll=\"true\"><UIInclude id=\"MenuPopups\"/>"
                 "<GxAnim2DAttribute>"
                 "<Animation id=\"fadeIn\" maxFrame=\"2\"><AnimEvent id=\"in\" type=\"event\" frames=\"2\" params=\"fadeInDone\"/></Animation>"
                 "<Animation id=\"fadeIn_screen_darken\" maxFrame=\"2\"/>"
                 "<Animation id=\"fadeOut\" maxFrame=\"2\"><AnimEvent id=\"out\" type=\"event\" frames=\"2\" params=\"fadeOutDone\"/></Animation>"
                 "<Animation id=\"fadeOut_screen_darken\" maxFrame=\"2\"/>"
                 "</GxAnim2DAttribute>"
                 "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/><UILayer id=\"LoadingLayer\"/>"
                 "</UIManager></TAV>");
    m_data.write("Loc/US/txtUI/popups.str", profilesSourceFile("data/Loc/US/txtUI/popups.str"));
    m_data.write("Loc/DE/txtUI/popups.str", profilesSourceFile("data/Loc/DE/txtUI/popups.str"));
    installShellServices(&kShell);
    g_fullScreenRequests = 0;
  }
  void TearDown() override {
    installShellServices(nullptr);
    FrameworkTest::TearDown();
  }

  // The menu pushed over a root screen and current.
  TestMenu* menuOnStack() {
    loadStates();
    listedGameManager();  // registers the game screens
    unregisterClassFactory(hashString("MainMenu"));
    new ClassFactoryInstance<TestMenu>(hashString("MainMenu"));
    sm()->pushState(new TestScreen());
    frame();
    auto* menu = dynamic_cast<TestMenu*>(gm()->pushState(hashString("MainMenu"), wide("belowstate"), TavWString()));
    EXPECT_NE(menu, nullptr);
    frames(3);
    EXPECT_EQ(sm()->getCurrentState(), menu);
    return menu;
  }
  static ProfileManager* profile() { return ProfileManager::getInstance(); }
  static UIActorTextField* field(TestMenu* menu, int slot) { return menu->getProfileSlotField(slot); }
  static std::string name(int slot) {
    ProfileManager* p = profile();
    const int32_t current = p->getCurrentProfileIndex();
    p->setCurrentProfileIndex(slot);
    const std::string result = narrow(p->getProfileName());
    p->setCurrentProfileIndex(current);
    return result;
  }

  // Drags a slider knob from where it is to the value (as a fraction of its track).
  static void drag(TestMenu* menu, const char* id, float value) {
    UIActor* knob = menu->actor("OptionsLayer", id);
    ASSERT_NE(knob, nullptr);
    TavArray<float> bounds;
    knob->getAttribute("bounds")->asRealArray(bounds);
    const TavVector2D p = knob->getUIPosition();
    menu->setStylus(p.x, p.y);
    menu->command("startDragSlider", id);
    menu->setStylus(bounds[0] + bounds[2] * value, p.y);
    menu->command("dragSlider", id);
    menu->command("endDragSlider", id);
  }
  static float knobValue(TestMenu* menu, const char* id) {
    UIActor* knob = menu->actor("OptionsLayer", id);
    TavArray<float> bounds;
    knob->getAttribute("bounds")->asRealArray(bounds);
    return (knob->getUIPosition().x - bounds[0]) / bounds[2];
  }
};

TEST(MainMenuOptionRules, RenderQualitySnapsToThirds) {
  const struct {
    float value, snapped;
  } cases[] = {{0.16f, 0.0f}, {0.17f, 1.0f / 3.0f}, {0.6f, 2.0f / 3.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.84f, 1.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(MainMenu::snapRenderQuality(c.value), c.snapped) << c.value;
}

TEST(MainMenuOptionRules, BracketsGlideAt500PixelsASecondAndJumpFarTargets) {
  EXPECT_FLOAT_EQ(MainMenu::stepBracketY(300.0f, 384.0f, 0.1f), 350.0f);
  EXPECT_FLOAT_EQ(MainMenu::stepBracketY(384.0f, 300.0f, 0.1f), 334.0f);
  EXPECT_FLOAT_EQ(MainMenu::stepBracketY(380.0f, 384.0f, 0.1f), 384.0f);  // never past it
  EXPECT_FLOAT_EQ(MainMenu::stepBracketY(0.0f, 501.0f, 0.001f), 501.0f);  // too far: at once
  // Two slots (84 px) take about 0.17 s at 60 frames a second.
  float y = 300.0f;
  int frames = 0;
  while (y != 384.0f && frames < 100) {
    y = MainMenu::stepBracketY(y, 384.0f, 1.0f / 60.0f);
    ++frames;
  }
  EXPECT_EQ(frames, 11);
}

TEST_F(MainMenuProfilesTest, RenderQualityKnobSnapsWhereItIsReleased) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->event("showOptions");
  const struct {
    float released, stored;
  } cases[] = {{0.16f, 0.0f}, {0.17f, 1.0f / 3.0f}, {0.6f, 2.0f / 3.0f}};
  for (const auto& c : cases) {
    drag(menu, "slider4", c.released);
    EXPECT_NEAR(profile()->getRenderQuality(), c.stored, 1e-5) << c.released;
    EXPECT_NEAR(knobValue(menu, "slider4"), c.stored, 1e-5) << c.released;
  }
}

TEST_F(MainMenuProfilesTest, GammaKnobHoldsTheMiddleUntilDraggedClearOfIt) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  profile()->setGamma(0.5f);
  menu->event("showOptions");
  EXPECT_NEAR(knobValue(menu, "slider3"), 0.5f, 1e-5);
  drag(menu, "slider3", 0.53f);
  EXPECT_FLOAT_EQ(profile()->getGamma(), 0.5f);
  EXPECT_NEAR(knobValue(menu, "slider3"), 0.5f, 1e-5);
  drag(menu, "slider3", 0.56f);
  EXPECT_NEAR(profile()->getGamma(), 0.56f, 1e-5);
  // Back in steps under 0.01: the first step within 0.05 of the middle snaps there.
  drag(menu, "slider3", 0.552f);
  EXPECT_NEAR(profile()->getGamma(), 0.552f, 1e-5);
  drag(menu, "slider3", 0.544f);
  EXPECT_FLOAT_EQ(profile()->getGamma(), 0.5f);
  EXPECT_NEAR(knobValue(menu, "slider3"), 0.5f, 1e-5);
  // A big jump to near the middle from far away does not snap.
  drag(menu, "slider3", 0.9f);
  drag(menu, "slider3", 0.46f);
  EXPECT_NEAR(profile()->getGamma(), 0.46f, 1e-5);
  // Volumes take the knob's place as it is.
  drag(menu, "slider1", 0.25f);
  drag(menu, "slider2", 0.75f);
  EXPECT_NEAR(profile()->getSfxVolume(), 0.25f, 1e-5);
  EXPECT_NEAR(profile()->getMusicVolume(), 0.75f, 1e-5);
}

TEST_F(MainMenuProfilesTest, OptionsShowTheStoredValuesAndTheTicksToggleThem) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  profile()->setSfxVolume(0.25f);
  profile()->setFullscreen(1.0f);
  profile()->setCursor(0.0f);
  profile()->setString(wide("profile.difficulty"), wide("hard"));
  menu->event("showOptions");
  EXPECT_NEAR(knobValue(menu, "slider1"), 0.25f, 1e-5);
  EXPECT_TRUE(menu->actor("OptionsLayer", "wm_tick")->isVisible());
  EXPECT_FALSE(menu->actor("OptionsLayer", "simplecursor_tick")->isVisible());
  EXPECT_FALSE(menu->actor("OptionsLayer", "wm_tick")->isEnabled());
  EXPECT_EQ(narrow(profile()->getString(wide("profile.difficulty"))), "hard");  // the hard button chosen again

  menu->command("toggleCheck", "wm_but");
  menu->command("toggleCheck", "simplecursor_but");
  EXPECT_FLOAT_EQ(profile()->getFullscreen(), 0.0f);
  EXPECT_FLOAT_EQ(profile()->getCursor(), 1.0f);
  EXPECT_FALSE(menu->actor("OptionsLayer", "wm_tick")->isVisible());
  EXPECT_TRUE(menu->actor("OptionsLayer", "simplecursor_tick")->isVisible());
  EXPECT_EQ(g_fullScreenRequests, 0);  // the mode changes when the popup goes

  menu->event("closeOptions");
  menu->event("removePopup");
  EXPECT_EQ(g_fullScreenRequests, 1);
  EXPECT_FALSE(g_fullScreen);
  EXPECT_EQ(menu->getPopupLayer(), nullptr);
  EXPECT_TRUE(menu->getGameLayer()->m_pLayer->isActive());
}

TEST_F(MainMenuProfilesTest, NamesAreTypedIntoSlotsAndKeptWhenTheSlotChanges) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->event("showProfiles");
  menu->event("fadeInProfiles");
  EXPECT_EQ(profile()->getCurrentProfileIndex(), 0);
  ASSERT_NE(field(menu, 4), nullptr);
  EXPECT_EQ(field(menu, 5), nullptr);

  field(menu, 0)->setText(wide("Ada"));
  menu->event("setProfile=1");  // the current slot: nothing happens
  EXPECT_EQ(name(0), "");
  menu->event("setProfile=3");
  EXPECT_EQ(name(0), "Ada");
  EXPECT_EQ(profile()->getCurrentProfileIndex(), 2);
  field(menu, 2)->setText(wide("Grace"));

  // Numbers outside 1 to 5 are ignored with a log line.
  LogCapture log;
  for (const char* bad : {"setProfile=0", "setProfile=6", "setProfile=x", "setProfile=-1", "setProfile="}) {
    menu->event(bad);
    EXPECT_EQ(profile()->getCurrentProfileIndex(), 2) << bad;
  }
  EXPECT_TRUE(log.contains("names no profile slot"));

  menu->event("closeProfile");
  EXPECT_EQ(name(2), "Grace");
  EXPECT_TRUE(profile()->getBool(wide("started")));  // a new profile starts a new game
  EXPECT_EQ(narrow(profile()->getString(wide("currentChapter"))), "chapter1");
}

TEST_F(MainMenuProfilesTest, TheDeleteButtonFollowsTheSlotAndShowsOnlyForUsedProfiles) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->event("showProfiles");
  menu->selectProfileSlot(2);
  UIActor* button = menu->actor("ProfileLayer", "deleteButton");
  UIActor* label = menu->actor("ProfileLayer", "deleteText");
  EXPECT_FLOAT_EQ(button->getUIPosition().y, 384.0f);
  EXPECT_FLOAT_EQ(label->getUIPosition().y, 384.0f);
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());
  profile()->setBool(wide("live"), true);
  menu->updateProfileLayer();
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(label->isVisible());
}

// A name typed into a new profile's slot shows its delete button at once; erasing the name hides
// it again; typing into another slot's field changes nothing of the current one.
TEST_F(MainMenuProfilesTest, TypingANewProfilesNameShowsItsDeleteButtonAtOnce) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->event("showProfiles");
  menu->event("fadeInProfiles");
  menu->event("setProfile=2");
  frame();
  UIActor* button = menu->actor("ProfileLayer", "deleteButton");
  UIActor* label = menu->actor("ProfileLayer", "deleteText");
  ASSERT_FALSE(button->isVisible());

  field(menu, 1)->insertText(wide("Li"));
  frame();
  EXPECT_EQ(name(1), "Li");
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(label->isVisible());

  field(menu, 1)->deleteBackward();
  field(menu, 1)->deleteBackward();
  frame();
  EXPECT_EQ(name(1), "");
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());

  field(menu, 3)->insertText(wide("Zed"));  // not the current slot
  frame();
  EXPECT_EQ(name(1), "");
  EXPECT_EQ(name(3), "");
  EXPECT_FALSE(button->isVisible());
}

TEST_F(MainMenuProfilesTest, DeletingEmptiesTheCurrentProfileOnly) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  profile()->setCurrentProfileIndex(1);
  profile()->setProfileName(wide("Bea"));
  profile()->setBool(wide("live"), true);
  profile()->setMusicVolume(0.9f);
  profile()->setCurrentProfileIndex(3);
  profile()->setProfileName(wide("Cy"));
  menu->event("showProfiles");
  EXPECT_EQ(narrow(field(menu, 1)->getText()), "Bea");
  menu->event("setProfile=2");
  field(menu, 1)->setReadOnly(true);
  menu->event("deleteProfile");
  EXPECT_EQ(profile()->getCurrentProfileIndex(), 1);
  EXPECT_EQ(name(1), "");
  EXPECT_EQ(name(3), "Cy");
  EXPECT_FALSE(profile()->getBool(wide("live")));
  EXPECT_FLOAT_EQ(profile()->getMusicVolume(), 0.5f);
  EXPECT_EQ(narrow(field(menu, 1)->getText()), "");
  EXPECT_FALSE(field(menu, 1)->isReadOnly());
  EXPECT_FALSE(menu->actor("ProfileLayer", "deleteButton")->isVisible());
}

TEST_F(MainMenuProfilesTest, TheBracketsGlideToTheChosenSlot) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->event("showProfiles");
  UIActor* left = menu->actor("ProfileLayer", "profileselect_parenth_left");
  UIActor* right = menu->actor("ProfileLayer", "profileselect_parenth_right");
  const float base = menu->bracketBase();
  EXPECT_FLOAT_EQ(base, left->getUIPosition().y);
  menu->selectProfileSlot(2);
  menu->animateProfilePopup(0.1f);
  EXPECT_FLOAT_EQ(left->getUIPosition().y, base + 50.0f);
  EXPECT_FLOAT_EQ(right->getUIPosition().y, base + 50.0f);
  EXPECT_FLOAT_EQ(right->getUIPosition().x, 550.0f);  // its x in States/MainMenuPopups.xml, kept
  menu->animateProfilePopup(0.1f);
  EXPECT_FLOAT_EQ(left->getUIPosition().y, base + 84.0f);
  auto* current = dynamic_cast<UIActorText*>(menu->actor("ProfileLayer", "currprofile_name"));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(narrow(current->getTextKey()), "empty profile");
  field(menu, 2)->setText(wide("Dee"));
  menu->animateProfilePopup(0.1f);
  EXPECT_EQ(narrow(current->getTextKey()), "$Dee");
}

TEST_F(MainMenuProfilesTest, TheDeleteDialogGrowsOutOfItsButtonAndThenFadesItsTextsIn) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  UIActor* dialog = menu->actor("ProfileDeleteLayer", "profile_delete_dialog");
  UIActor* heading = menu->actor("ProfileDeleteLayer", "delete_profile_heading");
  UIActor* yes = menu->actor("ProfileDeleteLayer", "menuBtn_YES");
  ASSERT_NE(dialog, nullptr);
  const TavVector2D home = dialog->getUIPosition();
  menu->openProfileDeleteDialog(home.x + 300.0f, home.y + 100.0f);
  EXPECT_FLOAT_EQ(dialog->getScale().x, 0.1f);
  EXPECT_EQ(heading->getColor().a, 0);
  EXPECT_FALSE(yes->isEnabled());
  const struct {
    float x, y, scale;
  } steps[] = {{240, 40, 0.1f}, {180, 0, 0.1f}, {120, 0, 0.1f}, {60, 0, 0.325f}, {0, 0, 1.0f}};
  for (const auto& s : steps) {
    menu->animateDeleteDialog(0.1f);
    EXPECT_NEAR(dialog->getPosition().x, s.x, 1e-3);
    EXPECT_NEAR(dialog->getPosition().y, s.y, 1e-3);
    EXPECT_NEAR(dialog->getScale().x, s.scale, 1e-4);
    EXPECT_EQ(heading->getColor().a, 0);
  }
  EXPECT_EQ(dialog->getColor().a, 255);  // scale 1 is opaque
  // At home: the texts gain 20 a frame; the buttons wake on the frame that finds them opaque.
  int frames = 0;
  while (!yes->isEnabled() && frames < 50) {
    menu->animateDeleteDialog(0.1f);
    ++frames;
  }
  EXPECT_EQ(frames, 14);  // 20, 40, ..., 240 (12 frames), 255, then the frame that finds it opaque
  EXPECT_EQ(heading->getColor().a, 255);
  EXPECT_TRUE(menu->actor("ProfileDeleteLayer", "menuBtn_NO")->isEnabled());

  // From the left of and above its home the dialog is home at once.
  menu->openProfileDeleteDialog(home.x - 50.0f, home.y - 20.0f);
  menu->animateDeleteDialog(0.016f);
  EXPECT_FLOAT_EQ(dialog->getPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(dialog->getPosition().y, 0.0f);
}

// The back action over the profile popup: with the delete question open it answers "No" (the
// question goes, the popup stays), then it presses the popup's "OK"; each time the back hook is
// emptied. Outside the idle phase it does nothing.
TEST_F(MainMenuProfilesTest, TheBackActionAnswersNoToTheDeleteQuestionThenClosesTheProfilePopup) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->setMenuPhase(1);
  menu->event("showProfiles");
  menu->selectProfileSlot(1);
  menu->command("enableLayer", "ProfileDeleteLayer");
  UILayer* ask = menu->getUIManager()->getLayer(wide("ProfileDeleteLayer"));
  ASSERT_NE(ask, nullptr);
  ASSERT_TRUE(ask->isActive() && ask->isVisible());
  menu->actor("ProfileDeleteLayer", "menuBtn_NO")->setEnabled(true);

  setBackHook(&MainMenu::backHandler, menu);
  EXPECT_TRUE(runBackHook());
  EXPECT_EQ(getBackHook(), nullptr);
  menu->update(0.016f);
  EXPECT_FALSE(ask->isActive() && ask->isVisible());
  EXPECT_NE(menu->getPopupLayer(), nullptr);

  // "OK" closes the popup, which keeps the name typed into a slot.
  const int slot = profile()->getCurrentProfileIndex();
  ASSERT_NE(field(menu, slot), nullptr);
  field(menu, slot)->setText(wide("Ivy"));
  menu->actor("ProfileLayer", "closeButton")->setEnabled(true);
  setBackHook(&MainMenu::backHandler, menu);
  EXPECT_TRUE(runBackHook());
  EXPECT_EQ(getBackHook(), nullptr);
  menu->update(0.016f);
  EXPECT_EQ(name(slot), "Ivy");

  menu->setMenuPhase(0);
  EXPECT_FALSE(menu->onBackKey());
}

TEST_F(MainMenuProfilesTest, TheDeleteDialogOpensAtTheButtonThroughTheLayerCommand) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->event("showProfiles");
  menu->selectProfileSlot(1);
  const TavVector2D button = menu->actor("ProfileLayer", "deleteButton")->getUIPosition();
  menu->command("enableLayer", "ProfileDeleteLayer");
  UIActor* dialog = menu->actor("ProfileDeleteLayer", "profile_delete_dialog");
  EXPECT_FLOAT_EQ(dialog->getPosition().x + dialog->getUIPosition().x, button.x);
  EXPECT_FLOAT_EQ(dialog->getPosition().y + dialog->getUIPosition().y, button.y);
  // While the dialog is open the popup's update animates it and leaves the brackets.
  const float bracket = menu->actor("ProfileLayer", "profileselect_parenth_left")->getUIPosition().y;
  menu->animateProfilePopup(0.1f);
  EXPECT_FLOAT_EQ(menu->actor("ProfileLayer", "profileselect_parenth_left")->getUIPosition().y, bracket);
  EXPECT_LT(std::fabs(dialog->getPosition().x), std::fabs(button.x - dialog->getUIPosition().x));
}

TEST_F(MainMenuProfilesTest, ChoosingALanguageStoresItAndLoadsItsTexts) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->setFirstRun(true);
  menu->command("setLanguage", "DE");
  EXPECT_EQ(narrow(profile()->getLanguage()), "DE");
  EXPECT_EQ(narrow(ResourceManager::getInstance()->getLanguagePath()), "Loc/DE/");
  TavWString text;
  StringManager::getInstance()->getString(wide("popup_yes"), text);
  EXPECT_EQ(narrow(text), "Ja");
  EXPECT_FALSE(menu->isFirstRun());
  EXPECT_EQ(narrow(menu->getPopupLayerName()), "HelpfulTipsLayer");
  EXPECT_FALSE(menu->actor("LanguageSelectLayer", "panel")->getLayer()->isActive());
  EXPECT_TRUE(ProfileManager::isProfileLoaded() || profile()->load());  // the file was written

  // A code that names no shipped language falls back to the default, logged.
  LogCapture log;
  menu->command("setLanguage", "../../etc");
  EXPECT_EQ(narrow(profile()->getLanguage()), "US");
  EXPECT_EQ(narrow(ResourceManager::getInstance()->getLanguagePath()), "Loc/US/");
  StringManager::getInstance()->getString(wide("popup_yes"), text);
  EXPECT_EQ(narrow(text), "Yes");
  EXPECT_TRUE(menu->actor("OptionsLayer", "panel")->getLayer()->isActive());  // not a first run: the options again
}

}  // namespace

namespace {

// The menu's entries and welcome line over the language tables of the sample data.
class MainMenuLanguageTest : public MainMenuProfilesTest {
protected:
  void SetUp() override {
    MainMenuProfilesTest::SetUp();
    m_data.write("States/MainMenuPart1.xml",
                 "<TAV><Include file=\"States/MainMenuPopups.xml\"/>"
                 "<UIManager id=\"MainMenu\" loadAll=\"true\"><UIInclude id=\"MenuPopups\"/>"
                 "<UIStyle id=\"string_table\"><UIAttribute name=\"Welcome\" value=\"Hello, \"/>"
                 "<UIAttribute name=\"Tamsel\" value=\"guest\"/><UIAttribute name=\"welcome_suffix\" value=\".\"/></UIStyle>"
                 "<UILayer id=\"GameLayer\">"
                 "<UIActor id=\"menuBtn_Play\" class=\"UIActorText\" position=\"752,303\" text=\"menu_play\" tooltip=\"menu_play_tooltip\"/>"
                 "<UIActor id=\"menuBtn_Options\" class=\"UIActorText\" position=\"752,483\" text=\"menu_options\"/>"
                 "<UIActor id=\"welcome\" class=\"UIActorText\" position=\"272,470\"/>"
                 "<UIActor id=\"storybook\" class=\"UIActorText\" position=\"272,262\"/>"
                 "</UILayer><UILayer id=\"CursorLayer\"/><UILayer id=\"LoadingLayer\"/>"
                 "</UIManager></TAV>");
    m_data.write("Loc/US/txtUI/menu.str", profilesSourceFile("data/Loc/US/txtUI/menu.str"));
    m_data.write("Loc/DE/txtUI/menu.str", profilesSourceFile("data/Loc/DE/txtUI/menu.str"));
  }
  static std::string text(TestMenu* menu, const char* id) {
    auto* actor = dynamic_cast<UIActorText*>(menu->actor("GameLayer", id));
    return actor ? narrow(actor->getText()) : "(none)";
  }
};

TEST_F(MainMenuLanguageTest, TheOptionsLanguageChoiceShowsTheMenuInThatLanguageAndBack) {
  ResourceManager::getInstance()->setLanguagePath(wide("Loc/US/"));
  ResourceManager::getInstance()->loadPackage(wide("txtUI"), false, false);
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  profile()->setProfileName(wide("Odile"));
  menu->setFirstRun(false);
  menu->command("setLanguage", "US");
  EXPECT_EQ(text(menu, "menuBtn_Play"), "Play");
  EXPECT_EQ(text(menu, "welcome"), "Welcome, Odile!");
  EXPECT_EQ(text(menu, "storybook"), "The Lamplighter's Harbour");

  menu->command("setLanguage", "DE");
  EXPECT_EQ(text(menu, "menuBtn_Play"), "Spielen");
  EXPECT_EQ(text(menu, "menuBtn_Options"), "Optionen");
  EXPECT_EQ(text(menu, "welcome"), "Willkommen, Odile!");
  EXPECT_EQ(text(menu, "storybook"), "Der Hafen des Laternenanz\xC3\xBCnders");
  TavWString tooltip;
  ASSERT_TRUE(StringManager::getInstance()->getString(menu->actor("GameLayer", "menuBtn_Play")->getAttribute("tooltip")->m_value, tooltip));
  EXPECT_EQ(narrow(tooltip), "Spielt die Geschichte dort weiter, wo du aufgeh\xC3\xB6rt hast");
  // An unnamed player is greeted in the language too.
  profile()->setProfileName(TavWString());
  menu->updateWelcomeText();
  EXPECT_EQ(text(menu, "welcome"), "Willkommen, Reisender!");

  menu->command("setLanguage", "US");
  EXPECT_EQ(text(menu, "menuBtn_Play"), "Play");
  EXPECT_EQ(text(menu, "welcome"), "Welcome, traveller!");
}

// The first run names an unnamed player before it asks for the language: the English word given
// then becomes the German one when German is chosen, and back; a name of the player's own stays.
TEST_F(MainMenuLanguageTest, TheNameGivenBeforeTheLanguageWasChosenFollowsTheLanguage) {
  ResourceManager::getInstance()->setLanguagePath(wide("Loc/US/"));
  ResourceManager::getInstance()->loadPackage(wide("txtUI"), false, false);
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  profile()->setProfileName(TavWString());
  menu->setFirstRun(true);
  menu->enableMenuButtons();
  ASSERT_EQ(narrow(profile()->getProfileName()), "traveller");
  menu->command("setLanguage", "DE");
  EXPECT_EQ(narrow(profile()->getProfileName()), "Reisender");
  EXPECT_EQ(text(menu, "welcome"), "Willkommen, Reisender!");
  ASSERT_TRUE(profile()->load());  // the stored profile holds the new name
  EXPECT_EQ(narrow(profile()->getProfileName()), "Reisender");
  menu->command("setLanguage", "US");
  EXPECT_EQ(narrow(profile()->getProfileName()), "traveller");

  profile()->setProfileName(wide("Reisender Tom"));
  menu->command("setLanguage", "DE");
  EXPECT_EQ(narrow(profile()->getProfileName()), "Reisender Tom");
}

// The story book, laid out once at the start in English, reads German as soon as German is chosen
// in the options (laid out for its three fonts at the change, as the intro lays out the first),
// and English again after the way back.
TEST_F(MainMenuLanguageTest, TheStoryBookFollowsALanguageChosenInTheOptions) {
  std::string book = "<TAV><UIManager id=\"StoryBook\"><UILayer id=\"GameLayer\" visible=\"true\">";
  for (const char* side : {"leftpage", "rightpage"}) {
    for (int k = 1; k <= 15; ++k) book += "<UIActor id=\"" + std::string(side) + std::to_string(k) + "\" class=\"UIActorText\"/>";
  }
  book += "</UILayer><UILayer id=\"CursorLayer\"/></UIManager></TAV>";
  m_data.write("States/StoryBook.xml", book);
  m_data.write("Books/Story/Full.xml", "<Book><chapter name=\"The Lamplighter\"><page>Night fell.</page></chapter></Book>");
  m_data.write("Loc/DE/Books/Story/Full.xml",
               "<Book><chapter name=\"Der Laternenanz\xC3\xBCnder\"><page>Die Nacht kam.</page></chapter></Book>");
  ResourceManager* resources = ResourceManager::getInstance();
  resources->setLanguagePath(wide("Loc/US/"));
  resources->loadPackage(wide("txtUI"), false, false);
  // As the intro does: the book's package for the run, laid out before the menu comes.
  resources->loadPackage(wide("Books/Story"), false, false);
  booklayout::releaseCache();
  StoryBook::prelayoutStoryBook();
  ASSERT_TRUE(booklayout::isCacheFilled());
  ASSERT_EQ(narrow(booklayout::cacheSlot(0)->lines[1]), "     The Lamplighter");

  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->setFirstRun(false);
  const auto openBook = [this]() {
    auto* opened = dynamic_cast<StoryBook*>(gm()->pushState(hashString("StoryBook"), wide("belowstate"), TavWString()));
    frames(3);
    EXPECT_EQ(sm()->getCurrentState(), opened);
    std::string lines;
    for (int k = 0; opened && k < 4; ++k) {
      if (UIActorText* line = opened->getLineActor(k)) lines += narrow(line->getResolvedText()) + "|";
    }
    gm()->popStates(1);
    frames(3);
    return lines;
  };
  EXPECT_EQ(openBook(), "\n|     The Lamplighter|\n|Night fell.|");

  menu->command("setLanguage", "DE");
  // Laid out again with the language, as at the start: the book opens without laying it out.
  ASSERT_TRUE(booklayout::isCacheFilled());
  EXPECT_EQ(narrow(booklayout::cacheSlot(2)->lines[1]), "     Der Laternenanz\xC3\xBCnder");
  EXPECT_EQ(openBook(), "\n|     Der Laternenanz\xC3\xBCnder|\n|Die Nacht kam.|");

  menu->command("setLanguage", "US");
  EXPECT_EQ(openBook(), "\n|     The Lamplighter|\n|Night fell.|");
  booklayout::releaseCache();
}

TEST_F(MainMenuLanguageTest, WithoutTheLanguageTablesTheWelcomeComesFromTheScreensStringTable) {
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  profile()->setProfileName(TavWString());
  menu->updateWelcomeText();
  EXPECT_EQ(text(menu, "welcome"), "Hello, guest.");
}

// A string table broken in the middle (a line cut short): its texts show as their "#key#"
// markers, and the table is named in an ERROR line on the error output (stderr).
TEST_F(MainMenuLanguageTest, ABrokenStringTableIsNamedAndItsTextsKeepTheirMarkers) {
  const std::string whole = profilesSourceFile("data/Loc/DE/txtUI/menu.str");
  const size_t cut = whole.find("<String id=\"menu_options\"");
  ASSERT_NE(cut, std::string::npos);
  m_data.write("Loc/DE/txtUI/menu.str", whole.substr(0, cut + 20) + "\n" + whole.substr(cut));
  ResourceManager::getInstance()->setLanguagePath(wide("Loc/US/"));
  ResourceManager::getInstance()->loadPackage(wide("txtUI"), false, false);
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->setFirstRun(false);
  LogCapture log;
  menu->command("setLanguage", "DE");
  // The entries before the break are read; from the break on the markers show.
  EXPECT_EQ(text(menu, "menuBtn_Play"), "Spielen");
  EXPECT_EQ(text(menu, "menuBtn_Options"), "#menu_options#");
  EXPECT_NE(log.debugger().find("ERROR: XML txtUI/menu.str: "), std::string::npos) << log.debugger();
}

// Every text and tooltip key of the sample menu is in both languages' menu tables, and the
// tables hold the same keys.
TEST(MainMenuSampleTexts, EveryKeyOfTheMenuIsTranslated) {
  const std::string menu = profilesSourceFile("data/States/MainMenuPart1.xml");
  const std::string us = profilesSourceFile("data/Loc/US/txtUI/menu.str");
  const std::string de = profilesSourceFile("data/Loc/DE/txtUI/menu.str");
  ASSERT_FALSE(menu.empty());
  std::vector<std::string> keys;
  for (const char* attribute : {" text=\"", " tooltip=\""}) {
    for (size_t at = menu.find(attribute); at != std::string::npos; at = menu.find(attribute, at + 1)) {
      const size_t from = at + std::strlen(attribute);
      const std::string key = menu.substr(from, menu.find('"', from) - from);
      if (!key.empty() && key[0] != '$' && key != "game_title") keys.push_back(key);
    }
  }
  EXPECT_GE(keys.size(), 12u);  // the six entries' texts and tooltips
  for (const std::string& key : keys) {
    EXPECT_NE(us.find("id=\"" + key + "\""), std::string::npos) << key;
    EXPECT_NE(de.find("id=\"" + key + "\""), std::string::npos) << key;
  }
  size_t usCount = 0, deCount = 0;
  for (size_t at = us.find("<String id="); at != std::string::npos; at = us.find("<String id=", at + 1)) ++usCount;
  for (size_t at = de.find("<String id="); at != std::string::npos; at = de.find("<String id=", at + 1)) ++deCount;
  EXPECT_EQ(usCount, deCount);
}

}  // namespace

// A first run whose profile file could not be read says, in the language just chosen, the name
// it was kept under and the folder it lies in, so that the player can find it.
TEST_F(MainMenuProfilesTest, TheKeptProfileIsNamedWithItsFolderInTheChosenLanguage) {
  m_data.write("Loc/US/txtUI/save.str", profilesSourceFile("data/Loc/US/txtUI/save.str"));
  m_data.write("Loc/DE/txtUI/save.str", profilesSourceFile("data/Loc/DE/txtUI/save.str"));
  m_user.write("WendrickVN.per", "{\"fullscreen\":0}0123456789ABCDEF0123456789ABCDEF");
  LogCapture log;
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->setFirstRun(true);
  menu->command("setLanguage", "DE");
  ASSERT_EQ(narrow(menu->getPopupLayerName()), "ProfileKeptLayer");
  auto* text = dynamic_cast<UIActorText*>(menu->actor("ProfileKeptLayer", "kept_text"));
  ASSERT_NE(text, nullptr);
  const std::string shown = narrow(text->getText());
  const std::string prefix = "Er wurde als \xE2\x80\x9EWendrickVN.per.unreadable-";
  EXPECT_EQ(shown.rfind(prefix, 0), 0u) << shown;
  const std::string ending = "\xE2\x80\x9C aufbewahrt.\nEin neues Spiel beginnt.\nOrdner: \xE2\x80\x9E" + m_user.path() +
                             "/\xE2\x80\x9C";
  ASSERT_GE(shown.size(), ending.size()) << shown;
  EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending) << shown;
}

namespace {

// Every open of a new file for the profile fails as in a folder that may not be written to.
bool refuseProfileFolder(FileOperation operation, const TavWString& path) {
  if (operation != FileOperation::OpenUnnamed || narrow(path).find("WendrickVN.per") == std::string::npos) return false;
  errno = EACCES;
  return true;
}

// A language chosen while the profile cannot be saved: the notice speaks the chosen language.
TEST_F(MainMenuProfilesTest, ASaveThatFailsAtALanguageChangeIsToldInTheChosenLanguage) {
  m_data.write("Loc/US/txtUI/save.str", profilesSourceFile("data/Loc/US/txtUI/save.str"));
  m_data.write("Loc/DE/txtUI/save.str", profilesSourceFile("data/Loc/DE/txtUI/save.str"));
  ResourceManager::getInstance()->setLanguagePath(wide("Loc/US/"));
  ResourceManager::getInstance()->loadPackage(wide("txtUI"), false, false);
  TestMenu* menu = menuOnStack();
  ASSERT_NE(menu, nullptr);
  menu->setFirstRun(false);
  LogCapture log;
  setFileFaultHook(&refuseProfileFolder);
  menu->command("setLanguage", "DE");
  setFileFaultHook(nullptr);
  const std::string boxes = log.messageBoxes();
  EXPECT_NE(boxes.find("Dein Spiel konnte nicht gespeichert werden"), std::string::npos) << boxes;
  EXPECT_EQ(boxes.find("Your game could not be saved"), std::string::npos) << boxes;
}

}  // namespace
