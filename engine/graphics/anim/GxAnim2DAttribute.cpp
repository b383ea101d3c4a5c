/*
 * Turns a list of keys into six animated channels: position, rotation, scale, skew, tint and tint
 * mask. Keys go in through addKeyFrame and applyFrame stores the frame to show; update then finds
 * the two keys around that frame and has interpolate fill m_current, which the getters read. The
 * helpers in the unnamed namespace each work out one channel, linear or cubic depending on the
 * coefficients of the two keys. The key search stops at the first key past the frame, so keys must
 * be added in ascending frame order. serialize writes the settings, keys and events back out as
 * nested elements.
 */
#include "engine/graphics/anim/GxAnim2DAttribute.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/core/math/MathUtil.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The cubic Hermite basis at t.
struct HermiteBasis {
  // Weights of the start value, end value, start tangent and end tangent, in that order. At t = 0
  // only h00 is 1 and at t = 1 only h01 is 1, the rest being 0, so the curve passes exactly
  // through both keys.
  float h00, h01, h10, h11;
  explicit HermiteBasis(float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    h01 = -2.0f * t3 + 3.0f * t2;
    h10 = t3 - 2.0f * t2 + t;
    h11 = t3 - t2;
  }
};

// One nonzero coefficient is enough to choose the cubic path; the key whose coefficient is 0 then
// gets a flat tangent. From 0 to 10 with coefficients 0 and 0.5, no neighbours and t = 0.5, the
// result is 3.75 instead of 5.
bool isLinear(float ca, float cb) { return ca == 0.0f && cb == 0.0f; }
float blendCoeff(float ca, float cb, float t) { return ca + t * (cb - ca); }

// One scalar channel of a vector: a, b and the neighbours' values of the same component.
float interpolateScalar(float a, float b, float t, const float* before, const float* after, float ca, float cb,
                        const HermiteBasis& h) {
  if (isLinear(ca, cb)) return a + (b - a) * t;
  // With a neighbour the tangent spans two segments, so a coefficient of 0.5 gives the Catmull-Rom
  // slope. Without one, twice the segment stands in, and 0.5 then yields b - a, the slope of the
  // straight line.
  float m0 = before ? (b - *before) : 2.0f * (b - a);
  float m1 = after ? (*after - a) : 2.0f * (b - a);
  m0 *= ca;
  m1 *= cb;
  return a * h.h00 + b * h.h01 + m0 * h.h10 + m1 * h.h11;
}

TavVector2D interpolateVector(const TavVector2D& a, const TavVector2D& b, float t, const TavVector2D* before,
                              const TavVector2D* after, float ca, float cb, const HermiteBasis& h) {
  return TavVector2D(interpolateScalar(a.x, b.x, t, before ? &before->x : nullptr, after ? &after->x : nullptr, ca, cb, h),
                     interpolateScalar(a.y, b.y, t, before ? &before->y : nullptr, after ? &after->y : nullptr, ca, cb, h));
}

// Rotations take the shorter way between the two angles; the result is not wrapped.
float interpolateAngle(float a, float b, float t, const float* before, const float* after, float ca, float cb,
                       const HermiteBasis& h) {
  if (isLinear(ca, cb)) return a + t * wrapAngle(b - a);
  // The end angle is moved next to a, so the curve never jumps by a whole turn. From 3.0 to -3.0
  // the wrapped difference is about 0.283 and end is about 3.283, so the angle passes through pi
  // and not back through 0.
  const float end = a + wrapAngle(b - a);
  float m0 = before ? wrapAngle(b - *before) : 2.0f * (end - a);
  float m1 = after ? wrapAngle(*after - a) : 2.0f * (end - a);
  m0 *= ca;
  m1 *= cb;
  return a * h.h00 + end * h.h01 + m0 * h.h10 + m1 * h.h11;
}

