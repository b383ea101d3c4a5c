/*
 * Implements the base UI element: placement, border hit test, attributes read from data, animation
 * playback and the XML writer. Attributes arrive one at a time through setAttribute, which changes
 * the fields or the inherited Gx state; writeAttributes later turns most of that state back into
 * text. The UI position and the inherited Gx position are kept apart and added together for the
 * matrix and the hit test. Registered animation events belong to the actor and are matched by name
 * against the attached animation when the triggered ones are asked for.
 */
#include "engine/ui/UIActor.h"

#include <cmath>
#include <cstdio>

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnimEvent.h"
#include "engine/graphics/anim/GxAnimReaders.h"
#include "engine/ui/UIManager.h"

namespace {

constexpr float kPi = 3.1415927f;

const char* boolText(bool value) { return value ? "true" : "false"; }

// Rounds to two decimals, so 1.236 is written as 1.24. Two floats of the largest size take 87
// characters, which fits the buffer.
void writePair(Serializer& serializer, const char* name, const TavVector2D& v) {
  char text[96];
  std::snprintf(text, sizeof(text), "%4.2f,%4.2f", static_cast<double>(v.x), static_cast<double>(v.y));
  serializer.writeAttribute(name, text);
}

}  // namespace

// Values wrap instead of clamping: 300.7 becomes 300 and then 44, and -1 becomes 255. Infinite,
// not-a-number and huge values give 0, because converting them to a 64-bit integer would be
// undefined.
uint8_t UIActor::colourChannel(float value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(value) & 0xFF);
}

UIActor::UIActor()
    : m_pLayer(nullptr), m_bFocusable(false), m_bEnabled(true), m_iPickMode(kPickNormal) {}

UIActor::~UIActor() {
  // The map holds plain pointers that addAnimEvent took over, so they have to be deleted here.
  for (AnimEventMap::Node* node = m_animEvents.begin(); node != m_animEvents.end(); node = m_animEvents.next(node))
    delete node->value;
}

void UIActor::serialize(Serializer& serializer) { writeXml(serializer); }

void UIActor::reset() { GxActor2DAttribute::reset(); }

void UIActor::update(float dt) { GxActor2DAttribute::update(dt); }

void UIActor::updateMatrix() { buildLocalMatrix(m_uiPosition + getPosition()); }

void UIActor::setUIPosition(const TavVector2D& position) {
  m_uiPosition = position;
  updateMatrix();
}

bool UIActor::isPointInside(const TavVector2D& point) {
  if (!isVisible()) return false;
  // The border is measured from this origin. With UI position (100, 50), Gx position (10, 0) and
  // rotate centre (5, 5) the origin is (105, 45), and the point (110, 50) becomes (5, 5).
  const TavVector2D local = point - ((m_uiPosition + getPosition()) - getRotateCenter());
  return m_border.contains(local);
}

// The first event registered under an id stays. The actor owns the event only when this returns
// true; after false, which a null event or a failed insertion also gives, ownership has not moved.
bool UIActor::addAnimEvent(const TavWString& id, GxAnimEvent* event) {
  if (!event || m_animEvents.find(id) != m_animEvents.end()) return false;
  return m_animEvents.insert(event, id) != m_animEvents.end();
}

GxAnimEvent* UIActor::findAnimEvent(const TavWString& id) const {
  AnimEventMap::Node* node = m_animEvents.find(id);
  return node == m_animEvents.end() ? nullptr : node->value;
}

void UIActor::readAnimEvents(const TiXmlElement* element) { parseUIActorAnimEvents(this, element); }

