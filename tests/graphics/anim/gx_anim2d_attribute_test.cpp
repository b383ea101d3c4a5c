#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/files/XmlTreeWriter.h"

namespace {

KeyFrameData key(int32_t frame, float x, float rotateDegrees, float scale, float skew, TavColour colour,
                 TavColour mask, float coeff = 0.0f) {
  KeyFrameData k;
  k.frame = frame;
  k.translate = TavVector2D(x, -x);
  k.rotate = degreesToRadians(rotateDegrees);
  k.scale = TavVector2D(scale, scale * 2.0f);
  k.skew = TavVector2D(skew, 0.0f);
  k.color = colour;
  k.colorMask = mask;
  k.translateCoeff = k.rotateCoeff = k.scaleCoeff = k.skewCoeff = k.colorCoeff = k.colorMaskCoeff = coeff;
  return k;
}

KeyFrameData translateKey(int32_t frame, float x, float coeff) {
  KeyFrameData k;
  k.frame = frame;
  k.translate = TavVector2D(x, 0.0f);
  k.translateCoeff = coeff;
  return k;
}

// Plays the animation from its first frame to the given frame in one step.
void playTo(GxAnim2DAttribute& anim, float frame) {
  anim.rewind();
  anim.update(frame / (30.0f * anim.getRate()));
}

}  // namespace

TEST(GxAnim2DAttribute, StartsWithoutKeysAtDefaultValues) {
  GxAnim2DAttribute anim;
  EXPECT_EQ(anim.getKeyFrameCount(), 0u);
  EXPECT_EQ(anim.getKeyFrame(0), nullptr);
  EXPECT_EQ(anim.getFrame(), 0.0f);
  EXPECT_EQ(anim.getScale(), TavVector2D(1, 1));
  EXPECT_EQ(anim.getColor(), TavColour(255, 255, 255, 255));
  EXPECT_EQ(anim.getColorMask(), TavColour(255, 255, 255, 255));
  EXPECT_EQ(anim.getCurrentValues().frame, -1);
  // Without a "maxFrame" it never ends: the frame count is FLT_MAX.
  EXPECT_EQ(anim.getFrameCount(), FLT_MAX);
  anim.setMaxFrame(20.0f);
  EXPECT_EQ(anim.getFrameCount(), 21.0f);
  EXPECT_EQ(anim.getMaxFrame(), 20.0f);
}

// Keys at 0 and 10 with every coefficient 0: at frame 5 each channel is the midpoint; colour
// bytes truncate.
TEST(GxAnim2DAttribute, LinearKeysGiveTheMidpointOfEveryChannel) {
  GxAnim2DAttribute anim;
  anim.addKeyFrame(key(0, 10, 0, 1, 0, TavColour(255, 0, 0, 255), TavColour(255, 255, 255, 255)));
  anim.addKeyFrame(key(10, 30, 90, 3, 1, TavColour(0, 0, 255, 255), TavColour(0, 0, 0, 0)));
  anim.setMaxFrame(10.0f);
  playTo(anim, 5.0f);
  EXPECT_FLOAT_EQ(anim.getFrame(), 5.0f);
  EXPECT_FLOAT_EQ(anim.getTranslate().x, 20.0f);
  EXPECT_FLOAT_EQ(anim.getTranslate().y, -20.0f);
  EXPECT_NEAR(anim.getRotation(), degreesToRadians(45.0f), 1e-6f);
  EXPECT_FLOAT_EQ(anim.getScale().x, 2.0f);
  EXPECT_FLOAT_EQ(anim.getScale().y, 4.0f);
  EXPECT_FLOAT_EQ(anim.getSkew().x, 0.5f);
  EXPECT_EQ(anim.getColor(), TavColour(127, 0, 127, 255));
  EXPECT_EQ(anim.getColorMask(), TavColour(127, 127, 127, 127));
  EXPECT_EQ(anim.getCurrentValues().translateCoeff, 0.0f);
}

