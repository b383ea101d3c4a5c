// The story book and the journal as screens, on state XMLs of their own and no fonts (so every
// paragraph of a few letters is one line): the first and last spreads' buttons, an empty right
// page, the profile's page and font (clamped, and kept apart for the journal), a book without
// lines, a drag that turns, "buythebook" and the journal written from the finished boards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/BookLayout.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/Journal.h"
#include "game/frontend/StoryBook.h"
#include "platform/Browser.h"
#include "tests/game/framework/FrameworkTestSupport.h"

namespace {

std::string bookStateXml(const std::string& bookUrl = "https://example.test/book?a=1&amp;b=2") {
  std::string xml =
      "<TAV><UIManager id=\"StoryBook\">"
      "<UIStyle id=\"book_settings\"><UIAttribute name=\"buyTheBookUrl\" value=\"" + bookUrl + "\"/></UIStyle>"
      "<UILayer id=\"GameLayer\" visible=\"true\"><UIActor id=\"bg\"/><UIActor id=\"menuBtn_Exit\"/>";
  for (const char* side : {"leftpage", "rightpage"}) {
    for (int k = 1; k <= 15; ++k) xml += "<UIActor id=\"" + std::string(side) + std::to_string(k) + "\" class=\"UIActorText\"/>";
  }
  for (const char* id : {"leftpagenum", "rightpagenum", "lpageheading", "rpageheading", "prevBtnText", "nextBtnText", "exitText"})
    xml += "<UIActor id=\"" + std::string(id) + "\" class=\"UIActorText\"/>";
  for (const char* id : {"horiline1", "horiline3", "horiline4", "prevBtnTopHline", "prevBtnBottomHline", "prevBtn",
                         "nextBtnTopHline", "nextBtnBottomHline", "nextBtn", "chapter-break-L1", "chapter-break-R1"})
    xml += "<UIActor id=\"" + std::string(id) + "\"/>";
  xml +=
      "</UILayer><UILayer id=\"HudLayer\" visible=\"true\">"
      "<UIActor id=\"slider1\" position=\"300,700\" bounds=\"300,700,400,0\" target=\"page\"/>"
      "<UIActor id=\"pagescrubberlabel\" class=\"UIActorText\" position=\"300,690\"/>"
      "<UIActor id=\"fntsizeiconhighlight\" position=\"0,694\"/>"
      "</UILayer><UILayer id=\"CursorLayer\"/></UIManager></TAV>";
  return xml;
}

// Paragraphs of a few letters: one line each without fonts.
std::string paragraphs(int count, const char* word) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(word) + std::to_string(i) + "\n";
  return text;
}

class BookHost : public BookMenuHost {
public:
  const GameFlow::Chapter* currentChapter() override { return nullptr; }
  uint32_t chapterCount() override { return 0; }
  int32_t chapterPoints(const GameFlow::Chapter*) override { return 0; }
  TavWString locationProgressText(const TavWString&) override { return TavWString(); }
  bool hasSceneSetup(const TavWString&) override { return false; }
  void prepareScene(const TavWString&) override {}
  GameFlow::StoryBoard* findStoryBoard(const TavWString&) override { return nullptr; }
  bool hasPendingAutoPlay() override { return false; }
  bool playNext(bool) override { return false; }
  void returnToMainMenu() override {}
  bool reloadMenuResources() override { return false; }
  void showLoadingChapter() override {}
  void hideLoadingChapter() override {}
  void playPageTurnSound() override {}
  void playBackwardFlipMovie() override {}
  void playForwardFlipMovie() override {}
  void switchPage() override {}
  void listStoryBoards(TavArray<GameFlow::StoryBoard*>& out) override {
    out.clear();
    for (GameFlow::StoryBoard& board : boards) out.add(&board);
  }

  GameFlow::StoryBoard boards[3];
};

class StoryBookTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    booklayout::releaseCache();
    m_data.write("States/StoryBook.xml", bookStateXml());
    loadStates();
    listedGameManager();
    sm()->pushState(new TestScreen());
    frame();
    setBookMenuHost(&m_host);
  }
  void TearDown() override {
    setBookMenuHost(nullptr);
    booklayout::releaseCache();
    FrameworkTest::TearDown();
  }

  // The story: chapter "One" with a page of 16 paragraphs (lines 3..18) and a page of 2 (30..31),
  // chapter "Two" (from line 45, spread 1) with 20 (48..67); 90 lines, three spreads.
  void writeBook() {
    m_data.write("Books/Story/Full.xml", "<Book><chapter name=\"One\"><page>" + paragraphs(16, "a") + "</page><page>" +
                                             paragraphs(2, "b") + "</page></chapter><chapter name=\"Two\"><page>" +
                                             paragraphs(20, "c") + "</page></chapter></Book>");
  }

  template <typename T>
  T* pushBook(const char* className) {
    auto* book = dynamic_cast<T*>(gm()->pushState(hashString(className), wide("belowstate"), TavWString()));
    frames(3);
    EXPECT_EQ(sm()->getCurrentState(), book);
    return book;
  }
  static UIActor* game(StoryBook* book, const char* id) { return book->getGameLayer()->m_pLayer->findActor(wide(id)); }
  static UIActor* hud(StoryBook* book, const char* id) { return book->getHudLayer()->m_pLayer->findActor(wide(id)); }
  static std::string textOf(UIActor* actor) {
    auto* text = dynamic_cast<UIActorText*>(actor);
    return text ? narrow(text->getResolvedText()) : std::string("<none>");
  }
  static void raise(StoryBook* book, const char* event) {
    UIEvent e(wide(event), TavWString());
    book->onUIEvent(&e);
  }
  static ProfileManager* profile() { return ProfileManager::getInstance(); }

  BookHost m_host;
};

TEST_F(StoryBookTest, TheFirstSpreadShowsTheTitleTheTextAndOnlyTheNextButton) {
  writeBook();
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->getPageCount(), 3);
  EXPECT_EQ(book->getCurrentPage(), 0);
  EXPECT_EQ(textOf(book->getLineActor(1)), "     One");
  EXPECT_EQ(textOf(book->getLineActor(3)), "a0\n");
  EXPECT_EQ(textOf(book->getLineActor(4)), "    a1\n");
  EXPECT_EQ(textOf(game(book, "leftpagenum")), "1");
  EXPECT_EQ(textOf(game(book, "rightpagenum")), "2");
  EXPECT_FALSE(game(book, "prevBtn")->isVisible());
  EXPECT_FALSE(game(book, "prevBtnText")->isEnabled());
  EXPECT_TRUE(game(book, "nextBtn")->isVisible());
  EXPECT_TRUE(game(book, "nextBtn")->isEnabled());
  EXPECT_TRUE(hud(book, "slider1")->isEnabled());
  // The chapter's first spread shows no heading.
  EXPECT_FALSE(game(book, "lpageheading")->isVisible());
  EXPECT_EQ(textOf(hud(book, "pagescrubberlabel")), "One (1/6)");
  EXPECT_FLOAT_EQ(hud(book, "slider1")->getUIPosition().x, 300.0f);
}

TEST_F(StoryBookTest, TheLastSpreadHasOnlyPrevAndAnEmptyRightPageHidesItsNumberAndHeading) {
  writeBook();
  profile()->setInt(wide("storybook.iCurPage"), 2);
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  ASSERT_EQ(book->getCurrentPage(), 2);
  EXPECT_TRUE(game(book, "prevBtn")->isVisible());
  EXPECT_FALSE(game(book, "nextBtn")->isVisible());
  EXPECT_FALSE(game(book, "nextBtnTopHline")->isEnabled());
  // Spread 2 holds lines 60..89: chapter Two's text runs to line 67, the left page only.
  EXPECT_TRUE(game(book, "lpageheading")->isVisible());
  EXPECT_EQ(textOf(game(book, "lpageheading")), "Two");
  EXPECT_FALSE(game(book, "rightpagenum")->isVisible());
  EXPECT_FALSE(game(book, "rpageheading")->isVisible());
  EXPECT_FALSE(game(book, "horiline3")->isVisible());
  EXPECT_FALSE(game(book, "horiline4")->isVisible());
  EXPECT_FLOAT_EQ(hud(book, "slider1")->getUIPosition().x, 700.0f);
}