bool UIActor::getTriggeredAnimEvents(TavArray<TriggeredEvent>& out, uint8_t mask) {
  const GxAnim* anim = getAnim();
  if (!anim) return false;
  const TavWString animName = anim->getName();
  bool any = false;
  for (AnimEventMap::Node* node = m_animEvents.begin(); node != m_animEvents.end(); node = m_animEvents.next(node)) {
    GxAnimEvent* event = node->value;
    const TavArray<TavWString>& params = event->getParams();
    // The size test has to come first, as it guards the access to the third parameter.
    if (params.size() < 3 || params[2] != animName) continue;
    if ((event->getCategory() & mask) == 0 || !anim->isEventTriggered(event)) continue;
    // Results are added behind whatever the caller's list already holds. The event pointers stay
    // owned by the actor and must not be deleted or kept beyond its life.
    out.add(TriggeredEvent{event, node->key});
    any = true;
  }
  return any;
}

void UIActor::attachAnim(const TavWString& name) {
  // A missing manager or an unknown name leads to a null animation, which is still passed on, so
  // the previous animation is not simply kept.
  GxAnim* anim = getUIManager() ? getUIManager()->findAnim(name) : nullptr;
  setAnim(anim);
}

// True means that the name was recognised, not that the value was usable: a "scale" with three
// numbers changes nothing and still returns true. Names not handled here are decided by UIObject.
bool UIActor::setAttribute(UIAttribute* attribute) {
  if (!attribute) {
    TAV_ASSERT_MSG(false, "NULL pointer passet to UIActor::setAttribute");
    return false;
  }
  const TavWString& name = attribute->m_name;
  if (name == "class") return true;
  if (name == "focusable") {
    m_bFocusable = attribute->asBool();
    return true;
  }
  if (name == "visible") {
    setVisible(attribute->asBool());
    return true;
  }
  if (name == "enabled") {
    m_bEnabled = attribute->asBool();
    return true;
  }
  const bool isBorder = name == "border", isPosition = name == "position", isTranslate = name == "translate",
             isScale = name == "scale", isRotate = name == "rotate", isColor = name == "color",
             isCentre = name == "rotateCenter";
  // These seven names share one parse of the number list; each line below then checks the length
  // it needs.
  if (isBorder || isPosition || isTranslate || isScale || isRotate || isColor || isCentre) {
    TavArray<float> v;
    attribute->asRealArray(v);
    const uint32_t n = v.size();
    if (isBorder && n == 4) m_border.set(v[0], v[1], v[2], v[3]);
    if (isPosition && n == 2) setUIPosition(TavVector2D(v[0], v[1]));
    if (isTranslate && n == 2) setPosition(TavVector2D(v[0], v[1]));
    if (isScale && n == 2) setScale(TavVector2D(v[0], v[1]));
    // Data gives degrees while the actor keeps radians: 90 becomes 1.5708. writeAttributes
    // converts back.
    if (isRotate && n == 1) setRotation(v[0] * kPi / 180.0f);
    if (isColor && n == 4) setColor(TavColour(colourChannel(v[0]), colourChannel(v[1]), colourChannel(v[2]), colourChannel(v[3])));
    if (isCentre && n >= 2) setRotateCenter(TavVector2D(v[0], v[1]));
    return true;
  }
  if (name == "initAnim") {
    // Stored before the manager is checked, so the name is still written out when nothing could be
    // attached.
    m_initAnim = attribute->m_value;
    if (!getUIManager()) {
      TAV_ASSERT_MSG(false, "UI Manager does not exist");
      return true;
    }
    if (!m_initAnim.isEmptyString()) attachAnim(m_initAnim);
    return true;
  }
  if (name == "colorBlend") {
    // Any other value leaves the current colour blend as it is, unlike "blend" below, which falls
    // back to 0.
    if (attribute->m_value == "add") setColorBlend(1);
    if (attribute->m_value == "sub") setColorBlend(2);
    return true;
  }
  if (name == "blend") {
    static const char* const kModes[] = {"blend", "add", "sub", "modulate", "add_modulate", "modulatemasked"};
    uint8_t mode = 0;
    for (uint8_t i = 0; i < 6; ++i) {
      // The position in the table is the mode number, so the order of the names matters:
      // "modulate" gives 3.
      if (attribute->m_value == kModes[i]) mode = i;
    }
    setBlendMode(mode);
    return true;
  }
  return UIObject::setAttribute(attribute);
}