// A byte from a value that lies between two bytes (truncated).
uint8_t truncateToByte(float value) {
  // Written as a negated test so that NaN also gives 0; converting NaN or an out-of-range float to
  // a byte is undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}

uint8_t interpolateByte(uint8_t a, uint8_t b, float t, const uint8_t* before, const uint8_t* after, float ca,
                        float cb, const HermiteBasis& h) {
  // The bytes are widened to signed integers first, so that a falling channel gives a negative
  // difference.
  const float diff = static_cast<float>(static_cast<int32_t>(b) - static_cast<int32_t>(a));
  // The linear path truncates while the cubic path below rounds: halfway from 0 to 255 is 127 here
  // and 128 there.
  if (isLinear(ca, cb)) return truncateToByte(static_cast<float>(a) + t * diff);
  const float m0 = before ? static_cast<float>(static_cast<int32_t>(b) - static_cast<int32_t>(*before)) : 2.0f * diff;
  const float m1 = after ? static_cast<float>(static_cast<int32_t>(*after) - static_cast<int32_t>(a)) : 2.0f * diff;
  // Tangents can carry the curve beyond the values of both keys, so the sum may leave 0 to 255 and
  // has to be clamped.
  return clampColorChannel(static_cast<float>(a) * h.h00 + static_cast<float>(b) * h.h01 + m0 * h.h10 * ca +
                           m1 * h.h11 * cb);
}

TavColour interpolateColour(const TavColour& a, const TavColour& b, float t, const TavColour* before,
                            const TavColour* after, float ca, float cb, const HermiteBasis& h) {
  return TavColour(interpolateByte(a.r, b.r, t, before ? &before->r : nullptr, after ? &after->r : nullptr, ca, cb, h),
                   interpolateByte(a.g, b.g, t, before ? &before->g : nullptr, after ? &after->g : nullptr, ca, cb, h),
                   interpolateByte(a.b, b.b, t, before ? &before->b : nullptr, after ? &after->b : nullptr, ca, cb, h),
                   interpolateByte(a.a, b.a, t, before ? &before->a : nullptr, after ? &after->a : nullptr, ca, cb, h));
}

// printf into a fixed buffer, then one attribute.
template <class... Args>
void writeFormatted(Serializer& serializer, const char* name, const char* format, Args... args) {
  // snprintf cuts longer text at 159 characters. The widest pair written here, two floats near
  // -FLT_MAX with two decimals, takes 87.
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  serializer.writeAttribute(name, text);
}

}  // namespace

// Works bit by bit, not as a blend by weight: actor 0xF0, animation 0x0F and mask 0x3C give 0xC0 |
// 0x0C = 0xCC. A mask of 255 shows the animation's channel, 0 leaves the actor's.
TavColour maskedColour(const TavColour& actor, const TavColour& anim, const TavColour& mask) {
  return TavColour((actor.r & ~mask.r) | (anim.r & mask.r), (actor.g & ~mask.g) | (anim.g & mask.g),
                   (actor.b & ~mask.b) | (anim.b & mask.b), (actor.a & ~mask.a) | (anim.a & mask.a));
}

float degreesToRadians(float degrees) { return degrees * kDegreesToRadians; }

float radiansToDegrees(float radians) { return radians * kRadiansToDegrees; }

float wrapAngle(float x) {
  if (!std::isfinite(x)) return x;
  // Far from the range, whole turns come off at once (one pass per turn could take millions of
  // passes, or make no progress in float precision).
  if (x >= 64.0f * kTwoPi || x <= -64.0f * kTwoPi) x = static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(kTwoPi)));
  while (x >= kPi) x -= kTwoPi;
  while (x < -kPi) x += kTwoPi;
  return x;
}

uint8_t clampColorChannel(float value) {
  if (value <= 0.0f) return 0;
  if (value >= 255.0f) return 255;
  // NaN fails both comparisons above and must be caught before the conversion to a byte.
  if (!(value == value)) return 0;
  return static_cast<uint8_t>(value + 0.5f);
}

GxAnim2DAttribute::GxAnim2DAttribute() : m_fAppliedFrame(0.0f) {}

void GxAnim2DAttribute::reset() {
  GxAnim::reset();
  clearKeyFrames();
}

// Returns the channels to the KeyFrameData defaults as well, so the getters stop showing the
// removed keys. The name and the playback settings stay.
void GxAnim2DAttribute::clearKeyFrames() {
  m_keys.resize(0);
  m_current = KeyFrameData();
  m_fAppliedFrame = 0.0f;
}

// Frames count from 0, so a max frame of 29 means 30 frames.
float GxAnim2DAttribute::getFrameCount() const { return m_fMaxFrame + 1.0f; }

// Only stores the frame: m_current still holds the earlier values until update has run.
void GxAnim2DAttribute::applyFrame(float frame) { m_fAppliedFrame = frame; }

float GxAnim2DAttribute::getFrame() const { return m_fAppliedFrame; }

uint32_t GxAnim2DAttribute::addKeyFrame(const KeyFrameData& key) { return m_keys.add(key); }

const KeyFrameData* GxAnim2DAttribute::getKeyFrame(uint32_t index) const {
  return index < m_keys.size() ? &m_keys[index] : nullptr;
}

