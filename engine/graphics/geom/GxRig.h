#pragma once
#include "engine/core/object/TavObject.h"
#include "engine/files/JOM.h"

// The skeleton and animation clips of a skinned mesh, built from the "rig" object of a mesh
// description; the mesh owns it.
//
// LEAST FORM until the 3D scene layer brings the rigs: nothing of the description is kept (the
// engine builds and frees rigs but never evaluates them). Graphics builds it, so it lives here.
class GxRig : public TavObject {
public:
  TAV_CLASS_NAME(GxRig)

  explicit GxRig(const JOM::Object* description) { (void)description; }
  ~GxRig() override {}
};
