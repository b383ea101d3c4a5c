// The game-flow loader: value rules, set-up lists, the location index, chapters with their
// chains, story boards with "extends", the stored chapter, and files that lack what they need.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>

#include "game/framework/GameManager.h"
#include "game/frontend/GameFlow.h"
#include "tests/game/framework/ProfileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// Runs GameFlow's loader on small XML documents written inside the tests, and at the end on the
// sample data file, then walks the resulting chapters, locations, scenes and story boards. The
// string helpers build the two sections of a flow, and load() wraps and parses them into the
// fixture's own document and flow. Tests that need several loads build a local document and flow
// for each. Loading also reads and writes shared singletons: avoid lists land in GameManager,
// while the current chapter and next location live in ProfileManager. A stored chapter therefore
// has to be set before the load.
class GameFlowTest : public ProfileTest {
protected:
  // The GameManager singleton outlives a test unless it is destroyed here; values that a load put
  // in its table, such as "s1.avoidList", would otherwise still be there for the next test.
  void TearDown() override {
    GameManager::destroyInstance();
    ProfileTest::TearDown();
  }

  // Loads a GameFlow element made of the given inner XML.
  void load(const std::string& inner) {
    // The extra TAV root is needed because GameFlow is looked up below as a child of the root
    // element, not as the root itself.
    const std::string text = "<TAV><GameFlow id=\"GameFlow\">" + inner + "</GameFlow></TAV>";
    m_doc.Parse(text.c_str());
    // A failed ASSERT leaves only this helper, not the calling test, so malformed XML shows up as
    // this failure followed by checks on a flow that was never loaded.
    ASSERT_FALSE(m_doc.Error());
    m_flow.loadGameFlow(m_doc.RootElement()->FirstChildElement("GameFlow"));
  }
  // Supplies both SceneSetup and Locations even when empty, since the loader logs a missing
  // section. The argument goes inside Locations; a test that needs set-up entries has to write the
  // whole GlobalSettings element itself.
  static std::string settings(const std::string& inner = "") {
    return "<GlobalSettings><SceneSetup/><Locations>" + inner + "</Locations></GlobalSettings>";
  }
  static std::string chapters(const std::string& inner) { return "<Chapters>" + inner + "</Chapters>"; }

  // Gives null for a chapter index past the end as well as for a chapter without locations, so
  // callers that may meet either should check before dereferencing.
  const GameFlow::ChapterLocation* location(uint32_t chapter = 0) {
    return m_flow.getChapters().size() > chapter ? m_flow.getChapters()[chapter]->firstLocation : nullptr;
  }

  TiXmlDocument m_doc;
  GameFlow m_flow;
};

// Copies the list into plain strings so that gtest can compare and print it as a whole. Empty
// entries are kept, which the comma tests rely on.
std::vector<std::string> flowItems(const TavArray<TavWString>& list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < list.size(); ++i) out.push_back(narrow(list[i]));
  return out;
}

// Only an absent attribute or the exact text "false" gives false. An empty value and "FALSE" both
// count as true, so the comparison is case-sensitive.
TEST_F(GameFlowTest, FlagsAreTrueUnlessExactlyFalseOrAbsent) {
  load(settings() + chapters("<Chapter id=\"c\">"
                             "<Location id=\"a\" lock=\"false\"/><Location id=\"b\" lock=\"\"/>"
                             "<Location id=\"c\" lock=\"FALSE\"/><Location id=\"d\"/>"
                             "<Location id=\"e\" lock=\"true\"/></Chapter>"));
  // One value per location, in file order a to e; the loop below follows the chain in step with
  // it.
  const bool expected[] = {false, true, true, false, true};
  const GameFlow::ChapterLocation* l = location();
  for (bool lock : expected) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->lock, lock) << narrow(l->id);
    EXPECT_EQ(l->chapter, m_flow.getChapters()[0]);
    l = l->next;
  }
  // The chain must end right after the fifth location, which catches an extra or duplicated node.
  EXPECT_EQ(l, nullptr);
}