// The base class steps first, so the search below works with the frame of this step and not the
// previous one.
void GxAnim2DAttribute::update(float dt) {
  GxAnim::update(dt);

  const float frame = m_fAppliedFrame;
  const uint32_t count = m_keys.size();
  // When the frame is out of range, the animation is paused or there are no keys, m_current is
  // left alone and the last computed pose stays visible.
  if (frame < m_fMinFrame || frame > m_fMaxFrame || isPaused() || count == 0) return;

  // Find the keys on either side of the applied frame, walking in the direction of play.
  int32_t from = -1;
  // from is the key already reached and to is the next one in the direction of play; -1 means
  // none. With keys at 0, 10 and 20 and frame 10, forward play picks 10 and 20, reversed play 10
  // and 0. A frame exactly on a key always makes that key from.
  int32_t to = -1;
  if (!isReversed()) {
    for (uint32_t i = 0; i < count; ++i) {
      if (static_cast<float>(m_keys[i].frame) > frame) {
        to = static_cast<int32_t>(i);
        break;
      }
      from = static_cast<int32_t>(i);
    }
  } else {
    for (uint32_t i = count; i-- > 0;) {
      if (static_cast<float>(m_keys[i].frame) < frame) {
        to = static_cast<int32_t>(i);
        break;
      }
      from = static_cast<int32_t>(i);
    }
  }

  // Beyond the keys: hold the nearest one.
  if (from < 0 || to < 0) {
    // At least one index is set, because there is a key and the first pass of either loop sets
    // from or to. The whole key is copied, its frame number included, which interpolate does not
    // touch.
    const KeyFrameData& key = m_keys[static_cast<uint32_t>(from >= 0 ? from : to)];
    m_current = key;
    return;
  }

  const KeyFrameData& a = m_keys[static_cast<uint32_t>(from)];
  const KeyFrameData& b = m_keys[static_cast<uint32_t>(to)];
  float span = std::fabs(static_cast<float>(b.frame) - static_cast<float>(a.frame));
  if (span < 1.0f) span = 1.0f;
  // Measured from the from key in both directions, so t grows from 0 towards 1 in reversed play
  // too: frame 8 between keys 10 and 0 gives 0.2.
  const float t = std::fabs(frame - static_cast<float>(a.frame)) / span;

  // The neighbours by index; a looping animation takes them from the other end of the list.
  const bool loopsLeft = m_fLoops < m_fRepeat;
  // Both indices are valid here, so there are at least two keys and count - 2 and 1 are in range.
  // The wrap skips the end key itself, which suits a loop whose last key repeats the first: with
  // four keys, key 0 takes key 2 as its predecessor and key 3 takes key 1 as its successor.
  const KeyFrameData* before = nullptr;
  if (from > 0)
    before = &m_keys[static_cast<uint32_t>(from - 1)];
  else if (loopsLeft)
    before = &m_keys[count - 2];
  const KeyFrameData* after = nullptr;
  if (static_cast<uint32_t>(to) + 1 < count)
    after = &m_keys[static_cast<uint32_t>(to) + 1];
  else if (loopsLeft)
    after = &m_keys[1];

  interpolate(a, b, t, before, after, m_current);
}

void GxAnim2DAttribute::interpolate(const KeyFrameData& a, const KeyFrameData& b, float t, const KeyFrameData* before,
                                    const KeyFrameData* after, KeyFrameData& out) {
  // All channels share t and so one basis, but each picks linear or cubic from its own
  // coefficients; one key pair can move in a straight line while its rotation eases.
  const HermiteBasis h(t);
  out.translate = interpolateVector(a.translate, b.translate, t, before ? &before->translate : nullptr,
                                    after ? &after->translate : nullptr, a.translateCoeff, b.translateCoeff, h);
  out.translateCoeff = isLinear(a.translateCoeff, b.translateCoeff) ? 0.0f : blendCoeff(a.translateCoeff, b.translateCoeff, t);

  out.rotate = interpolateAngle(a.rotate, b.rotate, t, before ? &before->rotate : nullptr,
                                after ? &after->rotate : nullptr, a.rotateCoeff, b.rotateCoeff, h);
  out.rotateCoeff = isLinear(a.rotateCoeff, b.rotateCoeff) ? 0.0f : blendCoeff(a.rotateCoeff, b.rotateCoeff, t);

  out.scale = interpolateVector(a.scale, b.scale, t, before ? &before->scale : nullptr, after ? &after->scale : nullptr,
                                a.scaleCoeff, b.scaleCoeff, h);
  out.scaleCoeff = isLinear(a.scaleCoeff, b.scaleCoeff) ? 0.0f : blendCoeff(a.scaleCoeff, b.scaleCoeff, t);

  out.skew = interpolateVector(a.skew, b.skew, t, before ? &before->skew : nullptr, after ? &after->skew : nullptr,
                               a.skewCoeff, b.skewCoeff, h);
  out.skewCoeff = isLinear(a.skewCoeff, b.skewCoeff) ? 0.0f : blendCoeff(a.skewCoeff, b.skewCoeff, t);

  out.color = interpolateColour(a.color, b.color, t, before ? &before->color : nullptr, after ? &after->color : nullptr,
                                a.colorCoeff, b.colorCoeff, h);
  out.colorCoeff = isLinear(a.colorCoeff, b.colorCoeff) ? 0.0f : blendCoeff(a.colorCoeff, b.colorCoeff, t);

  out.colorMask = interpolateColour(a.colorMask, b.colorMask, t, before ? &before->colorMask : nullptr,
                                    after ? &after->colorMask : nullptr, a.colorMaskCoeff, b.colorMaskCoeff, h);
  out.colorMaskCoeff =
      isLinear(a.colorMaskCoeff, b.colorMaskCoeff) ? 0.0f : blendCoeff(a.colorMaskCoeff, b.colorMaskCoeff, t);
}

