/*
 * Joins a UI actor to a particle effect: the UI side gathers a parameter block, a texture and a
 * cell grid, and the owned effect actor moves and draws the particles. setAttribute stores values
 * and looks resources up; setupParticles later turns them into a running emitter, when setLayer is
 * called or at the end of loadFromResource. From then on update hands over the transform and steps
 * the effect. The layer methods keep the effect actor in the 2D layer behind the UI layer, in step
 * with the UI actor itself.
 */
#include "engine/ui/UIActorEffect.h"

#include <cstdint>
#include <cstdio>

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2DEffect.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/particles/GxParticleSheet.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"

namespace {

// Without a resource manager the answer is null, so callers treat that case just like an unknown
// id.
TavResource* findResource(const TavWString& id) {
  ResourceManager* resources = ResourceManager::getInstance();
  return resources ? resources->getResource(id) : nullptr;
}

// Counts of 0 or below are left out, since 0 is the state of a count that was not given. The
// longest value, 2147483647, takes 10 digits and the terminator, so 16 bytes are enough.
void writeCount(Serializer& serializer, const char* name, int32_t value) {
  if (value <= 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  serializer.writeAttribute(name, text);
}

}  // namespace

// The null pointers and zero counts mean "not given yet" and hold setupParticles back until
// attributes replace them.
UIActorEffect::UIActorEffect()
    : m_pEffect(new GxActor2DEffect()),
      m_pParamResource(nullptr),
      m_pTexture(nullptr),
      m_iRows(0),
      m_iCols(0),
      m_iFps(0) {
  m_pEffect->setParent(this);
  // The actor steps its effect itself, after handing it the transform: the layer's inner 2D
  // layer passes over frozen actors, so the particles move once a frame, not twice.
  m_pEffect->setFrozen(true);
}

UIActorEffect::~UIActorEffect() {
  // The link is cut before the delete, so the effect's destructor cannot reach this half-destroyed
  // actor through its parent.
  m_pEffect->setParent(nullptr);
  delete m_pEffect;
}

GxActor2D* UIActorEffect::getGxActor2D() { return m_pEffect; }

void UIActorEffect::reset() { UIActor::reset(); }

// The effect gets the sum of both positions: a UI position of (100, 50) with a position of (5, 0)
// places it at (105, 50).
void UIActorEffect::applyTransform() {
  m_pEffect->setScale(getScale());
  m_pEffect->setPosition(getUIPosition() + getPosition());
  m_pEffect->setColor(getColor());
  m_pEffect->setRotation(getRotation());
}

// The order matters: the base update comes first, then the transform is copied, then the particles
// are stepped, so they move with this frame's placement and not the last one's.
void UIActorEffect::update(float dt) {
  UIActor::update(dt);
  applyTransform();
  m_pEffect->update(dt);
}

void UIActorEffect::setVisible(bool visible) {
  UIActor::setVisible(visible);
  m_pEffect->setVisible(visible);
}

void UIActorEffect::restart() {
  if (!m_pEffect) return;
  // A step of zero time runs the whole update, which places the effect without advancing its time.
  update(0.0f);
  m_pEffect->getParticleSystem()->restart();
}

void UIActorEffect::setCellGrid(int32_t rows, int32_t cols) {
  m_iRows = rows;
  m_iCols = cols;
  GxParticleSheet* sheet = m_pEffect->getParticleSystem()->getSheet();
  // The sheet's frame count is changed only for a usable grid: 4 by 8 gives 32 frames. The product
  // is tested in 64 bits because 65536 by 65536 does not fit in 32; such a grid is stored but
  // leaves the sheet as it was.
  if (sheet && rows > 0 && cols > 0 && static_cast<int64_t>(rows) * cols <= INT32_MAX) sheet->setFrameCount(rows * cols);
}

bool UIActorEffect::setupParticles() {
  // A count of 0 means the attribute is still to come, so this returns quietly; a negative count
  // was given wrongly and is logged below.
  if (!m_pParamResource || !m_pTexture || m_iRows == 0 || m_iCols == 0) return false;
  if (m_iRows < 1 || m_iCols < 1) {
    TavWStringToChar id(getId());
    TAV_LOG_AT("ERROR: Invalid cell grid rows=%d cols=%d for effect id=\"%s\". Skipping...", m_iRows, m_iCols, id.c_str());
    return false;
  }
  // The resource was stored without a type check, so one that is not a data resource ends up here
  // as a null block with size 0.
  const DataResource* block = dynamic_cast<const DataResource*>(m_pParamResource);
  // A resource without bytes is a block of the wrong size, not an emitter without parameters.
  static const uint8_t kNoBytes[1] = {0};
  const void* bytes = block && block->getData() ? block->getData() : kNoBytes;
  const size_t size = block ? block->getDataSize() : 0;
  if (!m_pEffect->getParticleSystem()->setup(bytes, size, m_pTexture->getTexture(), static_cast<uint32_t>(m_iRows),
                                             static_cast<uint32_t>(m_iCols), static_cast<float>(m_iFps)))
    return false;
  // Place the new emitter where the actor is before its first particles leave.
  restart();
  return true;
}

void UIActorEffect::setLayer(UILayer* layer) {
  UIActor::setLayer(layer);
  // Runs on each call, so attributes changed since the last set-up take effect here. The result is
  // ignored: an effect that is not set up may still join the layer, where it holds its place in
  // the order.
  setupParticles();
  if (layer && layer->getLayer2D()) layer->getLayer2D()->addActor(m_pEffect);
}

// Places only the effect actor in the 2D order; the UI layer pointer is not touched here.
void UIActorEffect::insertIntoLayer(UILayer* layer, UIActor* before) {
  if (!layer || !layer->getLayer2D()) return;
  layer->getLayer2D()->insertActorBefore(m_pEffect, before ? before->getGxActor2D() : nullptr);
}

bool UIActorEffect::removeFromLayer() {
  UILayer* layer = getLayer();
  // Comes before the base call, because the 2D layer is reached through the UI layer this actor
  // still belongs to.
  if (layer && layer->getLayer2D()) layer->getLayer2D()->removeActor(m_pEffect);
  return UIActor::removeFromLayer();
}

bool UIActorEffect::isPointInside(const TavVector2D& point) { return isPointInside(point.x, point.y); }

bool UIActorEffect::isPointInside(float x, float y) { return m_pEffect->hitTestBounds(x, y, 0.0f); }

// Returns true for a name handled here even when its value is refused, so the base class never
// sees it. No branch sets the particles up, so the attributes may come in any order. An empty
// resource or texture value keeps the earlier one.
bool UIActorEffect::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "NULL pointer passet to UIActorEffect::setAttribute");
    return false;
  }
  const TavWString& name = attribute->m_name;
  const TavWString& value = attribute->m_value;
  if (name == "resource") {
    if (value.isEmptyString()) {
      TAV_LOG_AT("ERROR: No resource specified");
      return true;
    }
    // The id is kept even when the lookup fails, so the writer still puts it out, while the null
    // pointer blocks the set-up.
    m_paramResourceId = value;
    m_pParamResource = findResource(value);
    if (!m_pParamResource) {
      TavWStringToChar text(value), id(getId());
      TAV_LOG_AT("ERROR: Unable to find resource=\"%s\" id=\"%s\". Skipping...", text.c_str(), id.c_str());
    }
    return true;
  }
  if (name == "texture") {
    if (value.isEmptyString()) {
      TAV_LOG_AT("ERROR: No texture specified. Skipping...");
      return true;
    }
    m_textureId = value;
    // A resource of another type becomes null in the cast and is reported as not found.
    m_pTexture = dynamic_cast<GxImageResource*>(findResource(value));
    if (!m_pTexture) {
      TavWStringToChar text(value);
      TAV_LOG_AT("ERROR: Unable to find texture=\"%s\" . Skipping...", text.c_str());
    }
    return true;
  }
  if (name == "rows") {
    m_iRows = attribute->asInt();
    return true;
  }
  if (name == "cols") {
    m_iCols = attribute->asInt();
    return true;
  }
  if (name == "fps") {
    m_iFps = attribute->asInt();
    return true;
  }
  return UIActor::setAttribute(attribute);
}

