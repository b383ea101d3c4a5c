/*
 * Builds a 3D actor from its XML in two stages. cacheSceneActor follows the "inheritFrom" chains
 * and records the elements found, nearest first; createSceneActor then builds from that record,
 * which can be used again for further actors. Building has a fixed order: bodies, graphics holders
 * that may refer to those bodies, the main holders, bodies carried on model joints, and last the
 * link to state and scene. Since the actor's own elements come before inherited ones and an id
 * already present is skipped, an element overrides its ancestors without any merging.
 */
#include "engine/scene/loaders/XMLActorLoader.h"

#include <tinyxml.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringSlice.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnimReaders.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/XMLPhysicsLoader.h"
#include "engine/scene/CreateByClassName.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/actors/ActorBase.h"
#include "engine/scene/holders/SceneGraphicsActor.h"
#include "engine/scene/holders/ScenePhysicsActor.h"
#include "engine/scene3d/actors/GxActor3DModel.h"
#include "engine/scene3d/geom/Gx3DResource.h"
#include "engine/scene3d/layers/GxLayer3D.h"

namespace {

// An attribute that is present and not empty, else null.
const char* nonEmptyAttribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value && *value ? value : nullptr;
}

// A null value equals nothing, so a missing attribute falls into the same branch as an unknown
// word.
bool equals(const char* value, const char* text) { return value && stringCompare(value, text) == 0; }

// The element of that tag and id in the document (or its includes); null for a missing or
// empty id, which would otherwise match any element of the tag.
TiXmlElement* findElement(const XmlResource* resource, const char* tag, const char* id) {
  if (!resource || !id || !*id) return nullptr;
  return resource->getElement(TavWString(tag), TavWString(id));
}

// Compares the elements by address, which is what the cycle checks need: they ask whether this
// very element was visited, not one with the same id.
bool contains(const TavArray<TiXmlElement*>& list, const TiXmlElement* element) {
  for (uint32_t i = 0; i < list.size(); ++i)
    if (list[i] == element) return true;
  return false;
}

// The position in this list is the kind number passed to addAnimation: "character" is 0 and
// "shape" is 5. The order must therefore match what the model expects, and the null ends the list.
const char* const kAnimationKinds[] = {"character",      "visibility", "materialColor",  "texturePattern",
                                       "textureSRT",     "shape",      "texturePalette", nullptr};

// Only a missing or duplicate id drops the animation. A missing or unknown type is logged, but the
// animation is still added with kind -1. As the caller goes from the model's own element to its
// ancestors, an inherited animation with the same id as an own one arrives second and is logged as
// the duplicate.
void loadAnimation(GxActor3DModel* model, const TiXmlElement* element) {
  const char* id = element->Attribute("id");
  if (!id) {
    TAV_LOG_AT("ERROR: No Animation ID specified");
    return;
  }
  const char* type = element->Attribute("type");
  const int32_t kind = type ? stringListIndex(type, kAnimationKinds, -1) : -1;
  if (!type)
    TAV_LOG_AT("ERROR: No Animation type specified for animation id=\"%s\"", id);
  else if (kind == -1)
    TAV_LOG_AT("ERROR: Invalid type=\"%s\" specified for animation id=\"%s\"", type, id);
  const char* resourceName = element->Attribute("resname");
  GxAnim3DModel* anim =
      model->addAnimation(TavWString(id), TavWString(resourceName ? resourceName : ""), kind, 0);
  if (!anim) {
    TAV_LOG_AT("ERROR: Duplicate animation id=\"%s\". Skipping...", id);
    return;
  }
  // The remaining attributes are read only once the model has accepted the animation, so a
  // duplicate cannot change the settings of the first one.
  parseGxAnimAttribs(anim, element);
}

float floatOr(const TiXmlElement* element, const char* name, float fallback) {
  const char* value = element->Attribute(name);
  return value ? stringToFloat(value) : fallback;
}

// Makes no check of its own: missing names are passed on as empty texts and a missing start frame
// or duration as -1. Inherited blends are handed to the model after its own.
void loadAnimationBlend(GxActor3DModel* model, const TiXmlElement* element) {
  const char* from = element->Attribute("from");
  const char* to = element->Attribute("to");
  const char* blend = element->Attribute("blendAnim");
  model->addAnimBlend(new GxAnimBlend(TavWString(from ? from : ""), TavWString(to ? to : ""),
                                      TavWString(blend ? blend : ""), floatOr(element, "startFrame", -1.0f),
                                      floatOr(element, "blendDur", -1.0f)));
}

