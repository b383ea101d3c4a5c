// The 2D half of the actor XML loader (see XMLActorLoader.h).
#include <tinyxml.h>

#include "engine/core/math/Colour.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DEffect.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/scene/CreateByClassName.h"
#include "engine/scene/actors/ActorBase2D.h"
#include "engine/scene/loaders/XMLActorLoader.h"

const char* const kNotFoundSprite = "Common/NotFound.bsprite";
const char* const kNotFoundTexture = "Common/TexNotFound.PNG";

namespace {

// One value per handled tag; it decides which maker runs and whether the child needs a "resource"
// attribute, which kText does not.
enum Kind { kSprite, kEffect, kText };

// The position of a name here is the number handed to setBlendMode, so the order must follow the
// blend mode numbering: "sub" gives 2. The null ends the list for stringListIndex.
const char* const kBlendModes[] = {"blend", "add", "sub", "modulate", "add_modulate", "modulatemasked", nullptr};

// An attribute that is present and not empty, else null.
const char* given(const TiXmlElement* element, const char* name) {
  // An attribute written as "" counts as missing here, so the callers fall back to their defaults
  // instead of parsing an empty text.
  const char* value = element->Attribute(name);
  return value && *value ? value : nullptr;
}

TavResource* findResource(const char* id) { return ResourceManager::getInstance()->getResource(TavWString(id)); }

// dynamic_cast gives null for a null resource as well as for one of another type, so both cases
// end at the placeholder sprite. Null comes back only when the placeholder itself cannot be used.
GxActor2D* makeSprite(TavResource* resource) {
  GxSpriteResource* sprite = dynamic_cast<GxSpriteResource*>(resource);
  if (!sprite) sprite = dynamic_cast<GxSpriteResource*>(findResource(kNotFoundSprite));
  if (!sprite) {
    TAV_LOG_AT("ERROR: The placeholder sprite \"%s\" is missing. Skipping...", kNotFoundSprite);
    return nullptr;
  }
  GxActor2DSprite* actor = new GxActor2DSprite();
  actor->setSpriteResource(sprite);
  return actor;
}

// Builds a particle effect from a data block and a texture. A texture that is missing or is not an
// image is logged and replaced by the placeholder image, while a wrong block, a bad cell grid or a
// failed setup gives null, and the caller then drops the child.
GxActor2D* makeEffect(const TiXmlElement* child, const char* tag, const char* id, TavResource* resource) {
  const DataResource* block = dynamic_cast<const DataResource*>(resource);
  if (!block) return nullptr;
  GxImageResource* image = nullptr;
  if (const char* texture = given(child, "texture")) {
    image = dynamic_cast<GxImageResource*>(findResource(texture));
    if (!image)
      TAV_LOG_AT("ERROR: Unable to find texture=\"%s\" for <%s id =\"%s\" ...>. Skipping...", texture, tag, id);
  } else {
    TAV_LOG_AT("ERROR: No texture specified for <%s id =\"%s\" ...>. Skipping...", tag, id);
  }
  if (!image) image = dynamic_cast<GxImageResource*>(findResource(kNotFoundTexture));
  if (!image) return nullptr;

  const char* rowsText = given(child, "rows");
  const char* colsText = given(child, "cols");
  const char* fpsText = given(child, "fps");
  const int32_t rows = rowsText ? stringToInt(rowsText) : 1;
  const int32_t cols = colsText ? stringToInt(colsText) : 1;
  const float fps = fpsText ? stringToFloat(fpsText) : 1.0f;
  // The check must come before the casts to uint32_t below: a row count of -1 would turn into
  // 4294967295.
  if (rows < 1 || cols < 1) {
    TAV_LOG_AT("ERROR: Invalid cell grid rows=%d cols=%d for <%s id =\"%s\" ...>. Skipping...", rows, cols, tag, id);
    return nullptr;
  }
  GxActor2DEffect* effect = new GxActor2DEffect();
  // A resource without bytes is a block of the wrong size, not an emitter without parameters.
  static const uint8_t kNoBytes[1] = {0};
  const void* bytes = block->getData() ? block->getData() : kNoBytes;
  if (!effect->getParticleSystem()->setup(bytes, block->getDataSize(), image->getTexture(), static_cast<uint32_t>(rows),
                                          static_cast<uint32_t>(cols), fps)) {
    // Neither the layer nor the actor has seen the effect yet, so it is still owned here and must
    // be freed on failure.
    delete effect;
    return nullptr;
  }
  const char* follow = child->Attribute("follow");
  effect->setFollow(follow && stringToBool(follow));
  return effect;
}

// Unlike the other two makers this one needs no resource and does not return null. Missing
// attributes get defaults: opaque black, flags 7 and the default offset.
GxActor2D* makeText(const TiXmlElement* child) {
  GxActor2DText* text = new GxActor2DText();
  const char* words = child->Attribute("text");
  text->setText(TavWString(words ? words : ""));
  const char* font = child->Attribute("textFont");
  text->setFont(GxFontResource::findFont(TavWString(font ? font : ""), nullptr));
  const char* colour = given(child, "textColor");
  text->setColor(colour ? stringToColour(colour) : TavColour(0, 0, 0, 255));
  const char* flags = given(child, "textFlags");
  // The cast keeps the low eight bits only, so a value of 258 in the file would arrive as 2.
  text->setTextFlagsByIndex(static_cast<uint8_t>(flags ? stringToInt(flags) : 7));
  const char* offset = given(child, "textOffset");
  text->setTextOffset(offset ? stringToVector2D(offset) : TavVector2D());
  return text;
}

TavVector2D vectorOr(const TiXmlElement* child, const char* name, const TavVector2D& fallback) {
  const char* value = given(child, name);
  return value ? stringToVector2D(value) : fallback;
}

// Runs for the three kinds alike, after the maker. Position, rotation, scale, skew and blend mode
// are set even when the attribute is absent, so whatever a maker left in them is replaced by the
// defaults here.
void applyCommonAttributes(const TiXmlElement* child, GxActor2D* actor) {
  actor->setRotateCenter(vectorOr(child, "rotateCenter", TavVector2D()));
  const char* rotate = given(child, "rotate");
  // The file gives degrees and the actor takes radians: 180 becomes about 3.14.
  actor->setRotation(rotate ? degreesToRadians(stringToFloat(rotate)) : 0.0f);
  actor->setPosition(vectorOr(child, "translate", TavVector2D()));
  actor->setScale(vectorOr(child, "scale", TavVector2D(1.0f, 1.0f)));
  actor->setSkew(vectorOr(child, "skew", TavVector2D()));
  const char* blend = given(child, "blend");
  // A missing or empty blend gives mode 0, "blend"; 0 is also the fallback passed for a name that
  // is not in the list.
  actor->setBlendMode(static_cast<uint8_t>(blend ? stringListIndex(blend, kBlendModes, 0) : 0));
  // The colour is set only when given, because a default written here could overwrite the one
  // makeText has just chosen.
  if (const char* colour = given(child, "color")) actor->setColor(stringToColour(colour));
}

}  // namespace

