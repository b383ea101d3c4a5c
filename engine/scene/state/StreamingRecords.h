#pragma once
#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/text/TavWString.h"
#include "engine/scene/loaders/FastSpawnInfo.h"

class ActorBase;
class GxLayer2D;

// The plain records of a game-play state's content. Element pointers point into the state's XML
// document, which the resource manager keeps loaded while the state lives.

// One named 2D layer of the state (the layer is owned by the state).
struct GxLayer2DItem {
  GxLayer2D* layer;  // owned by the state
  TavWString name;
};

// One animation event an actor's animations triggered in this frame.
struct ActorAnimEvent {
  ActorBase* actor;  // not owned
  TavWString event;
};

// An actor created and removed by its distance from the viewer.
struct DelayedActor {
  FastSpawnInfo* info = nullptr;  // the fast-spawn cache record; owned by the entry
  TavVector3D position;           // where the actor belongs
  ActorBase* actor = nullptr;     // while it exists; owned by the actor registry
  float spawnDistance = 0.0f;     // squared distance of creation in front of the viewer
};