// "storyboard=a,,minigame=MemoryGame:1" gives three entries with an empty one in the middle, while
// "pop,skipChapter," gives two, because nothing follows the last comma.
TEST_F(GameFlowTest, ListsKeepEmptyMiddleItemsAndDropTrailingComma) {
  load(settings() + chapters("<Chapter id=\"c\" autoplay=\"storyboard=a,,minigame=MemoryGame:1\" "
                             "afterward=\"pop,skipChapter,\" size=\"3\" grouptitle=\"$Part\" noautocomplete=\"\">"
                             "<Location id=\"l\" keepUnlocked=\"x\" advanceCount=\"+12abc\"/></Chapter>"));
  const GameFlow::Chapter* c = m_flow.getChapters()[0];
  EXPECT_EQ(flowItems(c->autoplay), (std::vector<std::string>{"storyboard=a", "", "minigame=MemoryGame:1"}));
  EXPECT_EQ(flowItems(c->afterward), (std::vector<std::string>{"pop", "skipChapter"}));
  EXPECT_EQ(narrow(c->groupTitle), "$Part");
  // The attribute is present but empty, which the flag rule reads as true.
  EXPECT_TRUE(c->noAutoComplete);
  // The number is read from the start of the text: the plus sign is accepted and "abc" is ignored.
  EXPECT_EQ(location()->advanceCount, 12);
  EXPECT_EQ(flowItems(location()->keepUnlocked), (std::vector<std::string>{"x"}));
}

// Scene s1 appears in three places: twice in the set-up list, once in the location index and once
// in the chapter. The test checks which place each value comes from when they overlap.
TEST_F(GameFlowTest, ScenesTakeItemListsKeyItemsAndChainsInFileOrder) {
  load("<GlobalSettings><SceneSetup><Scene id=\"s1\"><KeyValue keyValue=\"env=Hall\"/>"
       "<KeyValue keyValue=\"merge=a.xml\"/></Scene><Scene id=\"s1\"><KeyValue keyValue=\"late=1\"/></Scene>"
       "<Scene id=\"MemoryGame\"/></SceneSetup>"
       "<Locations><Location id=\"hall\"><Scene id=\"s1\" keyItem=\"key\" avoidItems=\"cup,vase\"/>"
       "<Scene id=\"s2\" keyItem=\"ring\"/><Scene id=\"s3\"/></Location></Locations></GlobalSettings>" +
       chapters("<Chapter id=\"c\"><Location id=\"hall\" keyItemLocations=\"s1\">"
                "<Scene id=\"s1\" itemlist=\"a,b,c\" find=\"10\" nosave=\"\"/>"
                "<Interlude id=\"i1\" min=\"5\" show=\"storyboard=b\"/>"
                "<Scene id=\"s2\" keyItem=\"own\" min=\"10\"/><Scene id=\"s3\" find=\"7\"/><Scene id=\"s4\"/>"
                "</Location></Chapter>"));
  const GameFlow::ChapterScene* s = location()->firstScene;
  ASSERT_NE(s, nullptr);
  // The file asks for 10, but the item list "a,b,c" holds three, so the result is 3. Scene s3
  // below has no list and keeps its 7.
  EXPECT_EQ(s->find, 3);
  EXPECT_EQ(narrow(s->itemList), "a,b,c");
  EXPECT_EQ(narrow(s->keyItem), "key");  // from the index
  EXPECT_TRUE(s->noSave);
  s = s->next;
  EXPECT_EQ(narrow(s->keyItem), "own");  // its own wins
  EXPECT_EQ(s->min, 10);
  s = s->next;
  EXPECT_EQ(s->find, 7);
  // Neither the index nor the chapter gives s3 a key item, so the fallback yields an empty string.
  EXPECT_EQ(narrow(s->keyItem), "");
  s = s->next;
  EXPECT_EQ(s->find, 0);
  EXPECT_FALSE(s->noSave);
  EXPECT_EQ(s->next, nullptr);
  EXPECT_EQ(s->location, location());
  // Interludes hang on a chain of their own. i1 stands between s1 and s2 in the file, yet the
  // scene chain above goes straight from one to the other.
  const GameFlow::Interlude* i = location()->firstInterlude;
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->min, 5);
  EXPECT_EQ(flowItems(i->show), (std::vector<std::string>{"storyboard=b"}));

  // The index, its key items and the avoid lists in the game-wide table.
  ASSERT_EQ(m_flow.getLocations().size(), 1u);
  EXPECT_EQ(flowItems(m_flow.getLocations()[0]->scenes), (std::vector<std::string>{"s1", "s2", "s3"}));
  // The key in the table is the scene id followed by ".avoidList", and the value is the attribute
  // text, not split at its commas.
  EXPECT_EQ(narrow(GameManager::getInstance()->getValue(wide("s1.avoidList"))), "cup,vase");
  // s2 has no entry in SceneSetup but does have a key item, and still counts as having a set-up.
  // s3 has neither, so it does not.
  EXPECT_TRUE(m_flow.hasSceneSetup(wide("s2")));
  EXPECT_TRUE(m_flow.hasSceneSetup(wide("MemoryGame")));
  EXPECT_FALSE(m_flow.hasSceneSetup(wide("s3")));
  // The first set-up entry of an id stays.
  ASSERT_NE(m_flow.findSceneSetup(wide("s1")), nullptr);
  // "late=1" from the second s1 entry is missing here: entries with the same id are not merged.
  EXPECT_EQ(flowItems(*m_flow.findSceneSetup(wide("s1"))), (std::vector<std::string>{"env=Hall", "merge=a.xml"}));
}