// Fills the holder with a model, or leaves it without one after a log; an element of type "effect"
// is left out without a log. The caller must make sure that entry.gxActor is set, and afterwards
// tests getModel() to see whether it worked.
void createGxActor(const FastGfxEntry& entry, SceneGraphicsActor* holder) {
  const TiXmlElement* el = entry.gxActor;
  if (equals(el->Attribute("type"), "effect")) return;
  const char* file = nonEmptyAttribute(el, "file");
  if (!file) {
    TAV_LOG_AT("WARNING : No file specified for <GxActor type=\"model\">");
    return;
  }
  TavResource* found = ResourceManager::getInstance()->getResource(TavWString(file));
  if (!found) {
    TAV_LOG_AT("ERROR : Can not find the resource for <GxActor type=\"model\" file=\"%s\"", file);
    return;
  }
  // The cast is kept apart from the lookup so that the log can tell a missing file from one that
  // is not a 3D model.
  Gx3DResource* resource = dynamic_cast<Gx3DResource*>(found);
  if (!resource) {
    TAV_LOG_AT("ERROR : The resource for <GxActor type=\"model\" file=\"%s\" is not a 3D model", file);
    return;
  }

  GxActor3DModel* model = nullptr;
  {
    // The model, its animations and its blends live on the Slow Gfx heap.
    SetHeap heap(kHeapSlowGfx);
    // The child limit goes into the constructor, so the holder must have received its maxChildren
    // before this function is called.
    model = new GxActor3DModel(holder->getMaxChildren());
    const char* modelName = el->Attribute("model");
    // A failure here is only logged: the model still gets its animations and ends up in the
    // holder.
    if (!model->setModel(resource, TavWString(modelName ? modelName : ""), equals(el->Attribute("complex"), "true")))
      TAV_LOG_AT("ERROR : Can not set the model to  for <GxActor file=\"%s\" model=\"%s\"", file,
                 modelName ? modelName : "");
    // Its own animations and blends first, then those of the elements it inherits from.
    const TiXmlElement* source = el;
    // The first round uses the element itself, and each later one takes the next ancestor. With
    // two ancestors the sources are el, ancestors[0] and ancestors[1]; then i is 2 and source
    // becomes null.
    for (uint32_t i = 0; source; source = i < entry.ancestors.size() ? entry.ancestors[i++] : nullptr) {
      for (const TiXmlElement* child = source->FirstChildElement("Animation"); child;
           child = child->NextSiblingElement("Animation"))
        loadAnimation(model, child);
      for (const TiXmlElement* child = source->FirstChildElement("AnimationBlend"); child;
           child = child->NextSiblingElement("AnimationBlend"))
        loadAnimationBlend(model, child);
    }
  }

  // The holder was given these settings before it had a model, so they are copied over now.
  // Anything set on the holder after this call is not covered by these lines.
  model->setShadowMode(holder->getShadowMode());
  model->setVisible(holder->getRequestedVisible());
  model->setPlayback(holder->isPlayBack());
  if (GxLayer3D* layer = holder->getLayer()) {
    const uint32_t(&record)[3] = holder->getLayerRecord();
    // The record is passed on only when its three values are all non-zero; the plain addActor
    // follows in either case.
    if (record[0] && record[1] && record[2]) layer->addActor(model, record);
    layer->addActor(model);
  }
  holder->setModel(model);
}

