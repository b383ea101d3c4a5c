/*
 * Turns the sections of a state's XML into layers, actors, cameras and scene animations, and hands
 * them to the state's add operations. loadState runs the sections in a fixed order, because 2D
 * actors look up layers made earlier and delayed actors are tested against actors already
 * registered. A 3D actor is made in two steps: cacheStateActor collects a FastSpawnInfo from the
 * XML, and spawnFromCache builds the actor from it. Immediate actors run both steps at once, while
 * delayed ones keep the record in a DelayedActor. The records point into the XML document, so it
 * must outlive them.
 */
#include "engine/scene/state/XMLStateGameBaseLoader.h"

#include <cfloat>
#include <cstring>
#include <new>

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/scene/CreateByClassName.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/cameras/CameraBase.h"
#include "engine/scene/loaders/XMLActorLoader.h"
#include "engine/scene/state/StateGameBase.h"
#include "engine/scene3d/layers/GxLayer3D.h"
#include "engine/ui/UILoader.h"

namespace XMLStateGameBaseLoader {

namespace {
// Lets a missing attribute go where a C string is needed, since TinyXML answers null for it.
const char* orEmpty(const char* text) { return text ? text : ""; }

// Null for a null resource as well as for an absent section, so the callers need a single test.
TiXmlElement* topElement(XmlResource* resource, const char* tag) {
  return resource ? resource->getElement(TavWString(tag), TavWString()) : nullptr;
}

// Spawn distances without "spawnDist": 140, or 320 for tall things, squared.
constexpr float kSpawnDistance = 140.0f;
// Added before squaring: 140 + 180 = 320, stored as 102400, against 19600 for the plain 140.
constexpr float kTallExtra = 180.0f;

// The comparison is exact and case-sensitive, so "Hidden" does not hide. A missing attribute
// leaves the actor visible.
bool isHidden(const char* visibility) {
  if (!visibility) return false;
  for (const char* word : {"hidden", "hide", "false", "invisible"}) {
    if (std::strcmp(visibility, word) == 0) return true;
  }
  return false;
}
}  // namespace

// Layers come before "Actors" because createStateActor2D refuses an actor whose layer findLayer2D
// does not know. "Actors" is walked twice, so its 3D actors are made before its 2D ones, whatever
// their order in the document.
void loadState(XmlResource* resource, StateGameBase* state) {
  if (!resource || !state) return;
  if (TiXmlElement* element = topElement(resource, "State")) initStateLayer2Ds(resource, element, state);
  if (TiXmlElement* element = topElement(resource, "Actors")) {
    loadStateActors(resource, element, state);
    loadStateActors2D(resource, element, state);
  }
  if (TiXmlElement* element = topElement(resource, "DelayedActors")) loadDelayedActors(resource, element, state);
  if (TiXmlElement* element = topElement(resource, "Scene")) loadScene(resource, element, state);
  if (TiXmlElement* element = topElement(resource, "UILayers")) state->loadUILayers(element);
  if (TiXmlElement* element = topElement(resource, "UIManager")) {
    // The state must have its UI manager before loading starts; without one this section is logged
    // and skipped.
    if (!state->getUIManager()) {
      TAV_LOG_AT("ERROR: pState->m_pUIManager is NULL");
    } else {
      UILoader::load(resource, element, state->getUIManager());
    }
  }
}

void initStateLayer2Ds(XmlResource* resource, const TiXmlElement* element, StateGameBase* state) {
  (void)resource;
  for (const TiXmlElement* child = element->FirstChildElement("GxLayer2D"); child;
       child = child->NextSiblingElement("GxLayer2D")) {
    const char* id = child->Attribute("id");
    if (!id) {
      TAV_LOG_AT("ERROR: No id specified for Layer, skipping...");
      continue;
    }
    TAV_LOG_AT("Loading <Layer2D id=\"%s\" ...", id);
    // Tested before the allocation, so a repeated id keeps the first layer and makes no second
    // one.
    if (state->findLayer2D(TavWString(id))) {
      TAV_LOG_AT("ERROR: Duplicate id: <Layer2D id =\"%s\" ...> already exists, skipping...", id);
      continue;
    }
    GxLayer2D* layer = new (std::nothrow) GxLayer2D();
    if (!layer) {
      TAV_LOG_AT("ERROR: XMLStateGameBaseLoader::initStateLayer2Ds(): Unable to allocate GxLayer2D");
      continue;
    }
    // The state owns the layer once it accepts it. A refused layer still belongs to this function
    // and has to go here, or it would leak.
    if (!state->addLayer2D(layer, TavWString(id))) delete layer;
  }
}

// Builds and registers the actors at once. The id is tested here and again in spawnFromCache,
// which also serves callers that have not tested it.
void loadStateActors(XmlResource* resource, const TiXmlElement* element, StateGameBase* state) {
  for (const TiXmlElement* child = element->FirstChildElement("StateActor"); child;
       child = child->NextSiblingElement("StateActor")) {
    const char* id = child->Attribute("id");
    if (!id) {
      TAV_LOG_AT("ERROR: No id specified for StateActor, skipping...");
      continue;
    }
    if (state->findActor(TavWString(id))) {
      TAV_LOG_AT("ERROR: Duplicate id: <StateActor id =\"%s\" ...> already exists, skipping...", id);
      continue;
    }
    TAV_LOG_AT("Loading <StateActor id=\"%s\" ...", id);
    // The cast is needed because the record keeps a non-const element pointer, while this loop
    // walks const elements.
    ActorBase* actor = createStateActor(resource, const_cast<TiXmlElement*>(child), state);
    if (!actor) continue;
    // The behavior is set before addActor, so the state receives an actor that already has it.
    // Missing attributes become empty strings.
    actor->setBehavior(orEmpty(child->Attribute("behavior")));
    actor->setBehaviorParam(orEmpty(child->Attribute("behaviorParam")));
    if (!state->addActor(actor, TavWString(id))) {
      TAV_LOG_AT("ERROR: Unable to add <StateActor id = \"%s\" ...> to the scene. Deleting StateActor...", id);
      delete actor;
    }
  }
}

// Follows the same steps as loadStateActors, but with the state's separate 2D lookup: an id is
// compared with other 2D actors through findActor2D, and no cache record is involved.
void loadStateActors2D(XmlResource* resource, const TiXmlElement* element, StateGameBase* state) {
  for (const TiXmlElement* child = element->FirstChildElement("StateActor2D"); child;
       child = child->NextSiblingElement("StateActor2D")) {
    const char* id = child->Attribute("id");
    if (!id) {
      TAV_LOG_AT("ERROR: No id specified for StateActor2D, skipping...");
      continue;
    }
    TAV_LOG_AT("Loading <StateActor2D id=\"%s\" ...", id);
    if (state->findActor2D(TavWString(id))) {
      TAV_LOG_AT("ERROR: Duplicate id: <StateActor2D id =\"%s\" ...> already exists, skipping...", id);
      continue;
    }
    ActorBase2D* actor = createStateActor2D(resource, child, state);
    if (!actor) continue;
    actor->setBehavior(orEmpty(child->Attribute("behavior")));
    actor->setBehaviorParam(orEmpty(child->Attribute("behaviorParam")));
    if (!state->addActor2D(actor, TavWString(id))) {
      TAV_LOG_AT("ERROR: Unable to add <StateActor2D id = \"%s\" ...> to the scene. Deleting StateActor2D...", id);
      delete actor;
    }
  }
}

// Needs both the description and the layer before it creates anything, so the early returns leave
// nothing to free. The result is not registered: the caller adds it to the state or deletes it.
ActorBase2D* createStateActor2D(XmlResource* resource, const TiXmlElement* element, StateGameBase* state) {
  const char* sceneActor = element->Attribute("SceneActor2D");
  if (!sceneActor) {
    TAV_LOG_AT("ERROR: No SceneActor2D attribute specified for StateActor2D. Skipping.");
    return nullptr;
  }
  TiXmlElement* description = resource->getElement(TavWString("SceneActor2D"), TavWString(sceneActor));
  if (!description) {
    TAV_LOG_AT("ERROR: Unable to find <SceneActor2D id=\"%s\" ...>. StateActor2D can't be created.", sceneActor);
    return nullptr;
  }
  const char* layerId = element->Attribute("layer");
  if (!layerId) {
    TAV_LOG_AT("ERROR: No layer attribute specified for <StateActor2D id=\"%s\">. Skipping.", sceneActor);
    return nullptr;
  }
  GxLayer2D* layer = state->findLayer2D(TavWString(layerId));
  if (!layer) {
    TAV_LOG_AT("ERROR: unable to find layer \"%s\" for <StateActor2D id=\"%s\">. Skipping.", layerId, sceneActor);
    return nullptr;
  }
  return ::createActor2D(description, layer);
}

// The record lives just for this call. If caching fails, info is null; spawnFromCache answers null
// for that and delete ignores it, so no extra test is needed.
ActorBase* createStateActor(XmlResource* resource, TiXmlElement* element, StateGameBase* state) {
  FastSpawnInfo* info = cacheStateActor(resource, element);
  ActorBase* actor = spawnFromCache(info, state);
  delete info;
  return actor;
}

// The caller owns the record, but the record does not own the element it points to. Null means
// that the actor cannot be made, and nothing is left allocated then.
FastSpawnInfo* cacheStateActor(XmlResource* resource, TiXmlElement* element) {
  if (!resource || !element) return nullptr;
  const char* sceneActor = element->Attribute("SceneActor");
  if (!sceneActor) {
    TAV_LOG_AT("ERROR: SceneActor attribute not found. StateActor can't be created.");
    return nullptr;
  }
  TiXmlElement* description = resource->getElement(TavWString("SceneActor"), TavWString(sceneActor));
  if (!description) {
    TAV_LOG_AT("ERROR: Unable to find <SceneActor id=\"%s\" ...>. StateActor can't be created.", sceneActor);
    return nullptr;
  }
  FastSpawnInfo* info = new (std::nothrow) FastSpawnInfo();
  if (!info) return nullptr;
  // The state's own element is kept beside the actor description because spawnFromCache reads the
  // id, constants, geometry and placement from it. The sceneActor field is not set in this
  // function, which is why spawnFromCache tests it.
  info->stateActor = element;
  TAV_LOG_AT("Caching <SceneActor id=\"%s\" ...", sceneActor);
  ::cacheSceneActor(resource, description, info);
  return info;
}

// Accepts a null record, as a delayed entry holds one when its caching failed.
TiXmlElement* getStateActorElement(const FastSpawnInfo* info) { return info ? info->stateActor : nullptr; }

// Reads the element afresh on each call and does not delete the record, which stays with the
// caller. The actor is returned unregistered, so the caller must add it to the state or delete it.
ActorBase* spawnFromCache(FastSpawnInfo* info, StateGameBase* state) {
  if (!info || !info->stateActor || !state) return nullptr;
  const TiXmlElement* element = info->stateActor;
  const char* id = element->Attribute("id");
  if (!id) {
    TAV_LOG_AT("ERROR: No id specified for FastSpawnCache's StateActor, skipping...");
    return nullptr;
  }
  TAV_LOG_AT("Loading <FastSpawnCache id=\"%s\" ...", id);
  // A delayed record can be spawned long after it was cached, and its id may have been taken in
  // the meantime, so the test belongs here as well as at loading.
  if (state->findActor(TavWString(id))) {
    TAV_LOG_AT("ERROR: Duplicate id: <FastSpawnCache id =\"%s\" ...> already exists, skipping...", id);
    return nullptr;
  }
  if (!info->sceneActor) {
    TAV_LOG_AT("ERROR: Unable to find <SceneActor 0 ...>. StateActor can't be created.");
    return nullptr;
  }
  ActorBase* actor = ::createSceneActor(info->sceneActor, info, state);
  if (!actor) return nullptr;
  if (const TiXmlElement* design = element->FirstChildElement("Design")) {
    for (const TiXmlElement* constant = design->FirstChildElement("Constant"); constant;
         constant = constant->NextSiblingElement("Constant")) {
      ::loadConstant(constant, actor);
    }
  }
  // Must come before the placement below, which looks up control points by name on the finished
  // actor.
  if (const TiXmlElement* geometries = element->FirstChildElement("ControlGeometries")) {
    for (const TiXmlElement* geometry = geometries->FirstChildElement("ControlGeometry"); geometry;
         geometry = geometry->NextSiblingElement("ControlGeometry")) {
      ::loadControlGeometry(geometry, actor);
    }
  }
  // Placement from named control points; a name that is no point of the actor keeps the default.
  TavVector3D placement[3] = {TavVector3D(0.0f, 0.0f, 0.0f), TavVector3D(0.0f, 0.0f, 0.0f),
                              TavVector3D(1.0f, 1.0f, 1.0f)};
  // The order matches placement[]: index 0 is position, 1 rotation and 2 scale. With just
  // "position" given, the rotation stays (0, 0, 0) and the scale (1, 1, 1).
  const char* const names[3] = {"position", "rotation", "scale"};
  for (int i = 0; i < 3; ++i) {
    const char* point = element->Attribute(names[i]);
    if (!point) continue;
    if (const ControlPoint* found = actor->getControlPoint(TavWString(point))) placement[i] = found->m_vPosition;
  }
  // Called even when no attribute is given, so the actor then gets the default placement
  // explicitly.
  actor->setTransform(placement[0], placement[1], placement[2]);
  // Hides but never shows: other values of "visibility" leave the actor as createSceneActor made
  // it.
  if (isHidden(element->Attribute("visibility"))) actor->setVisible(false);
  return actor;
}

// Prepares entries without building actors. The XML is parsed into a record now, so that a later
// spawn can start from the record.
void loadDelayedActors(XmlResource* resource, const TiXmlElement* element, StateGameBase* state) {
  for (const TiXmlElement* child = element->FirstChildElement("StateActor"); child;
       child = child->NextSiblingElement("StateActor")) {
    const char* id = child->Attribute("id");
    if (!id) {
      TAV_LOG_AT("ERROR: No id specified for StateActor, skipping...");
      continue;
    }
    TAV_LOG_AT("Loading <DelayedActor id=\"%s\" ...", id);
    // Compares the id with the actors findActor knows, which include those of "Actors" because
    // loadState reads that section first.
    if (state->findActor(TavWString(id))) {
      TAV_LOG_AT("ERROR: Duplicate id: <StateActor id =\"%s\" ...> already exists, skipping...", id);
      continue;
    }
    // The entry is passed by value, but its info is a plain pointer, so the copies share one
    // record.
    if (!state->addDelayedActor(makeDelayedActor(resource, const_cast<TiXmlElement*>(child), state))) {
      TAV_LOG_AT("ERROR: Unable to add <StateActor id = \"%s\" ...> to the delayed actor list...", id);
    }
  }
}

// Always returns an entry, even when caching fails; info is null then, and spawnFromCache makes
// nothing from it. The element must not be null.
DelayedActor makeDelayedActor(XmlResource* resource, TiXmlElement* element, StateGameBase* state) {
  (void)state;
  DelayedActor entry;
  entry.info = cacheStateActor(resource, element);
  entry.actor = nullptr;
  entry.position = TavVector3D(0.0f, 0.0f, 0.0f);
  if (const char* spawn = element->Attribute("spawnDist")) {
    // Taken as written, without squaring, while the default below is squared. To match the default
    // of 140 units, the attribute has to be "19600".
    entry.spawnDistance = stringToFloat(spawn);
  } else {
    const TavWString id(orEmpty(element->Attribute("id")));
    float distance = kSpawnDistance;
    // An index of 0 counts as found, so an id that begins with "Tree" qualifies. An id holding
    // both words still gets the extra once.
    if (id.find(TavWString("Tall")) >= 0 || id.find(TavWString("Tree")) >= 0) distance += kTallExtra;
    entry.spawnDistance = distance * distance;
  }
  // No actor exists yet to ask for its control point, so the name is resolved from the XML. With
  // position="p1", a ControlGeometry with id="p1", x="10", y="0" and z="5" gives (10, 0, 5).
  // Points defined only in the SceneActor are not searched, and a name without a match leaves the
  // origin.
  if (const char* position = element->Attribute("position")) {
    const TiXmlElement* geometries = element->FirstChildElement("ControlGeometries");
    for (const TiXmlElement* geometry = geometries ? geometries->FirstChildElement("ControlGeometry") : nullptr;
         geometry; geometry = geometry->NextSiblingElement("ControlGeometry")) {
      const char* id = geometry->Attribute("id");
      if (!id || std::strcmp(id, position) != 0) continue;
      entry.position = TavVector3D(stringToFloat(orEmpty(geometry->Attribute("x"))),
                                   stringToFloat(orEmpty(geometry->Attribute("y"))),
                                   stringToFloat(orEmpty(geometry->Attribute("z"))));
      // The first geometry with the id wins; later duplicates are not looked at.
      break;
    }
  }
  return entry;
}

// Requires the scene resource before it reads cameras or animations, though the pointer is only
// tested here and not used further.
void loadScene(XmlResource* resource, const TiXmlElement* element, StateGameBase* state) {
  (void)resource;
  const char* file = element->Attribute("file");
  TavResource* scene = file ? ResourceManager::getInstance()->getResource(TavWString(file)) : nullptr;
  if (!scene) {
    TAV_LOG_AT("ERROR: Scene resource was not found (\"%s\")", orEmpty(file));
    return;
  }
  for (const TiXmlElement* child = element->FirstChildElement("Camera"); child;
       child = child->NextSiblingElement("Camera")) {
    const char* className = child->Attribute("class");
    if (!className) {
      TAV_LOG_AT("ERROR: pCamera is NULL: a Camera without \"class\"");
      continue;
    }
    // A class without a factory gives a plain camera; a class of another family is refused.
    CameraBase* camera = nullptr;
    // Two cases end differently: no object at all falls back to CameraBase, whereas an object of
    // the wrong type is deleted and its element skipped.
    if (TavObject* object = createByClassName(className)) {
      camera = dynamic_cast<CameraBase*>(object);
      if (!camera) {
        TAV_LOG_AT("ERROR: class \"%s\" is not a camera: Camera skipped", className);
        delete object;
        continue;
      }
    } else {
      camera = new (std::nothrow) CameraBase();
      if (!camera) continue;
    }
    // The XML must be read before addCamera, because the camera is registered under what getId
    // answers afterwards.
    camera->loadFromXML(child);
    camera->setOwner(state);
    if (!state->addCamera(camera, camera->getId())) {
      TAV_LOG_AT("ERROR: Duplicate id: <Camera id=\"%s\" ...> already exists, skipping...", orEmpty(child->Attribute("id")));
      // A refused camera was never handed over, so it is still this function's to delete.
      delete camera;
    }
  }
  // Lights are accepted and left to the scene resource.
  for (const TiXmlElement* child = element->FirstChildElement("SceneAnim"); child;
       child = child->NextSiblingElement("SceneAnim")) {
    // Without a 3D layer no animation is added, and the element passes without a log line.
    GxLayer3D* layer = state->getLayer3D();
    GxAnim* anim = layer ? layer->addSceneAnim(TavWString(orEmpty(child->Attribute("id"))), nullptr,
                                               TavWString(orEmpty(child->Attribute("resname"))))
                         : nullptr;
    const char* repeat = child->Attribute("repeat");
    // "inf" becomes FLT_MAX, the largest float, while "3" becomes 3.0. Without the attribute
    // setRepeat is not called and the animation keeps its own setting.
    if (anim && repeat) anim->setRepeat(std::strcmp(repeat, "inf") == 0 ? FLT_MAX : stringToFloat(repeat));
  }
}

// Pairs elements and layer cameras by position: the second "Camera" is checked against index 1.
// Without a layer or an element there is nothing to compare, and the answer is true.
bool checkCameraVersions(XmlResource* resource, const TiXmlElement* element, StateGameBase* state) {
  (void)resource;
  GxLayer3D* layer = state ? state->getLayer3D() : nullptr;
  if (!layer || !element) return true;
  uint32_t index = 0;
  for (const TiXmlElement* child = element->FirstChildElement("Camera"); child;
       child = child->NextSiblingElement("Camera"), ++index) {
    // Ends the check at the first index without valid camera data. With two valid cameras and
    // three elements, the third version is never read.
    if (!layer->getCamera(index).isValid()) break;
    const char* version = child->Attribute("version");
    // A missing version counts as 0 and therefore fails.
    if ((version ? stringToInt(version) : 0) != 1) {
      TAV_LOG_AT("ERROR: unsuported camera version");
      return false;
    }
  }
  return true;
}

}  // namespace XMLStateGameBaseLoader
