// The mesh reader over arbitrary JSON: every model it keeps is one drawMesh can draw without
// reading outside its arrays (every index set inside the index buffer, every index below every
// drawn attribute's vertex count, every attribute's data sized by its type), and a model it
// refuses leaves an empty mesh.
#include <vector>

#include "engine/files/JOM.h"
#include "engine/graphics/geom/GxMesh.h"
#include "fuzz/FuzzSupport.h"

namespace {
void checkMesh(const JOM::Object* model) {
  GxMesh mesh(model);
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
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  std::vector<char> bytes(data, data + size);
  JOM doc;
  JOM::StringReader reader(bytes.data(), size);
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
