#pragma once
#include "engine/graphics/actors/GxActor2DAttribute.h"

class DrawStamp;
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

  // Whether the next render, drawn on the window with the layer's screen camera, paints every
  // pixel of the layer's rectangle (0, 0)-(width, height) with fully opaque colours, whatever
  // lay beneath: what it covers then cannot be seen and need not be drawn. insetX and insetY are
  // half a window pixel in layer units (the first and last pixel centres lie that far inside
  // the edges). Only an answer that is sure says true; the base says false.
  virtual bool coversOpaquely(float width, float height, float insetX, float insetY) {
    (void)width, (void)height, (void)insetX, (void)insetY;
    return false;
  }

  // Whether the next render, drawn on a window of windowWidth by windowHeight pixels with the
  // layer's screen camera (scaleX and scaleY window pixels a layer unit), draws one quad whose
  // every pixel comes out fully opaque in the normal blend mode: drawing it without blending
  // then gives the same pixels without reading those beneath. Only an answer that is sure says
  // true; the base says false.
  virtual bool paintsOpaquely(float scaleX, float scaleY, uint32_t windowWidth, uint32_t windowHeight) {
    (void)scaleX, (void)scaleY, (void)windowWidth, (void)windowHeight;
    return false;
  }

  // Adds to the stamp everything the next render draws from (attributes, world matrix, picture,
  // the content serials of the textures it samples), so that an equal stamp means the same
  // pixels. False when the actor cannot tell (its picture may change by itself, as a movie's
  // does): the base says false.
  virtual bool addDrawState(DrawStamp& stamp) {
    (void)stamp;
    return false;
  }

protected:
  // What every drawing actor draws from: visibility, world matrix, colour, blend mode and
  // colour blend.
  void addAttributeState(DrawStamp& stamp);

private:
  GxLayer2D* m_pLayer;
};
