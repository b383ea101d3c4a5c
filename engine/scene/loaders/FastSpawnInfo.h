#pragma once
#include "engine/core/containers/Array.h"

class TiXmlElement;

// The fast-spawn cache: the XML elements an actor is built from, found once so that the same
// actor can be built again and again without searching the state document. The pointers point
// into the state's XML document, which stays loaded while the state lives; nothing is parsed.

// One "ScenePhysicsActor" element and the "PhysicsActor" element its "actor" names (or null).
struct FastEntry {
  TiXmlElement* scenePhysicsActor = nullptr;
  TiXmlElement* physicsActor = nullptr;
};

// One "SceneGxActor" element, the "GxActor" element its "actor" names (or null), and the
// "GxActor" elements reached from that one through "inheritFrom", nearest first.
struct FastGfxEntry {
  TiXmlElement* sceneGxActor = nullptr;
  TiXmlElement* gxActor = nullptr;
  TavArray<TiXmlElement*> ancestors;
};

// One actor: its "StateActor" element (or null), its "SceneActor" element, and the holders of
// the scene actor and of every scene actor it inherits from, its own first.
struct FastSpawnInfo {
  TiXmlElement* stateActor = nullptr;
  TiXmlElement* sceneActor = nullptr;
  TavArray<FastGfxEntry> graphics;
  TavArray<FastEntry> physics;
};