TEST_F(StoryBookTest, StoredPageAndFontBeyondTheBookAreClamped) {
  writeBook();
  profile()->setInt(wide("storybook.iCurPage"), 99);
  profile()->setInt(wide("storybook.iFont"), 7);
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  EXPECT_EQ(book->getCurrentPage(), 2);
  EXPECT_EQ(book->getFontIndex(), 2);
  EXPECT_FLOAT_EQ(hud(book, "fntsizeiconhighlight")->getUIPosition().x, 798.0f + 2 * 43.0f);
}

TEST_F(StoryBookTest, ABookWithoutLinesShowsOneEmptySpreadWithTheKnobAtTheStart) {
  profile()->setInt(wide("storybook.iCurPage"), 2);
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->getPageCount(), 0);
  EXPECT_EQ(book->getCurrentPage(), 0);
  EXPECT_EQ(textOf(book->getLineActor(0)), "");
  EXPECT_FALSE(game(book, "nextBtn")->isVisible());
  EXPECT_FALSE(game(book, "prevBtn")->isVisible());
  EXPECT_FLOAT_EQ(hud(book, "slider1")->getUIPosition().x, 300.0f);
}

TEST_F(StoryBookTest, AFontChangeIsStoredMovesTheHighlightAndKeepsTheSpread) {
  writeBook();
  profile()->setInt(wide("storybook.iCurPage"), 2);
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  gm()->setValue(wide("fntSize"), wide("2"));
  raise(book, "changeFntSize");
  EXPECT_EQ(book->getFontIndex(), 1);
  EXPECT_EQ(profile()->getInt(wide("storybook.iFont")), 1);
  EXPECT_TRUE(gm()->getValue(wide("fntSize")).isEmptyString());
  EXPECT_FLOAT_EQ(hud(book, "fntsizeiconhighlight")->getUIPosition().x, 841.0f);
  EXPECT_EQ(book->getCurrentPage(), 2);
  EXPECT_EQ(profile()->getInt(wide("storybook.iCurPage")), 2);
  // Font index 1: lines start at y 127, 29 apart.
  EXPECT_FLOAT_EQ(book->getLineActor(2)->getUIPosition().y, 127.0f + 2 * 29.0f);
  // Without a size nothing happens.
  raise(book, "changeFntSize");
  EXPECT_EQ(book->getFontIndex(), 1);
}

TEST_F(StoryBookTest, ADragOfMoreThan300PixelsTurnsForwardAndTheNewSpreadIsStored) {
  writeBook();
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  for (int i = 0; i < 200 && book->getBookState() != 1; ++i) frame();
  for (int i = 0; i < 400 && book->hasRunningEffects(); ++i) frame();
  ASSERT_EQ(book->getBookState(), 1);
  book->onStylusDown(StylusEvent(1, 1, 700, 300));
  book->onStylusMove(StylusEvent(1, 2, 500, 300));
  frame();
  EXPECT_EQ(book->getBookState(), 1) << "200 pixels do not turn";
  book->onStylusMove(StylusEvent(1, 2, 399, 300));
  frame();
  EXPECT_EQ(book->getBookState(), 3);
  EXPECT_EQ(book->getDragState(), 2);
  for (int i = 0; i < 400 && book->getBookState() != 1; ++i) frame();
  EXPECT_EQ(book->getCurrentPage(), 1);
  EXPECT_EQ(profile()->getInt(wide("storybook.iCurPage")), 1);
}