// Creates one graphics holder with its settings, model, joint attachment and body link. The holder
// is kept even when no model could be made, so findGraphicsActor may return one whose getModel()
// is null, and users have to test for that. Elements without an id share one fallback name, so
// only the first of them is loaded.
void loadSceneGxActor(const FastGfxEntry& entry, GxLayer3D* layer, ActorBase* actor) {
  const TiXmlElement* el = entry.sceneGxActor;
  const char* idText = el->Attribute("id");
  const TavWString id(idText ? idText : "");
  if (actor->findGraphicsActor(id)) return;  // an element overrides what it inherits

  SceneGraphicsActor* holder = new SceneGraphicsActor();
  // The layer, child limit, shadow, visibility and playback have to be set before createGxActor,
  // which reads them from the holder while building the model.
  holder->setLayer(layer);
  // Stays 0 when the attribute is missing.
  int maxChildren = 0;
  el->Attribute("maxChildren", &maxChildren);
  holder->setMaxChildren(maxChildren);
  const char* shadow = el->Attribute("shadow");
  holder->setShadowMode(equals(shadow, "fall")   ? GxActor3D::kShadowFall
                        : equals(shadow, "cast") ? GxActor3D::kShadowCast
                                                 : GxActor3D::kShadowNone);
  const char* visibility = el->Attribute("visibility");
  // Four spellings hide the holder. Any other word, or no attribute, leaves the holder's own
  // default untouched.
  if (equals(visibility, "hidden") || equals(visibility, "hide") || equals(visibility, "false") ||
      equals(visibility, "invisible"))
    holder->setVisible(false);
  holder->setPlayBack(equals(el->Attribute("playBack"), "enable"));

  const char* actorName = el->Attribute("actor");
  if (actorName) {
    if (entry.gxActor) {
      createGxActor(entry, holder);
      // The model is named after the "actor" attribute, not after the id under which the holder is
      // filed.
      if (holder->getModel()) holder->getModel()->setName(TavWString(actorName));
    } else {
      TAV_LOG_AT("WARNING : Can not find <GxActor id=\"%s\">", actorName);
    }
  } else if (idText) {
    TAV_LOG_AT("WARNING : No actor specified for the <SceneGxActor id=\"%s\">", idText);
  } else {
    TAV_LOG_AT("WARNING : No actor specified for the <SceneGxActor>");
  }

  if (GxActor3DModel* model = holder->getModel()) {
    // The text has the form "holder:joint". For "body:hand" the colon is at 4, the parent name is
    // "body" and the joint name starts at 5. Without a colon there is no joint to look up, and the
    // attachment ends in the log below.
    if (const char* attachedTo = el->Attribute("attachedTo")) {
      const TavStringSlice text(attachedTo);
      const int32_t colon = text.find(':');
      const TavStringSlice parentName = colon >= 0 ? text.slice(0, colon) : text;
      // Only holders already inserted can be found, so a parent must come earlier in the list than
      // what hangs on it. This holder is inserted at the very end and so cannot find itself.
      SceneGraphicsActor* parent = actor->findGraphicsActor(
          TavWString(attachedTo, static_cast<size_t>(parentName.length())));
      if (parent && !parent->getModel()) {
        TAV_LOG_AT("Failed attaching %s to %s", idText ? idText : "", attachedTo);
        TAV_LOG_AT("ERROR: Can't attach to a NULL GxActor");
      } else if (parent && colon >= 0) {
        const int32_t joint = parent->getModel()->getJointId(attachedTo + colon + 1);
        if (joint != -1) holder->attachToJoint(parent->getModel(), joint);
      }
      // Reports every way of failing together: no such parent, a parent without a model, no colon,
      // an unknown joint or a refused attachment.
      if (!holder->isAttached()) TAV_LOG_AT("Unable to attach %s to %s", actorName ? actorName : "", attachedTo);
    } else {
      model->setMatrix(TavMatrix3D());
    }
  } else {
    TAV_LOG_AT("WARNING : Unable to create the GxActor3D object for <GxActor id=\"%s\">", actorName ? actorName : "");
  }

  const char* physics = el->Attribute("physics");
  // Looks among the bodies loaded so far, which is why createSceneActor loads the physics entries
  // first. Without the attribute the holder gets null.
  holder->setPhysicsActor(physics ? actor->findPhysicsBody(TavWString(physics)) : nullptr);

  // The map answers end() when it refuses the entry; the holder then still belongs to this
  // function and is deleted.
  if (actor->getGraphicsActors().insert(holder, id) == actor->getGraphicsActors().end()) delete holder;
}

