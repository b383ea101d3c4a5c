// The engine state base: the loading screen from the base XML, "UILayers" with "inheritFrom",
// hidden layers, the state's own layers joining the GraphicsManager when loading ends, the
// loading-screen update, the sound description and the element readers.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/Kernel.h"
#include "engine/kernel/StateManager.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/GxUIBaseController.h"
#include "engine/scene/state/StateBase.h"
#include "tests/scene/state/StateTestSupport.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"

using state_test::assign;
using state_test::utf8;

namespace {

// The layers in baseXml spell this same path out as a literal, so a change here has to be made
// there as well.
const char* const kArc = "Panes/state_test.arc";

// A base XML whose loading screen is the group "Base" with what it inherits.
std::string baseXml(const std::string& loadingActorId) {
  // Followed from "Base", the groups run Base, Shared, Loop and back to Shared, which is the
  // cycle. "Menu" stands in both Base and Shared with different layouts and controllers, so a test
  // can tell which one was kept. "Cursor" and "Own" lie outside the chain and are loaded only when
  // a test asks for them.
  return "<State id='StateBase'><UILayers id='Base' inheritFrom='Shared'>"
         "  <UILayer id='Menu' arcFile='Panes/state_test.arc' layout='own-menu'><UIActor id='OwnCtrl'/></UILayer>"
         "  <UILayer id='LoadingScreen' arcFile='Panes/state_test.arc' layout='loading'>"
         "    <UIActor id='" + loadingActorId + "'>"
         "      <UIGxActor pane='P_l1' id='Line1' class='GxActorUIText'/>"
         "      <UIGxActor pane='P_l2' id='Line2' class='GxActorUIText'/>"
         "    </UIActor></UILayer>"
         "  <UILayer id='Hidden' arcFile='Panes/state_test.arc' layout='hidden' visible='false'/>"
         "  <UILayer id='Shown' arcFile='Panes/state_test.arc' layout='shown' visible='False'/>"
         "</UILayers></State>"
         "<UILayers id='Shared' inheritFrom='Loop'>"
         "  <UILayer id='Menu' arcFile='Panes/state_test.arc' layout='inherited-menu'><UIActor id='Lost'/></UILayer>"
         "  <UILayer id='Extra' arcFile='Panes/state_test.arc' layout='inherited-extra'><UIActor id='ExtraCtrl'/></UILayer>"
         "</UILayers>"
         "<UILayers id='Loop' inheritFrom='Shared'/>"
         "<UILayers id='Cursor'>"
         "  <UILayer id='Pointer' arcFile='Panes/state_test.arc' layout='pointer'><UIActor id='CursorLayer'/></UILayer>"
         "</UILayers>"
         "<UILayers id='Own' inheritFrom='Nowhere'>"
         "  <UILayer id='Game' arcFile='Panes/state_test.arc' layout='game'><UIActor id='GameCtrl'/></UILayer>"
         "</UILayers>";
}

// Stands for a derived state. It counts the runs of initState and can add a group of its own once
// load has read the loading screen.
class TestState : public StateBase {
public:
  // The state's own UI, built after the loading screen as a derived state does.
  void buildOwnLayers() { loadUILayers(getBaseXml()->getElement(TavWString("UILayers"), TavWString("Own"))); }
  // The base version has to run as well; the counter only shows that loading ended, and how often.
  void initState() override {
    StateBase::initState();
    ++inits;
  }
  int inits = 0;
};

// Gives each test the panes module and a fresh base XML. Tests that only need the state's data
// call load on a local TestState; the one about joining the GraphicsManager pushes a state and
// runs kernel frames.
class StateBaseTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { state_test::startModules(); }
  // The loading flags are static and would carry over from the test before, so they are cleared by
  // hand. A test that needs another base XML assigns over this one or unassigns it.
  void SetUp() override {
    initPanesModule();
    EngineStrings::release();
    StateBase::setLoadingFlag(false);
    StateBase::setPopupLoading(false);
    assign(kArc, "ARC");
    assign(StateBase::kBaseXmlFile, baseXml("LoadingScreen"));
  }
  // The kernel stops first, while the resources and the panes module still exist. The unassign
  // calls name files that many tests never entered, so unloading an unknown id has to be harmless.
  void TearDown() override {
    state_test::stopKernel();
    EngineStrings::release();
    state_test::unassign(StateBase::kBaseXmlFile);
    state_test::unassign(StateBase::kSoundFile);
    state_test::unassign("Common/Strings.xml");
    shutdownPanesModule();
  }
  ManualClock clock;
};

