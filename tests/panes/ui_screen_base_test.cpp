// Screens: layers and controllers from "UILayers" (duplicates, inheritance and its loops, the
// loading screen), texts with numeric variables, the screens' string table, the sound
// configuration, element readers, connections, and suspend and resume with loading layers.
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/panes/PanesModule.h"
#include "engine/panes/UIScreenBase.h"
#include "tests/support/LogCapture.h"
#include "tests/panes/PanesTestText.h"

namespace {

void* screenBuffer(const std::string& text) {
  void* data = allocateResourceBuffer(text.size());
  std::memcpy(data, text.data(), text.size());
  return data;
}

// A screen that reads its own XML resource.
class TestScreen : public UIScreenBase {
public:
  // The resource must already be loaded, because its root element is read here. Without a state
  // element the screen still has its resource but no element to read strings from.
  void useResource(XmlResource* resource, bool withStateElement) {
    setXMLResource(resource);
    m_pXMLStateElement = withStateElement ? resource->getRootElement() : nullptr;
  }
};

// Each oddity feeds a check. Menu appears twice in Main and again in Shared. NoArc has no arcFile,
// MissingArc names an archive that is not registered, Bare has no actors, and SameCtrl reuses the
// controller id MenuCtrl. Shared and Loop inherit from each other, and Lost inherits from an id
// that does not exist. Changing an entry means recounting the layers and controllers expected
// below.
const char* const kScreenXml =
    "<UILayers id='Main' inheritsFrom='Shared'>"
    "  <UILayer id='Menu' arcFile='Panes/screen_test.arc' layout='menu'>"
    "    <UIActor id='MenuCtrl'>"
    "      <UIGxActor pane='P_title' id='Title' class='GxActorUIText' locID='TITLE'/>"
    "      <UIGxActor pane='P_none' id='NoText' class='GxActorUIText' locID='MISSING'/>"
    "    </UIActor>"
    "  </UILayer>"
    "  <UILayer id='Menu' arcFile='Panes/screen_test.arc' layout='again'><UIActor id='Other'/></UILayer>"
    "  <UILayer id='NoArc' layout='x'><UIActor id='NoArcCtrl'/></UILayer>"
    "  <UILayer id='MissingArc' arcFile='Panes/none.arc' layout='x'/>"
    "  <UILayer id='Bare' arcFile='Panes/screen_test.arc' layout='bare'/>"
    "  <UILayer id='SameCtrl' arcFile='Panes/screen_test.arc' layout='x'><UIActor id='MenuCtrl'/></UILayer>"
    "</UILayers>"
    "<UILayers id='Shared' inheritsFrom='Loop'>"
    "  <UILayer id='Menu' arcFile='Panes/screen_test.arc' layout='inherited'><UIActor id='X'/></UILayer>"
    "  <UILayer id='LoadingScreen' arcFile='Panes/screen_test.arc' layout='loading'>"
    "    <UIActor id='LoadingScreen'/>"
    "  </UILayer>"
    "</UILayers>"
    "<UILayers id='Loop' inheritsFrom='Shared'/>"
    "<UILayers id='Lost' inheritsFrom='Nowhere'/>"
    "<Connections ActorID='MenuCtrl'>"
    "  <Connection senderID='Title' signal='clicked' receiverID='NoText' slot='goToScreen()' nextScreen='Play'/>"
    "</Connections>"
    "<Sound volume='0.8'><Master value='1.0'/>"
    "  <Groups><Group id='Music' file='Music.brsar'/><Group id='Effects' file=''/><Group file='x'/></Groups>"
    "  <Sound3D rolloff='2'><Listener id='L1' x='1'/><Listener id='L2'/></Sound3D>"
    "</Sound>";

class UIScreenBaseTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Once per program: another suite of this test program may have started the modules.
    if (!FactoryManager::getInstance()->isRegistered(hashString("DataResource"))) {
      initResourceModule();
      initPlatformModule();
    }
    // Must match the <TAV> element that SetUp and loadStringsText wrap around their texts.
    XmlResource::setRootElementName(TavWString("TAV"));
  }
  void SetUp() override {
    initPanesModule();
    // The table is static, so strings read by an earlier test would otherwise still be there and
    // loadStrings would read nothing.
    UIScreenBase::releaseStrings();
    const std::string arc("ARC");
    // Three bytes are enough: the tests need the archive to be found under this path and do not
    // look at its contents.
    ResourceManager::getInstance()->assignData(TavWString("Panes/screen_test.arc"), screenBuffer(arc), arc.size());
    const std::string text = std::string("<TAV>") + kScreenXml + "</TAV>";
    ASSERT_TRUE(xml.load(screenBuffer(text), text.size()));
  }
  void TearDown() override {
    UIScreenBase::releaseStrings();
    shutdownPanesModule();
  }
  const TiXmlElement* element(const char* type, const char* id) {
    return xml.getElement(TavWString(type), TavWString(id));
  }
  // Replaces the strings file for the running test. The old resource is unloaded first so that the
  // new text takes its place. A failed assertion here leaves only this helper, not the calling
  // test.
  void loadStringsText(const std::string& body) {
    const std::string text = "<TAV>" + body + "</TAV>";
    ResourceManager::getInstance()->unloadResource(TavWString(UIScreenBase::kStringsFile));
    ASSERT_NE(nullptr, ResourceManager::getInstance()->assignData(TavWString(UIScreenBase::kStringsFile),
                                                                  screenBuffer(text), text.size()));
  }

  // A fixture member, so it outlives the screens, which are locals of the tests and keep pointers
  // into it.
  XmlResource xml;
};

