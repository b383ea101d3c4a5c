/*
 * Blends two colours and converts between 8-bit channels and floats where 255 corresponds to 1.0;
 * every float that becomes a channel passes through saturateToByte.
 */
#include "engine/core/math/Colour.h"

#include "engine/core/math/MathUtil.h"

TavColour TavColour::lerp(const TavColour& from, const TavColour& to, float t) {
  // Comparisons with not-a-number are false, so the negated test catches it where t < 0 would not.
  if (!(t >= 0.0f)) t = 0.0f;  // not-a-number too
  if (t > 1.0f) t = 1.0f;
  auto channel = [t](uint8_t f, uint8_t e) {
    // The difference is signed: from 200 to 100 at t = 0.25 gives -25 + 200 = 175.
    return saturateToByte(t * (float(int(e) - int(f))) + float(f));
  };
  return TavColour(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b),
                   channel(from.a, to.a));
}

void TavColour::toFloatRGBA(float out[4]) const {
  out[0] = r / 255.0f;
  out[1] = g / 255.0f;
  out[2] = b / 255.0f;
  out[3] = a / 255.0f;
}

TavVector3D TavColour::toVector3D() const { return TavVector3D(r / 255.0f, g / 255.0f, b / 255.0f); }

TavColour TavColour::fromFloatRGBA(float fr, float fg, float fb, float fa) {
  return TavColour(saturateToByte(fr * 255.0f), saturateToByte(fg * 255.0f),
                   saturateToByte(fb * 255.0f), saturateToByte(fa * 255.0f));
}

TavColour TavColour::fromVector3D(const TavVector3D& v) {
  return TavColour(saturateToByte(v.x * 255.0f), saturateToByte(v.y * 255.0f),
                   saturateToByte(v.z * 255.0f), 255);
}