// "buythebook" hands the browser the address of the setting: a web address as it is, a page of
// the data folder ("file:" and its name there) as a whole file address; anything else, and a
// name that would leave the data folder, opens nothing.
TEST_F(StoryBookTest, BuyTheBookStartsTheBrowserWithTheAddressFromTheSettings) {
  writeBook();
  const std::string root = m_data.path() + "/";
  const struct {
    const char* setting;
    std::string opened;  // what the browser gets; empty: not started
  } cases[] = {
      {"https://example.test/book?a=1&amp;b=2", "https://example.test/book?a=1&b=2\n"},
      {"file:Common/Web/book.html", "file://" + root + "Common/Web/book.html\n"},
      {"file:Common/Web/the book #2.html", "file://" + root + "Common/Web/the%20book%20%232.html\n"},
      {"file:../outside.html", ""},
      {"file:/etc/passwd", ""},
      {"file:", ""},
      {"ftp://example.test/book", ""},
  };
  const std::string out = m_user.path() + "/opened.txt";
  const std::string helper = m_user.path() + "/fake-open";
  {
    std::ofstream script(helper);
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out << "'\n";
  }
  chmod(helper.c_str(), 0700);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    std::remove(out.c_str());
    m_data.write("States/StoryBook.xml", bookStateXml(c.setting));
    ResourceManager::getInstance()->unloadResource(wide("States/StoryBook.xml"));
    loadStates();
    StoryBook* book = pushBook<StoryBook>("StoryBook");
    ASSERT_NE(book, nullptr);
    platformSetOpenUrlProgram(helper.c_str());
    raise(book, "buythebook");
    EXPECT_EQ(platformWaitOpenUrlHelpers(), c.opened.empty() ? 0 : 1);
    platformSetOpenUrlProgram(nullptr);
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), c.opened);
    gm()->popStates(1);
    frames(3);
  }
}

TEST_F(StoryBookTest, TheJournalListsTheFinishedBoardsInFlowOrderWithItsOwnFontAndFirstSpread) {
  m_data.write("txtStory/story.str",
               "<Strings><Table><String id=\"journal\" text=\"Journal &amp; notes\"/>"
               "<String id=\"Scene_Select\" text=\"Back\"/>"
               "<String id=\"p1\" text=\"Lamps &amp; &lt;storms&gt;\"/><String id=\"p2\" text=\"Second\"/>"
               "<String id=\"g1\" text=\"Gulls\"/><String id=\"e1\" text=\"Dawn\"/></Table></Strings>");
  m_host.boards[0].id = "prologue";
  m_host.boards[0].texts.add(wide("p1"));
  m_host.boards[0].texts.add(wide("p2"));
  m_host.boards[1].id = "gulls";
  m_host.boards[1].texts.add(wide("g1"));
  m_host.boards[2].id = "epilogue";
  m_host.boards[2].texts.add(wide("e1"));
  profile()->setBool(wide("prologue.finished"), true);
  profile()->setBool(wide("epilogue.finished"), true);
  profile()->setInt(wide("storybook.iCurPage"), 1);
  profile()->setInt(wide("storybook.iFont"), 2);
  profile()->setInt(wide("journal.iFont"), 1);
  Journal* journal = pushBook<Journal>("Journal");
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->getCurrentPage(), 0);
  EXPECT_EQ(journal->getFontIndex(), 1);
  EXPECT_EQ(textOf(game(journal, "exitText")), "Back");
  const std::vector<std::string> want = {"\n", "    Lamps & <storms>\n", "    Second\n", "    \n", "    \n", "    \n",
                                         "    Dawn\n", ""};
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(textOf(journal->getLineActor(static_cast<int32_t>(k))), want[k]) << k;
  // One ornament, on the middle blank line between the two boards.
  EXPECT_TRUE(game(journal, "chapter-break-L1")->isVisible());
  EXPECT_FALSE(game(journal, "chapter-break-R1")->isVisible());
  // Its font is its own.
  gm()->setValue(wide("fntSize"), wide("3"));
  raise(journal, "changeFntSize");
  EXPECT_EQ(profile()->getInt(wide("journal.iFont")), 2);
  EXPECT_EQ(profile()->getInt(wide("storybook.iFont")), 2);
  gm()->setValue(wide("fntSize"), wide("1"));
  raise(journal, "changeFntSize");
  EXPECT_EQ(profile()->getInt(wide("journal.iFont")), 0);
  EXPECT_EQ(profile()->getInt(wide("storybook.iFont")), 2);
  EXPECT_EQ(profile()->getInt(wide("storybook.iCurPage")), 1);
}

