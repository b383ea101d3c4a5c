// Actor XML (3D and 2D) over arbitrary text: the text is a state document; every "SceneActor"
// is cached and built for a scene with a 3D layer and a physics world, every "SceneActor2D" is
// built on a 2D layer, and every "Constant" and "ControlGeometry" is read into an actor. Whatever
// the elements hold (cycles, missing parts, bad numbers, classes of other families), an actor is
// of its family, its main holders are its own, and once it is deleted nothing of it stays in the
// world or the layers.
#include <tinyxml.h>

#include <cstring>
#include <vector>

#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2D.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/loaders/XMLActorLoader.h"
#include "engine/scene3d/actors/GxActor3DModel.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "fuzz/ResourceFuzzSupport.h"

namespace {

// Inputs and element counts beyond these only make the run slow.
constexpr size_t kMaxInput = 1 << 14;
constexpr size_t kMaxActors = 8;

class FuzzSceneHost : public SceneHost {
public:
  ActorBase* findActor(const TavWString&) const override { return nullptr; }
  PhysicsManager* getPhysicsManager() const override { return world; }
  GxLayer3D* getLayer3D() const override { return layer; }
  StateGameBase* getGameState() override { return nullptr; }
  PhysicsManager* world = nullptr;
  GxLayer3D* layer = nullptr;
};

void collect(TiXmlElement* element, const char* tag, std::vector<TiXmlElement*>& out) {
  for (; element && out.size() < kMaxActors; element = element->NextSiblingElement()) {
    if (std::strcmp(element->Value(), tag) == 0) out.push_back(element);
    collect(element->FirstChildElement(), tag, out);
  }
}

// Whether the map holds the value.
template <class Map, class Value>
bool holds(Map& map, Value value) {
  for (auto* n = map.begin(); n != map.end(); n = map.next(n))
    if (n->value == value) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  tavFuzzStartResources();
  static FuzzSceneHost* host = nullptr;
  static GxLayer2D* layer2D = nullptr;
  if (!host) {
    // The scene's start-up, a model resource the models can name, and a scene that lives as
    // long as the process.
    initSceneModule();
    registerCommonClasses();
    GxActor3DModel::init();
    const char model[] = "model bytes";
    tavFuzzAssignResource("Scene/hero.gx3d", model, sizeof model);
    host = new FuzzSceneHost();
    host->world = new PhysicsManager();
    host->layer = new GxLayer3D(false, false);
    layer2D = new GxLayer2D();
  }
  if (size > kMaxInput) return 0;

  // The resource manager keeps the first resource of an id: the last input's document goes first.
  ResourceManager::getInstance()->unloadResource(TavWString("Scene/fuzz.xml"));
  tavFuzzAssignResource("Scene/fuzz.xml", data, size);
  XmlResource* xml =
      dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString("Scene/fuzz.xml")));
  if (!xml || !xml->getRootElement()) return 0;
  TiXmlElement* root = xml->getRootElement();

  std::vector<TiXmlElement*> actors;
  collect(root->FirstChildElement(), "SceneActor", actors);
  for (TiXmlElement* element : actors) {
    ActorBase* actor = loadSceneActor(xml, element, host);
    if (!actor) continue;
    if (actor->getMainGraphicsActor()) TAV_FUZZ_CHECK(holds(actor->getGraphicsActors(), actor->getMainGraphicsActor()));
    if (actor->getMainPhysicsActor()) TAV_FUZZ_CHECK(holds(actor->getPhysicsActors(), actor->getMainPhysicsActor()));
    actor->update(0.016f);
    delete actor;
    TAV_FUZZ_CHECK(host->world->getActors().size() == 0);
    TAV_FUZZ_CHECK(host->layer->getActors().count() == 0);
  }

  std::vector<TiXmlElement*> parts;
  collect(root->FirstChildElement(), "Constant", parts);
  collect(root->FirstChildElement(), "ControlGeometry", parts);
  {
    ActorBase holder;
    for (TiXmlElement* element : parts) {
      if (std::strcmp(element->Value(), "Constant") == 0)
        loadConstant(element, &holder);
      else
        loadControlGeometry(element, &holder);
    }
  }

  std::vector<TiXmlElement*> flat;
  collect(root->FirstChildElement(), "SceneActor2D", flat);
  for (TiXmlElement* element : flat) {
    ActorBase2D* actor = createActor2D(element, layer2D);
    if (!actor) continue;
    TAV_FUZZ_CHECK(layer2D->getActors().count() == actor->getGraphicsActors().count());
    delete actor;
    TAV_FUZZ_CHECK(layer2D->getActors().count() == 0);
  }
  return 0;
}
