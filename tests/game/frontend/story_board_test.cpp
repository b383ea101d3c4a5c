// The story board screen on a state XML of its own: how it is built (pictures hidden, the text
// layer, the loading display on top, the clock standing still), the loading display's end, a
// page shown without its brace blocks, and leaving (the playlist entry done, the board finished).
#include <gtest/gtest.h>

#include "engine/ui/UIActorText.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/StoryBoard.h"
#include "tests/game/framework/FrameworkTestSupport.h"

namespace {

// The ids and positions here are what the tests look up. "quay" and "text" match showcase ids
// added in SetUp, and the 172,495 of "text" is the pair that getTextLeft and getTextTop are
// checked against.
const char* kBoardXml =
    "<TAV><UIManager id=\"StoryBoard\">"
    "<UILayer id=\"GameLayer\" visible=\"true\">"
    "<UIActor id=\"bg\"/><UIActor id=\"bgback\"/><UIActor id=\"blackboard\"/><UIActor id=\"quay\"/>"
    "<UIActor id=\"next\"/><UIActor id=\"NextBtnDiv1\"/><UIActor id=\"NextBtnDiv2\"/>"
    "<UIActor id=\"NEXT_BTN_text\" class=\"UIActorText\"/>"
    "</UILayer>"
    "<UILayer id=\"CursorLayer\"/>"
    "<UILayer id=\"TextLayer\">"
    "<UIActor id=\"story_hline_above\" position=\"272,480\"/><UIActor id=\"story_hline_below\" position=\"272,700\"/>"
    "<UIActor id=\"text\" class=\"UIActorText\" position=\"172,495\"/>"
    "</UILayer>"
    "<UILayer id=\"LoadingLayer\"><UIActor id=\"loadingBg\"/></UILayer>"
    "</UIManager></TAV>";

class BoardHost : public BookMenuHost {
public:
  const GameFlow::Chapter* currentChapter() override { return nullptr; }
  uint32_t chapterCount() override { return 0; }
  int32_t chapterPoints(const GameFlow::Chapter*) override { return 0; }
  TavWString locationProgressText(const TavWString&) override { return TavWString(); }
  bool hasSceneSetup(const TavWString&) override { return false; }
  void prepareScene(const TavWString&) override {}
  // Returns the address of the member, so the fixture must outlive any use the screen makes of the
  // board. An id other than board.id gives null, which is how the unknown-board test gets a screen
  // without a board.
  GameFlow::StoryBoard* findStoryBoard(const TavWString& id) override { return id == board.id ? &board : nullptr; }
  bool hasPendingAutoPlay() override { return false; }
  bool playNext(bool) override { return false; }
  void returnToMainMenu() override {}
  bool reloadMenuResources() override { return false; }
  // Counted so that the leaving test can tell one request from none or from repeated ones.
  void showLoadingChapter() override { ++loadingShown; }
  void hideLoadingChapter() override {}
  void playPageTurnSound() override {}
  void playBackwardFlipMovie() override {}
  void playForwardFlipMovie() override {}
  void switchPage() override {}

  GameFlow::StoryBoard board;
  int loadingShown = 0;
};

class StoryBoardScreenTest : public FrameworkTest {
protected:
  // The XML is written and the host set before any test pushes the story board state. A plain
  // TestScreen goes in first, so the board is pushed on top of another state.
  void SetUp() override {
    FrameworkTest::SetUp();
    m_data.write("StoryBoard/StoryBoard.xml", kBoardXml);
    listedGameManager();
    sm()->pushState(new TestScreen());
    frame();
    m_host.board.id = "prologue";
    GameFlow::StoryShowcase text;
    text.id = "text";
    m_host.board.showcases.add(text);
    GameFlow::StoryShowcase quay;
    quay.id = "quay";
    // Due after 0.05 s, early enough for the few frames run after the loading display to reveal
    // it, and for a clock started too soon to show up as a visible picture.
    quay.time = 0.05f;
    m_host.board.showcases.add(quay);
    // Two brace blocks before the "$" check that stripping goes on past the first one. With this
    // single text, the board has nothing left to page to once it is shown.
    m_host.board.texts.add(TavWString("{page:1}{mood:calm}$The lamps went out."));
    setBookMenuHost(&m_host);
  }
  // m_host is destroyed with the fixture, after TearDown, so the global host pointer is cleared
  // here and cannot dangle into the next test.
  void TearDown() override {
    setBookMenuHost(nullptr);
    FrameworkTest::TearDown();
  }

  // The "phase" value picks the board and must equal the id set in SetUp, and it is set before the
  // push. The cast gives null if another kind of state was created, and the EXPECT here does not
  // stop the test, so callers assert on the result before using it.
  StoryBoard* pushBoard() {
    gm()->setValue(wide("phase"), wide("prologue"));
    auto* board = dynamic_cast<StoryBoard*>(gm()->pushState(hashString("StoryBoard"), wide("belowstate"), TavWString()));
    frames(2);
    EXPECT_EQ(sm()->getCurrentState(), board);
    return board;
  }
  // Searches the game layer and its callers dereference the result unchecked, so the id must be in
  // "GameLayer" of kBoardXml. The page text sits in another layer and is reached through
  // getText().
  static UIActor* game(StoryBoard* board, const char* id) { return board->getGameLayer()->m_pLayer->findActor(wide(id)); }
  // Hands the event straight to the screen's handler, so a test needs no real fade or click. The
  // event is a local and lives just for this call.
  static void raise(StoryBoard* board, const char* event) {
    UIEvent e(wide(event), TavWString());
    board->onUIEvent(&e);
  }

