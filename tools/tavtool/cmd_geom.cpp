#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/geom/GeomResource.h"
#include "engine/graphics/geom/GxGeomShader.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/geom/GxRig.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

void registerGeomType() {
  if (!FactoryManager::getInstance()->getClassFactory(GeomResource::staticClassID())) {
    new (std::nothrow) ClassFactoryInstance<GeomResource>(GeomResource::staticClassID());
  }
  ResourceManager* manager = ResourceManager::getInstance();
  if (manager->getResourceClassID(TavWString("geom")) == 0) GeomResource::registerType();
}

void printMesh(const TavWString& name, const GxMesh& mesh) {
  std::printf("model %s attributes=%u strips=%d vertices=%u indices=%zu\n", TavWStringToChar(name).c_str(),
              mesh.getAttributeCount(), mesh.getIndexSetCount(), mesh.getVertexCount(), mesh.getIndexCount());
  if (mesh.getAttributeCount() == 0 && mesh.getIndexSetCount() == 0) std::printf("  (no geometry: refused or empty)\n");
  for (uint32_t i = 0; i < mesh.getAttributeCount(); ++i) {
    const GxMesh::Attribute* a = mesh.getAttribute(i);
    std::printf("  attribute %s type=%u usage=%d rows=%u unitmask=0x%x\n", a->name, a->type, a->usage, a->vertexCount,
                a->textureUnitMask);
  }
  for (int32_t s = 0; s < mesh.getIndexSetCount(); ++s) {
    const GxMesh::IndexSet* set = mesh.getIndexSet(s);
    std::printf("  strip %d triangles=%u strip_triangles=%u", s, set->triangleCount, set->stripTriangleCount);
    const GxGeomShader* shader = set->shader;
    if (!shader) {
      std::printf("\n");
      continue;
    }
    std::printf(" lighting=%u blend=%s/%s layers=%d\n", shader->getLightingFlags(),
                GxGeomShader::blendFactorName(shader->getBlendSource()),
                GxGeomShader::blendFactorName(shader->getBlendDestination()), shader->getLayerCount());
    for (int32_t l = 0; l < shader->getLayerCount(); ++l) {
      const GxGeomShader::Layer* layer = shader->getLayer(l);
      std::printf("    layer %d bitmap=%s channel=%s type=%u blend=%u flags=0x%x colour=%u,%u,%u,%u%s\n", l,
                  layer->bitmap[0] ? layer->bitmap : "-", layer->channel[0] ? layer->channel : "-", layer->type,
                  layer->blend, layer->flags, layer->colour.r, layer->colour.g, layer->colour.b, layer->colour.a,
                  layer->transform ? " transform" : "");
    }
  }
  if (const GxRig* rig = mesh.getRig()) {
    std::printf("  rig joints=%u bindposes=%u treebound=%u clips=%u\n", rig->getJointCount(), rig->getBindPoseCount(),
                rig->getTreeBound(), rig->getClips().size());
    const auto& clips = rig->getClips();
    for (auto* n = clips.begin(); n != clips.end(); n = clips.next(n)) {
      std::printf("    clip %s rate=%g frames=%d channels=%u\n", TavWStringToChar(n->key).c_str(), n->value->rate,
                  n->value->frameCount, n->value->channelCount);
    }
  }
}

}  // namespace

// tavtool geom DATA RESID [-v]: loads a geometry library as the game does and prints each model
// in name order: its attributes (type, usage, rows, texture-unit mask), its strips with their
// materials' layers, and its rig's counts and clips. Exit code 1, with the reason on stderr (and
// the engine's log line with -v), when the file is not a library; a library without a named
// model loads empty, as in the game, and says so.
static int runGeom(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2];
  const int count = tavtoolParseArgs(argc, argv, positional, 2, 2, verbose);
  if (count < 0) return tavtoolUsage(argv[0]);

  if (!tavtoolOpenData("geom", positional[0], verbose)) return 1;
  registerGeomType();
  TavResource* resource = tavtoolLoadResource("geom", positional[0], positional[1]);
  if (!resource) return 1;
  GeomResource* geom = dynamic_cast<GeomResource*>(resource);
  if (!geom) {
    std::fprintf(stderr, "tavtool geom: %s is not a geometry library\n", positional[1]);
    return 1;
  }
  if (!geom->isLibrary()) {
    std::fprintf(stderr, "tavtool geom: %s is refused: not JSON with a \"models\" array\n", positional[1]);
    return 1;
  }
  const auto& meshes = geom->getMeshes();
  if (meshes.size() == 0) {
    // Elements without a name are skipped, so such a library loads as an empty resource.
    std::printf("%s holds no named model: the engine loads it as an empty library\n", positional[1]);
    return 0;
  }
  for (auto* n = meshes.begin(); n != meshes.end(); n = meshes.next(n)) printMesh(n->key, *n->value);
  return 0;
}

TAVTOOL_COMMAND(geom, "geom DATA RESID [-v]  prints the models of a geometry library (attributes, strips, layers, rig)",
                runGeom);
