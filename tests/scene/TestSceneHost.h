#pragma once
#include <map>
#include <string>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/actors/ActorBase.h"

namespace scene_test {

// A scene host for tests: actors by id (not owned), an optional world and 3D layer.
class TestSceneHost : public SceneHost {
public:
  ActorBase* findActor(const TavWString& id) const override {
    auto it = actors.find(TavWStringToChar(id).c_str());
    return it == actors.end() ? nullptr : it->second;
  }
  PhysicsManager* getPhysicsManager() const override { return world; }
  GxLayer3D* getLayer3D() const override { return layer; }
  StateGameBase* getGameState() override { return nullptr; }

  std::map<std::string, ActorBase*> actors;
  PhysicsManager* world = nullptr;
  GxLayer3D* layer = nullptr;
};

}  // namespace scene_test
