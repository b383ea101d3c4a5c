/*
 * Draws a single-coloured rectangle, filled or as an outline, with OpenGL immediate mode, and adds
 * what it draws from to a draw stamp.
 */
#include "engine/graphics/actors/GxActor2DRect.h"

#include <GL/glew.h>

#include <typeinfo>

#include "engine/graphics/core/DrawStamp.h"
#include "engine/graphics/core/GraphicsManager.h"

void GxActor2DRect::getCorners(TavVector2D corners[4]) {
  TavMatrix2D world;
  getWorldMatrix(world);
  const TavVector2D own[4] = {TavVector2D(0.0f, 0.0f), TavVector2D(m_size.x, 0.0f), m_size,
                              TavVector2D(0.0f, m_size.y)};
  // The origin is added after the transform, so scale and rotation do not touch it: at position
  // zero, width 10, scale 2 and origin x 5 give a right edge at 25.
  for (int i = 0; i < 4; ++i) corners[i] = world.transformPoint(own[i]) + m_origin;
}

bool GxActor2DRect::addDrawState(DrawStamp& stamp) {
  // A subclass may draw more than this class knows of: it tells its own state, or nothing.
  if (typeid(*this) != typeid(GxActor2DRect)) return false;
  addAttributeState(stamp);
  const float rect[4] = {m_origin.x, m_origin.y, m_size.x, m_size.y};
  stamp.addBytes(rect, sizeof(rect));
  stamp.add(m_bFilled);
  return true;
}

void GxActor2DRect::render() {
  TavVector2D corners[4];
  getCorners(corners);
  const TavColour& colour = getColor();
  glColor4ub(colour.r, colour.g, colour.b, colour.a);

  GraphicsManager* graphics = GraphicsManager::getInstance();
  graphics->restoreShader();
  graphics->bindTexture(nullptr);
  glDisable(GL_TEXTURE_2D);

  if (m_bFilled) {
    // Two triangles share the diagonal from corner 0 to corner 2, which relies on getCorners going
    // round the edge.
    static const int kTriangles[6] = {0, 1, 2, 0, 2, 3};
    glBegin(GL_TRIANGLES);
    for (int i : kTriangles) glVertex3f(corners[i].x, corners[i].y, 0.0f);
    glEnd();
  } else {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 4; ++i) glVertex3f(corners[i].x, corners[i].y, 0.0f);
    glEnd();
  }
}
