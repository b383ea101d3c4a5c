/*
 * Collects debug lines and circles in one owned block until they are cleared. drawPrimitives
 * counts them without removing them: 3 lines and 2 circles give 5, again on the next call.
 */
#include "engine/scene3d/actors/GxActor3DDebug.h"

GxActor3DDebug::GxActor3DDebug() : m_pPrimitives(new Debug3DPrimitives()), m_uTaken(0) {}

GxActor3DDebug::~GxActor3DDebug() { delete m_pPrimitives; }

void GxActor3DDebug::drawPrimitives(bool skip) {
  // Reset first, so a hidden or skipped actor reports 0 instead of an old count.
  m_uTaken = 0;
  if (!isVisible() || skip) return;
  // The platform draws nothing: the primitives are only taken.
  m_uTaken = m_pPrimitives->lines.size() + m_pPrimitives->circles.size();
}

void GxActor3DDebug::addLine(const TavVector3D& a, const TavVector3D& b) {
  Debug3DLineData line;
  line.a = a;
  line.b = b;
  m_pPrimitives->lines.add(line);
}

void GxActor3DDebug::addCircle(const TavVector3D& centre, const TavVector3D& v, float radius) {
  Debug3DCircleData circle;
  circle.centre = centre;
  circle.v = v;
  circle.radius = radius;
  m_pPrimitives->circles.add(circle);
}

void GxActor3DDebug::clearPrimitives() {
  m_pPrimitives->lines.setSize(0);
  m_pPrimitives->circles.setSize(0);
}