TEST(GxAnim2DAttribute, BeyondTheKeysHoldsTheNearestKey) {
  GxAnim2DAttribute anim;
  anim.addKeyFrame(translateKey(4, 40, 0));
  anim.addKeyFrame(translateKey(8, 80, 0));
  playTo(anim, 2.0f);
  EXPECT_EQ(anim.getTranslate().x, 40.0f);
  anim.update(10.0f / 30.0f);  // frame 12, the range runs on to FLT_MAX
  EXPECT_FLOAT_EQ(anim.getFrame(), 12.0f);
  EXPECT_EQ(anim.getTranslate().x, 80.0f);
  EXPECT_EQ(anim.getCurrentValues().frame, 8);
}

// Rotations take the shorter way: 170 to -170 degrees passes through 180, outside [-pi, pi).
TEST(GxAnim2DAttribute, RotationTakesTheShorterWay) {
  const KeyFrameData a = key(0, 0, 170, 1, 0, TavColour(), TavColour());
  const KeyFrameData b = key(10, 0, -170, 1, 0, TavColour(), TavColour());
  KeyFrameData out;
  GxAnim2DAttribute::interpolate(a, b, 0.5f, nullptr, nullptr, out);
  EXPECT_NEAR(out.rotate, kTavPi, 1e-5f);
  GxAnim2DAttribute::interpolate(a, b, 0.75f, nullptr, nullptr, out);
  EXPECT_NEAR(radiansToDegrees(out.rotate), 185.0f, 1e-3f);
  // The same the other way round, and under Hermite.
  GxAnim2DAttribute::interpolate(b, a, 0.5f, nullptr, nullptr, out);
  EXPECT_NEAR(std::fabs(out.rotate), kTavPi, 1e-5f);
  KeyFrameData ha = a, hb = b;
  ha.rotateCoeff = hb.rotateCoeff = 1.0f;
  GxAnim2DAttribute::interpolate(ha, hb, 0.5f, nullptr, nullptr, out);
  EXPECT_NEAR(out.rotate, kTavPi, 1e-5f);
}

// Coefficients 1 without neighbours: tangents 2 (b - a); the curve stays between the ends and
// meets the linear value at the middle.
TEST(GxAnim2DAttribute, HermiteWithoutNeighboursStaysBetweenTheEnds) {
  const KeyFrameData a = key(0, 0, 0, 1, 0, TavColour(0, 0, 0, 0), TavColour(0, 0, 0, 0), 1.0f);
  const KeyFrameData b = key(10, 100, 0, 1, 0, TavColour(200, 200, 200, 200), TavColour(0, 0, 0, 0), 1.0f);
  KeyFrameData out;
  GxAnim2DAttribute::interpolate(a, b, 0.5f, nullptr, nullptr, out);
  EXPECT_NEAR(out.translate.x, 50.0f, 1e-4f);
  EXPECT_EQ(out.color.r, 100);
  EXPECT_FLOAT_EQ(out.translateCoeff, 1.0f);
  float previous = 0.0f;
  for (int i = 0; i <= 20; ++i) {
    GxAnim2DAttribute::interpolate(a, b, i / 20.0f, nullptr, nullptr, out);
    EXPECT_GE(out.translate.x, previous - 1e-4f);
    EXPECT_LE(out.translate.x, 100.0f + 1e-4f);
    previous = out.translate.x;
  }
  // The coefficient of the result moves from one key's to the other's.
  KeyFrameData c = b;
  c.translateCoeff = 3.0f;
  GxAnim2DAttribute::interpolate(a, c, 0.25f, nullptr, nullptr, out);
  EXPECT_FLOAT_EQ(out.translateCoeff, 1.5f);
}

TEST(GxAnim2DAttribute, HermiteUsesTheNeighboursAsTangents) {
  const KeyFrameData before = translateKey(0, 0, 1);
  const KeyFrameData a = translateKey(10, 10, 1);
  const KeyFrameData b = translateKey(20, 30, 1);
  const KeyFrameData after = translateKey(30, 30, 1);
  KeyFrameData out;
  // m0 = b - before = 30, m1 = after - a = 20; at t = 0.5: 10/2 + 30/2 + 30/8 - 20/8.
  GxAnim2DAttribute::interpolate(a, b, 0.5f, &before, &after, out);
  EXPECT_NEAR(out.translate.x, 21.25f, 1e-4f);
}