// Covers three rules together: defaults a board derives from its own content, values a board takes
// over from the one it extends, and what happens when an id is used twice.
TEST_F(GameFlowTest, StoryBoardsExtendAndUpdateShowcasesInPlace) {
  load(settings() +
       chapters("<Chapter id=\"c\"><Location id=\"l\"/></Chapter>"
                "<Storyboard id=\"intro\" popupDelay=\"1.5\" fade=\"\"><Text value=\"t1\"/><Text value=\"t2\"/>"
                "<Show id=\"door\" time=\"2\"/><Show id=\"key\" time=\"3\" fade=\"false\"/></Storyboard>"
                "<Storyboard id=\"more\" extends=\"intro\" chapter=\"c\"><Show id=\"key\" time=\"4\"/>"
                "<Show id=\"map\" time=\"1\"/></Storyboard>"
                "<Storyboard id=\"storyclue\"><Show id=\"x\"/></Storyboard>"
                "<Storyboard id=\"intro\" cluePackage=\"Other/\"/>"));
  // The list keeps the second "intro" as well, so it has four boards although there are only three
  // ids; lookup by id still finds the first.
  ASSERT_EQ(m_flow.getStoryBoards().size(), 4u);
  const GameFlow::StoryBoard* intro = m_flow.findStoryBoard(wide("intro"));
  ASSERT_EQ(intro, m_flow.getStoryBoards()[0]);  // the first board of an id stays in the map
  EXPECT_EQ(narrow(intro->cluePackage), "Moneyshots/door");  // the first show only
  EXPECT_FLOAT_EQ(intro->popupDelay, 1.5f);
  EXPECT_TRUE(intro->fade);
  // Without a chapter attribute the board's own id is used; "more" below names its chapter and
  // gets "c".
  EXPECT_EQ(narrow(intro->chapter), "intro");
  EXPECT_EQ(flowItems(intro->texts), (std::vector<std::string>{"t1", "t2"}));
  ASSERT_EQ(intro->showcases.size(), 2u);
  EXPECT_TRUE(intro->showcases[0].fade);  // the board's fade
  EXPECT_FALSE(intro->showcases[1].fade);

  const GameFlow::StoryBoard* more = m_flow.findStoryBoard(wide("more"));
  ASSERT_NE(more, nullptr);
  // Inherited from "intro", whose first show is "door".
  EXPECT_EQ(narrow(more->cluePackage), "Moneyshots/door");
  EXPECT_FLOAT_EQ(more->popupDelay, 1.5f);
  EXPECT_TRUE(more->fade);
  EXPECT_EQ(narrow(more->chapter), "c");
  ASSERT_EQ(more->showcases.size(), 3u);  // door, key (updated in place), map
  EXPECT_EQ(narrow(more->showcases[1].id), "key");
  EXPECT_FLOAT_EQ(more->showcases[1].time, 4.0f);
  // The base's "key" show has fade="false", but the updated one gives no fade of its own and so
  // takes the board's, which "more" inherited as true.
  EXPECT_TRUE(more->showcases[1].fade);
  EXPECT_EQ(narrow(more->showcases[2].id), "map");
  EXPECT_FLOAT_EQ(intro->showcases[1].time, 3.0f);  // the base is untouched
  // This board has a show "x" and no cluePackage attribute, yet it does not get the "Moneyshots/"
  // default that "intro" gets.
  EXPECT_EQ(narrow(m_flow.findStoryBoard(wide("storyclue"))->cluePackage), "");
}

