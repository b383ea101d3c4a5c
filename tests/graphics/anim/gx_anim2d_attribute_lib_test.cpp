/*
 * Checks that a library of 2D animations can be read from XML, searched, changed and written back
 * without loss. In the fixture tests, XML text goes through load into one parsed document and from
 * there into one library, and the log text that comes back shows what was skipped. The tests then
 * compare the stored animations field by field, or compare two written texts. The last test uses
 * neither the fixture nor its text: it reads the sample game's data file and plays copies of two
 * of its animations.
 */
#include <cfloat>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/core/math/MathUtil.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "engine/files/XmlTreeWriter.h"
#include "tests/support/LogCapture.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with an empty library. Further
// loads inside one test add to what the library already holds.
class LibTest : public ::testing::Test {
protected:
  // Loads the text's root element into the library and returns what was logged.
  std::string load(const char* text) {
    // TinyXML's Parse appends to the document. Without Clear, a second load would find the earlier
    // root element first and read that again.
    m_doc.Clear();
    m_doc.Parse(text);
    // EXPECT does not stop here, so after a parse error the load still runs on whatever was
    // parsed.
    EXPECT_FALSE(m_doc.Error()) << m_doc.ErrorDesc();
    // The capture starts only after parsing and lives until the return, so it spans the library's
    // load.
    LogCapture log;
    m_lib.loadFromXml(m_doc.RootElement());
    return log.debugger();
  }
  // Returns the library's own object or null, not a copy. Comparing two results therefore shows
  // whether the same object is still stored.
  GxAnim2DAttribute* find(const char* name) { return m_lib.findAnim(TavWString(name)); }

  TiXmlDocument m_doc;
  GxAnim2DAttributeLib m_lib;
};

// Counts overlapping matches too, because the search goes on one character after each hit: "aa"
// occurs twice in "aaa".
size_t countOf(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

// The ids are deliberately out of alphabetical order, so position tests can tell name order from
// reading order. The last animation mixes absent, empty and single-number channels, and the
// element after it has a tag the reader must pass over.
const char* kLibrary =
    "<GxAnim2DAttribute>"
    "  <Animation id=\"pulse\" repeat=\"inf\" maxFrame=\"20\" updateRate=\"2\" blendMode=\"to\">"
    "    <KeyFrames key=\"0\" scale=\"1\" scalecoeff=\"1\"/>"
    "    <KeyFrames key=\"10\" scale=\"1.5,1.25\" scalecoeff=\"1\" color=\"255,200,0\"/>"
    "    <KeyFrames key=\"20\" scale=\"1\" scalecoeff=\"1\"/>"
    "    <AnimEvent id=\"peak\" type=\"event\" frames=\"10\" params=\"pulsePeak\"/>"
    "  </Animation>"
    "  <Animation id=\"fadeIn\" maxFrame=\"15\">"
    "    <KeyFrames key=\"0\" color=\"255,255,255,0\" colorMask=\"0,0,0,255\"/>"
    "    <KeyFrames key=\"15\" color=\"255,255,255,255\" colorMask=\"0,0,0,255\"/>"
    "  </Animation>"
    "  <Animation id=\"turn\" start=\"5\" maxFrame=\"10\">"
    "    <KeyFrames key=\"0\" rotate=\"0\" translate=\"3\" skew=\"0.5,-0.5\"/>"
    "    <KeyFrames key=\"-1\" rotate=\"-90\" translate=\"\" scale=\"\" color=\"\" colorMask=\"128\"/>"
    "  </Animation>"
    "  <Unrelated id=\"x\"/>"
    "</GxAnim2DAttribute>";

}  // namespace