TEST_F(StoryBookTest, TheJournalWithoutFinishedBoardsIsOneEmptySpread) {
  m_host.boards[0].id = "prologue";
  m_host.boards[0].texts.add(wide("p1"));
  Journal* journal = pushBook<Journal>("Journal");
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->getPageCount(), 0);
  EXPECT_EQ(textOf(journal->getLineActor(0)), "");
  EXPECT_FALSE(game(journal, "chapter-break-L1")->isVisible());
}

// A board's page key may begin with "{...}" blocks: the journal looks up the key after them.
TEST_F(StoryBookTest, TheJournalLooksUpAPageKeyWithoutItsLeadingBlocks) {
  m_data.write("txtStory/story.str",
               "<Strings><Table><String id=\"journal\" text=\"Journal\"/>"
               "<String id=\"p1\" text=\"First\"/><String id=\"p2\" text=\"Second\"/></Table></Strings>");
  m_host.boards[0].id = "prologue";
  m_host.boards[0].texts.add(wide("p1"));
  m_host.boards[0].texts.add(wide("{page:2}{x}p2"));
  profile()->setBool(wide("prologue.finished"), true);
  Journal* journal = pushBook<Journal>("Journal");
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(textOf(journal->getLineActor(1)), "    First\n");
  EXPECT_EQ(textOf(journal->getLineActor(2)), "    Second\n");
}

// A page text that fills its page to the last line ends there: that line is not stretched
// although the next text's first line, not an empty one, follows it.
TEST_F(StoryBookTest, ATextFillingItsPageEndsWithALineThatIsNotStretched) {
  // The title takes three lines; eleven one-word paragraphs and a short last line fill the rest.
  std::string first;
  for (int k = 0; k < 11; ++k) first += "a\n";
  m_data.write("Books/Story/Full.xml",
               "<Book><chapter name=\"One\"><page>" + first + "x x x</page><page>b b b</page></chapter></Book>");
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  ASSERT_NE(book, nullptr);
  for (int k : {13, 14, 15}) {
    EXPECT_EQ(book->getLineActor(k)->getTextActor()->getTextFlags() & GxActor2DText::kAnchorHorizontalMask, 0)
        << "line " << k;
  }
  // (A stretched line would get a line feed appended.)
  EXPECT_EQ(textOf(book->getLineActor(14)), "    x x x");
  EXPECT_EQ(textOf(book->getLineActor(15)), "b b b");
}

TEST_F(StoryBookTest, TheBackKeyTapsTheEnabledExitButton) {
  writeBook();
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  game(book, "menuBtn_Exit")->setEnabled(true);
  EXPECT_TRUE(StoryBook::onBackKey(book));
  game(book, "menuBtn_Exit")->setEnabled(false);
  EXPECT_FALSE(StoryBook::onBackKey(book));
}

}  // namespace

