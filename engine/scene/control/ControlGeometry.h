#pragma once
#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/text/TavWString.h"

// Named points and paths that the actor XML hangs on an actor. They carry no behaviour; an actor
// owns them by id and controllers borrow them (a walking controller follows a path point by point).
// Deleting a geometry through a base pointer destroys the whole derived object.
class ControlGeometry {
public:
  ControlGeometry() {}
  virtual ~ControlGeometry() {}
  ControlGeometry(const ControlGeometry&) = delete;
  ControlGeometry& operator=(const ControlGeometry&) = delete;

  // The kind's name, "Point" or "Path": checked before a geometry is used as one or the other.
  virtual TavWString getTypeName() const = 0;
};

// One point in world space; (0, 0, 0) when constructed.
class ControlPoint : public ControlGeometry {
public:
  static const char* const kTypeName;

  TavWString getTypeName() const override;

  TavVector3D m_vPosition;
};

// An ordered list of world points. Serialised as the point count followed by each point (three
// floats); reading sizes the list to the stored count first, which is checked against the bytes
// left. No limit on the number of points or their coordinates.
class ControlPath : public ControlGeometry {
public:
  static const char* const kTypeName;

  ControlPath() : m_bRepeat(false), m_fRunSpeed(0.0f) {}
  TavWString getTypeName() const override;

  uint32_t getPointCount() const { return m_aPoints.size(); }
  // index below getPointCount.
  const TavVector3D& getPoint(uint32_t index) const { return m_aPoints[index]; }

  TavSerializableArray<TavVector3D> m_aPoints;
  bool m_bRepeat;      // after the last point the path goes on at the first
  float m_fRunSpeed;   // speed stored with the path; 0 when not given
};