// Makes the body, fills it from its element and wraps it in a holder filed under the id. The
// checks for names and elements come before the body is created, so these early exits have nothing
// to free.
void loadScenePhysicsActor(const FastEntry& entry, PhysicsManager* world, ActorBase* actor) {
  const TiXmlElement* el = entry.scenePhysicsActor;
  const char* id = el->Attribute("id");
  if (id && actor->findPhysicsActor(TavWString(id))) return;  // an element overrides what it inherits
  const char* actorName = el->Attribute("actor");
  if (!actorName || !id) {
    TAV_LOG_AT("WARNING : Can not load ScenePhysicsActor");
    return;
  }
  if (!entry.physicsActor) {
    TAV_LOG_AT("WARNING : Can not find physicsActor: %s", actorName);
    return;
  }
  PhysicsActor* body = new PhysicsActor(actor);
  loadPhysicsActor(entry.physicsActor, body);
  // Compares the body's name with the ids of the holders already loaded. A clash is only logged
  // and loading goes on.
  if (actor->findPhysicsActor(TavWString(actorName))) TAV_LOG_AT("ERROR: Physics actor name conflict %s", actorName);
  ScenePhysicsActor* holder = actor->addPhysicsActor(body, TavWString(id));
  if (!holder) return;  // refused and deleted with its body
  // Only the text is stored here, because the models do not exist yet; attachPhysicsActors reads
  // it once the graphics are loaded.
  holder->setAttachedTo(el->Attribute("attachedTo"));
  // The body enters the world last, filled in and accepted by the actor, so a refused body has not
  // been added to the world by this function.
  if (world) world->addActor(body);
}

// Bodies carried on a joint of one of the actor's models ("holder:joint[:x,y,z]").
void attachPhysicsActors(ActorBase* actor) {
  // In "body:hand:1,2,3" the colons are at 4 and 9: the holder is "body", the joint takes 9 - 4 -
  // 1 = 4 characters, "hand", and the offset starts at 10. Without a second colon the joint name
  // runs to the end of the text.
  ActorBase::PhysicsMap& holders = actor->getPhysicsActors();
  for (ActorBase::PhysicsMap::Node* n = holders.begin(); n != holders.end(); n = holders.next(n)) {
    ScenePhysicsActor* holder = n->value;
    const char* attachedTo = holder->getAttachedTo();
    if (!attachedTo) continue;
    // Stays false on each way of failing, from a missing colon to a refused attachTo, so that one
    // log line after the parsing covers them all.
    bool attached = false;
    const TavStringSlice text(attachedTo);
    const int32_t first = text.find(':');
    if (first >= 0) {
      const TavWString graphicsName(attachedTo, static_cast<size_t>(first));
      const int32_t second = text.find(':', first + 1);
      const int32_t jointEnd = second >= 0 ? second : text.length();
      const TavWStringToChar jointName(TavWString(attachedTo + first + 1, static_cast<size_t>(jointEnd - first - 1)));
      TavVector3D offset;
      // A missing offset is fine and leaves the default vector. An offset that is present but
      // malformed prevents the attachment.
      const bool offsetGood = second < 0 || parseAttachOffset(attachedTo + second + 1, offset);
      SceneGraphicsActor* graphics = actor->findGraphicsActor(graphicsName);
      GxActor3DModel* model = graphics ? graphics->getModel() : nullptr;
      if (model && offsetGood) {
        const int32_t joint = model->getJointId(jointName.c_str());
        model->setAttachJoint(joint);
        attached = holder->attachTo(model, joint, offset);
        // The body is marked only after the holder has accepted the attachment; attachTo refuses
        // when the holder is already attached.
        if (attached) holder->getPhysicsActor()->setAttached(true);
      }
    }
    if (!attached) TAV_LOG_AT("[RV] ERROR: Unable to attach physics actor to requested graphics actor");
  }
}

}  // namespace

// Reads three numbers up to the next colon or the end. In "1,2.5,-3" the commas are at 1 and 5,
// which gives the slices "1", "2.5" and "-3". Only the two commas are checked, not whether the
// slices are numbers. On failure the offset is left at its default, not at its earlier value.
bool parseAttachOffset(const char* text, TavVector3D& offset) {
  offset = TavVector3D();
  const TavStringSlice all(text);
  const int32_t end = all.find(':') >= 0 ? all.find(':') : all.length();
  const TavStringSlice slice = all.slice(0, end);
  const int32_t first = slice.find(',');
  const int32_t second = first >= 0 ? slice.find(',', first + 1) : -1;
  if (first < 0 || second < 0) {
    TAV_LOG_AT("ERROR: invalid XML actor file: the offset \"%s\" needs three numbers separated by commas", text);
    return false;
  }
  offset = TavVector3D(slice.slice(0, first).toFloat(), slice.slice(first + 1, second).toFloat(),
                       slice.slice(second + 1).toFloat());
  return true;
}