void UIActorEffect::handleUICommand(UICommand* command) {
  // A "restart" aimed at another object is only passed on; the command also reaches the
  // listeners, as every command of an actor does.
  if (command && command->m_command == "restart" && (command->m_target.isEmptyString() || command->m_target == getId()))
    restart();
  UIActor::handleUICommand(command);
}

bool UIActorEffect::loadFromResource(const TavWString& resourceId) {
  TavWStringToChar idText(resourceId);
  XmlResource* xml = dynamic_cast<XmlResource*>(findResource(resourceId));
  if (!xml) {
    TAV_LOG_AT("ERROR: Can't find resource specified %s", idText.c_str());
    return false;
  }
  const TiXmlElement* element = xml->getElement(TavWString("GxActor2DEffect"), TavWString(), true);
  if (!element) {
    TAV_LOG_AT("ERROR: Can't find element <GxActor2DEffect>");
    return false;
  }
  // Results of setAttribute are ignored, so one bad attribute does not stop the rest.
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    UIAttribute attribute(TavWString(a->Name()), TavWString(a->Value()));
    setAttribute(&attribute);
  }
  // Waits until the loop is done, so that the block, texture and grid are all in place whatever
  // their order. The method returns true even if this set-up fails: true means that the element
  // was found and applied.
  setupParticles();
  return true;
}

void UIActorEffect::writeXml(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIActor");
  serializer.writeAttribute("class", "UIActorEffect");
  writeAttributes(serializer);
  serializer.endElement();
}

void UIActorEffect::writeAttributes(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  UIActor::writeAttributes(serializer);
  if (!m_paramResourceId.isEmptyString())
    serializer.writeAttribute("resource", TavWStringToChar(m_paramResourceId).c_str());
  if (!m_textureId.isEmptyString()) serializer.writeAttribute("texture", TavWStringToChar(m_textureId).c_str());
  writeCount(serializer, "rows", m_iRows);
  writeCount(serializer, "cols", m_iCols);
  writeCount(serializer, "fps", m_iFps);
}