// Compares addresses, not names, so a different layer with the same id doesn't count as listed.
bool listed(const TavList<GxLayer*>& list, const GxLayer* layer) {
  for (auto* node = list.begin(); node != list.end(); node = list.next(node)) {
    if (node->value == layer) return true;
  }
  return false;
}

}  // namespace

TEST_F(StateBaseTest, LoadingScreenGroupReadsOwnLayersThenInheritedOnesAndCutsTheCycle) {
  TestState state;
  // Has to exist before load: the order in which the layers are read shows only in the log.
  LogCapture log;
  state.load();
  const std::string text = log.debugger() + log.stdOut();
  const size_t own = text.find("setLayout(own-menu)");
  const size_t extra = text.find("setLayout(inherited-extra)");
  ASSERT_NE(std::string::npos, own);
  ASSERT_NE(std::string::npos, extra);
  // Position in the log stands for reading order. Own layers must come first, because on a
  // duplicate id the first one is kept; the other way round, an inherited layer would displace the
  // state's own.
  EXPECT_LT(own, extra);
  // The inherited "Menu" comes second and is refused; its controller is never made.
  EXPECT_TRUE(log.contains("Duplicate key encountered (Menu)"));
  // OwnCtrl belongs to the first "Menu", so a match shows that the lookup by id still gives that
  // layer and not the refused one.
  EXPECT_EQ(state.findLayer(TavWString("Menu")), state.findController(TavWString("OwnCtrl"))->getLayer());
  EXPECT_EQ(nullptr, state.findController(TavWString("Lost")));
  // The walk goes Base, Shared, Loop and then meets Shared a second time. Without the cut it would
  // never end.
  EXPECT_TRUE(log.contains("\"inheritFrom\" comes back to UILayers id=\"Shared\": the chain is cut"));

  // "visible" exactly "false" hides; any other value leaves the layer visible.
  EXPECT_FALSE(state.findLayer(TavWString("Hidden"))->isVisible());
  EXPECT_TRUE(state.findLayer(TavWString("Shown"))->isVisible());
  // Menu, LoadingScreen, Hidden and Shown from Base, plus Extra from Shared. The refused "Menu"
  // adds no second entry, and hidden layers count as well.
  EXPECT_EQ(5u, state.getLoadingLayerNames().size());
  // OwnCtrl, LoadingScreen and ExtraCtrl. Hidden and Shown have no UIActor, and Lost went with its
  // refused layer.
  EXPECT_EQ(3u, state.getLoadingControllerNames().size());
  EXPECT_TRUE(log.contains("Loading screen is now loaded"));
}

TEST_F(StateBaseTest, MissingInheritedGroupIsLoggedAndTheOwnLayersStay) {
  TestState state;
  state.load();
  // Begins after load, so the warning can only come from the group "Own".
  LogCapture log;
  state.buildOwnLayers();
  EXPECT_TRUE(log.contains("Warning: can't find the inherited element: inheritFrom=\"Nowhere\""));
  // The broken link costs only the inherited part: "Game" is there although its group names a
  // parent that doesn't exist.
  EXPECT_NE(nullptr, state.findLayer(TavWString("Game")));
}