// Follows inheritsFrom from Main to Shared to Loop and back to Shared, which would never end if
// the chain were not cut. Faulty entries are logged and skipped, and the rest of the screen is
// still built.
TEST_F(UIScreenBaseTest, LayersDuplicatesInheritanceAndLoops) {
  TestScreen screen;
  screen.useResource(&xml, true);
  LogCapture log;
  screen.initUILayers(element("UILayers", "Main"));
  EXPECT_TRUE(log.contains("Duplicate key encountered (Menu)"));  // own and inherited duplicate
  EXPECT_TRUE(log.contains(".arc filename is NULL for UILayer id='NoArc' and layout='x'"));
  EXPECT_TRUE(log.contains("TW GxActorUI: Unable to find resource (.arc file) 'Panes/none.arc'"));
  EXPECT_TRUE(log.contains("TW GxActorUI: no UIActors for UILayer id='Bare'"));
  EXPECT_TRUE(log.contains("Duplicate key encountered in XML"));
  EXPECT_TRUE(log.contains("the chain is cut"));

  for (const char* id : {"Menu", "Bare", "SameCtrl", "LoadingScreen"}) EXPECT_NE(nullptr, screen.findLayer(TavWString(id))) << id;
  for (const char* id : {"NoArc", "MissingArc"}) EXPECT_EQ(nullptr, screen.findLayer(TavWString(id))) << id;
  // Menu, Bare and SameCtrl come from Main and LoadingScreen from Shared. A layer without actors
  // still counts, while the two without a usable archive do not.
  EXPECT_EQ(4u, screen.getLayers().size());
  EXPECT_EQ(2u, screen.getControllers().size());  // MenuCtrl and LoadingScreen
  GxUIBaseController* menu = screen.findController(TavWString("MenuCtrl"));
  ASSERT_NE(nullptr, menu);
  // SameCtrl names a MenuCtrl too, but the controller stays with the layer that defined it first.
  EXPECT_EQ(screen.findLayer(TavWString("Menu")), menu->getLayer());
  EXPECT_NE(nullptr, menu->findPane(TavWString("Title")));
  // The loading screen is inherited from Shared, so this also shows that inherited layers get
  // their controllers.
  EXPECT_TRUE(screen.isLoadingScreenLoaded());
  EXPECT_EQ(screen.findController(TavWString("LoadingScreen")), screen.getLoadingController());

  TestScreen other;
  other.useResource(&xml, true);
  log.clear();
  other.initUILayers(element("UILayers", "Lost"));
  EXPECT_TRUE(log.contains("Warning: can't find the inherited element: inheritFrom=\"Nowhere\""));
}

