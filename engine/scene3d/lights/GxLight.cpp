/*
 * Describes a light by kind, colour and falloff, and turns a list of such lights into OpenGL
 * fixed-function state. The set-up methods store the kind first, because a falloff becomes
 * attenuation coefficients only for the kinds that have a position. setupGLLights then reads the
 * lights through their getters: both ambient kinds are summed into one global colour, and the rest
 * fill GL light slots from 0 upwards. Ambient point lights are weighted for one object position,
 * so the set-up has to run again for an object elsewhere.
 */
#include "engine/scene3d/lights/GxLight.h"

#include <GL/glew.h>

#include <cmath>

#include "engine/graphics/core/GraphicsManager.h"

namespace {
constexpr float kColourScale = 28945478.0f;  // 65536 x 255 x sqrt 3
constexpr float kHueScale = 113511.68f;      // 65536 x sqrt 3
// Fixed-function OpenGL guarantees at least eight lights, so the driver's limit need not be
// queried.
constexpr int kGLLights = 8;
}  // namespace

GxLight::GxLight()
    : m_iType(kAmbient),
      m_colour{0.0f, 0.0f, 0.0f},
      m_direction(0.0f, 0.0f, 0.0f),
      m_position(0.0f, 0.0f, 0.0f),
      m_fFalloff(0.0f),
      m_fQuadratic(0.0f),
      m_fLinear(0.0f),
      m_fConstant(1.0f),
      m_fSpotExponent(0.0f),
      m_fSpotCutoff(180.0f) {
  setColour(TavColour(255, 255, 255, 255), 65536);
}

void GxLight::setColour(const TavColour& colour, int32_t intensity) {
  const float i = static_cast<float>(intensity);
  m_colour[0] = static_cast<float>(colour.r) * i / kColourScale;
  m_colour[1] = static_cast<float>(colour.g) * i / kColourScale;
  m_colour[2] = static_cast<float>(colour.b) * i / kColourScale;
}

// Picks the strongest channel from the hue, gives it e, gives the weakest f and places the third
// between them. At hue pi/3 and saturation 1, s is 1, f is 0 and t equals e, so red and green are
// both e: yellow.
void GxLight::setHueColour(float hue, float saturation, int32_t intensity) {
  const float e = static_cast<float>(intensity) / kHueScale;
  float& red = m_colour[0];
  float& green = m_colour[1];
  float& blue = m_colour[2];
  // The negated test also sends a saturation that is not a number to grey.
  if (!(saturation > 0.0f)) {
    red = green = blue = e;
    return;
  }
  // Chosen so that (e - f) / (e + f) equals the saturation: at 0.5, f is e / 3. From 1 upwards f
  // stays 0 and cannot turn negative.
  const float f = saturation < 1.0f ? e * (1.0f - saturation) / (1.0f + saturation) : 0.0f;
  const float span = e - f;
  // 3 / pi turns radians into sixths of the circle: red lies at 0, green at 2 and blue at 4.
  float s = hue * 0.95492965f;
  // Brings the last sixth, between magenta and red, to -1..0 so that the red branch handles both
  // sides of red.
  if (s > 5.0f) s -= 6.0f;
  if (s <= 1.0f) {
    red = e;
    const float t = s * span;
    if (t < 0.0f) {
      green = f;
      blue = f - t;
    } else {
      blue = f;
      green = f + t;
    }
  } else if (s <= 3.0f) {
    const float t = (s - 2.0f) * span;
    green = e;
    if (t < 0.0f) {
      blue = f;
      red = f - t;
    } else {
      red = f;
      blue = f + t;
    }
  } else if (s <= 5.0f) {
    const float t = (s - 4.0f) * span;
    blue = e;
    if (t < 0.0f) {
      red = f;
      green = f - t;
    } else {
      green = f;
      red = f + t;
    }
  }
  // A hue beyond the circle's two turns (or not a number) leaves the colour as it was.
}

void GxLight::setAmbient(const TavColour& colour, int32_t intensity) {
  m_iType = kAmbient;
  setColour(colour, intensity);
}

void GxLight::setEyeLight(const TavColour& colour, bool sideways, int32_t intensity) {
  m_iType = kEye;
  setColour(colour, intensity);
  m_direction = sideways ? TavVector3D(1.0f, 0.0f, 0.0f) : TavVector3D(0.0f, 1.0f, 0.0f);
}

void GxLight::setDirectional(const TavVector3D& direction, const TavColour& colour, int32_t intensity) {
  m_iType = kDirectional;
  setColour(colour, intensity);
  m_direction = direction;
  // This kind lies below kAmbientPoint, so only the falloff value is stored (500 x 1.732 = 866)
  // and the attenuation coefficients stay as they were.
  setFalloff(500.0f);
}

void GxLight::setAmbientPoint(const TavVector3D& position, float falloff, const TavColour& colour,
                              int32_t intensity) {
  m_iType = kAmbientPoint;
  setColour(colour, intensity);
  m_position = position;
  setFalloff(falloff);
}

void GxLight::setPoint(const TavVector3D& position, float falloff, const TavColour& colour, int32_t intensity) {
  m_iType = kPoint;
  setColour(colour, intensity);
  m_position = position;
  setFalloff(falloff);
}

