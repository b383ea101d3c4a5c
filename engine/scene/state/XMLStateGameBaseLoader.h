#pragma once
#include "engine/scene/state/StreamingRecords.h"

class ActorBase;
class ActorBase2D;
class StateGameBase;
class TiXmlElement;
class XmlResource;

// Fills a game-play state from its state XML. Direct children of the document's root, each read
// only when present, in this order:
//   "State"          its "GxLayer2D" children ("id"): the state's named 2D layers
//   "Actors"         "StateActor" (3D) and "StateActor2D" children
//   "DelayedActors"  "StateActor" children created later by distance ("spawnDist")
//   "Scene"          "file" (the scene resource), "Camera" ("class"), "Light", "SceneAnim"
//   "UILayers"       the state's pane layers (StateBase::loadUILayers)
//   "UIManager"      the state's UI (UILoader::load)
// A "StateActor" names its "SceneActor"; "position", "rotation" and "scale" name control points
// of the actor; "visibility" "hidden", "hide", "false" or "invisible" hides it. A "StateActor2D"
// names its "SceneActor2D" and a "layer" of "State". The actor descriptions themselves are read
// by the actor loader.
//
// Every element that lacks what it needs, uses an id already taken or names something missing
// is logged and skipped, and the rest of the document is read; a missing scene resource skips
// the scene only. A "Camera" whose "class" names no camera class is logged and skipped; what an
// add operation of the state refuses is deleted at once. The loader keeps nothing between calls.
namespace XMLStateGameBaseLoader {

void loadState(XmlResource* resource, StateGameBase* state);
void initStateLayer2Ds(XmlResource* resource, const TiXmlElement* element, StateGameBase* state);
void loadStateActors(XmlResource* resource, const TiXmlElement* element, StateGameBase* state);
void loadStateActors2D(XmlResource* resource, const TiXmlElement* element, StateGameBase* state);
void loadDelayedActors(XmlResource* resource, const TiXmlElement* element, StateGameBase* state);
void loadScene(XmlResource* resource, const TiXmlElement* element, StateGameBase* state);
// cacheStateActor, spawnFromCache, then the cache record goes.
ActorBase* createStateActor(XmlResource* resource, TiXmlElement* element, StateGameBase* state);
// A new record (the caller's) or null when the "SceneActor" is not named or not found.
FastSpawnInfo* cacheStateActor(XmlResource* resource, TiXmlElement* element);
// Builds the actor of a record, placed and with its constants and geometry; not registered.
ActorBase* spawnFromCache(FastSpawnInfo* info, StateGameBase* state);
TiXmlElement* getStateActorElement(const FastSpawnInfo* info);
DelayedActor makeDelayedActor(XmlResource* resource, TiXmlElement* element, StateGameBase* state);
ActorBase2D* createStateActor2D(XmlResource* resource, const TiXmlElement* element, StateGameBase* state);
// Checks that every "Camera" with camera data in the layer carries "version" 1; changes nothing.
bool checkCameraVersions(XmlResource* resource, const TiXmlElement* element, StateGameBase* state);

}  // namespace XMLStateGameBaseLoader