TEST_F(StateBaseTest, CursorLayerIsLookedUpUntilItExists) {
  TestState state;
  state.load();
  // This early call finds nothing, and that result must not be remembered, or the call after
  // loadUILayers would still give null.
  EXPECT_EQ(nullptr, state.getCursorLayer());
  state.loadUILayers(state.getBaseXml()->getElement(TavWString("UILayers"), TavWString("Cursor")));
  GxUIBaseController* cursor = state.getCursorLayer();
  ASSERT_NE(nullptr, cursor);
  // The cursor layer is found by the id of its UIActor, "CursorLayer"; the layer around it is
  // called "Pointer".
  EXPECT_EQ(cursor, state.findController(TavWString("CursorLayer")));
  state.showCursorLayer();
  for (uint8_t player = 0; player < StateBase::kPlayers; ++player) EXPECT_TRUE(cursor->isCursorVisible(player));
  state.hideAllCursors();
  for (uint8_t player = 0; player < StateBase::kPlayers; ++player) EXPECT_FALSE(cursor->isCursorVisible(player));
}

// A loading screen needs both a layer and a controller named "LoadingScreen". The three cases have
// both, the layer alone, and neither.
TEST_F(StateBaseTest, LoadingScreenCases) {
  struct Case {
    const char* actorId;     // the UIActor of the layer "LoadingScreen"; null: no such layer
    bool controller;         // the loading screen has a controller
    bool logsNotLoaded;      // the loading-screen update logs that it is not loaded
  };
  const Case cases[] = {{"LoadingScreen", true, false}, {"Splash", false, true}, {nullptr, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actorId ? c.actorId : "none");
    std::string xml = baseXml(c.actorId ? c.actorId : "x");
    // The 18 is the length of id='LoadingScreen' with its quotes, and must change with that text.
    // The actor is called "x" in this case, so the layer's id is the only match.
    if (!c.actorId) xml.replace(xml.find("id='LoadingScreen'"), 18, "id='NotLoading'");
    assign(StateBase::kBaseXmlFile, xml);
    assign("Common/Strings.xml", "<Strings><String id='LoadingText' text='Loading'/><String id='Rotation' text='NULL'/>"
                                 "</Strings><Strings id='Menu'/>");
    // Strings held from the pass before are dropped after the new text is in place, so that each
    // pass reads its own file.
    EngineStrings::release();
    TestState state;
    state.load();
    // Asks about the layer only. "Splash" therefore counts as loaded here, yet has no controller,
    // and updateLoadingScreen still logs that the screen is not loaded.
    EXPECT_EQ(c.actorId != nullptr, state.isLoadingScreenLoaded());
    EXPECT_EQ(c.controller, state.getLoadingScreen() != nullptr);
    LogCapture log;
    state.updateLoadingScreen(0);
    EXPECT_EQ(c.logsNotLoaded, log.contains("The loading screen is not loaded yet"));
    if (!c.controller) continue;
    // Phase 0 puts the text of "LoadingText" into the first line; the keys of the other lines
    // have no text, so their panes keep theirs.
    GxUIBaseController* screen = state.getLoadingScreen();
    // Panes are looked up by their id ("Line1"), not by the layout's pane name ("P_l1"). The cast
    // is unchecked and relies on class='GxActorUIText' in baseXml.
    auto text = [&](const char* pane) {
      return utf8(static_cast<GxActorUIText*>(screen->findPane(TavWString(pane)))->getText());
    };
    EXPECT_EQ("Loading", text("Line1"));
    EXPECT_EQ("", text("Line2"));
    // Phase 1 reads its first key at position 9 ("Rotation", whose text is the empty-line marker)
    // and the others past the end of the names: empty lines, nothing read out of range.
    state.updateLoadingScreen(1);
    EXPECT_EQ("Loading", text("Line1"));
    EXPECT_EQ("", text("Line2"));
  }
}

