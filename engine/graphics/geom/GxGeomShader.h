#pragma once
#include <cstdint>

#include "engine/core/math/Colour.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/files/JOM.h"
#include "engine/graphics/core/Shader.h"

// The material of one strip of a GxMesh: material colours for fixed-function lighting and a list
// of texture layers, each textured layer on a texture unit of its own. The mesh builds one from
// each strip's "shader" object and asks it which of its layers take their texture coordinates
// from a vertex attribute (getLayerMask). Graphics calls it, so it lives here rather than in the
// 3D scene layer.
//
// The "shader" object is read only when it has a "layers" array; then every key replaces its
// default, also when absent:
//   {"emissive": [r, g, b(, a)], "ambient": ..., "diffuse": ..., "specular": ...,
//    "specularPower": p, "lightingFlags": f, "alphacmp": a, "baseblend": ["SRC", "DEST"],
//    "layers": [{"type": t, "blend": b, "transform": [16 numbers], "bitmap": "NAME",
//                "wrap_u": 1, "wrap_v": 1, "min_filter": 1, "mag_filter": 1, "mip": true,
//                "channel": "uv0", "colour": [r, g, b(, a)]}, ...]}
// A colour channel is the low 8 bits of (value x 255) truncated toward zero (1.5 gives 126; a
// value that is not a number, or whose product lies beyond 64-bit range, gives 0); a colour of
// fewer than 3 numbers keeps its default with a log line. A "transform" of fewer than 16 numbers
// makes the description invalid (isValid false): the mesh refuses such a model.
//
// apply sets only fixed-function state: texture units (one per textured layer, at most one fewer
// than the platform has, so the extra modulating stage always has a unit), their wrap, filters,
// texture matrices and environments, the base colour and lighting with colour material. It
// allocates nothing. restore turns texturing off on every unit apply used.
class GxGeomShader : public Shader {
public:
  TAV_CLASS_NAME(GxGeomShader)

  static constexpr uint32_t kMaxUnits = 8;
  static constexpr uint32_t kNameSize = 16;

  enum LightingFlags : uint16_t { kLightMaterial = 1u << 0, kLightSpecular = 1u << 1 };
  enum LayerFlags : uint32_t {
    kRepeatU = 1u << 0,
    kRepeatV = 1u << 1,
    kLinearMin = 1u << 2,
    kLinearMag = 1u << 3,
    kMipmaps = 1u << 4,
  };
  // Blend factors by index: "ZERO", "ONE", "ALPHA", "ONE-ALPHA", "SRC", "DEST".
  static constexpr uint16_t kBlendFactorCount = 6;
  static const char* blendFactorName(uint16_t index);

  struct Layer {
    uint16_t type;              // 7/8: model matrix after the transform; 9/10: model-view matrix
    uint16_t blend;             // combine mode of the layer's unit
    uint32_t flags;             // LayerFlags
    char bitmap[kNameSize];     // texture name; empty: untextured
    char channel[kNameSize];    // vertex attribute of the texture coordinates
    TavColour colour;           // multiplied into the base colour
    TavMatrix3D* transform;     // texture matrix, owned; null for none
  };

  // Defaults and that many default layers.
  explicit GxGeomShader(uint32_t layerCount);
  // From a strip's "shader" object, or null for the defaults.
  explicit GxGeomShader(const JOM::Object* description);
  ~GxGeomShader() override;
  GxGeomShader(const GxGeomShader&) = delete;
  GxGeomShader& operator=(const GxGeomShader&) = delete;

  void apply() override;
  void restore() override;

  // Bit i set for every layer i whose channel equals the name (byte-wise, case-sensitive).
  uint32_t getLayerMask(const char* attributeName) const;

  // False when the description held an array too short to read (a layer's "transform").
  bool isValid() const { return m_bValid; }
  uint16_t getLightingFlags() const { return m_uLightingFlags; }
  uint16_t getBlendSource() const { return m_uBlendSource; }
  uint16_t getBlendDestination() const { return m_uBlendDestination; }
  int16_t getAlphaCompare() const { return m_iAlphaCompare; }
  const TavColour& getEmissive() const { return m_emissive; }
  const TavColour& getAmbient() const { return m_ambient; }
  const TavColour& getDiffuse() const { return m_diffuse; }
  const TavColour& getSpecular() const { return m_specular; }
  float getSpecularPower() const { return m_fSpecularPower; }
  int32_t getLayerCount() const { return m_iLayerCount; }
  const Layer* getLayer(int32_t index) const {
    return index >= 0 && index < m_iLayerCount ? &m_pLayers[index] : nullptr;
  }
  Layer* getLayer(int32_t index) { return index >= 0 && index < m_iLayerCount ? &m_pLayers[index] : nullptr; }
  void setLightingFlags(uint16_t flags) { m_uLightingFlags = flags; }

  // The colour channel rule above.
  static uint8_t colourChannel(double value);
  // Texture units apply may give to layers: min(kMaxUnits, platform units) - 1, at least 0.
  static uint32_t usableUnits();

private:
  void setDefaults();
  void allocateLayers(uint32_t count);
  void read(const JOM::Object* description);
  // Units turned on by the last apply, the extra stage included.
  uint32_t m_uUnitsOn;
  bool m_bValid;
  bool m_bWarnedUnits;
  uint16_t m_uLightingFlags;
  uint16_t m_uBlendSource;
  uint16_t m_uBlendDestination;
  int16_t m_iAlphaCompare;
  TavColour m_emissive;
  TavColour m_ambient;
  TavColour m_diffuse;
  TavColour m_specular;
  float m_fSpecularPower;
  int32_t m_iLayerCount;
  Layer* m_pLayers;
};
