// Game screens: the push completing through initState, the standard layers and their order,
// suspend and resume, reload, the difficulty clamp, the click feedback and the stylus while a
// buffered effect runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/files/XmlTreeWriter.h"
#include "game/framework/BackHook.h"
#include "game/framework/BufferedEffect.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using Log = std::vector<std::string>;

const char* kScreenLayers =
    "<UIStyle id=\"music_properties\"><UIAttribute name=\"bg_music\" value=\"Sound/Theme.ogg\"/></UIStyle>"
    "<UILayer id=\"GameLayer\"/><UILayer id=\"HudLayer\"/><UILayer id=\"X\"/><UILayer id=\"Y\"/>"
    "<UILayer id=\"Glow\"/><UILayer id=\"Dust\"/><UILayer id=\"CursorLayer\"/><UILayer id=\"Other\"/>";

// An effect that runs for a number of updates.
class CountdownEffect : public BufferedEffect {
public:
  CountdownEffect(int updates, Log* log) : m_left(updates), m_log(log) {
    setFinishedCallback([](void* user) { static_cast<Log*>(user)->push_back("finished"); }, log);
  }
  ~CountdownEffect() override { m_log->push_back("deleted"); }
  bool update(float) override { return m_left-- > 0; }
  void release() override {
    m_log->push_back("released");
    BufferedEffect::release();
  }

private:
  int m_left;
  Log* m_log;
};

class GameStateTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    writeState("a", kScreenLayers);
    writeState("b", "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/>");
    // A button over (100,100)-(300,200) whose tap sends the command "tapped".
    writeState("taps",
               "<UILayer id=\"GameLayer\" visible=\"true\"><UIActor id=\"button\" position=\"100,100\" "
               "border=\"0,0,200,100\"><UIEventHandler event=\"stylusTap\"><UICommand command=\"tapped\"/>"
               "</UIEventHandler></UIActor></UILayer><UILayer id=\"CursorLayer\"/>");
    loadStates();
  }
  // A screen made current over a bottom screen through the GameManager.
  TestScreen* screenOver(const char* name) {
    listedGameManager();
    sm()->pushState(new TestScreen());
    frame();
    push(name);
    frames(2);
    takeLog();
    return current();
  }
  static std::string order(GraphicsManager* g, TestScreen* s, GxLayer* before) {
    std::string out;
    const TavList<GxLayer*>& list = g->getActiveLayers();
    for (auto* n = list.begin(); n != list.end(); n = list.next(n)) {
      if (n->value == before) {
        out += "[before]";
        continue;
      }
      const UILayer* layer = dynamic_cast<const UILayer*>(n->value);
      out += "[" + (layer ? narrow(layer->getId()) : std::string("?")) + "]";
    }
    (void)s;
    return out;
  }
};

}  // namespace

TEST_F(GameStateTest, APushCompletesWithInitStateInTheNextUpdate) {
  LogCapture log;
  sm()->pushState(new TestScreen());
  EXPECT_EQ(takeLog(), (Log{"screen.load"}));
  frame();
  EXPECT_EQ(takeLog(), (Log{"screen.initState", "screen.enter"}));
  EXPECT_TRUE(log.contains("calling initState"));
}

TEST_F(GameStateTest, StandardLayersJoinTheGraphicsListsInTheirOrderOnce) {
  GraphicsManager* g = GraphicsManager::getInstance();
  UILayer before;
  g->addLayer(&before);
  gm()->setValue(wide("addLayers"), wide("Y,X,Missing"));
  TestScreen screen;
  screen.setParameters(wide("a"));
  screen.initState();
  EXPECT_EQ(order(g, &screen, &before), "[before][GameLayer][HudLayer][Y][X][Dust][Glow][CursorLayer]");
  EXPECT_EQ(narrow(gm()->getValue(wide("addLayers"))), "");  // used once
  EXPECT_TRUE(screen.layer("GameLayer")->isActive());
  EXPECT_FALSE(screen.layer("Other")->isActive());
  EXPECT_EQ(GameState::getGlowOverlay(), screen.getUIManager()->findLayerPtr(wide("Glow")));
  // Added again, each layer stays listed once.
  screen.addLayers();
  EXPECT_EQ(order(g, &screen, &before), "[before][Y][X][GameLayer][HudLayer][Dust][Glow][CursorLayer]");
  g->removeLayer(&before);
}

TEST_F(GameStateTest, SharedOverlaysGoWithTheScreenThatOwnsThem) {
  {
    TestScreen owner;
    owner.setParameters(wide("a"));
    owner.initState();
    EXPECT_NE(GameState::getGlowOverlay(), nullptr);
  }
  EXPECT_EQ(GameState::getGlowOverlay(), nullptr);
  EXPECT_EQ(GameState::getDustOverlay(), nullptr);
}