void GxLight::setFalloff(float x) {
  m_fFalloff = x * 1.732f;
  // The kind must be set before the falloff: a later setType does not work out the coefficients
  // again.
  if (m_iType >= kAmbientPoint) {
    m_fQuadratic = 0.01f * m_fFalloff * m_fFalloff;
    m_fLinear = 0.0f;
    m_fConstant = 0.0f;
  }
}

void GxLight::setLinearFalloff(float x) {
  m_fFalloff = x * 1.732f;
  if (m_iType >= kAmbientPoint) {
    m_fQuadratic = 0.0f;
    m_fLinear = 0.01f * m_fFalloff;
    m_fConstant = 0.0f;
  }
}

// The quadratic coefficient also serves as the distance-free term, which keeps the weight finite
// at distance 0. With setFalloff(10) it is about 3, so the weight is 1.732 / 3 = 0.577 at distance
// 0 and 0.289 at distance 1.
float GxLight::ambientPointWeight(float distance) const {
  const float sum = m_fQuadratic + m_fLinear * distance + m_fQuadratic * distance * distance;
  if (!(sum > 0.0f)) return 0.0f;
  const float w = kRootThree / sum;
  return std::isfinite(w) ? w : 0.0f;
}

void setupGLLights(const TavArray<GxLight*>& lights, const TavVector3D& objectPosition, float scale) {
  (void)scale;
  GraphicsManager* gm = GraphicsManager::getInstance();
  GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glMatrixMode(GL_MODELVIEW);
  // GL transforms a light's position and direction by the model-view matrix current at the glLight
  // call, so the view matrix has to be loaded before any light is set. It replaces the top of the
  // stack and is not popped at the end.
  glLoadMatrixf(gm->getViewMatrix().data());
  int g = 0;
  for (uint32_t i = 0; i < lights.size(); ++i) {
    const GxLight* light = lights[i];
    if (!light) continue;
    const float* c = light->getColour();
    const int32_t type = light->getType();
    if (type == GxLight::kAmbient) {
      // The sum is not clamped here; one white ambient light of intensity 1.0 adds 1.0 to each
      // channel.
      for (int k = 0; k < 3; ++k) ambient[k] += c[k] * GxLight::kRootThree;
      continue;
    }
    if (type == GxLight::kAmbientPoint) {
      const TavVector3D d(light->getPosition().x - objectPosition.x, light->getPosition().y - objectPosition.y,
                          light->getPosition().z - objectPosition.z);
      const float w = light->ambientPointWeight(d.length());
      for (int k = 0; k < 3; ++k) ambient[k] += c[k] * w;
      continue;
    }
    // Continues instead of leaving the loop, because ambient lights further down the list still
    // have to be added.
    if (g >= kGLLights) continue;
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + g);
    glEnable(id);
    const GLfloat colour[4] = {c[0] * GxLight::kRootThree, c[1] * GxLight::kRootThree, c[2] * GxLight::kRootThree,
                               1.0f};
    glLightfv(id, GL_DIFFUSE, colour);
    glLightfv(id, GL_SPECULAR, colour);
    const TavVector3D& dir = light->getDirection();
    const TavVector3D& pos = light->getPosition();
    switch (type) {
      case GxLight::kEye: {
        // Under the identity matrix the position is taken in eye space, so the light turns with
        // the camera.
        glLoadIdentity();
        const GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        const GLfloat direction[3] = {dir.x, dir.y, dir.z};
        glLightfv(id, GL_POSITION, position);
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        // The lights that follow are given in world space and need the view matrix back.
        glLoadMatrixf(gm->getViewMatrix().data());
        break;
      }
      case GxLight::kDirectional: {
        // With w = 0 GL reads the position as the direction towards the light, hence the opposite
        // of the way it shines.
        const GLfloat position[4] = {-dir.x, -dir.y, -dir.z, 0.0f};
        glLightfv(id, GL_POSITION, position);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        break;
      }
      case GxLight::kPoint:
      case GxLight::kSpot: {
        const GLfloat position[4] = {pos.x, pos.y, pos.z, 1.0f};
        glLightfv(id, GL_POSITION, position);
        if (type == GxLight::kSpot) {
          const GLfloat direction[3] = {dir.x, dir.y, dir.z};
          glLightfv(id, GL_SPOT_DIRECTION, direction);
          glLightf(id, GL_SPOT_EXPONENT, light->getSpotExponent());
          glLightf(id, GL_SPOT_CUTOFF, light->getSpotCutoff());
        } else {
          // At 180 degrees GL leaves out the spot term, so an exponent left in this slot by an
          // earlier spot light has no effect.
          glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
        // No attenuation at all (a falloff of 0) would divide by zero everywhere: unattenuated.
        const bool none = light->getConstantAttenuation() == 0.0f && light->getLinearAttenuation() == 0.0f &&
                          light->getQuadraticAttenuation() == 0.0f;
        glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : light->getConstantAttenuation());
        glLightf(id, GL_LINEAR_ATTENUATION, light->getLinearAttenuation());
        glLightf(id, GL_QUADRATIC_ATTENUATION, light->getQuadraticAttenuation());
        break;
      }
      default:
        break;
    }
    ++g;
  }
  // Slots keep their state between calls; without this, lights set up for an earlier object would
  // go on shining.
  for (; g < kGLLights; ++g) glDisable(static_cast<GLenum>(GL_LIGHT0 + g));
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}
