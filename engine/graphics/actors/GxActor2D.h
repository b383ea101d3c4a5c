#pragma once
#include "engine/graphics/actors/GxActor2DAttribute.h"

class GxLayer2D;

// The base of every drawing 2D actor: the attributes and the one link to the GxLayer2D the actor
// belongs to (null for none). The layer's add, insert and remove operations keep the link; an
// actor belongs to at most one layer. update is empty: a drawing actor does not step an
// attribute animation of its own (give it an animated parent instead).
class GxActor2D : public GxActor2DAttribute {
public:
  TAV_CLASS_NAME(GxActor2D)

  GxActor2D() : m_pLayer(nullptr) {}
  // Leaves its layer first.
  ~GxActor2D() override;

  // removeFromLayer, then the attribute reset.
  void reset() override;
  void update(float dt) override { (void)dt; }

  // When the actor belongs to a layer: out of that layer's list, link cleared.
  void removeFromLayer();
  GxLayer2D* getLayer() const { return m_pLayer; }
  // The link alone; GxLayer2D keeps it (the list is not touched here).
  void setLayer(GxLayer2D* layer) { m_pLayer = layer; }

private:
  GxLayer2D* m_pLayer;
};