TEST_F(GameStateTest, SuspendDeactivatesKeepsVisibilityAndSavesResumeReactivates) {
  TestScreen* a = screenOver("a");
  UILayer* game = a->layer("GameLayer");
  ASSERT_TRUE(game->isActive());
  push("b", "belowstate");
  frames(2);
  EXPECT_EQ(takeLog(), (Log{"b.load", "b.initState", "a.suspend", "b.enter", "b.refresh"}));
  EXPECT_FALSE(game->isActive());
  EXPECT_TRUE(game->isVisible());
  EXPECT_FALSE(a->layer("HudLayer")->isActive());
  EXPECT_NE(m_user.read("WendrickVN.per"), "");  // the suspend wrote the profile

  gm()->popStates(1);
  frames(2);
  EXPECT_EQ(current(), a);
  EXPECT_TRUE(game->isActive());
  EXPECT_TRUE(a->layer("HudLayer")->isActive());
}

// The shared back hook: the current screen's update fills an empty slot with the default action
// (one screen popped), a screen's own handler is kept, the covered screen's suspend empties it,
// and a screen that goes takes its entry with it.
TEST_F(GameStateTest, TheCurrentScreenFillsTheBackHookWithAPopAndACoveredOneEmptiesIt) {
  clearBackHook();
  TestScreen* a = screenOver("a");
  frame();
  EXPECT_EQ(getBackHook(), &GameState::popOnBack);
  EXPECT_EQ(getBackHookOwner(), a);
  auto own = [](GameState*) { return false; };
  setBackHook(own, a);
  frame();
  EXPECT_EQ(getBackHook(), static_cast<BackHandler>(own));  // a handler already there stays

  // Covered by b, a's entry goes (the default goes only into an empty slot, so b's shows it).
  push("b", "belowstate");
  frames(3);
  takeLog();
  TestScreen* b = current();
  ASSERT_NE(b, a);
  EXPECT_EQ(getBackHook(), &GameState::popOnBack);
  EXPECT_EQ(getBackHookOwner(), b);
  EXPECT_TRUE(runBackHook());  // b popped
  frames(3);
  EXPECT_EQ(current(), a);
  EXPECT_EQ(getBackHookOwner(), a);
  {
    TestScreen gone;
    setBackHook(&GameState::popOnBack, &gone);
  }
  EXPECT_EQ(getBackHook(), nullptr);
  EXPECT_EQ(getBackHookOwner(), nullptr);
}

TEST_F(GameStateTest, AResumeReloadsThenRefreshesWhenAsked) {
  TestScreen* a = screenOver("a");
  push("b");
  frames(2);
  gm()->popStates(1);
  frame();
  gm()->setReloadPending();
  frame();
  EXPECT_EQ(takeLog(), (Log{"b.load", "b.initState", "a.suspend", "b.enter", "b.refresh", "b.suspend(remove)", "~b",
                            "a.resume", "a.suspend(remove)", "a.initState", "a.refresh"}));
  EXPECT_FALSE(gm()->isReloadPending());
  EXPECT_FALSE(gm()->isRefreshPending());
  EXPECT_EQ(current(), a);
}

TEST_F(GameStateTest, ReloadKeepsNameParametersAndClassAndBuildsANewUI) {
  TestScreen* a = screenOver("a");
  // A mark on the old UI (a layer taken out of it) that only a UI built anew from the file lacks.
  ASSERT_TRUE(a->getUIManager()->removeLayer(wide("Other")));
  gm()->setReloadPending();
  frame();
  EXPECT_EQ(takeLog(), (Log{"a.suspend(remove)", "a.initState"}));
  ASSERT_NE(a->getUIManager(), nullptr);
  EXPECT_NE(a->getUIManager()->findLayerPtr(wide("Other")), nullptr);
  EXPECT_EQ(narrow(a->getName()), "a");
  EXPECT_EQ(narrow(a->getParameters()), "a");
  EXPECT_EQ(a->getClassID(), hashString("TestScreen"));
  EXPECT_EQ(gm()->findNamedState(wide("a")), a);
  ASSERT_NE(a->layer("GameLayer"), nullptr);
  EXPECT_TRUE(a->layer("GameLayer")->isActive());
  EXPECT_EQ(a->getGameLayer(), a->getUIManager()->findLayerPtr(wide("GameLayer")));
  // The refresh the new UI asked for follows in the next update.
  frame();
  EXPECT_EQ(takeLog(), (Log{"a.refresh"}));
}

