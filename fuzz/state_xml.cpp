// State XML over arbitrary text: a game-play state reads the text as its state document
// (layers, actors, 2D actors, delayed actors, the scene with its cameras, UI layers and the UI),
// then streams its delayed actors around a player standing at the origin and walking away, and
// is deleted. Whatever the document holds, every registered object is under its own id,
// delayed actors are created and removed without leaving a live entry behind, and deleting the
// state takes its world off the manager list.
#include <tinyxml.h>

#include <cstring>

#include "engine/files/XmlResource.h"
#include "engine/kernel/EventManager.h"
#include "engine/panes/PanesModule.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/cameras/CameraBase.h"
#include "engine/scene/state/StateGameBase.h"
#include "engine/scene3d/actors/GxActor3DModel.h"
#include "fuzz/ResourceFuzzSupport.h"

namespace {

// Inputs beyond this only make the run slow.
constexpr size_t kMaxInput = 1 << 14;

class FuzzState : public StateGameBase {
public:
  void updateGame(float dt) override { (void)dt; }
};

template <class Map>
bool keysMatchNames(const Map& map) {
  for (auto* n = map.begin(); n != map.end(); n = map.next(n)) {
    if (!n->value || !(n->value->getName() == n->key)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  tavFuzzStartResources();
  static bool started = false;
  if (!started) {
    started = true;
    initPanesModule();
    initSceneModule();
    registerCommonClasses();
    GxActor3DModel::init();
    const char model[] = "model bytes";
    tavFuzzAssignResource("Scene/hero.gx3d", model, sizeof model);
    const char arc[] = "ARC";
    tavFuzzAssignResource("Framework/Panes/MainMenu.arc", arc, sizeof arc);
  }
  if (size > kMaxInput) return 0;
  // The resource of the last input goes first: a second assignment of an id keeps the first.
  ResourceManager::getInstance()->unloadResource(TavWString("Scene/fuzz_state.xml"));
  tavFuzzAssignResource("Scene/fuzz_state.xml", data, size);

  EventManager* managers = EventManager::getInstance();
  FuzzState* state = new FuzzState();
  state->reinitState(TavWString("Scene/fuzz_state.xml"));
  TAV_FUZZ_CHECK(state->getLayer3D() != nullptr && state->getPhysicsManager() != nullptr);
  TAV_FUZZ_CHECK(keysMatchNames(state->getActors()));
  TAV_FUZZ_CHECK(keysMatchNames(state->getActors2D()));
  for (auto* n = state->getCameras().begin(); n != state->getCameras().end(); n = state->getCameras().next(n)) {
    TAV_FUZZ_CHECK(n->value->getId() == n->key && n->value->getOwner() == state);
  }
  const TavArray<DelayedActor>& delayed = state->getDelayedActors();
  for (uint32_t i = 0; i < delayed.size(); ++i) TAV_FUZZ_CHECK(delayed[i].actor == nullptr);

  // A player at the origin: everything near is created, then, far away, everything goes.
  ActorBase* player = state->findActor(TavWString("Player"));
  if (!player) {
    player = new ActorBase();
    if (!state->addActor(player, TavWString("Player"))) delete player;
    player = state->findActor(TavWString("Player"));
  }
  state->setSpawnBudget(0);
  state->updateDelayedActors(0.016f);
  for (uint32_t i = 0; i < delayed.size(); ++i) {
    if (delayed[i].actor) TAV_FUZZ_CHECK(state->hasActor(delayed[i].actor));
  }
  state->updateControllers(0.016f);
  state->updateActors(0.016f);
  state->setActiveCamera(TavWString("Camera"));
  state->updateCamera(0.016f);
  if (player && player->getMainPhysicsActor()) {
    player->setPosition(TavVector3D(1.0e6f, 0.0f, 1.0e6f));
    state->updateDelayedActors(0.016f);
    for (uint32_t i = 0; i < delayed.size(); ++i) {
      // An entry whose home is near the far point may come back; any live one is registered.
      if (delayed[i].actor) TAV_FUZZ_CHECK(state->hasActor(delayed[i].actor));
    }
  }

  PhysicsManager* world = state->getPhysicsManager();
  delete state;
  TAV_FUZZ_CHECK(!managers->containsManager(world));
  return 0;
}
