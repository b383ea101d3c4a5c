#pragma once
#include <cstdint>

#include "engine/files/JOM.h"
#include "engine/graphics/core/Shader.h"

// The material of one strip of a GxMesh: material colours for fixed-function lighting and a list
// of texture layers, each on a texture unit of its own. The mesh builds one from each strip's
// "shader" object and asks it which of its layers take their texture coordinates from a vertex
// attribute (getLayerMask).
//
// LEAST FORM until the 3D scene layer brings the materials: the description is not read, apply
// and restore change no OpenGL state, and no layer takes coordinates from any attribute (the
// mask is 0). Graphics calls it, so it lives here rather than in the 3D scene layer.
class GxGeomShader : public Shader {
public:
  TAV_CLASS_NAME(GxGeomShader)

  // From a strip's "shader" object, or null for the defaults.
  explicit GxGeomShader(const JOM::Object* description) { (void)description; }
  ~GxGeomShader() override {}

  void apply() override {}
  void restore() override {}

  // Bit i set for every layer i whose texture coordinates come from the attribute named so.
  uint32_t getLayerMask(const char* attributeName) const {
    (void)attributeName;
    return 0;
  }
};