// Follows one state through its life in the GraphicsManager: "Game" goes from no list to active,
// suspended and active again, while "Menu" stays among the loading layers.
TEST_F(StateBaseTest, OwnLayersJoinTheGraphicsManagerWhenLoadingEndsAndAreSuspendedWithTheState) {
  GraphicsManager* graphics = GraphicsManager::getInstance();
  // Made with new and not deleted here, because the StateManager takes it over with pushState.
  TestState* state = new TestState();
  state->setFramesToWait(2);
  StateManager* states = StateManager::getInstance();
  states->setAutoResourceLevels(false);
  states->pushState(state);  // load: the loading screen
  // The moment decides the list: what load has read belongs to the loading screen, and what is
  // added later waits until loading ends. Built before the push, "Game" would not be told apart.
  state->buildOwnLayers();   // the derived state's own UI, built after load
  GxLayerUI* game = state->findLayer(TavWString("Game"));
  GxLayerUI* menu = state->findLayer(TavWString("Menu"));
  ASSERT_NE(nullptr, game);
  EXPECT_TRUE(listed(graphics->getLoadingLayers(), menu));
  EXPECT_FALSE(listed(graphics->getLoadingLayers(), game));

  // Two frames to wait: still loading, the own layer not yet drawn.
  for (int frame = 0; frame < 2; ++frame) {
    // With two frames to wait, updates one and two still count as loading, and the third, after
    // the loop, completes the push.
    Kernel::getInstance()->update(16);
    clock.advance(16);
    EXPECT_FALSE(listed(graphics->getActiveLayers(), game)) << frame;
    EXPECT_TRUE(StateBase::isLoadingFlagSet());
    EXPECT_TRUE(graphics->isLoading());
  }
  Kernel::getInstance()->update(16);
  EXPECT_EQ(state, states->getCurrentState());
  // initState ran exactly once, in the frame that ended the loading and not in the waiting frames.
  EXPECT_EQ(1, state->inits);
  EXPECT_TRUE(listed(graphics->getActiveLayers(), game));
  // The loading screen's layers don't move over to the active list when the state's own do.
  EXPECT_FALSE(listed(graphics->getActiveLayers(), menu));
  EXPECT_FALSE(StateBase::isLoadingFlagSet());
  EXPECT_FALSE(graphics->isLoading());
  // Readiness is looked at one frame after the push is completed, which is the fourth update in
  // all.
  Kernel::getInstance()->update(16);
  EXPECT_TRUE(state->isReady());

  state->suspend(false);
  EXPECT_TRUE(listed(graphics->getSuspendedLayers(), game));
  // Suspending moves just the state's own layers; a loading layer in this list would come back as
  // a game layer on resume.
  EXPECT_FALSE(listed(graphics->getSuspendedLayers(), menu));
  state->resume();
  EXPECT_TRUE(listed(graphics->getActiveLayers(), game));
  EXPECT_TRUE(listed(graphics->getLoadingLayers(), menu));
}

TEST_F(StateBaseTest, MissingBaseXmlIsLoggedAndTheStateLoadsWithoutLoadingScreen) {
  // SetUp has entered the file, so it has to be taken out again before load.
  state_test::unassign(StateBase::kBaseXmlFile);
  AssertCapture asserts;
  TestState state;
  state.load();
  // A missing file is an ordinary logged condition, not a failed assertion, and load returns with
  // no layers at all.
  EXPECT_FALSE(asserts.any());
  EXPECT_TRUE(asserts.log().contains("Unable to find xml resource: StateBase.xml"));
  EXPECT_EQ(0u, state.getLayers().size());
  EXPECT_FALSE(state.isLoading());  // nothing to wait for: initState runs at once
  // Checked after isLoading on purpose: that call is part of what brings the state to initState.
  EXPECT_EQ(1, state.inits);
}