namespace {

std::string sourceText(const std::string& relative) {
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// With the game's font, a justified line that opens a paragraph keeps its indent at the width of
// its spaces (justification would stretch them with every other gap): the indent is the line's
// text offset, the rest of the line is justified over the width that remains; a justified line
// inside a paragraph has no indent and the whole width.
class StoryBookFontTest : public StoryBookTest {
protected:
  void SetUp() override {
    StoryBookTest::SetUp();
    m_data.write("Common/Fonts/DejaVuSans.ttf", sourceText("data/Common/Fonts/DejaVuSans.ttf"));
    std::string fonts = "<TAV><Fonts>";
    for (const char* id : {"bookfnt1", "bookfnt2", "bookfnt3"})
      fonts += "<Font id=\"" + std::string(id) + "\" file=\"Common/Fonts/DejaVuSans.ttf\" class=\"pixmap\" size=\"18\"/>";
    m_data.write("Common/Fonts/book.font", fonts + "</Fonts></TAV>");
    // Font descriptions are read by the graphics resource types (a pixmap font needs no window).
    if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
    ResourceManager* resources = ResourceManager::getInstance();
    resources->loadPackage(wide("Common/Fonts"), false, false);
    resources->finishLoading();
  }
  void TearDown() override {
    ResourceManager::getInstance()->unloadResource(wide("Common/Fonts/"));
    StoryBookTest::TearDown();
  }
};

TEST_F(StoryBookFontTest, AJustifiedFirstLineKeepsItsIndentWidth) {
  const std::string words = "the keeper knew that the lamps of the harbour would burn again before the winter came";
  m_data.write("Books/Story/Full.xml", "<Book><chapter name=\"One\"><page>" + words + "\n" + words + "\n" + words +
                                           "</page></chapter></Book>");
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  ASSERT_NE(book, nullptr);
  int openers = 0, inner = 0;
  for (int k = 0; k < 30; ++k) {
    UIActorText* actor = book->getLineActor(k);
    GxActor2DText* text = actor->getTextActor();
    ASSERT_NE(text->getFont(), nullptr) << "the book font is loaded";
    if ((text->getTextFlags() & GxActor2DText::kAnchorHorizontalMask) != GxActor2DText::kAlignJustify) continue;
    const std::string shown = textOf(actor);
    EXPECT_NE(shown[0], ' ') << "line " << k << ": \"" << shown << "\"";
    const float offset = text->getTextOffset().x;
    EXPECT_FLOAT_EQ(offset + text->getLineLength(), static_cast<float>(booklayout::kLineWidth)) << k;
    if (offset > 0.0f) {
      ++openers;
      EXPECT_FLOAT_EQ(offset, text->getFont()->getAdvance(wide("    "))) << k;
    } else {
      ++inner;
    }
  }
  EXPECT_EQ(openers, 2) << "the second and third paragraphs open with a justified, indented line";
  EXPECT_GT(inner, 0);
}

// Every line is drawn on a baseline one line step below the one above, whatever its letters: an
// accented capital does not push its line down, nor do short letters pull theirs up.
TEST_F(StoryBookFontTest, LinesKeepTheirSpacingWhateverTheirLetters) {
  m_data.write("Books/Story/Full.xml",
               "<Book><chapter name=\"One\"><page>the lamp was lit\n\xC3\x96l und Docht\nsee our cavern\nHold the light"
               "</page></chapter></Book>");
  StoryBook* book = pushBook<StoryBook>("StoryBook");
  ASSERT_NE(book, nullptr);
  // Where a line's baseline lands: a text anchored at its top is moved down by the height of
  // its own tallest glyph.
  const auto baseline = [book](int k) {
    GxActor2DText* text = book->getLineActor(k)->getTextActor();
    float lowerX = 0.0f, lowerY = 0.0f, upperX = 0.0f, upperY = 0.0f;
    text->getFont()->getBBox(text->getText(), lowerX, lowerY, upperX, upperY);
    const bool onBaseline = (text->getTextFlags() & GxActor2DText::kAnchorVerticalMask) == GxActor2DText::kAnchorBaseline;
    return book->getLineActor(k)->getUIPosition().y + text->getTextOffset().y + (onBaseline ? 0.0f : upperY);
  };
  ASSERT_EQ(textOf(book->getLineActor(4)), "    \xC3\x96l und Docht\n");
  const float step = baseline(4) - baseline(3);
  EXPECT_GT(step, 10.0f);
  for (int k = 5; k <= 6; ++k) EXPECT_FLOAT_EQ(baseline(k) - baseline(k - 1), step) << "line " << k;
}
