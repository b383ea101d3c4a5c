#pragma once
#include "engine/graphics/actors/GxActor2D.h"

// A filled or outlined rectangle in the actor's colour (a text field's caret and selection, the
// sample screens' boxes). Its corners (0, 0) to (width, height) go through the world matrix; the
// origin is then added as a window-space offset, untouched by scale and rotation. Drawn without
// texture and without shader, under the blend state the layer set for the actor.
class GxActor2DRect : public GxActor2D {
public:
  TAV_CLASS_NAME(GxActor2DRect)

  GxActor2DRect() : m_origin(0.0f, 0.0f), m_size(0.0f, 0.0f), m_bFilled(false) {}
  GxActor2DRect(float x, float y, float width, float height, bool filled)
      : m_origin(x, y), m_size(width, height), m_bFilled(filled) {}

  // The GxActor2D reset; origin, size and filled flag stay.
  void reset() override { GxActor2D::reset(); }
  void update(float dt) override { (void)dt; }
  void render() override;
  // The attributes, the rectangle and whether it is filled.
  bool addDrawState(DrawStamp& stamp) override;

  void setRect(float x, float y, float width, float height) {
    m_origin.set(x, y);
    m_size.set(width, height);
  }
  void setFilled(bool filled) { m_bFilled = filled; }
  bool isFilled() const { return m_bFilled; }
  const TavVector2D& getOrigin() const { return m_origin; }
  const TavVector2D& getSize() const { return m_size; }

  // The four corners in draw order ((0, 0), (w, 0), (w, h), (0, h)) as the render places them.
  void getCorners(TavVector2D corners[4]);

private:
  TavVector2D m_origin;
  TavVector2D m_size;
  bool m_bFilled;
};
