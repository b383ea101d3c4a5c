#include <cfloat>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnimReaders.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

// The smallest concrete animation for these tests: it has a fixed length and only remembers the
// last frame applied to it.
class ReaderCountedAnim : public GxAnim {
public:
  // The fixed count gives the random start test a known upper bound.
  float getFrameCount() const override { return 100.0f; }
  void applyFrame(float frame) override { m_applied = frame; }
  float getFrame() const override { return m_applied; }
  float m_applied = 0.0f;
};

// One parsed element; the document lives as long as the fixture.
class ReaderTest : public ::testing::Test {
protected:
  // The returned element belongs to m_doc and is valid only until the next parse, which clears the
  // document. Use each result before parsing again.
  const TiXmlElement* parse(const char* text) {
    m_doc.Clear();
    m_doc.Parse(text);
    EXPECT_FALSE(m_doc.Error()) << m_doc.ErrorDesc();
    return m_doc.RootElement();
  }
  TiXmlDocument m_doc;
};

}  // namespace

TEST_F(ReaderTest, AppliesEveryPlaybackAttribute) {
  ReaderCountedAnim anim;
  parseGxAnimAttribs(&anim, parse("<Animation repeat=\"2\" minFrame=\"3\" maxFrame=\"40.5\" updateRate=\"1.5\" "
                                  "paused=\"true\" reversed=\"true\" discrete=\"true\" start=\"12\" "
                                  "blendMode=\"from\"/>"));
  EXPECT_EQ(anim.getRepeat(), 2.0f);
  EXPECT_EQ(anim.getMinFrame(), 3.0f);
  EXPECT_EQ(anim.getMaxFrameSet(), 40.5f);
  EXPECT_EQ(anim.getUpdateRate(), 1.5f);
  EXPECT_EQ(anim.getRate(), 1.5f);
  EXPECT_TRUE(anim.isPaused() && anim.isReversed() && anim.isDiscrete());
  // The start frame takes effect although the same element also pauses the animation.
  EXPECT_EQ(anim.getCurrentFrame(), 12.0f);
  EXPECT_EQ(anim.getBlendMode(), GxAnim::kBlendFrom);
}

TEST_F(ReaderTest, AbsentAttributesChangeNothingAndWordsAreExact) {
  ReaderCountedAnim anim;
  // Values other than the defaults are set first; otherwise an attribute wrongly reset to its
  // default would go unnoticed.
  anim.setRepeat(5.0f);
  anim.setPaused(true);
  anim.setBlendMode(GxAnim::kBlendTo);
  parseGxAnimAttribs(&anim, parse("<Animation/>"));
  EXPECT_EQ(anim.getRepeat(), 5.0f);
  EXPECT_TRUE(anim.isPaused());
  EXPECT_EQ(anim.getBlendMode(), GxAnim::kBlendTo);
  // No maximum was ever set, so this is the initial value, meaning no limit.
  EXPECT_EQ(anim.getMaxFrameSet(), FLT_MAX);

  // Flags are true only for exactly "true"; a present attribute with another word clears them.
  parseGxAnimAttribs(&anim, parse("<Animation paused=\"True\" reversed=\"1\" repeat=\"inf\"/>"));
  // The flag was still true from the setup above, so "True" with a capital really did clear it.
  EXPECT_FALSE(anim.isPaused());
  EXPECT_FALSE(anim.isReversed());
  EXPECT_EQ(anim.getRepeat(), FLT_MAX);

  struct Case {
    const char* word;
    uint8_t mode;
  };
  // The four words match exactly, including case. Anything else, even an empty text, gives 3, the
  // same as "always".
  const Case cases[] = {{"never", 0}, {"from", 1}, {"to", 2}, {"always", 3}, {"Never", 3}, {"", 3}, {"sometimes", 3}};
  for (const Case& c : cases) {
    ReaderCountedAnim a;
    const std::string xml = std::string("<Animation blendMode=\"") + c.word + "\"/>";
    parseGxAnimAttribs(&a, parse(xml.c_str()));
    EXPECT_EQ(a.getBlendMode(), c.mode) << c.word;
  }
}

TEST_F(ReaderTest, RandomStartPicksAFrameOfTheAnimation) {
  // One random start may well be frame 0, so the test asks only that at least one of eight tries
  // lands elsewhere.
  bool moved = false;
  for (int i = 0; i < 8; ++i) {
    ReaderCountedAnim anim;
    parseGxAnimAttribs(&anim, parse("<Animation start=\"random\"/>"));
    EXPECT_GE(anim.getCurrentFrame(), 0.0f);
    EXPECT_LE(anim.getCurrentFrame(), 100.0f);
    moved = moved || anim.getCurrentFrame() != 0.0f;
  }
  EXPECT_TRUE(moved);
}