TEST_F(LibTest, ReadsAnimationsWithKeysSettingsAndEvents) {
  // An empty log also shows that the empty attributes of "turn" and the unknown element cause no
  // message.
  EXPECT_EQ(load(kLibrary), "");
  ASSERT_EQ(m_lib.getAnimCount(), 3u);

  GxAnim2DAttribute* pulse = find("pulse");
  ASSERT_NE(pulse, nullptr);
  EXPECT_TRUE(pulse->getName() == "pulse");
  // The word "inf" is stored as FLT_MAX, which stands for endless repetition.
  EXPECT_EQ(pulse->getRepeat(), FLT_MAX);
  EXPECT_EQ(pulse->getMaxFrameSet(), 20.0f);
  EXPECT_EQ(pulse->getRate(), 2.0f);
  EXPECT_EQ(pulse->getBlendMode(), GxAnim::kBlendTo);
  ASSERT_EQ(pulse->getKeyFrameCount(), 3u);
  const KeyFrameData* peak = pulse->getKeyFrame(1);
  EXPECT_EQ(peak->frame, 10);
  EXPECT_EQ(peak->scale, TavVector2D(1.5f, 1.25f));
  EXPECT_EQ(peak->scaleCoeff, 1.0f);
  // Three numbers set red, green and blue; the alpha that was not given becomes 255.
  EXPECT_EQ(peak->color, TavColour(255, 200, 0, 255));
  // A single number fills both components, so "1" gives (1, 1), where the key above had two
  // different ones.
  EXPECT_EQ(pulse->getKeyFrame(0)->scale, TavVector2D(1, 1));
  ASSERT_NE(pulse->findEvent(TavWString("peak")), nullptr);
  EXPECT_TRUE(pulse->findEvent(TavWString("peak"))->getParams()[0] == "pulsePeak");

  // Defaults for absent and empty channels; "-1" is the 16-bit frame 65535; degrees to radians.
  GxAnim2DAttribute* turn = find("turn");
  ASSERT_NE(turn, nullptr);
  const KeyFrameData* first = turn->getKeyFrame(0);
  EXPECT_EQ(first->translate, TavVector2D(3, 3));
  EXPECT_EQ(first->skew, TavVector2D(0.5f, -0.5f));
  const KeyFrameData* last = turn->getKeyFrame(1);
  EXPECT_EQ(last->frame, 65535);
  EXPECT_FLOAT_EQ(last->rotate, -90.0f * kDegreesToRadians);
  // An empty text gives the channel's own default: 0 for translate, but 1 for scale and 255 for
  // each colour byte.
  EXPECT_EQ(last->translate, TavVector2D(0, 0));
  EXPECT_EQ(last->scale, TavVector2D(1, 1));
  EXPECT_EQ(last->color, TavColour(255, 255, 255, 255));
  // A single number in a colour goes to red, green and blue, while alpha stays 255.
  EXPECT_EQ(last->colorMask, TavColour(128, 128, 128, 255));
  // The playback settings come after the keys: the start frame is applied.
  EXPECT_EQ(turn->getFrame(), 5.0f);
}

TEST_F(LibTest, LooksAnimationsUpByNameAndPosition) {
  load(kLibrary);
  EXPECT_EQ(find("missing"), nullptr);
  // Lookup is case-sensitive.
  EXPECT_EQ(find("Pulse"), nullptr);
  // Positions follow the names, not the order read.
  ASSERT_NE(m_lib.getAnimAt(0), nullptr);
  EXPECT_TRUE(m_lib.getAnimAt(0)->getName() == "fadeIn");
  EXPECT_TRUE(m_lib.getAnimAt(1)->getName() == "pulse");
  EXPECT_TRUE(m_lib.getAnimAt(2)->getName() == "turn");
  // Three animations occupy positions 0 to 2; a position past the end or below zero gives null.
  EXPECT_EQ(m_lib.getAnimAt(3), nullptr);
  EXPECT_EQ(m_lib.getAnimAt(-1), nullptr);
}