// A Hermite colour that overshoots is clamped to the byte range; a linear one never needs it.
TEST(GxAnim2DAttribute, HermiteColourIsClampedToTheByteRange) {
  KeyFrameData before, a, b, after;
  before.color = TavColour(0, 255, 128, 0);
  a.color = TavColour(250, 5, 128, 0);
  b.color = TavColour(255, 0, 128, 0);
  after.color = TavColour(255, 0, 128, 0);
  a.colorCoeff = b.colorCoeff = 2.0f;
  KeyFrameData out;
  GxAnim2DAttribute::interpolate(a, b, 0.3f, &before, &after, out);
  EXPECT_EQ(out.color.r, 255);
  EXPECT_EQ(out.color.g, 0);
  EXPECT_EQ(out.color.b, 128);
}

TEST(GxAnim2DAttribute, ColourChannelsClampAndRound) {
  struct Case {
    float value;
    uint8_t expected;
  };
  const Case cases[] = {{-5.0f, 0}, {0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {127.5f, 128}, {254.6f, 255}, {255.0f, 255},
                        {1e9f, 255}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(clampColorChannel(c.value), c.expected) << c.value;
}

TEST(GxAnim2DAttribute, AnglesWrapByWholeTurns) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {{0.0f, 0.0f}, {kTavPi, -kTavPi}, {-kTavPi, -kTavPi}, {4.0f, 4.0f - 6.2831855f},
                        {-4.0f, -4.0f + 6.2831855f}, {7.0f * 6.2831855f + 1.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(wrapAngle(c.in), c.out, 1e-4f) << c.in;
  // Far from the range the loop still ends, inside it.
  for (float huge : {1e7f, -3.7e7f, 1e30f, -FLT_MAX}) {
    const float w = wrapAngle(huge);
    EXPECT_GE(w, -kTavPi) << huge;
    EXPECT_LT(w, kTavPi) << huge;
  }
  EXPECT_FLOAT_EQ(radiansToDegrees(degreesToRadians(90.0f)), 90.0f);
}

// A looping animation takes the key at count - 2 as the neighbour before the first key and the
// key at index 1 as the one after the last; on its last pass both fall back to 2 (b - a).
TEST(GxAnim2DAttribute, LoopingNeighboursComeFromTheOtherEnd) {
  GxAnim2DAttribute anim;
  anim.addKeyFrame(translateKey(0, 0, 1));
  anim.addKeyFrame(translateKey(10, 40, 1));
  anim.addKeyFrame(translateKey(20, 100, 1));
  anim.setMaxFrame(20.0f);
  anim.setRepeat(1.0f);

  KeyFrameData looping, last;
  // Frame 5: between keys 0 and 1; before = key 1 (count - 2) while loops remain.
  GxAnim2DAttribute::interpolate(*anim.getKeyFrame(0), *anim.getKeyFrame(1), 0.5f, anim.getKeyFrame(1),
                                 anim.getKeyFrame(2), looping);
  GxAnim2DAttribute::interpolate(*anim.getKeyFrame(0), *anim.getKeyFrame(1), 0.5f, nullptr, anim.getKeyFrame(2),
                                 last);
  ASSERT_NE(looping.translate.x, last.translate.x);
  playTo(anim, 5.0f);
  EXPECT_FLOAT_EQ(anim.getTranslate().x, looping.translate.x);

  // Frame 15 after one wrap (no loops left): between keys 1 and 2, no neighbour after.
  GxAnim2DAttribute::interpolate(*anim.getKeyFrame(1), *anim.getKeyFrame(2), 0.5f, anim.getKeyFrame(0), nullptr,
                                 last);
  GxAnim2DAttribute::interpolate(*anim.getKeyFrame(1), *anim.getKeyFrame(2), 0.5f, anim.getKeyFrame(0),
                                 anim.getKeyFrame(1), looping);
  ASSERT_NE(looping.translate.x, last.translate.x);
  anim.update(30.0f / 30.0f);  // 5 + 30 = 35 wraps to 15
  EXPECT_FLOAT_EQ(anim.getFrame(), 15.0f);
  EXPECT_EQ(anim.getLoopCount(), 1.0f);
  EXPECT_FLOAT_EQ(anim.getTranslate().x, last.translate.x);
}

// Reversed play over ascending keys: the neighbours by index are the two keys themselves, so the
// Hermite tangents are 0.
TEST(GxAnim2DAttribute, ReversedPlayInterpolatesDownwards) {
  GxAnim2DAttribute anim;
  anim.addKeyFrame(translateKey(0, 0, 1));
  anim.addKeyFrame(translateKey(10, 100, 1));
  anim.setMaxFrame(10.0f);
  anim.setReversed(true);
  anim.rewind();
  anim.update(3.0f / 30.0f);
  EXPECT_FLOAT_EQ(anim.getFrame(), 7.0f);
  KeyFrameData expected;
  GxAnim2DAttribute::interpolate(*anim.getKeyFrame(1), *anim.getKeyFrame(0), 0.3f, anim.getKeyFrame(0),
                                 anim.getKeyFrame(1), expected);
  EXPECT_FLOAT_EQ(anim.getTranslate().x, expected.translate.x);
  // Zero tangents: 100 h00 at t = 0.3.
  EXPECT_NEAR(anim.getTranslate().x, 100.0f * (2 * 0.027f - 3 * 0.09f + 1), 1e-3f);
}

// While paused the values are not recomputed, even after setFrame; the next unpaused update
// recomputes them from the applied frame.
TEST(GxAnim2DAttribute, PausedKeepsTheLastValues) {
  GxAnim2DAttribute anim;
  anim.addKeyFrame(translateKey(0, 0, 0));
  anim.addKeyFrame(translateKey(10, 100, 0));
  playTo(anim, 2.0f);
  EXPECT_FLOAT_EQ(anim.getTranslate().x, 20.0f);
  anim.setPaused(true);
  anim.setFrame(8.0f);
  anim.update(0.1f);
  EXPECT_FLOAT_EQ(anim.getTranslate().x, 20.0f);
  anim.setPaused(false);
  anim.update(0.0f);
  EXPECT_FLOAT_EQ(anim.getTranslate().x, 80.0f);
}

TEST(GxAnim2DAttribute, CopyTakesKeysNameSettingsButNotTheCurrentValues) {
  GxAnim2DAttribute source;
  source.setName(TavWString("fadeIn"));
  source.addKeyFrame(key(0, 1, 0, 1, 0, TavColour(0, 0, 0, 0), TavColour(0, 0, 0, 255)));
  source.addKeyFrame(key(10, 2, 0, 1, 0, TavColour(0, 0, 0, 255), TavColour(0, 0, 0, 255)));
  source.setMaxFrame(10.0f);
  source.setRepeat(2.0f);
  GxAnimEvent* event = new GxAnimEvent();
  event->setFrames(TavWString("5"));
  source.addEvent(TavWString("half"), event);
  playTo(source, 5.0f);

  GxAnim2DAttribute copy;
  copy.addKeyFrame(translateKey(3, 3, 0));
  copy.setName(TavWString("old"));
  copy = source;
  EXPECT_TRUE(copy.getName() == "fadeIn");
  ASSERT_EQ(copy.getKeyFrameCount(), 2u);
  EXPECT_EQ(copy.getKeyFrame(1)->frame, 10);
  EXPECT_EQ(copy.getMaxFrameSet(), 10.0f);
  EXPECT_EQ(copy.getRepeat(), 2.0f);
  EXPECT_NE(copy.findEvent(TavWString("half")), nullptr);
  EXPECT_NE(copy.findEvent(TavWString("half")), event);
  // Current values stay at their defaults until the copy's first update.
  EXPECT_EQ(copy.getColor(), TavColour(255, 255, 255, 255));
  copy.rewind();
  copy.update(0.0f);
  EXPECT_EQ(copy.getColor(), TavColour(0, 0, 0, 0));
}

TEST(GxAnim2DAttribute, ResetEmptiesKeysEventsAndValues) {
  GxAnim2DAttribute anim;
  anim.addKeyFrame(translateKey(0, 7, 0));
  anim.addEvent(TavWString("e"), new GxAnimEvent());
  anim.update(0.1f);
  EXPECT_EQ(anim.getTranslate().x, 7.0f);
  anim.reset();
  EXPECT_EQ(anim.getKeyFrameCount(), 0u);
  EXPECT_TRUE(anim.getEvents().isEmpty());
  EXPECT_EQ(anim.getTranslate().x, 0.0f);
  EXPECT_EQ(anim.getFrame(), 0.0f);
}

TEST(GxAnim2DAttribute, WritesItsSettingsKeysAndEvents) {
  GxAnim2DAttribute anim;
  anim.setName(TavWString("spin"));
  anim.setRepeat(3.0f);
  anim.setMaxFrame(30.0f);
  anim.setUpdateRate(0.5f);
  anim.setDiscrete(true);
  KeyFrameData k;
  k.frame = 0;
  k.rotate = 1.5707964f;
  k.translate = TavVector2D(12.5f, -3.0f);
  k.translateCoeff = 0.25f;
  k.color = TavColour(10, 20, 30, 40);
  anim.addKeyFrame(k);
  GxAnimEvent* event = new GxAnimEvent();
  event->setId(TavWString("done"));
  event->setType("event");
  event->setFrames(TavWString("30"));
  event->setParams(TavWString("spinDone"));
  anim.addEvent(TavWString("done"), event);

  XmlTreeWriter out;
  anim.serialize(out);
  EXPECT_TRUE(out.balanced());
  EXPECT_EQ(out.text(),
            "<Animation id=\"spin\" repeat=\"3\" minFrame=\"0.00\" maxFrame=\"30.00\" updateRate=\"0.50\" "
            "paused=\"false\" reversed=\"false\" discrete=\"true\">\n"
            "<KeyFrames key=\"0\" translate=\"12.50,-3.00\" translatecoeff=\"0.2500\" rotate=\"90.00\" "
            "rotatecoeff=\"0.0000\" scale=\"1.00,1.00\" scalecoeff=\"0.0000\" skew=\"0.00,0.00\" "
            "skewcoeff=\"0.0000\" color=\"10,20,30,40\" colorcoeff=\"0.0000\" colorMask=\"255,255,255,255\" "
            "colormaskcoeff=\"0.0000\" />\n"
            "<AnimEvent id=\"done\" type=\"event\" frames=\"30\" params=\"spinDone\" />\n"
            "</Animation>\n");

  anim.setRepeat(GxAnim::kRepeatForever);
  XmlTreeWriter endless;
  anim.serialize(endless);
  EXPECT_STREQ(endless.root()->FirstChildElement("Animation")->Attribute("repeat"), "inf");
}

// A reading serializer gets nothing.
TEST(GxAnim2DAttribute, SerializeOnlyWrites) {
  struct Reading : XmlTreeWriter {
    bool isWriting() const override { return false; }
  } in;
  GxAnim2DAttribute anim;
  anim.addKeyFrame(translateKey(0, 1, 0));
  anim.serialize(in);
  EXPECT_EQ(in.text(), "");
}

// Only the bits of the mask come from the animation: an alpha-only mask fades without tinting.
TEST(GxAnim2DAttribute, TheColourMaskChoosesTheAnimatedBits) {
  const TavColour actor(10, 20, 30, 255);
  EXPECT_EQ(maskedColour(actor, TavColour(255, 255, 255, 64), TavColour(0, 0, 0, 255)), TavColour(10, 20, 30, 64));
  EXPECT_EQ(maskedColour(actor, TavColour(200, 0, 0, 0), TavColour(255, 255, 255, 255)), TavColour(200, 0, 0, 0));
  EXPECT_EQ(maskedColour(actor, TavColour(0xF0, 0, 0, 0), TavColour(0x0F, 0, 0, 0)), TavColour(0x00, 20, 30, 255));
  EXPECT_EQ(maskedColour(TavColour(0xFF, 0, 0, 0), TavColour(0x00, 0, 0, 0), TavColour(0x0F, 0, 0, 0)),
            TavColour(0xF0, 0, 0, 0));
}