TEST_F(ReaderTest, EventCategoriesFollowTheirType) {
  ReaderCountedAnim anim;
  // With type "sound" the parameters can change the category: "Door" stays 2, but "Hero_RanFS_01"
  // gives 16. The text may stand in a later parameter, as in "a,Effort_PH", and case counts, since
  // "ranfs" stays 2.
  parseGxAnimAttribs(&anim, parse("<Animation>"
                                  "<AnimEvent id=\"plain\" type=\"event\" frames=\"1,2\" params=\"go,button\"/>"
                                  "<AnimEvent id=\"sound\" type=\"sound\" frames=\"3\" params=\"Door\"/>"
                                  "<AnimEvent id=\"steps\" type=\"sound\" params=\"Hero_RanFS_01\"/>"
                                  "<AnimEvent id=\"grunt\" type=\"sound\" params=\"a,Effort_PH\"/>"
                                  "<AnimEvent id=\"woosh\" type=\"sound\" params=\"RanWhoosh\"/>"
                                  "<AnimEvent id=\"lower\" type=\"sound\" params=\"ranfs\"/>"
                                  "<AnimEvent id=\"special\" type=\"special_sound\"/>"
                                  "<AnimEvent id=\"remote\" type=\"remote_sound\"/>"
                                  "<AnimEvent id=\"rumble\" type=\"remote_rumble\"/>"
                                  "<AnimEvent id=\"untyped\"/>"
                                  "<Other id=\"ignored\"/>"
                                  "</Animation>"));
  struct Case {
    const char* id;
    uint8_t category;
  };
  // The categories are separate bits: 1 plain, 2 sound, 4 remote sound, 8 remote rumble, 16
  // special sound. An event without a type counts as plain.
  const Case cases[] = {{"plain", 1},  {"sound", 2},   {"steps", 16},  {"grunt", 16}, {"woosh", 16},
                        {"lower", 2},  {"special", 16}, {"remote", 4}, {"rumble", 8}, {"untyped", 1}};
  for (const Case& c : cases) {
    const GxAnimEvent* event = anim.findEvent(TavWString(c.id));
    // ASSERT ends the test on a missing event, before the pointer is used below.
    ASSERT_NE(event, nullptr) << c.id;
    EXPECT_EQ(event->getCategory(), c.category) << c.id;
    EXPECT_TRUE(event->getId() == c.id);
  }
  // Ten AnimEvent elements were given; the element with another tag adds nothing.
  EXPECT_EQ(anim.getEvents().count(), 10u);
  const GxAnimEvent* plain = anim.findEvent(TavWString("plain"));
  EXPECT_TRUE(plain->getType() == "event");
  EXPECT_EQ(plain->getFrames().size(), 2u);
  EXPECT_EQ(plain->getParams().size(), 2u);
  // The missing type stays empty even though the category is plain, so the reader does not fill in
  // "event".
  EXPECT_TRUE(anim.findEvent(TavWString("untyped"))->getType().isEmptyString());
}

// An event without an id is data, not a programming error: logged and skipped, and the others
// still read. A duplicate id keeps the first event.
TEST_F(ReaderTest, BadEventsAreSkipped) {
  ReaderCountedAnim anim;
  LogCapture log;
  parseAnimEvents(&anim, parse("<Animation>"
                               "<AnimEvent type=\"event\" frames=\"1\"/>"
                               "<AnimEvent id=\"a\" type=\"event\" frames=\"2\"/>"
                               "<AnimEvent id=\"a\" type=\"sound\" frames=\"3\"/>"
                               "</Animation>"));
  EXPECT_TRUE(log.contains("ERROR: AnimEvent without \"id\" - Skipped")) << log.debugger();
  EXPECT_EQ(anim.getEvents().count(), 1u);
  const GxAnimEvent* a = anim.findEvent(TavWString("a"));
  ASSERT_NE(a, nullptr);
  // Frame 2 comes from the first "a"; the duplicate would have brought frame 3 and the sound
  // category.
  EXPECT_EQ(a->getFrames()[0], 2.0f);
  EXPECT_EQ(a->getCategory(), GxAnimEvent::kCategoryPlain);
}

TEST_F(ReaderTest, NullArgumentsAreReported) {
  ReaderCountedAnim anim;
  AssertCapture asserts;
  parseGxAnimAttribs(nullptr, parse("<Animation repeat=\"2\"/>"));
  EXPECT_TRUE(asserts.saw("ERROR: NULL GxAnim passed to parseGxAnimAttribs"));
  parseGxAnimAttribs(&anim, nullptr);
  EXPECT_TRUE(asserts.saw("ERROR: NULL TiXmlElement passed to parseGxAnimAttribs"));
  // Exactly one report for each of the two calls, so a null argument causes no follow-up reports.
  EXPECT_EQ(asserts.count(), 2u);
  asserts.clear();
  // Unlike parseGxAnimAttribs, this reader returns silently when either argument is null.
  parseAnimEvents(nullptr, parse("<A><AnimEvent id=\"x\"/></A>"));
  parseAnimEvents(&anim, nullptr);
  EXPECT_FALSE(asserts.any());
  EXPECT_TRUE(anim.getEvents().isEmpty());
}
