#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector3D.h"
#include "engine/scene3d/actors/GxActor3DProc.h"

// A debug line in world coordinates.
struct Debug3DLineData {
  TavVector3D a;  // one end
  TavVector3D b;  // the other end
};

// A debug circle in world coordinates.
struct Debug3DCircleData {
  TavVector3D centre;
  TavVector3D v;  // a further vector of the circle's plane
  float radius;

  Debug3DCircleData() : radius(0.0f) {}
};

// The debug lines and circles of one debug actor.
struct Debug3DPrimitives {
  TavArray<Debug3DLineData> lines;      // in the order added
  TavArray<Debug3DCircleData> circles;  // in the order added
};

// The debug-drawing actor of a scene state: it collects lines and circles in world coordinates,
// to be drawn over the scene. They accumulate until clearPrimitives, which keeps the arrays'
// storage, so a caller that clears and adds the same number each frame allocates nothing after
// the first frames. Nothing is drawn on this platform: drawPrimitives only takes the primitives
// (a visible actor, unless told to skip) and render is empty.
class GxActor3DDebug : public GxActor3DProc {
public:
  GxActor3DDebug();
  ~GxActor3DDebug() override;

  // Takes the lines and circles for drawing when the actor is visible and skip is false (see
  // getTakenCount). Nothing is drawn here.
  void drawPrimitives(bool skip) override;
  virtual void addLine(const TavVector3D& a, const TavVector3D& b);
  virtual void addCircle(const TavVector3D& centre, const TavVector3D& v, float radius);
  // Empties both arrays, keeping their storage.
  virtual void clearPrimitives();

  const TavArray<Debug3DLineData>& getLines() const { return m_pPrimitives->lines; }
  const TavArray<Debug3DCircleData>& getCircles() const { return m_pPrimitives->circles; }
  // Primitives the last drawPrimitives took (lines and circles).
  uint32_t getTakenCount() const { return m_uTaken; }

private:
  Debug3DPrimitives* m_pPrimitives;  // owned
  uint32_t m_uTaken;
};
