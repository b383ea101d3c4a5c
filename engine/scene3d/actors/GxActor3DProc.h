#pragma once
#include "engine/scene3d/actors/GxActor3D.h"

// The base of 3D actors that draw generated geometry instead of a model: a model-data value of
// its own (null; nothing sets it on this platform) and one drawing hook, drawPrimitives, which
// draws nothing here. render is GxActor3D's (empty).
class GxActor3DProc : public GxActor3D {
public:
  GxActor3DProc() : m_pModelData(nullptr) {}
  // Out of its layer, and the model data cleared.
  ~GxActor3DProc() override;

  void reset() override { removeFromLayer(); }
  void* getModelData() const override { return m_pModelData; }
  // Draws the actor's generated geometry; nothing here.
  virtual void drawPrimitives(bool skip) { (void)skip; }

private:
  void* m_pModelData;
};