// Appends to the lists in info without clearing them, so it should be given a fresh one. It does
// not set stateActor. Elements that cannot be found are recorded as null and reported later, when
// an actor is built from the entry.
void cacheSceneActor(XmlResource* resource, TiXmlElement* sceneActor, FastSpawnInfo* info) {
  if (!info) return;
  info->sceneActor = sceneActor;
  TavArray<TiXmlElement*> visited;
  // The chain ends when "inheritFrom" is missing, empty or names an element that is not found.
  for (TiXmlElement* el = sceneActor; el; el = findElement(resource, "SceneActor", el->Attribute("inheritFrom"))) {
    // If A inherits from B and B from A, the third step meets A again and stops, so each of them
    // contributes its children once. Without this the loop would not end.
    if (contains(visited, el)) {
      TAV_LOG_AT("ERROR: <SceneActor id=\"%s\"> inherits from itself; the chain is cut there",
                 el->Attribute("id") ? el->Attribute("id") : "");
      break;
    }
    visited.add(el);
    for (TiXmlElement* child = el->FirstChildElement("ScenePhysicsActor"); child;
         child = child->NextSiblingElement("ScenePhysicsActor")) {
      FastEntry entry;
      entry.scenePhysicsActor = child;
      entry.physicsActor = findElement(resource, "PhysicsActor", child->Attribute("actor"));
      info->physics.add(entry);
    }
    for (TiXmlElement* child = el->FirstChildElement("SceneGxActor"); child;
         child = child->NextSiblingElement("SceneGxActor")) {
      FastGfxEntry entry;
      entry.sceneGxActor = child;
      entry.gxActor = findElement(resource, "GxActor", child->Attribute("actor"));
      TavArray<TiXmlElement*> chain;
      // The chain starts with the element itself so that a loop back to it is noticed. The
      // ancestors list leaves it out, because createGxActor already begins with that element.
      if (entry.gxActor) chain.add(entry.gxActor);
      for (TiXmlElement* gx = entry.gxActor ? findElement(resource, "GxActor", entry.gxActor->Attribute("inheritFrom"))
                                            : nullptr;
           gx; gx = findElement(resource, "GxActor", gx->Attribute("inheritFrom"))) {
        if (contains(chain, gx)) {
          TAV_LOG_AT("ERROR: <GxActor id=\"%s\"> inherits from itself; the chain is cut there",
                     gx->Attribute("id") ? gx->Attribute("id") : "");
          break;
        }
        chain.add(gx);
        entry.ancestors.add(gx);
      }
      info->graphics.add(entry);
    }
  }
}