TEST_F(StateBaseTest, SoundDescription) {
  // Each group covers one case: no level, an empty level, a real level, no id and an empty path.
  // "volume" is given twice, as attribute 0.9 and as child 0.1, and "x" appears on a listener
  // only.
  assign(StateBase::kSoundFile,
         "<Sound id='Sound' volume='0.9'><volume value='0.1'/><pitch value='1.5'/>"
         "  <Groups><Group id='NoLevel' path='Sounds/A'/><Group id='EmptyLevel' path='Sounds/B' level=''/>"
         "    <Group id='Three' path='Sounds/C' level='3'/><Group path='Sounds/NoId'/>"
         "    <Group id='NoPath' path=''/></Groups>"
         "  <Sound3D rolloff='2'><doppler value='0.5'/><Listener id='L1' x='1'/><Listener id='L2'/></Sound3D>"
         "</Sound>");
  AssertCapture asserts;
  TestState state;
  state.loadSounds();
  EXPECT_FALSE(asserts.any());
  EXPECT_TRUE(asserts.log().contains("Should specify a path for all sound resources"));

  struct Expected {
    const char* id;
    const char* path;
    int32_t level;
  };
  const Expected groups[] = {{"NoLevel", "Sounds/A", StateBase::kNoSoundLevel},
                             {"EmptyLevel", "Sounds/B", StateBase::kNoSoundLevel},
                             {"Three", "Sounds/C", 3}};
  // Five groups go in and three come out: the one without an id and the one with an empty path are
  // dropped. The loop below indexes up to 2, so the size must hold before it runs.
  ASSERT_EQ(3u, state.getSoundGroups().size());
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(groups[i].id, utf8(state.getSoundGroups()[i].id));
    EXPECT_EQ(groups[i].path, utf8(state.getSoundGroups()[i].path));
    EXPECT_EQ(groups[i].level, state.getSoundGroups()[i].level);
  }
  const StateBase::PropertyMap& properties = state.getSoundProperties();
  auto value = [](const StateBase::PropertyMap& map, const char* name) {
    auto* node = map.find(TavWString(name));
    return node != map.end() ? utf8(node->value) : std::string("<none>");
  };
  EXPECT_EQ("0.9", value(properties, "volume"));  // the attribute wins over the child
  EXPECT_EQ("1.5", value(properties, "pitch"));
  // Attributes of Sound3D and the values of its children land in the same flat map as those of
  // Sound itself.
  EXPECT_EQ("2", value(properties, "rolloff"));
  EXPECT_EQ("0.5", value(properties, "doppler"));
  // Each Listener gets a map of its own, in file order. Both are reached by index below, hence the
  // assertion.
  ASSERT_EQ(2u, state.getListenerProperties().size());
  EXPECT_EQ("L1", value(*state.getListenerProperties()[0], "id"));
  EXPECT_EQ("1", value(*state.getListenerProperties()[0], "x"));
  EXPECT_EQ("L2", value(*state.getListenerProperties()[1], "id"));
  // Listener attributes stay in the listener's map and must not leak into the general properties.
  EXPECT_EQ("<none>", value(properties, "x"));

  // Without the file the description stays empty, silently; without its element it warns.
  TestState none;
  state_test::unassign(StateBase::kSoundFile);
  LogCapture log;
  none.loadSounds();
  EXPECT_EQ(0u, none.getSoundGroups().size());
  EXPECT_FALSE(log.contains("<Sound> tag doesn't exist"));
  // The file exists now but holds no Sound element, which unlike a missing file is worth a
  // warning.
  assign(StateBase::kSoundFile, "<Other/>");
  none.loadSounds();
  EXPECT_TRUE(log.contains("MQ: (WARNING) <Sound> tag doesn't exist."));
}

TEST_F(StateBaseTest, ElementReadersReadTheChildText) {
  TiXmlDocument doc;
  doc.Parse("<Camera><fov>45.5</fov><count>12</count><empty/></Camera>");
  // The element belongs to doc, which has to outlive every read through this pointer.
  const TiXmlElement* camera = doc.RootElement();
  LogCapture log;
  EXPECT_FLOAT_EQ(45.5f, StateBase::readFloatElement(camera, "fov"));
  EXPECT_EQ(12, StateBase::readIntElement(camera, "count"));
  // An element that is there but empty reads as 0 without a message; only an absent one is
  // reported.
  EXPECT_EQ(0, StateBase::readIntElement(camera, "empty"));
  // Has to come before the next read, because the capture keeps every message and that read logs
  // one.
  EXPECT_FALSE(log.contains("Expected text element"));
  EXPECT_FLOAT_EQ(0.0f, StateBase::readFloatElement(camera, "missing"));
  // The word "missing" in this message is the name of the element asked for, not part of the fixed
  // text.
  EXPECT_TRUE(log.contains("Expected text element missing not found"));
}