  BoardHost m_host;
};

}  // namespace

TEST_F(StoryBoardScreenTest, BuildsHiddenOverTheLoadingDisplayWithTheClockStopped) {
  StoryBoard* board = pushBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(game(board, "bg")->isVisible());
  EXPECT_TRUE(game(board, "bgback")->isVisible());
  for (const char* id : {"blackboard", "quay", "next", "NextBtnDiv1", "NEXT_BTN_text"}) {
    EXPECT_FALSE(game(board, id)->isVisible()) << id;
  }
  // Being hidden is not enough: the button must also be disabled.
  EXPECT_FALSE(game(board, "next")->isEnabled());
  ASSERT_NE(board->getText(), nullptr);
  EXPECT_FALSE(board->getText()->isVisible());
  EXPECT_FLOAT_EQ(board->getTextLeft(), 172.0f);
  EXPECT_FLOAT_EQ(board->getTextTop(), 495.0f);
  ASSERT_NE(board->getLoadingLayer(), nullptr);
  const TavList<GxLayer*>& layers = GraphicsManager::getInstance()->getActiveLayers();
  EXPECT_EQ(layers.last()->value, board->getLoadingLayer()->m_pLayer);  // on top
  EXPECT_EQ(board->getTimeline().getState(), StoryBoardTimeline::kWaiting);
  // These frames would carry a running clock past quay's 0.05 s, so the time of 0 and the hidden
  // picture below show that it really stands still.
  frames(10, 100);
  EXPECT_FALSE(board->getTimeline().isRunning());
  EXPECT_FLOAT_EQ(board->getTimeline().getTime(), 0.0f);
  EXPECT_FALSE(game(board, "quay")->isVisible());
}

TEST_F(StoryBoardScreenTest, AfterTheLoadingDisplayThePageAndPicturesCome) {
  StoryBoard* board = pushBoard();
  ASSERT_NE(board, nullptr);
  // Taken before the event, because getLoadingLayer() returns null afterwards. The pointer is then
  // just compared with the active layers, not dereferenced.
  UILayer* loading = board->getLoadingLayer()->m_pLayer;
  raise(board, "fadeOutLoadingComplete");
  EXPECT_EQ(board->getLoadingLayer(), nullptr);
  const TavList<GxLayer*>& layers = GraphicsManager::getInstance()->getActiveLayers();
  EXPECT_EQ(layers.find(loading), layers.end());
  EXPECT_TRUE(board->getTimeline().isRunning());
  frames(3, 100);
  UIActorText* text = board->getText();
  EXPECT_TRUE(text->isVisible());
  // Both "{page:1}" and "{mood:calm}" are gone while the "$" stays as part of the key.
  EXPECT_EQ(narrow(text->getTextKey()), "$The lamps went out.");
  EXPECT_TRUE(game(board, "quay")->isVisible());
  // The texts have all been shown and nothing is pending: the next button, and the next press
  // leaves.
  EXPECT_TRUE(game(board, "next")->isVisible());
  EXPECT_TRUE(game(board, "next")->isEnabled());
  EXPECT_EQ(board->getTimeline().getState(), StoryBoardTimeline::kAllShown);
  raise(board, "nextButton");
  // The state is already idle when the event call returns, with no frame in between.
  EXPECT_EQ(board->getTimeline().getState(), StoryBoardTimeline::kIdle);
  EXPECT_TRUE(ProfileManager::getInstance()->getBool(wide("incrementNextAutoPlay")));
  // The key is the board's id followed by ".finished".
  EXPECT_TRUE(ProfileManager::getInstance()->getBool(wide("prologue.finished")));
  EXPECT_EQ(m_host.loadingShown, 1);
  EXPECT_FALSE(game(board, "next")->isEnabled());
  EXPECT_EQ(GameState::getOverlayTarget(), 0.0f);
}

TEST_F(StoryBoardScreenTest, AnUnknownBoardShowsOnlyTheNextButtonAndCanBeLeft) {
  // pushBoard() is not used because it would set the phase to "prologue". This name matches no
  // board, so the host's lookup returns null.
  gm()->setValue(wide("phase"), wide("nosuchboard"));
  auto* board = dynamic_cast<StoryBoard*>(gm()->pushState(hashString("StoryBoard"), wide("belowstate"), TavWString()));
  frames(2);
  ASSERT_EQ(sm()->getCurrentState(), board);
  raise(board, "fadeOutLoadingComplete");
  frames(5, 100);
  EXPECT_EQ(board->getTimeline().getBoard(), nullptr);
  EXPECT_FALSE(board->getText()->isVisible());
  EXPECT_TRUE(game(board, "next")->isVisible());
  raise(board, "nextButton");
  // The playlist entry is marked done even without a board, but no ".finished" value is set for
  // the unknown name.
  EXPECT_TRUE(ProfileManager::getInstance()->getBool(wide("incrementNextAutoPlay")));
  EXPECT_FALSE(ProfileManager::getInstance()->getBool(wide("nosuchboard.finished")));
}