void GxAnim2DAttribute::copyFrom(const GxAnim2DAttribute& source) {
  // Without this test, reset would delete the keys before they could be copied.
  if (this == &source) return;
  reset();
  GxAnim::copyFrom(source);
  m_name = source.m_name;
  for (uint32_t i = 0; i < source.m_keys.size(); ++i) m_keys.add(source.m_keys[i]);
}

void GxAnim2DAttribute::serialize(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("Animation");
  serializer.writeAttribute("id", TavWStringToChar(m_name));
  // At this magnitude subtracting 0.001 changes nothing in float, so in effect only FLT_MAX, the
  // endless repeat, is written as "inf".
  if (m_fRepeat >= FLT_MAX - 0.001f)
    serializer.writeAttribute("repeat", "inf");
  else
    writeFormatted(serializer, "repeat", "%d", saturateToInt32(m_fRepeat));
  writeFormatted(serializer, "minFrame", "%4.2f", static_cast<double>(m_fMinFrame));
  writeFormatted(serializer, "maxFrame", "%4.2f", static_cast<double>(m_fMaxFrame));
  writeFormatted(serializer, "updateRate", "%4.2f", static_cast<double>(m_fUpdateRate));
  serializer.writeAttribute("paused", isPaused() ? "true" : "false");
  serializer.writeAttribute("reversed", isReversed() ? "true" : "false");
  serializer.writeAttribute("discrete", isDiscrete() ? "true" : "false");

  // The keys.
  for (uint32_t i = 0; i < m_keys.size(); ++i) {
    const KeyFrameData& k = m_keys[i];
    serializer.beginElement("KeyFrames");
    writeFormatted(serializer, "key", "%d", k.frame);
    writeFormatted(serializer, "translate", "%4.2f,%4.2f", static_cast<double>(k.translate.x),
                   static_cast<double>(k.translate.y));
    writeFormatted(serializer, "translatecoeff", "%0.4f", static_cast<double>(k.translateCoeff));
    // Keys hold radians but the data holds degrees, which readKeyFrame converts back. Two decimals
    // are kept, so 1 radian is written as 57.30.
    writeFormatted(serializer, "rotate", "%4.2f", static_cast<double>(radiansToDegrees(k.rotate)));
    writeFormatted(serializer, "rotatecoeff", "%0.4f", static_cast<double>(k.rotateCoeff));
    writeFormatted(serializer, "scale", "%4.2f,%4.2f", static_cast<double>(k.scale.x), static_cast<double>(k.scale.y));
    writeFormatted(serializer, "scalecoeff", "%0.4f", static_cast<double>(k.scaleCoeff));
    writeFormatted(serializer, "skew", "%4.2f,%4.2f", static_cast<double>(k.skew.x), static_cast<double>(k.skew.y));
    writeFormatted(serializer, "skewcoeff", "%0.4f", static_cast<double>(k.skewCoeff));
    writeFormatted(serializer, "color", "%d,%d,%d,%d", k.color.r, k.color.g, k.color.b, k.color.a);
    writeFormatted(serializer, "colorcoeff", "%0.4f", static_cast<double>(k.colorCoeff));
    writeFormatted(serializer, "colorMask", "%d,%d,%d,%d", k.colorMask.r, k.colorMask.g, k.colorMask.b,
                   k.colorMask.a);
    writeFormatted(serializer, "colormaskcoeff", "%0.4f", static_cast<double>(k.colorMaskCoeff));
    serializer.endElement();
  }

  // Written before the closing endElement, so that the events nest inside their Animation element.
  writeAnimEvents(serializer);
  serializer.endElement();
}
