#pragma once
#include "engine/graphics/anim/GxAnim.h"

// A scene animation of a 3D layer (camera paths, lights and the like, played by the layer every
// frame with the unscaled frame time). This platform makes none: GxLayer3D::addSceneAnim answers
// null. The kind exists so that the layer's map of scene animations, and its update and clean-up,
// are complete; it plays as a plain GxAnim with no frames.
class GxAnim3DLayer : public GxAnim {
public:
  GxAnim3DLayer() {}
  ~GxAnim3DLayer() override {}
};