// The table is filled at most once until it is released, whichever screen asks first. Later calls,
// also from other screens, leave it alone.
TEST_F(UIScreenBaseTest, StringsAreReadOnceAndFillTextPanes) {
  loadStringsText(
      "<Strings><String id='TITLE' text='\\nLantern'/><String id='TITLE' text='second'/>"
      "<String id='COUNT' text='%{var1} apple%{s1}, total %{var2}.'/>"
      "<String id='PLURAL' text='%{s2} only'/></Strings>");
  TestScreen first;  // without a state element: reads nothing, yet marks the table read
  first.loadStrings();
  EXPECT_TRUE(UIScreenBase::areStringsLoaded());
  TestScreen screen;
  screen.useResource(&xml, true);
  screen.loadStrings();
  // This screen does have a state element, but the first screen already marked the table as read,
  // so TITLE was not stored and the lookup gives empty text.
  EXPECT_EQ("", utf8(UIScreenBase::getString(TavWString("TITLE"))));

  // Clears the mark as well as the strings, so the next loadStrings really reads the file.
  UIScreenBase::releaseStrings();
  LogCapture log;
  screen.loadStrings();
  EXPECT_TRUE(log.contains("TW stringFind returned index 0"));
  EXPECT_TRUE(log.contains("TW: duplicate string in Strings.xml:   TITLE  --> second"));
  EXPECT_TRUE(log.contains("*** NO <Strings id='Menu'> defined in Strings.xml"));
  // The file holds a backslash and an n, which become a real newline even at the very start of the
  // text. The first TITLE wins over the second.
  EXPECT_EQ("\nLantern", utf8(UIScreenBase::getString(TavWString("TITLE"))));

  // %{var1} and %{var2} take the two values, and %{s1} becomes an s unless value1 is 1: with 3 and
  // 0, COUNT gives "3 apples, total 0.". In PLURAL the %{s2} marker stays in the text as written.
  struct Case {
    uint32_t value1, value2;
    const char* id;
    const char* expected;
  } cases[] = {
      {1, 7, "COUNT", "1 apple, total 7."},
      {3, 0, "COUNT", "3 apples, total 0."},
      {5, 1, "PLURAL", "%{s2} only"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, utf8(UIScreenBase::translateWithValues(TavWString(c.id), c.value1, c.value2))) << c.id;
  }

  // Texts are looked up by locID while the panes are filled, so the string table has to be loaded
  // before this call.
  screen.initUILayersAndTexts(element("UILayers", "Main"));
  GxUIBaseController* menu = screen.findController(TavWString("MenuCtrl"));
  ASSERT_NE(nullptr, menu);
  // The cast relies on class='GxActorUIText' in the XML; findPane itself returns a more general
  // pane type.
  auto* title = static_cast<GxActorUIText*>(menu->findPane(TavWString("Title")));
  EXPECT_EQ("\nLantern", utf8(title->getText()));
  EXPECT_EQ("", utf8(static_cast<GxActorUIText*>(menu->findPane(TavWString("NoText")))->getText()));
}

// Counts the init hooks a screen runs.
class HookScreen : public UIScreenBase {
public:
  void onInitHook2() override { hooks += "2"; }
  void onInitHook3() override { hooks += "3"; }
  // When this returns true, initScreen skips both hooks.
  bool handlesInit() override { return handles; }
  std::string hooks;
  bool handles = false;
};

// The hooks append their digit to one string, so "23" proves both that each ran once and that they
// ran in this order. The second initScreen must leave the string unchanged.
TEST_F(UIScreenBaseTest, InitScreenHidesNoHomeAndRunsTheHooksUnlessHandled) {
  TiXmlDocument doc;
  doc.Parse("<UILayers><UILayer id='L' arcFile='Panes/screen_test.arc' layout='l'><UIActor id='NoHome'/></UILayer>"
            "</UILayers>");
  HookScreen screen;
  screen.initUILayers(doc.RootElement());
  ASSERT_NE(nullptr, screen.findController(TavWString("NoHome")));
  EXPECT_TRUE(screen.getPopOnLeave());
  screen.initScreen();
  EXPECT_TRUE(screen.findController(TavWString("NoHome"))->isHidden());
  EXPECT_EQ("23", screen.hooks);
  screen.handles = true;
  screen.initScreen();
  EXPECT_EQ("23", screen.hooks);
  EXPECT_EQ(30u, screen.getSystemTextIDs().size());
  EXPECT_EQ("Rotation", utf8(screen.getSystemTextIDs()[29]));
}