TEST_F(GameFlowTest, StoredChapterIsMadeCurrentOrTheFirstOneStarts) {
  const std::string flow = settings() + chapters("<Chapter id=\"one\"><Location id=\"a\"/><Location id=\"b\"/></Chapter>"
                                                 "<Chapter id=\"two\"><Location id=\"z\"/></Chapter>");
  ProfileManager* profile = ProfileManager::getInstance();
  // Has to come before load(), which reads the stored id to choose the current chapter.
  profile->setString(wide("currentChapter"), wide("two"));
  load(flow);
  ASSERT_EQ(m_flow.getChapterCount(), 2u);
  EXPECT_EQ(m_flow.getCurrentChapter(), m_flow.getChapters()[1]);
  EXPECT_FALSE(m_flow.isChapterStartPending());
  // Resuming a stored chapter leaves the next location alone; only starting a chapter writes it.
  EXPECT_EQ(narrow(profile->getString(wide("nextLocation"))), "");

  // An unknown id and an empty one end the same way: the first chapter becomes current, its start
  // is pending, and its id and first location are written to the profile. The id is stored again
  // on each pass because the previous load replaced it with "one".
  for (const char* stored : {"gone", ""}) {
    profile->setString(wide("currentChapter"), wide(stored));
    GameFlow flow2;
    TiXmlDocument doc;
    doc.Parse(("<TAV><GameFlow>" + flow + "</GameFlow></TAV>").c_str());
    flow2.loadGameFlow(doc.RootElement()->FirstChildElement("GameFlow"));
    EXPECT_EQ(flow2.getCurrentChapter(), flow2.getChapters()[0]) << stored;
    EXPECT_TRUE(flow2.isChapterStartPending());
    EXPECT_EQ(narrow(profile->getString(wide("currentChapter"))), "one");
    EXPECT_EQ(narrow(profile->getString(wide("nextLocation"))), "a");
  }
}

