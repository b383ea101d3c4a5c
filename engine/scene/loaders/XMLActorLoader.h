#pragma once
#include "engine/core/math/Vector3D.h"
#include "engine/scene/loaders/FastSpawnInfo.h"

class ActorBase;
class ActorBase2D;
class GxLayer2D;
class SceneHost;
class TiXmlElement;
class XmlResource;

// Builds the actors of a game-play state from its XML document. Every element or attribute
// that cannot be used is logged (with the loader's source position) and skipped; loading goes
// on with the next one. Attribute values compare exactly and case-sensitively.
//
// 3D actors, in two steps so that one description can be built many times:
//   cacheSceneActor  records a "SceneActor" element with its "ScenePhysicsActor" and
//                    "SceneGxActor" children (and those of the scene actors it inherits from,
//                    through "inheritFrom", its own first; a cycle is logged and cut), each with
//                    the "PhysicsActor" or "GxActor" element its "actor" names and, for a model,
//                    the "GxActor" elements that one inherits from;
//   createSceneActor builds the actor from that record: the class named by "class" (which must
//                    be an ActorBase), its physics holders (bodies read as physics XML, added to
//                    the host's world), its graphics holders (models of a 3D model resource on
//                    the Slow Gfx heap, with their "Animation" and "AnimationBlend" children,
//                    added to the host's 3D layer), the main holders ("mainGxActor",
//                    "mainPhysicsActor", else a sole graphics holder), and bodies carried on a
//                    model's joint ("attachedTo" = "holder:joint[:x,y,z]"). A holder id the actor
//                    has already is skipped, so an element overrides what it inherits.
//
// "SceneGxActor": "id", "actor", "maxChildren", "shadow" ("fall", "cast"), "visibility"
// ("hidden", "hide", "false", "invisible"), "playBack" ("enable"), "attachedTo"
// ("holder:joint"), "physics" (the physics holder whose body the model follows).
// "GxActor": "type" ("effect": no model), "file" (a 3D model resource), "model", "complex",
// "inheritFrom". "Animation": "id", "resname", "type" ("character", "visibility",
// "materialColor", "texturePattern", "textureSRT", "shape", "texturePalette"; else kind -1) and
// the playback attributes and events of parseGxAnimAttribs; a repeated id is skipped.
// "AnimationBlend": "from", "to", "blendAnim", "startFrame", "blendDur".
// "ScenePhysicsActor": "id", "actor", "attachedTo".

// Cache and create in one go (no state actor element); null when no actor was built.
ActorBase* loadSceneActor(XmlResource* resource, TiXmlElement* sceneActor, SceneHost* host);
void cacheSceneActor(XmlResource* resource, TiXmlElement* sceneActor, FastSpawnInfo* info);
ActorBase* createSceneActor(TiXmlElement* sceneActor, FastSpawnInfo* info, SceneHost* host);

// The parts of a "StateActor" element: a "Constant" ("id", "value"; the first value of an id
// stays) and a "ControlGeometry" ("id", "type": "Point" with "x", "y", "z", or "Path" with
// "repeat" ("yes" loops), "runSpeed" and "Point" children; a repeated id is discarded).
void loadConstant(const TiXmlElement* constant, ActorBase* actor);
void loadControlGeometry(const TiXmlElement* geometry, ActorBase* actor);

// "x,y,z" (z up to a following ":"), each read as a float. False, with a log line, when a comma
// is missing; offset is then (0, 0, 0).
bool parseAttachOffset(const char* text, TavVector3D& offset);

// 2D actors: an ActorBase2D (or the ActorBase2D named by "class") owning the sprites, effects
// and texts of its "GxActor2DSprite", "GxActor2DEffect" and "GxActor2DText" children (others
// are ignored), each added to the layer. A child without "id", or repeating one, is skipped. A
// sprite whose resource is missing or no sprite shows "Common/NotFound.bsprite"; an effect whose
// texture is missing uses "Common/TexNotFound.PNG"; without those the child is skipped.
//   all:     "id", "rotateCenter", "rotate" (degrees, through degreesToRadians), "translate", "scale" (1,1), "skew",
//            "blend" ("blend", "add", "sub", "modulate", "add_modulate", "modulatemasked"),
//            "color" (applied last)
//   sprite:  "resource"
//   effect:  "resource" (the 128-byte emitter block), "texture", "rows", "cols" (1), "fps" (1),
//            "follow"
//   text:    "text", "textFont", "textColor" (black), "textFlags" (7), "textOffset"
// Null for a class the factory does not know or that is no ActorBase2D, or without a layer.
ActorBase2D* createActor2D(const TiXmlElement* sceneActor2D, GxLayer2D* layer);

// The placeholders of missing pictures.
extern const char* const kNotFoundSprite;   // "Common/NotFound.bsprite"
extern const char* const kNotFoundTexture;  // "Common/TexNotFound.PNG"
