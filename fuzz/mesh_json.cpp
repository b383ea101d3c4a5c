// The mesh reader over arbitrary JSON, and the same bytes as a whole geometry library: every
// model it keeps is one drawMesh can draw without reading outside its arrays (every index set
// inside the index buffer, every index below every drawn attribute's vertex count, every
// attribute's data sized by its type), its materials and rig hold what their counts say, and a
// model it refuses leaves an empty mesh. The library frees the bytes whatever they hold.
#include <cstring>
#include <vector>

#include "engine/files/DataResource.h"
#include "engine/files/JOM.h"
#include "engine/graphics/geom/GeomResource.h"
#include "engine/graphics/geom/GxGeomShader.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/geom/GxRig.h"
#include "fuzz/FuzzSupport.h"

namespace {
void checkRig(const GxRig* rig) {
  if (!rig) return;
  TAV_FUZZ_CHECK(rig->isValid());
  TAV_FUZZ_CHECK(rig->getTreeBound() >= 1);
  for (uint32_t j = 0; j < rig->getJointCount(); ++j) TAV_FUZZ_CHECK(rig->getJoint(j)->values[3] == 0);
  for (uint32_t b = 0; b < rig->getBindPoseCount(); ++b) TAV_FUZZ_CHECK(rig->getBindPose(b) != nullptr);
  const auto& clips = rig->getClips();
  for (auto* n = clips.begin(); n != clips.end(); n = clips.next(n)) {
    const GxRig::Clip* clip = n->value;
    for (uint32_t k = 0; k < clip->channelCount; ++k) {
      const GxRig::Channel& c = clip->channels[k];
      const size_t keys = static_cast<size_t>(c.keyRows) * c.valuesPerRow;
      TAV_FUZZ_CHECK(keys == 0 ? c.keys == nullptr : c.keys != nullptr);
      volatile int16_t sum = 0;
      for (size_t i = 0; i < keys; ++i) sum = static_cast<int16_t>(sum + c.keys[i]);
    }
  }
}

void checkMeshObject(const GxMesh& mesh) {
  uint32_t drawn = UINT32_MAX;
  for (uint32_t i = 0; i < mesh.getAttributeCount(); ++i) {
    const GxMesh::Attribute* a = mesh.getAttribute(i);
    const GxMesh::Format* format = GxMesh::getFormat(a->type);
    TAV_FUZZ_CHECK(format != nullptr);
    TAV_FUZZ_CHECK(a->elementSize == format->bytes);
    TAV_FUZZ_CHECK(a->data != nullptr);
    if (a->usage >= GxMesh::kUsagePosition && a->usage <= GxMesh::kUsageColour && a->vertexCount < drawn)
      drawn = a->vertexCount;
  }
  const uint16_t* indices = mesh.getIndices();
  for (int32_t s = 0; s < mesh.getIndexSetCount(); ++s) {
    const GxMesh::IndexSet* set = mesh.getIndexSet(s);
    const size_t end = set->first + static_cast<size_t>(set->triangleCount) * 3;
    TAV_FUZZ_CHECK(end <= mesh.getIndexCount());
    for (size_t k = set->first; k < end; ++k) TAV_FUZZ_CHECK(indices[k] < drawn);
    if (set->stripTriangleCount) TAV_FUZZ_CHECK(set->stripStart + set->stripTriangleCount + 2u <= mesh.getIndexCount());
  }
  for (uint32_t v = 0; v < mesh.getVertexCount(); ++v) {
    TavVector3D p;
    mesh.getVertexPosition(v, p);
  }
  for (int32_t s = 0; s < mesh.getIndexSetCount(); ++s) {
    const GxGeomShader* shader = mesh.getIndexSet(s)->shader;
    TAV_FUZZ_CHECK(shader != nullptr && shader->isValid());
    for (int32_t l = 0; l < shader->getLayerCount(); ++l) {
      const GxGeomShader::Layer* layer = shader->getLayer(l);
      TAV_FUZZ_CHECK(std::memchr(layer->bitmap, 0, sizeof layer->bitmap) != nullptr);
      TAV_FUZZ_CHECK(std::memchr(layer->channel, 0, sizeof layer->channel) != nullptr);
      if (l < 32) TAV_FUZZ_CHECK(shader->getLayerMask(layer->channel) & (1u << l));
    }
  }
  checkRig(mesh.getRig());
}

void checkMesh(const JOM::Object* model) {
  GxMesh mesh(model);
  checkMeshObject(mesh);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  std::vector<char> bytes(data, data + size);
  JOM doc;
  JOM::StringReader reader(bytes.data(), size);
  // The whole file as a geometry library.
  {
    void* buffer = allocateResourceBuffer(size);
    if (buffer) {
      if (size) std::memcpy(buffer, data, size);
      GeomResource geom;
      geom.load(buffer, size);
      TAV_FUZZ_CHECK(geom.getDataSize() == 0);
      const auto& meshes = geom.getMeshes();
      for (auto* n = meshes.begin(); n != meshes.end(); n = meshes.next(n)) checkMeshObject(*n->value);
    }
  }
  if (!doc.parse(reader)) return 0;
  const JOM::Object* root = doc.getRoot();
  checkMesh(root);
  if (const JOM::Array* models = root->getArray(TavWString("models"))) {
    for (uint32_t i = 0; i < models->size(); ++i) {
      if (const JOM::Object* model = models->getObject(i)) checkMesh(model);
    }
  }
  return 0;
}
