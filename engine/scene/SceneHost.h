#pragma once
#include "engine/core/text/TavWString.h"

class ActorBase;
class GxLayer3D;
class PhysicsManager;
class StateGameBase;

// What the cameras and the actor loader ask of the game-play state they work for: its actors by
// id, its physics world and its 3D layer. The game-play state (StateGameBase) implements it;
// tests give a small stand-alone host. Every answer may be null.
class SceneHost {
public:
  virtual ~SceneHost() {}

  // The registered actor of that id, or null.
  virtual ActorBase* findActor(const TavWString& id) const = 0;
  virtual PhysicsManager* getPhysicsManager() const = 0;
  virtual GxLayer3D* getLayer3D() const = 0;
  // The game-play state itself, handed to the actors the loader builds (ActorBase::attachToState);
  // null for a host that is not one.
  virtual StateGameBase* getGameState() = 0;
};