// A flow file that lacks what it needs is logged and the rest loads; nothing crashes.
TEST_F(GameFlowTest, BrokenFilesLoadWhatTheyHold) {
  // The text that must appear somewhere in the log, and the numbers of chapters and boards that
  // must still load.
  struct Case {
    const char* inner;
    const char* logged;
    uint32_t chapters;
    uint32_t boards;
  };
  // Several cases lack more than the part they are about, so the log may hold other messages too.
  // In the last one the extended board comes later in the file: a board can only extend an earlier
  // one, but both still load.
  const Case cases[] = {
      {"<Chapters><Chapter id=\"c\"><Location id=\"l\"/></Chapter></Chapters>", "\"GlobalSettings\"", 1, 0},
      {"<GlobalSettings><Locations/></GlobalSettings><Chapters><Chapter id=\"c\"><Location id=\"l\"/></Chapter></Chapters>",
       "\"SceneSetup\"", 1, 0},
      {"<GlobalSettings><SceneSetup/></GlobalSettings>", "\"Chapters\"", 0, 0},
      {"<GlobalSettings/><Chapters><Storyboard id=\"b\"/></Chapters>", "no \"Chapter\"", 0, 1},
      {"<Chapters><Chapter id=\"c\"/></Chapters>", "has no \"Location\"", 1, 0},
      {"<Chapters><Chapter id=\"c\"><Location id=\"l\"><Interlude id=\"i\"/></Location></Chapter></Chapters>",
       "has no \"show\"", 1, 0},
      {"<Chapters><Storyboard id=\"b\" extends=\"later\"><Show id=\"s\"/></Storyboard><Storyboard id=\"later\"/></Chapters>",
       "extends \"later\"", 0, 2},
  };
  for (const Case& c : cases) {
    // Loading stores the current chapter in the profile, so each case starts without the instance
    // the previous one wrote to.
    ProfileManager::destroyInstance();
    // Created anew for each case and before the load, so a message from an earlier case cannot
    // satisfy the check.
    LogCapture log;
    GameFlow flow;
    TiXmlDocument doc;
    doc.Parse((std::string("<TAV><GameFlow>") + c.inner + "</GameFlow></TAV>").c_str());
    flow.loadGameFlow(doc.RootElement()->FirstChildElement("GameFlow"));
    EXPECT_TRUE(log.contains(c.logged)) << c.inner << "\n" << log.debugger();
    EXPECT_EQ(flow.getChapterCount(), c.chapters) << c.inner;
    EXPECT_EQ(flow.getStoryBoards().size(), c.boards) << c.inner;
    // Cases without chapters have no first element to compare with.
    if (c.chapters > 0) {
      EXPECT_EQ(flow.getCurrentChapter(), flow.getChapters()[0]);
    }
  }
  LogCapture log;
  GameFlow flow;
  // A null element is accepted and leaves the flow empty, with no current chapter.
  flow.loadGameFlow(nullptr);
  EXPECT_EQ(flow.getChapterCount(), 0u);
  EXPECT_EQ(flow.getCurrentChapter(), nullptr);
}

}  // namespace