// The class and the two main attributes are read from this element alone; only the bodies and
// graphics in info include inherited ones. Without a host the actor is still built, but with no
// layer, world or state.
ActorBase* createSceneActor(TiXmlElement* sceneActor, FastSpawnInfo* info, SceneHost* host) {
  if (!sceneActor || !info) return nullptr;
  GxLayer3D* layer = host ? host->getLayer3D() : nullptr;
  PhysicsManager* world = host ? host->getPhysicsManager() : nullptr;

  ActorBase* actor = nullptr;
  if (const char* className = sceneActor->Attribute("class")) {
    actor = createOfFamily<ActorBase>(className, "ActorBase");
    if (!actor) {
      TAV_LOG_AT("ERROR, unable to instantiate class \"%s\"", className);
      return nullptr;
    }
  } else {
    actor = new ActorBase();
  }

  // The bodies must come first, since a graphics element may name one of them in its "physics"
  // attribute.
  for (uint32_t i = 0; i < info->physics.size(); ++i) loadScenePhysicsActor(info->physics[i], world, actor);
  for (uint32_t i = 0; i < info->graphics.size(); ++i) loadSceneGxActor(info->graphics[i], layer, actor);

  // A named main holder that does not exist is only logged, with no fallback to a single one.
  // Without the attribute a lone holder becomes the main one, while with none or several nothing
  // is chosen here. The physics holders follow the same rule.
  if (const char* main = sceneActor->Attribute("mainGxActor")) {
    if (SceneGraphicsActor* holder = actor->findGraphicsActor(TavWString(main)))
      actor->setMainGraphicsActor(holder);
    else
      TAV_LOG_AT("[RV] ERROR: Unable to find requested main graphics actor for hookup");
  } else if (actor->getGraphicsActors().count() == 1) {
    actor->setMainGraphicsActor(actor->getGraphicsActors().begin()->value);
  }
  if (const char* main = sceneActor->Attribute("mainPhysicsActor")) {
    if (ScenePhysicsActor* holder = actor->findPhysicsActor(TavWString(main)))
      actor->setMainPhysicsActor(holder);
    else
      TAV_LOG_AT("[RV] ERROR: Unable to find requested main physics actor for hookup");
  } else if (actor->getPhysicsActors().count() == 1) {
    actor->setMainPhysicsActor(actor->getPhysicsActors().begin()->value);
  }

  // Needs both the bodies and the models, so it can run only after the two loading loops.
  attachPhysicsActors(actor);
  actor->attachToState(host ? host->getGameState() : nullptr);
  actor->attachToScene(layer);
  return actor;
}

// For building an actor once. The info may end with this call: the attachedTo text that holders
// keep points into the document, not into the info.
ActorBase* loadSceneActor(XmlResource* resource, TiXmlElement* sceneActor, SceneHost* host) {
  FastSpawnInfo info;
  cacheSceneActor(resource, sceneActor, &info);
  return createSceneActor(sceneActor, &info, host);
}

void loadConstant(const TiXmlElement* constant, ActorBase* actor) {
  if (!constant || !actor) return;
  const char* id = constant->Attribute("id");
  const char* value = constant->Attribute("value");
  // The first value for an id stays, so the constants of the actor itself must be loaded before
  // those it inherits.
  if (!id || !value || actor->hasConstant(TavWString(id))) return;
  // The value comes first and the id second, the reverse of the order in which they are read
  // above.
  actor->addConstant(value, id);
}

// Builds a point or a path and files it under its id. A missing type is logged, while an unknown
// one is skipped without a log.
void loadControlGeometry(const TiXmlElement* geometry, ActorBase* actor) {
  if (!geometry || !actor) return;
  const char* idText = geometry->Attribute("id");
  const char* type = geometry->Attribute("type");
  if (!type) {
    TAV_LOG_AT("ERROR: <ControlGeometry id=\"%s\"> has no type. Skipping...", idText ? idText : "");
    return;
  }
  ControlGeometry* made = nullptr;
  if (equals(type, "Point")) {
    ControlPoint* point = new ControlPoint();
    point->m_vPosition = TavVector3D(stringToFloat(geometry->Attribute("x")), stringToFloat(geometry->Attribute("y")),
                                     stringToFloat(geometry->Attribute("z")));
    made = point;
  } else if (equals(type, "Path")) {
    ControlPath* path = new ControlPath();
    const char* repeat = geometry->Attribute("repeat");
    if (!repeat) TAV_LOG_AT("ERROR: <ControlGeometry id=\"%s\" type=\"Path\"> has no repeat; it does not repeat",
                            idText ? idText : "");
    // Only "yes" makes the path repeat; a missing attribute has been logged just above and counts
    // as no.
    path->m_bRepeat = equals(repeat, "yes");
    path->m_fRunSpeed = floatOr(geometry, "runSpeed", 0.0f);
    for (const TiXmlElement* p = geometry->FirstChildElement("Point"); p; p = p->NextSiblingElement("Point"))
      path->m_aPoints.add(
          TavVector3D(stringToFloat(p->Attribute("x")), stringToFloat(p->Attribute("y")), stringToFloat(p->Attribute("z"))));
    made = path;
  } else {
    return;
  }
  ActorBase::GeometryMap& map = actor->getControlGeometryMap();
  if (map.insert(made, TavWString(idText ? idText : "")) == map.end()) delete made;  // the first stays
}