// Answers null when the element or the layer is missing or the class cannot be made. Past that
// point an actor always comes back: a child that fails is left out and the loop goes on with the
// next one.
ActorBase2D* createActor2D(const TiXmlElement* sceneActor2D, GxLayer2D* layer) {
  if (!sceneActor2D) return nullptr;
  if (!layer) {
    TAV_LOG_AT("ERROR: No layer for <SceneActor2D id=\"%s\">",
               sceneActor2D->Attribute("id") ? sceneActor2D->Attribute("id") : "");
    return nullptr;
  }
  ActorBase2D* actor = nullptr;
  if (const char* className = sceneActor2D->Attribute("class")) {
    actor = createOfFamily<ActorBase2D>(className, "ActorBase2D");
    if (!actor) {
      TAV_LOG_AT("ERROR, unable to instantiate class \"%s\"", className);
      return nullptr;
    }
  } else {
    actor = new ActorBase2D();
  }

  // Child elements with other tags are passed over without a log.
  for (const TiXmlElement* child = sceneActor2D->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* tag = child->Value();
    Kind kind;
    if (stringCompare(tag, "GxActor2DSprite") == 0)
      kind = kSprite;
    else if (stringCompare(tag, "GxActor2DEffect") == 0)
      kind = kEffect;
    else if (stringCompare(tag, "GxActor2DText") == 0)
      kind = kText;
    else
      continue;

    const char* id = child->Attribute("id");
    if (!id) {
      TAV_LOG_AT("ERROR: No id specified for %s. Skipping...", tag);
      continue;
    }
    // The first child with an id wins. Testing before anything is built means there is no finished
    // object to free for a duplicate.
    if (actor->findGraphicsActor(TavWString(id))) {
      TAV_LOG_AT("ERROR: Duplicate id: <%s id =\"%s\" ...> already exists. Skipping...", tag, id);
      continue;
    }
    // A missing resource does not end the child here. It stays null, and further down a sprite
    // turns it into the placeholder while an effect is dropped.
    TavResource* resource = nullptr;
    if (kind != kText) {
      if (const char* resourceId = child->Attribute("resource")) {
        resource = findResource(resourceId);
        if (!resource)
          TAV_LOG_AT("ERROR: Unable to find resource=\"%s\" for <%s id =\"%s\" ...>. Skipping...", resourceId, tag, id);
      } else {
        TAV_LOG_AT("ERROR: No resource specified for <%s id =\"%s\" ...>. Skipping...", tag, id);
      }
    }

    GxActor2D* graphics = nullptr;
    if (kind == kSprite)
      graphics = makeSprite(resource);
    else if (kind == kEffect)
      graphics = resource ? makeEffect(child, tag, id, resource) : nullptr;
    else
      graphics = makeText(child);
    if (!graphics) continue;

    applyCommonAttributes(child, graphics);
    // The same object goes to the layer and to the actor, so both refer to it from here on. The
    // actor files it under the id that the duplicate check above looks for.
    layer->addActor(graphics);
    actor->addGraphicsActor(graphics, TavWString(id));
  }
  return actor;
}