namespace {

// A string shorter than the prefix simply compares unequal, and starting at position 0 is valid
// even for an empty string.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The sample story: one chapter, two locations, one scene, playlists reaching each mini-game once,
// a board extending an earlier one, and the finished chapter after it.
TEST_F(GameFlowTest, SampleFlowFileHoldsTheShortStory) {
  TiXmlDocument doc;
  // TAV_SOURCE_DIR is joined to the path at compile time, so the test does not depend on the
  // working directory.
  ASSERT_TRUE(doc.LoadFile(TAV_SOURCE_DIR "/data/States/GameFlowPart1.xml"));
  LogCapture log;
  m_flow.loadGameFlow(doc.RootElement()->FirstChildElement("GameFlow"));
  EXPECT_FALSE(log.contains("Game flow")) << log.debugger();
  ASSERT_EQ(m_flow.getChapterCount(), 2u);
  const GameFlow::Chapter* chapter = m_flow.getChapters()[0];
  // The chapter after the story is the location book's finished chapter: the same locations,
  // the quay to replay, nothing to find before the harbour counts as complete, no key item,
  // the lighthouse open (so a replay never ends the last chapter), and one playlist entry: the
  // book (",": one empty entry), which "Play" queues in every later visit. The story chapter's
  // end queues it behind its own list, which therefore holds no book entry of its own.
  const GameFlow::Chapter* finished = m_flow.getChapters()[1];
  EXPECT_EQ(narrow(finished->id), "finished");
  // A list with one empty entry, which is not the same as an empty list.
  EXPECT_EQ(flowItems(finished->autoplay), std::vector<std::string>{""});
  EXPECT_TRUE(finished->afterward.isEmpty());
  EXPECT_FALSE(chapter->noAutoComplete);
  for (const std::string& e : flowItems(chapter->afterward)) EXPECT_NE(e, "") << "a second book after the credits";
  std::vector<std::string> storyLocations, finishedLocations;
  for (const GameFlow::ChapterLocation* l = chapter->firstLocation; l; l = l->next) storyLocations.push_back(narrow(l->id));
  for (const GameFlow::ChapterLocation* l = finished->firstLocation; l; l = l->next) {
    finishedLocations.push_back(narrow(l->id));
    EXPECT_FALSE(l->lock) << narrow(l->id);
    EXPECT_TRUE(l->keyItemLocations.isEmpty()) << narrow(l->id);
    EXPECT_TRUE(l->afterward.isEmpty()) << narrow(l->id);
  }
  // Compares the ids in chain order, so reordering the locations in one chapter alone also fails.
  EXPECT_EQ(finishedLocations, storyLocations);
  ASSERT_NE(finished->firstLocation, nullptr);
  EXPECT_EQ(finished->firstLocation->advanceCount, 0);
  ASSERT_NE(finished->firstLocation->firstScene, nullptr);
  EXPECT_EQ(finished->firstLocation->firstScene->id, chapter->firstLocation->firstScene->id);
  EXPECT_EQ(finished->firstLocation->firstScene->itemList, chapter->firstLocation->firstScene->itemList);
  ASSERT_NE(chapter->firstLocation, nullptr);
  ASSERT_NE(chapter->firstLocation->next, nullptr);
  EXPECT_EQ(chapter->firstLocation->next->next, nullptr);
  EXPECT_EQ(chapter->firstLocation->next->firstScene, nullptr);  // nothing completes it
  ASSERT_NE(chapter->firstLocation->firstScene, nullptr);
  EXPECT_EQ(chapter->firstLocation->firstScene->next, nullptr);
  EXPECT_TRUE(m_flow.hasSceneSetup(chapter->firstLocation->firstScene->id));
  ASSERT_NE(chapter->firstLocation->firstInterlude, nullptr);

  // Gathers the chapter's two playlists, the first location's closing list and its first
  // interlude's list, so the counts below apply to all four together.
  std::vector<std::string> entries;
  for (const GameFlow::StringList* list : std::initializer_list<const GameFlow::StringList*>{&chapter->autoplay, &chapter->afterward, &chapter->firstLocation->afterward,
                           &chapter->firstLocation->firstInterlude->show}) {
    for (const std::string& e : flowItems(*list)) entries.push_back(e);
  }
  // Each game must appear exactly once over all the lists. The colon in the prefix ends the name,
  // so "minigame=MemoryGame:1" matches but a longer name starting the same way would not.
  for (const char* game : {"DifferenceGame", "MemoryGame", "PuzzleGame", "ThoughtLiberationGame", "WordSearchGame"}) {
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const std::string& e) { return startsWith(e, std::string("minigame=") + game + ":"); }),
              1)
        << game;
  }
  // The chapter ends by itself once the harbour is complete (the lighthouse stays locked, so no
  // location is open); a "skipChapter" of its own in the harbour's list would end the next
  // chapter as well.
  EXPECT_TRUE(chapter->firstLocation->next->lock);
  for (const std::string& e : entries) EXPECT_NE(e, "skipChapter");
  for (const std::string& e : entries) {
    if (startsWith(e, "storyboard=")) {
      // "storyboard=" is 11 characters long, so substr(11) leaves the bare board id.
      EXPECT_NE(m_flow.findStoryBoard(wide(e.substr(11).c_str())), nullptr) << e;
    }
  }
  const GameFlow::StoryBoard* clue = m_flow.findStoryBoard(wide("lighthouseclue"));
  ASSERT_NE(clue, nullptr);
  // Five inherited shows plus one new id make six; reusing an inherited id would update that show
  // in place and leave the count at five.
  EXPECT_EQ(clue->showcases.size(), 6u);  // quay, blackboard, lamp, text, next (inherited), lighthouse
  EXPECT_EQ(m_flow.getCurrentChapter(), chapter);
}

}  // namespace
