#pragma once
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/math/Vector3D.h"

// Headings on the ground plane: an angle about the vertical axis (y), 0 facing +z and pi/2
// facing +x, always in [0, 2 pi). Shared by the physics holder, the walking actor and the cameras.
namespace GroundHeading {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// The heading of the ground direction (x, z): atan2(z, -x) - pi/2, wrapped into [0, 2 pi).
float angleOf(const TavVector2D& direction);
// The rotation by angle about (0, 1, 0).
TavQuaternion rotationFor(float angle);
// (0, 0, 1) turned to the heading.
TavVector3D directionOf(float angle);
// The rotation that faces the ground direction (x, z).
TavQuaternion rotationFacing(const TavVector2D& direction);

}  // namespace GroundHeading
