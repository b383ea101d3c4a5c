/*
 * Keeps keyframe animations under unique names, filled from XML or by copying, and writes them
 * back out. loadFromXml builds each animation from its KeyFrames children through the read
 * helpers, then hands it to the map. The map owns what it holds: the pointers that findAnim and
 * getAnimAt return stay valid until removeAnim or the destructor deletes the animation.
 */
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"

#include <tinyxml.h>

#include "engine/core/math/MathUtil.h"
#include "engine/core/object/Assert.h"
#include "engine/core/serial/Serializer.h"
#include "engine/core/text/StringUtil.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnimReaders.h"

namespace {

// The attribute's text when it is present and not empty, else null (the key's default stays).
const char* valueOf(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text && text[0] ? text : nullptr;
}

// Like the other read helpers, leaves the field as it was when the attribute is absent or empty,
// so the defaults of KeyFrameData show through: a key without "scale" keeps 1,1.
void readFloat(const TiXmlElement* element, const char* name, float& field) {
  if (const char* text = valueOf(element, name)) field = stringToFloat(text);
}

void readVector(const TiXmlElement* element, const char* name, TavVector2D& field) {
  if (const char* text = valueOf(element, name)) field = stringToVector2D(text);
}

void readColour(const TiXmlElement* element, const char* name, TavColour& field) {
  if (const char* text = valueOf(element, name)) field = stringToColour(text);
}

// One "KeyFrames" element; false when it has no "key".
bool readKeyFrame(const TiXmlElement* element, KeyFrameData& key) {
  const char* frame = valueOf(element, "key");
  if (!frame) return false;
  key.frame = static_cast<uint16_t>(stringToInt(frame));
  // The file gives degrees while interpolation works in radians, so "90" is stored as about
  // 1.5708.
  if (const char* rotate = valueOf(element, "rotate")) key.rotate = degreesToRadians(stringToFloat(rotate));
  readVector(element, "translate", key.translate);
  readVector(element, "scale", key.scale);
  readVector(element, "skew", key.skew);
  readColour(element, "color", key.color);
  readColour(element, "colorMask", key.colorMask);
  readFloat(element, "translatecoeff", key.translateCoeff);
  readFloat(element, "rotatecoeff", key.rotateCoeff);
  readFloat(element, "scalecoeff", key.scaleCoeff);
  readFloat(element, "skewcoeff", key.skewCoeff);
  readFloat(element, "colorcoeff", key.colorCoeff);
  readFloat(element, "colormaskcoeff", key.colorMaskCoeff);
  return true;
}

}  // namespace

GxAnim2DAttributeLib::GxAnim2DAttributeLib() {}

GxAnim2DAttributeLib::~GxAnim2DAttributeLib() { m_anims.deleteAll(); }

void GxAnim2DAttributeLib::loadFromXml(const TiXmlElement* element) {
  if (!element) return;
  for (const TiXmlElement* node = element->FirstChildElement("Animation"); node;
       node = node->NextSiblingElement("Animation")) {
    const char* id = node->Attribute("id");
    if (!id || !id[0]) {
      TAV_LOG_AT("ERROR: No id specified for the Animation in GxSpriteResource - Skipped");
      continue;
    }
    const TavWString name(id);
    // Checked before anything is allocated. The first animation with an id wins, and the insert
    // below cannot meet a duplicate.
    if (m_anims.find(name) != m_anims.end()) {
      TAV_LOG_AT("ERROR: Animation with id=\"%s\" already exists in GxSpriteResource - Skipped", id);
      continue;
    }

    GxAnim2DAttribute* anim = new GxAnim2DAttribute();
    for (const TiXmlElement* keyNode = node->FirstChildElement("KeyFrames"); keyNode;
         keyNode = keyNode->NextSiblingElement("KeyFrames")) {
      KeyFrameData key;
      if (!readKeyFrame(keyNode, key)) {
        TAV_LOG_AT("ERROR: Unable to find the key value for animation %s  - Skipped", id);
        continue;
      }
      anim->addKeyFrame(key);
    }

    // Playback settings and events come after the keys, so a start frame applies to them.
    const bool keep = anim->getKeyFrameCount() > 0;
    // From the insert on the map owns the animation; an animation without keys never enters it and
    // is deleted below, after its attributes are parsed.
    if (keep) {
      m_anims.insert(anim, name);
      anim->setName(name);
    }
    parseGxAnimAttribs(anim, node);
    if (!keep) delete anim;
  }
}

GxAnim2DAttribute* GxAnim2DAttributeLib::findAnim(const TavWString& name) const {
  AnimMap::Node* n = m_anims.find(name);
  return n != m_anims.end() ? n->value : nullptr;
}

// Walks the map from its first node, so the cost grows with the index. The range check keeps the
// walk from reaching the end node.
GxAnim2DAttribute* GxAnim2DAttributeLib::getAnimAt(int32_t index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= m_anims.size()) return nullptr;
  AnimMap::Node* n = m_anims.begin();
  for (int32_t i = 0; i < index; ++i) n = m_anims.next(n);
  return n->value;
}

bool GxAnim2DAttributeLib::addAnim(const TavWString& name, const GxAnim2DAttribute* source) {
  if (!source || name.isEmptyString()) return false;
  if (GxAnim2DAttribute* stored = findAnim(name)) {
    // Overwrites the stored object in place, so pointers handed out earlier stay valid and see the
    // new keys. Passing the stored animation itself as source changes nothing, as copyFrom returns
    // early.
    stored->copyFrom(*source);
    return true;
  }
  GxAnim2DAttribute* anim = new GxAnim2DAttribute();
  anim->copyFrom(*source);
  // A refused insert returns the end node; the map has not taken the copy then, so it is deleted
  // here.
  if (m_anims.insert(anim, name) == m_anims.end()) {
    delete anim;
    return false;
  }
  return true;
}

// Frees the animation too, so pointers to it obtained earlier must no longer be used.
bool GxAnim2DAttributeLib::removeAnim(const TavWString& name) { return m_anims.removeAndDelete(name); }

void GxAnim2DAttributeLib::serialize(Serializer& serializer) {
  if (!serializer.isWriting() || m_anims.isEmpty()) return;
  serializer.beginElement("GxAnim2DAttribute");
  // Each animation writes its own Animation element inside this one, the child element loadFromXml
  // looks for.
  for (AnimMap::Node* n = m_anims.begin(); n != m_anims.end(); n = m_anims.next(n)) n->value->serialize(serializer);
  serializer.endElement();
}