TEST_F(GameStateTest, TheDifficultyClampsTheTimeFields) {
  struct Case {
    const char* difficulty;
    double left;
    double expected;
  };
  const Case cases[] = {
      {"hard", 432000.0, 600.0}, {"hard", 1800.0, 1800.0}, {"hard", 3600.0, 600.0}, {"hard", 3599.999, 3599.999},
      {"", 1800.0, 432000.0},    {"", 3600.0, 432000.0},   {"", 432000.0, 432000.0}, {"easy", 0.0, 432000.0},
      {"", 3600.5, 3600.5},
  };
  TestScreen screen;
  for (const Case& c : cases) {
    ProfileManager::getInstance()->setString(wide("profile.difficulty"), wide(c.difficulty));
    screen.setTimeLimit(c.left);
    screen.setTimeLeft(c.left);
    screen.update(0.0f);
    EXPECT_DOUBLE_EQ(screen.getTimeLeft(), c.expected) << c.difficulty << " " << c.left;
    EXPECT_DOUBLE_EQ(screen.getTimeLimit(), c.expected) << c.difficulty << " " << c.left;
  }
}

TEST_F(GameStateTest, FiveDaysStillCountDownFrameByFrame) {
  TestScreen screen;
  screen.setTimeLeft(GameState::kNoTimeLimit);
  const float frameTime = 1.0f / 240.0f;  // far below a float's step at five days
  for (int i = 0; i < 2400; ++i) {
    screen.update(frameTime);
    screen.setTimeLeft(screen.getTimeLeft() - frameTime);
  }
  EXPECT_NEAR(screen.getTimeLeft(), GameState::kNoTimeLimit - 10.0, 1e-3);
}

TEST_F(GameStateTest, APressNothingHandledClicksAFifthOfASecondLater) {
  TestScreen screen;
  screen.onStylusDown(StylusEvent(kButtonLeft, StylusEvent::Down, 5, 6));
  screen.update(0.05f);  // the timer starts
  EXPECT_FLOAT_EQ(screen.getClickTimer(), 0.2f);
  screen.onStylusDown(StylusEvent(kButtonLeft, StylusEvent::Down, 5, 6));  // does not restart it
  screen.update(0.1f);
  EXPECT_TRUE(screen.sounds.empty());
  screen.update(0.1f);
  ASSERT_EQ(screen.sounds.size(), 1u);
  EXPECT_EQ(screen.sounds[0].rfind("Sound/Click", 0), 0u);
  EXPECT_NE(screen.sounds[0].find(".wav"), std::string::npos);
  screen.update(0.5f);
  EXPECT_EQ(screen.sounds.size(), 1u);

  // A press the screen handles in time makes no sound.
  screen.sounds.clear();
  screen.onStylusDown(StylusEvent(kButtonLeft, StylusEvent::Down, 5, 6));
  screen.update(0.05f);
  screen.setClickHit();
  screen.update(0.05f);
  screen.update(0.5f);
  EXPECT_TRUE(screen.sounds.empty());

  // A refused action sounds at once.
  screen.setNegativeClick();
  screen.update(0.0f);
  ASSERT_EQ(screen.sounds.size(), 1u);
  EXPECT_EQ(screen.sounds[0].rfind("Sound/Click_Negative", 0), 0u);
}

TEST_F(GameStateTest, ClickSoundsAreDrawnFromTheirWholeRange) {
  std::set<std::string> clicks, negatives;
  for (int i = 0; i < 400; ++i) {
    clicks.insert(narrow(randomClickSound()));
    negatives.insert(narrow(randomNegativeClickSound()));
  }
  EXPECT_EQ(clicks, (std::set<std::string>{"Sound/Click1.wav", "Sound/Click2.wav", "Sound/Click3.wav",
                                           "Sound/Click4.wav", "Sound/Click5.wav"}));
  EXPECT_EQ(negatives, (std::set<std::string>{"Sound/Click_Negative1.wav", "Sound/Click_Negative2.wav",
                                              "Sound/Click_Negative3.wav"}));
}

TEST_F(GameStateTest, WhileAnEffectRunsPressesAndReleasesWaitButMovesArrive) {
  TestScreen* a = screenOver("a");
  Log effects;
  a->addEffect(new CountdownEffect(3, &effects));
  StylusManager* stylus = StylusManager::getInstance();
  stylus->queueStylusEvent(StylusEvent(kButtonLeft, StylusEvent::Down, 100, 200));
  frame();
  EXPECT_EQ(a->getStylusPos().x, -1.0f);  // the press did not reach the screen
  stylus->queueStylusEvent(StylusEvent(kButtonNone, StylusEvent::Move, 300, 400));
  frame();
  EXPECT_EQ(a->getStylusPos().x, 300.0f);
  frames(3);
  // The effect ended: released, its callback once, deleted.
  EXPECT_EQ(effects, (Log{"released", "finished", "deleted"}));
  EXPECT_FALSE(a->hasRunningEffects());
  stylus->queueStylusEvent(StylusEvent(kButtonLeft, StylusEvent::Down, 100, 200));
  frame();
  EXPECT_EQ(a->getStylusPos().x, 100.0f);
  EXPECT_EQ(gm()->getLastStylusEvent().getY(), 200);
}

