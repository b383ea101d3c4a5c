#pragma once
#include "engine/files/DataResource.h"

// A geometry library (extension "geom"): the 3D meshes of a model in JSON. This form keeps the
// file's bytes only; the 3D scene layer builds its meshes from them.
class GeomResource : public DataResource {
public:
  TAV_CLASS_NAME(GeomResource)

  // Registers the extension "geom" for this class with the ResourceManager.
  static void registerType();
};
