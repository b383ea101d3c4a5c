#pragma once
#include <cstdint>

#include "engine/core/object/TavObject.h"

// A fixed-function render-state object: there are no shader programs in this engine. The mesh
// draw makes a triangle set's shader current before drawing the set (apply) and takes it off
// afterwards (restore), through GraphicsManager::setShader and restoreShader. Subclasses set
// OpenGL state in apply and undo it in restore. The manager never owns a shader.
class Shader : public TavObject {
public:
  TAV_CLASS_NAME(Shader)

  Shader() {}
  ~Shader() override {}

  virtual void apply() {}
  virtual void restore() {}

  // Six further hooks kept for subclasses; nothing calls them, and the base answers false.
  virtual bool hook1(int32_t, int32_t) { return false; }
  virtual bool hook2(int32_t, int32_t) { return false; }
  virtual bool hook3(int32_t, int32_t) { return false; }
  virtual bool hook4(int32_t, int32_t) { return false; }
  virtual bool hook5(int32_t, int32_t) { return false; }
  virtual bool hook6(int32_t, int32_t) { return false; }
};