TEST_F(LibTest, SkipsBadAnimationsWithALogLine) {
  // Expected outcome: two animations lack an id, the second "a" is a duplicate, and the first
  // "keyless" has three keys without a usable frame number. That makes 2 + 1 + 3 = 6 error lines,
  // and only "a" and the second "keyless" are stored.
  const std::string log = load(
      "<GxAnim2DAttribute>"
      "  <Animation><KeyFrames key=\"0\"/></Animation>"
      "  <Animation id=\"\"><KeyFrames key=\"0\"/></Animation>"
      "  <Animation id=\"a\" maxFrame=\"4\"><KeyFrames key=\"0\"/></Animation>"
      "  <Animation id=\"a\" maxFrame=\"9\"><KeyFrames key=\"0\"/><KeyFrames key=\"9\"/></Animation>"
      "  <Animation id=\"keyless\"><KeyFrames/><KeyFrames key=\"\"/><KeyFrames translate=\"1\"/></Animation>"
      "  <Animation id=\"keyless\" maxFrame=\"2\"><KeyFrames key=\"2\"/></Animation>"
      "  <Animation id=\"empty\" maxFrame=\"2\"/>"
      "</GxAnim2DAttribute>");
  // An empty id counts as no id, hence two lines.
  EXPECT_EQ(countOf(log, "ERROR: No id specified for the Animation in GxSpriteResource - Skipped"), 2u) << log;
  EXPECT_EQ(countOf(log, "ERROR: Animation with id=\"a\" already exists in GxSpriteResource - Skipped"), 1u) << log;
  // One line for each bad key: attribute absent, attribute empty, and only another channel given.
  // The two spaces before the dash belong to the expected text.
  EXPECT_EQ(countOf(log, "ERROR: Unable to find the key value for animation keyless  - Skipped"), 3u) << log;
  EXPECT_EQ(countOf(log, "ERROR"), 6u) << log;  // a keyless animation is dropped without a line

  ASSERT_EQ(m_lib.getAnimCount(), 2u);
  ASSERT_NE(find("a"), nullptr);
  EXPECT_EQ(find("a")->getMaxFrameSet(), 4.0f);  // the first one stays
  EXPECT_EQ(find("a")->getKeyFrameCount(), 1u);
  ASSERT_NE(find("keyless"), nullptr);  // the later one with the same id was accepted
  EXPECT_EQ(find("keyless")->getMaxFrameSet(), 2.0f);
  EXPECT_EQ(find("empty"), nullptr);

  // A null element leaves the loaded animations as they are.
  m_lib.loadFromXml(nullptr);
  EXPECT_EQ(m_lib.getAnimCount(), 2u);
}

TEST_F(LibTest, AddReplacesInPlaceAndRemoveDeletes) {
  // Both pointers are taken before any change, so later checks can compare object identity as well
  // as contents.
  load(kLibrary);
  GxAnim2DAttribute* fade = find("fadeIn");
  GxAnim2DAttribute* pulse = find("pulse");

  // A new name stores a copy.
  EXPECT_TRUE(m_lib.addAnim(TavWString("pulse2"), pulse));
  GxAnim2DAttribute* copy = find("pulse2");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, pulse);
  // The name used for storing and the animation's own name are separate: the copy is found as
  // "pulse2" but still calls itself "pulse".
  EXPECT_TRUE(copy->getName() == "pulse");
  EXPECT_EQ(copy->getKeyFrameCount(), 3u);
  EXPECT_NE(copy->findEvent(TavWString("peak")), nullptr);

  // A name already present: the stored object stays and takes the source's contents and name.
  EXPECT_TRUE(m_lib.addAnim(TavWString("fadeIn"), pulse));
  EXPECT_EQ(find("fadeIn"), fade);
  EXPECT_TRUE(fade->getName() == "pulse");
  EXPECT_EQ(fade->getKeyFrameCount(), 3u);
  EXPECT_EQ(fade->getMaxFrameSet(), 20.0f);
  EXPECT_NE(fade->findEvent(TavWString("peak")), nullptr);
  // Three loaded plus "pulse2" make four; replacing "fadeIn" added nothing.
  EXPECT_EQ(m_lib.getAnimCount(), 4u);

  // An empty name and a null source are both refused, and the count stays the same.
  EXPECT_FALSE(m_lib.addAnim(TavWString(""), pulse));
  EXPECT_FALSE(m_lib.addAnim(TavWString("x"), nullptr));
  EXPECT_EQ(m_lib.getAnimCount(), 4u);

  EXPECT_TRUE(m_lib.removeAnim(TavWString("pulse2")));
  // The second call finds nothing left to remove and reports false.
  EXPECT_FALSE(m_lib.removeAnim(TavWString("pulse2")));
  EXPECT_EQ(find("pulse2"), nullptr);
  EXPECT_EQ(m_lib.getAnimCount(), 3u);
}

