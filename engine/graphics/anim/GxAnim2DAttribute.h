#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/anim/GxAnim.h"

// One key of a keyframe attribute animation: six channels, each with a coefficient that picks
// linear interpolation (both keys 0) or cubic Hermite (the coefficients scale the tangents).
struct KeyFrameData {
  int32_t frame = -1;                          // frame number of the key
  TavVector2D translate = TavVector2D(0, 0);   // actor position
  float translateCoeff = 0.0f;
  float rotate = 0.0f;                         // radians
  float rotateCoeff = 0.0f;
  TavVector2D scale = TavVector2D(1, 1);
  float scaleCoeff = 0.0f;
  TavVector2D skew = TavVector2D(0, 0);        // shear
  float skewCoeff = 0.0f;
  TavColour color = TavColour(255, 255, 255, 255);      // tint
  float colorCoeff = 0.0f;
  TavColour colorMask = TavColour(255, 255, 255, 255);  // bits of the actor colour replaced
  float colorMaskCoeff = 0.0f;
};

// The keyframe animation that moves, turns, scales, shears and tints 2D and UI actors. Its
// frames index a list of keys kept in the order given; the search assumes ascending frames
// (nothing sorts them). update steps the frame as GxAnim does and then computes the current
// channel values from the two keys around the applied frame; the owning actor reads them
// (getTranslate ... getColorMask) and applies them to itself.
//
// The frame range comes from the "maxFrame" playback setting, not from the keys: without one the
// animation runs on to FLT_MAX and holds its last key once past it.
class GxAnim2DAttribute : public GxAnim {
public:
  GxAnim2DAttribute();
  ~GxAnim2DAttribute() override {}

  // Deletes the events, the keys, and puts the current values back to their defaults.
  void reset() override;
  // The max frame as set + 1.
  float getFrameCount() const override;
  // Remembers the frame; the channels follow in update.
  void applyFrame(float frame) override;
  // The applied frame.
  float getFrame() const override;
  void update(float dt) override;
  TavWString getName() const override { return m_name; }

  void setName(const TavWString& name) { m_name = name; }
  void clearKeyFrames();
  // Appends a copy; returns its index.
  uint32_t addKeyFrame(const KeyFrameData& key);
  // Null when the index is not below the count.
  const KeyFrameData* getKeyFrame(uint32_t index) const;
  uint32_t getKeyFrameCount() const { return m_keys.size(); }

  // The channels computed by the last update.
  TavVector2D getTranslate() const { return m_current.translate; }
  TavVector2D getScale() const { return m_current.scale; }
  TavVector2D getSkew() const { return m_current.skew; }
  float getRotation() const { return m_current.rotate; }
  TavColour getColor() const { return m_current.color; }
  TavColour getColorMask() const { return m_current.colorMask; }
  const KeyFrameData& getCurrentValues() const { return m_current; }

  // reset, then the playback settings and events (GxAnim::copyFrom), the name and the keys. The
  // current values stay at their defaults until the first update.
  void copyFrom(const GxAnim2DAttribute& source);
  GxAnim2DAttribute& operator=(const GxAnim2DAttribute& source) {
    copyFrom(source);
    return *this;
  }

  // Writes an "Animation" element with its playback settings, one "KeyFrames" element per key
  // and the events; only when the serializer is writing.
  void serialize(Serializer& serializer) override;

  // Channels of out at t in [0, 1] between keys a and b, with the keys around them (null when
  // there is none) for the Hermite tangents. The frame field of out is left alone.
  static void interpolate(const KeyFrameData& a, const KeyFrameData& b, float t, const KeyFrameData* before,
                          const KeyFrameData* after, KeyFrameData& out);

private:
  TavArray<KeyFrameData> m_keys;
  float m_fAppliedFrame;     // the last frame applyFrame received
  KeyFrameData m_current;    // the channels of the last update
  TavWString m_name;         // id in the library
};

// The colour an actor shows under an attribute animation: the bits of the mask come from the
// animation's colour, the others stay the actor's (byte by byte: actor & ~mask | anim & mask).
TavColour maskedColour(const TavColour& actor, const TavColour& anim, const TavColour& mask);

// Angle conversions of the data files (degrees there, radians in memory).
float degreesToRadians(float degrees);
float radiansToDegrees(float radians);
// Into [-pi, pi) by whole turns.
float wrapAngle(float radians);
// 0 at or below 0, 255 at or above 255, else rounded to the nearest integer.
uint8_t clampColorChannel(float value);
