#pragma once

class PhysicsActor;
class TiXmlElement;

// Reads one physics actor element (attributes only) into a body fresh from its constructor and
// leaves it ready for PhysicsManager::addActor: name, starting pose, locks, collision masks,
// shape ("Plane", "Sphere", "Cube", "PolygonWafer", "Mesh"; a mesh when "type" is absent),
// material, inertia and both states.
//
// Text forms (numbers: optional sign, digits, optional fraction; no exponent):
//   vector       "x,y,z" optionally followed by ";" (the rest ignored)
//   orientation  "degrees,x,y,z;" (the axis is normalised)
//   points       "x,y,z;" repeated; reading goes on while a comma follows the last ";"
//   indicies     "i,j,k;" repeated, read the same way
//
// The element is outside data: every value that cannot be used is logged and its default kept.
// A vector or orientation without its commas or ";" keeps the default; a mesh whose lists are
// malformed, or whose triangles name points it does not have, is refused (the body gets no
// shape, so the world will not take it), as is an unrecognised "type". "mass", "radius",
// "thickness", "bias" and the cube's bounds must be greater than 0; a wafer has 3 to
// kMaxWaferSides sides; a plane without a usable "normal" faces up (0, 1, 0). Every number must
// lie within +-kMaxPhysicsValue (single-precision scenes lose their precision beyond it, and
// contact impulses overflow): a number out of range counts as malformed. A position-locked body
// gets the static mass.
void loadPhysicsActor(const TiXmlElement* element, PhysicsActor* body);

// The greatest magnitude of a number in physics XML.
constexpr float kMaxPhysicsValue = 100000.0f;
// The most sides a PolygonWafer may have.
constexpr int kMaxWaferSides = 256;