void UIActor::handleUICommand(UICommand* command) {
  if (command && command->m_command == "playAnim") {
    attachAnim(command->getParam());
    // Null when no animation of that name was attached. The command goes on to UIObject in either
    // case.
    if (GxAnim* anim = getAnim()) {
      anim->setPaused(false);
      anim->rewind();
    }
  }
  UIObject::handleUICommand(command);
}

void UIActor::handleUIEvent(UIEvent* event) { runHandlers(event, m_bEnabled); }

void UIActor::writeXml(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  serializer.beginElement("UIActor");
  writeAttributes(serializer);
  serializer.endElement();
}

void UIActor::writeAttributes(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  UIObject::writeAttributes(serializer);
  writePair(serializer, "position", m_uiPosition);
  writePair(serializer, "translate", getPosition());
  writePair(serializer, "scale", getScale());
  // A rotation of 0 is left out.
  if (getRotation() != 0.0f) {
    char text[64];
    std::snprintf(text, sizeof(text), "%4.3f", static_cast<double>(getRotation() * 180.0f / kPi));
    serializer.writeAttribute("rotate", text);
  }
  writePair(serializer, "rotateCenter", getRotateCenter());
  serializer.writeAttribute("focusable", boolText(m_bFocusable));
  serializer.writeAttribute("visible", boolText(isVisible()));
  serializer.writeAttribute("enabled", boolText(m_bEnabled));
  if (getColorBlend() == 1) serializer.writeAttribute("colorBlend", "add");
  if (getColorBlend() == 2) serializer.writeAttribute("colorBlend", "sub");
  if (!m_initAnim.isEmptyString()) serializer.writeAttribute("initAnim", TavWStringToChar(m_initAnim).c_str());
  // Child elements come after this class's own attributes, while the actor's element is still
  // open; writeXml closes it.
  writeAnimEvents(serializer);
}

void UIActor::writeAnimEvents(Serializer& serializer) {
  if (!serializer.isWriting()) return;
  for (AnimEventMap::Node* node = m_animEvents.begin(); node != m_animEvents.end(); node = m_animEvents.next(node)) {
    const GxAnimEvent* event = node->value;
    serializer.beginElement("AnimEvent");
    serializer.writeAttribute("id", TavWStringToChar(node->key).c_str());
    serializer.writeAttribute("type", TavWStringToChar(event->getType()).c_str());
    const TavArray<float>& frames = event->getFrames();
    // An event without frames or parameters gets no such attribute instead of an empty one.
    if (!frames.isEmpty()) {
      TavWString text;
      for (uint32_t i = 0; i < frames.size(); ++i) {
        if (i) text += ",";
        text += TavWString::fromFloat(frames[i], 2);
      }
      serializer.writeAttribute("frames", TavWStringToChar(text).c_str());
    }
    const TavArray<TavWString>& params = event->getParams();
    if (!params.isEmpty()) {
      TavWString text;
      for (uint32_t i = 0; i < params.size(); ++i) {
        // The separator goes before each item except the first, giving "a,b,c". A parameter that
        // contains a comma itself is not escaped.
        if (i) text += ",";
        text += params[i];
      }
      serializer.writeAttribute("params", TavWStringToChar(text).c_str());
    }
    serializer.endElement();
  }
}

void parseUIActorAnimEvents(UIActor* actor, const TiXmlElement* element) {
  if (!actor || !element) return;
  for (const TiXmlElement* child = element->FirstChildElement("AnimEvent"); child;
       child = child->NextSiblingElement("AnimEvent")) {
    if (GxAnimEvent* event = readAnimEvent(child, "UI: ")) {
      // A refused event, such as one with a repeated id, still belongs to this function and would
      // leak if it were not deleted.
      if (!actor->addAnimEvent(event->getId(), event)) delete event;
    }
  }
}
