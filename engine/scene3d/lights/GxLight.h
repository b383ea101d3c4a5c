#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/TavObject.h"

// One light of a 3D scene. The 3D layer keeps its lights by value and, before drawing an actor,
// hands setupGLLights pointers to them with the actor's position: ambient lights and ambient
// point lights (weighted by their distance from the actor) add to the global ambient colour;
// every other light takes one of the eight GL lights.
//
// Intensities are 16.16 fixed point (65536 = 1.0). The stored colour is each 8-bit channel x
// intensity / (65536 x 255 x sqrt 3): a white light of intensity 1.0 stores 0.57735 a channel,
// and the set-up multiplies by sqrt 3 again.
// It keeps TavObject's class identity (no class ID of its own).
class GxLight : public TavObject {
public:
  enum Type : int32_t {
    kAmbient = 0,
    kEye = 1,           // directional, fixed to the camera along the eye's +z axis
    kDirectional = 2,   // shining along the direction
    kAmbientPoint = 3,  // ambient, weighted by distance
    kPoint = 4,
    kSpot = 5,
  };
  static constexpr float kRootThree = 1.7320508f;

  // White ambient light of intensity 1.0, zero direction and position; spot exponent 0, cutoff
  // 180 (no cone), attenuation constant 1, linear 0, quadratic 0.
  GxLight();
  ~GxLight() override {}
  GxLight(const GxLight&) = default;
  GxLight& operator=(const GxLight&) = default;

  // Only the red, green and blue bytes of the colour are used.
  void setColour(const TavColour& colour, int32_t intensity);
  // A colour from a hue (radians) and a saturation (0 grey .. 1 pure) at that intensity.
  void setHueColour(float hue, float saturation, int32_t intensity);
  void setAmbient(const TavColour& colour, int32_t intensity);
  // Direction (1, 0, 0) when sideways is set, else (0, 1, 0).
  void setEyeLight(const TavColour& colour, bool sideways, int32_t intensity);
  void setDirectional(const TavVector3D& direction, const TavColour& colour, int32_t intensity);
  void setAmbientPoint(const TavVector3D& position, float falloff, const TavColour& colour, int32_t intensity);
  void setPoint(const TavVector3D& position, float falloff, const TavColour& colour, int32_t intensity);
  // falloff := x x 1.732; for types 3 and above the attenuation becomes quadratic 0.01 x
  // falloff^2 (setFalloff) or linear 0.01 x falloff (setLinearFalloff), the rest 0.
  void setFalloff(float x);
  void setLinearFalloff(float x);
  float getFalloff() const { return m_fFalloff * 0.5773672f; }

  int32_t getType() const { return m_iType; }
  void setType(int32_t type) { m_iType = type; }
  const TavVector3D& getDirection() const { return m_direction; }
  void setDirection(const TavVector3D& direction) { m_direction = direction; }
  const TavVector3D& getPosition() const { return m_position; }
  void setPosition(const TavVector3D& position) { m_position = position; }
  // The stored colour (red, green, blue).
  const float* getColour() const { return m_colour; }
  float getQuadraticAttenuation() const { return m_fQuadratic; }
  float getLinearAttenuation() const { return m_fLinear; }
  float getConstantAttenuation() const { return m_fConstant; }
  float getSpotExponent() const { return m_fSpotExponent; }
  float getSpotCutoff() const { return m_fSpotCutoff; }
  // No setter of the light's kind sets the cone; a spot light gets it here.
  void setSpot(float exponent, float cutoffDegrees) {
    m_fSpotExponent = exponent;
    m_fSpotCutoff = cutoffDegrees;
  }

  // What an ambient point light adds to the global ambient colour for an object at that
  // distance: colour x sqrt 3 / (quadratic + linear d + quadratic d^2), 0 where that sum is not
  // above 0 (a linear falloff at distance 0, a falloff of 0) or the weight is not finite.
  float ambientPointWeight(float distance) const;

private:
  int32_t m_iType;
  float m_colour[3];
  TavVector3D m_direction;
  TavVector3D m_position;
  float m_fFalloff;
  float m_fQuadratic;
  float m_fLinear;
  float m_fConstant;
  float m_fSpotExponent;
  float m_fSpotCutoff;
};

// Light numbers the 3D layer hands out empty; nothing fills it.
class GxLightSet : public TavArray<short> {};

// Turns the lights into fixed-function state for an object at the position: the view matrix of
// the GraphicsManager on the model-view stack, up to eight GL lights in list order (a ninth and
// later are skipped), the rest disabled, separate specular colour and the summed global ambient.
// Allocates nothing. The scale is not used.
void setupGLLights(const TavArray<GxLight*>& lights, const TavVector3D& objectPosition, float scale = 1.0f);