// On a slow machine a whole click (and even two) can reach the game between two frames: every
// press and release is handled in order, each press and release pair a tap.
TEST_F(GameStateTest, PressesAndReleasesQueuedBeforeOneFrameAreEachTaps) {
  TestScreen* screen = screenOver("taps");
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->layer("GameLayer")->isActive());
  frames(12);  // a new UI takes no input in its first updates
  const auto taps = [screen] { return std::count(screen->events.begin(), screen->events.end(), "command:tapped"); };
  StylusManager* stylus = StylusManager::getInstance();
  struct Case {
    int clicks;
    bool moveBetween;
  };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{2, true}}) {
    SCOPED_TRACE(testing::Message() << c.clicks << " clicks" << (c.moveBetween ? " with moves" : ""));
    screen->events.clear();
    for (int i = 0; i < c.clicks; ++i) {
      const int16_t x = static_cast<int16_t>(150 + 10 * i);
      if (c.moveBetween) stylus->queueStylusEvent(StylusEvent(kButtonNone, StylusEvent::Move, x, 150));
      stylus->queueStylusEvent(StylusEvent(kButtonLeft, StylusEvent::Down, x, 150));
      stylus->queueStylusEvent(StylusEvent(kButtonLeft, StylusEvent::Up, x, 150));
    }
    frame();
    for (int i = 0; i < 5 && taps() < c.clicks; ++i) frame();
    EXPECT_EQ(taps(), c.clicks);
    frames(3);
    EXPECT_EQ(taps(), c.clicks);  // and each once
  }
}

TEST_F(GameStateTest, ItWritesItselfAsAStateHoldingItsUI) {
  TestScreen screen;
  screen.setParameters(wide("b"));
  screen.initState();
  XmlTreeWriter writer;
  screen.serialize(writer);
  EXPECT_TRUE(writer.balanced());
  const TiXmlElement* state = writer.root()->FirstChildElement("State");
  ASSERT_NE(state, nullptr);
  EXPECT_STREQ(state->Attribute("id"), "GameState");
  const TiXmlElement* ui = state->FirstChildElement("UIManager");
  ASSERT_NE(ui, nullptr);
  EXPECT_STREQ(ui->Attribute("id"), "b");
  EXPECT_NE(ui->FirstChildElement("UILayer"), nullptr);
}

TEST_F(GameStateTest, LayerCommandsInsertRemoveEnableAndDisableTheScreensLayers) {
  GraphicsManager* g = GraphicsManager::getInstance();
  TestScreen screen;
  screen.setParameters(wide("a"));
  screen.initState();
  auto run = [&](const char* command, const char* param) {
    UICommand c(wide(command), TavWString(), param);
    screen.onUICommand(&c);
  };
  UILayer* other = screen.layer("Other");
  run("insertLayer", "Other");
  EXPECT_TRUE(other->isActive());
  // In the lists once, below the main layer, which is back on top.
  EXPECT_EQ(order(g, &screen, nullptr), "[GameLayer][HudLayer][Dust][Glow][Other][CursorLayer]");
  run("insertLayer", "Other");
  EXPECT_EQ(order(g, &screen, nullptr), "[GameLayer][HudLayer][Dust][Glow][Other][CursorLayer]");
  run("disableLayer", "Other");
  EXPECT_FALSE(other->isActive());
  EXPECT_TRUE(other->isVisible());
  run("enableLayer", "Other");
  EXPECT_TRUE(other->isActive());
  run("removeLayer", "GameLayer");
  EXPECT_FALSE(screen.layer("GameLayer")->isActive());
  EXPECT_EQ(order(g, &screen, nullptr), "[HudLayer][Dust][Glow][Other][CursorLayer]");
  run("removeLayer", "GameLayer");  // not listed: nothing more happens
  run("removeLayer", "Missing");
  run("enableLayer", nullptr);
  EXPECT_EQ(order(g, &screen, nullptr), "[HudLayer][Dust][Glow][Other][CursorLayer]");
  // A suspend that removes the layers leaves alone the one already out.
  screen.suspend(true);
  EXPECT_EQ(order(g, &screen, nullptr), "[Dust][Glow][Other]");
}