// Attributes of <Sound>, child elements with a value and the attributes of <Sound3D> all end up in
// one map: volume under its attribute name, Master under its tag name. Groups and listeners are
// kept in separate lists.
TEST_F(UIScreenBaseTest, SoundConfigurationAndElementReaders) {
  TestScreen screen;
  LogCapture log;
  screen.loadSoundConfig(nullptr);
  EXPECT_TRUE(log.contains("MQ: (WARNING) <Sound> tag doesn't exist."));
  screen.loadSoundConfig(element("Sound", ""));
  const UIScreenBase::ParamMap& params = screen.getSoundParams();
  EXPECT_EQ("0.8", utf8(params.find(TavWString("volume"))->value));
  EXPECT_EQ("1.0", utf8(params.find(TavWString("Master"))->value));
  EXPECT_EQ("2", utf8(params.find(TavWString("rolloff"))->value));
  // The XML has three groups, but the one without an id is left out.
  ASSERT_EQ(2u, screen.getSoundGroups().size());
  EXPECT_EQ("Music.brsar", utf8(screen.getSoundGroups()[0].file));
  EXPECT_EQ("ZRTEnglish.brsar", utf8(screen.getSoundGroups()[1].file));
  // Each listener has a parameter map of its own, in document order, so x='1' belongs to the
  // first.
  ASSERT_EQ(2u, screen.getListenerParams().size());
  EXPECT_EQ("1", utf8(screen.getListenerParams()[0]->find(TavWString("x"))->value));

  TiXmlDocument doc;
  doc.Parse("<E><Speed>2.5</Speed><Count>42</Count><Empty/></E>");
  EXPECT_FLOAT_EQ(2.5f, UIScreenBase::readFloatChild(doc.RootElement(), "Speed"));
  EXPECT_EQ(42, UIScreenBase::readIntChild(doc.RootElement(), "Count"));
  EXPECT_EQ(0, UIScreenBase::readIntChild(doc.RootElement(), "Empty"));
  log.clear();
  // An empty and a missing element both read as 0; only the log tells them apart, hence the clear
  // just before.
  EXPECT_EQ(0, UIScreenBase::readIntChild(doc.RootElement(), "Missing"));
  EXPECT_TRUE(log.contains("Expected text element Missing not found"));
}

TEST_F(UIScreenBaseTest, ControllersConnectionsAndLoadingLayers) {
  TestScreen screen;
  screen.useResource(&xml, true);
  screen.initUILayers(element("UILayers", "Main"));
  // Connections refer to controllers and panes by id, so the layers have to be built first. The
  // entry for Title stores its nextScreen in that pane.
  screen.loadConnections(element("Connections", ""));
  GxUIBaseController* menu = screen.findController(TavWString("MenuCtrl"));
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ("Play", utf8(menu->findPane(TavWString("Title"))->getNextScreen()));

  screen.hideAllControllers();
  EXPECT_TRUE(menu->isHidden());
  screen.showController(TavWString("MenuCtrl"));
  EXPECT_FALSE(menu->isHidden());
  LogCapture log;
  // Unknown ids must do no harm. The two show calls log the id they could not find; for the hide
  // call it is enough that it returns.
  screen.showController(TavWString("Nope"));
  screen.showControllerPane(TavWString("Nope"), TavWString("Title"));
  screen.hideController(TavWString("Nope"));
  EXPECT_TRUE(log.contains("TW unable to show UIBaseController 'Nope'"));
  EXPECT_TRUE(log.contains("TW unable to show UIBaseController->actor 'Nope'->'Title'"));

  // The loading-screen layer is shared: resume gives it to the GraphicsManager as a loading layer.
  screen.addSharedLayer(TavWString("LoadingScreen"));
  GraphicsManager* graphics = GraphicsManager::getInstance();
  screen.addLayersToGraphics();
  screen.suspend(false);
  screen.resume();
  // Of the four layers only the shared one is handed over as a loading layer.
  ASSERT_EQ(1u, graphics->getLoadingLayers().size());
  EXPECT_EQ(screen.findLayer(TavWString("LoadingScreen")), graphics->getLoadingLayers().begin()->value);
  // Empties the manager's list before the screen unloads the layer, so no entry is left for a
  // layer the screen no longer has.
  graphics->clearLoadingLayers();
  screen.unloadShared();
  EXPECT_EQ(nullptr, screen.findLayer(TavWString("LoadingScreen")));
  // The manager is a singleton; destroying it keeps the layers added here out of later tests.
  GraphicsManager::destroyInstance();
}

}  // namespace