// What the library writes reads back into the same library.
TEST_F(LibTest, WritesWhatItReadsBack) {
  load(kLibrary);
  XmlTreeWriter first;
  m_lib.serialize(first);
  EXPECT_TRUE(first.balanced());
  EXPECT_FALSE(first.usedBinary());
  // This element belongs to the tree inside the first writer, which must stay alive until the
  // second library has read it.
  const TiXmlElement* written = first.root()->FirstChildElement("GxAnim2DAttribute");
  ASSERT_NE(written, nullptr);
  // The trailing space in the search text limits the match to opening tags that carry attributes.
  EXPECT_EQ(countOf(first.text(), "<Animation "), 3u);
  EXPECT_NE(first.text().find("repeat=\"inf\""), std::string::npos);
  // The key given as "-1" is written as the stored 65535, not as the original text.
  EXPECT_NE(first.text().find("key=\"65535\""), std::string::npos);

  GxAnim2DAttributeLib again;
  LogCapture log;
  again.loadFromXml(written);
  EXPECT_EQ(log.debugger(), "");
  XmlTreeWriter second;
  again.serialize(second);
  // The two written texts are compared with each other, not with the input, because writing
  // formats the numbers anew and puts in channels the input left out.
  EXPECT_EQ(second.text(), first.text());

  GxAnim2DAttributeLib empty;
  XmlTreeWriter none;
  // With no animations not even the enclosing element is written.
  empty.serialize(none);
  EXPECT_EQ(none.text(), "");
  EXPECT_STREQ(empty.getClassName(), "GxAnim2DAttributeLib");
  EXPECT_EQ(empty.getClassID(), hashString("GxAnim2DAttributeLib"));
}

// The sample game's animation file reads without a message, and its animations play.
TEST(GxAnim2DAttributeLibData, SampleAnimationsLoadAndPlay) {
  TiXmlDocument doc;
  // The path is built by joining adjacent string literals, so the build must define TAV_SOURCE_DIR
  // as a quoted string.
  ASSERT_TRUE(doc.LoadFile(TAV_SOURCE_DIR "/data/Common/animations.xml")) << doc.ErrorDesc();
  const TiXmlElement* root = doc.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Value(), "TAV");
  GxAnim2DAttributeLib lib;
  LogCapture log;
  lib.loadFromXml(root->FirstChildElement("GxAnim2DAttribute"));
  EXPECT_EQ(log.debugger(), "");
  EXPECT_EQ(lib.getAnimCount(), 5u);
  for (const char* name : {"fadeIn", "fadeOut", "pulse", "spin", "flyIn"})
    EXPECT_NE(lib.findAnim(TavWString(name)), nullptr) << name;

  // An actor plays a copy: half a second of "fadeIn" ends opaque and fires its event.
  GxAnim2DAttribute fade;
  fade.copyFrom(*lib.findAnim(TavWString("fadeIn")));
  fade.rewind();
  fade.update(0.25f);
  // A quarter of a second is half of the fade, so alpha should be near 127; the range from 100 to
  // 150 leaves some room around that.
  EXPECT_GT(fade.getColor().a, 100);
  EXPECT_LT(fade.getColor().a, 150);
  // Only the alpha bits are set in the mask, so the fade leaves an actor's red, green and blue
  // alone.
  EXPECT_EQ(fade.getColorMask(), TavColour(0, 0, 0, 255));
  fade.update(0.25f);
  EXPECT_EQ(fade.getColor().a, 255);
  EXPECT_NE(fade.getTriggeredEvent(TavWString("shown")), nullptr);

  // "spin" turns a third in 20 frames and keeps turning.
  GxAnim2DAttribute spin;
  spin.copyFrom(*lib.findAnim(TavWString("spin")));
  spin.rewind();
  // Time runs at 30 frames per second at rate 1, so this is 10 frames. At 120 degrees in 20 frames
  // that gives 60 degrees.
  spin.update(10.0f / 30.0f);
  EXPECT_NEAR(radiansToDegrees(spin.getRotation()), 60.0f, 0.01f);
  // Two seconds are 60 more frames, one whole turn: frame 70 wraps to 10, so the angle is again 60
  // degrees and one loop is counted.
  spin.update(2.0f);
  EXPECT_NEAR(radiansToDegrees(spin.getRotation()), 60.0f, 0.01f);
  EXPECT_EQ(spin.getLoopCount(), 1.0f);
}
