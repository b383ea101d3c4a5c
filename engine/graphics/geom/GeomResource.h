#pragma once
#include <cstddef>

#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/DataResource.h"

class GxMesh;

// A geometry library (extension "geom"): a JSON document whose "models" array holds named
// meshes,
//   {"models": [{"name": "Cube", "vattrs": [...], "strips": [...], "rig": {...}}, ...]}
// each element read by GxMesh's JSON constructor and kept under its "name" (the first model of a
// name stays; a later one is deleted with a log line; an element without a name is skipped).
// The file's bytes are freed once read, whatever became of them; a file that is not JSON or
// has no "models" array is logged and leaves the library empty. The resource owns its meshes.
class GeomResource : public DataResource {
public:
  TAV_CLASS_NAME(GeomResource)

  GeomResource() : m_bLibrary(false) {}
  ~GeomResource() override;
  GeomResource(const GeomResource&) = delete;
  GeomResource& operator=(const GeomResource&) = delete;

  // Registers the extension "geom" for this class with the ResourceManager.
  static void registerType();

  // Deletes every mesh, then frees the bytes.
  void unload() override;
  // Reads the models, then frees the bytes. True when the file was a library ("models" found).
  bool load(void* data, size_t size) override;

  // The mesh stored under the model name, or null.
  GxMesh* getMesh(const TavWString& name) const;
  const TavMap<GxMesh*, TavWString>& getMeshes() const { return m_meshes; }
  size_t getMeshCount() const { return m_meshes.size(); }
  // Whether the last load found a library (JSON with a "models" array).
  bool isLibrary() const { return m_bLibrary; }

private:
  void deleteMeshes();
  TavMap<GxMesh*, TavWString> m_meshes;
  bool m_bLibrary;
};
