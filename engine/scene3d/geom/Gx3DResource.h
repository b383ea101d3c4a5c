#pragma once
#include "engine/core/object/TavObject.h"
#include "engine/files/DataResource.h"

// A 3D model resource: the raw bytes, kept as loaded (nothing is parsed), beside a platform
// model object that the model actor draws from. No file extension maps to it on this platform;
// whoever builds the platform model hands it over with setModelData.
class Gx3DResource : public DataResource {
public:
  TAV_CLASS_NAME(Gx3DResource)

  Gx3DResource() : m_pModel(nullptr) {}
  ~Gx3DResource() override { delete m_pModel; }
  Gx3DResource(const Gx3DResource&) = delete;
  Gx3DResource& operator=(const Gx3DResource&) = delete;

  // Deletes the platform model, then frees the bytes.
  void unload() override {
    delete m_pModel;
    m_pModel = nullptr;
    DataResource::unload();
  }

  // The platform model, or null.
  TavObject* getModelData() const { return m_pModel; }
  // Takes ownership of model (deleting one held before).
  void setModelData(TavObject* model) {
    if (model != m_pModel) delete m_pModel;
    m_pModel = model;
  }

private:
  TavObject* m_pModel;
};
