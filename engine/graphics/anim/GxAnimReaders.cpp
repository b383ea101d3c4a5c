/*
 * Turns an animation's XML element into calls on the animation object. Playback attributes are
 * applied one by one as they are found, and the event children are read midway, between the start
 * frame and the blend mode. Each event is built on the heap from its element, given a category
 * from its type and parameter text, and then offered to the animation, which may refuse it.
 */
#include "engine/graphics/anim/GxAnimReaders.h"

#include <cstring>

#include <tinyxml.h>

#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnimEvent.h"

namespace {

// Exact and case-sensitive: "TRUE" or "1" counts as false, so a flag attribute that is present
// with such a word switches the flag off.
bool isTrue(const char* text) { return std::strcmp(text, "true") == 0; }

// A null haystack gives false, which lets an event without params count as an ordinary sound.
bool contains(const char* haystack, const char* needle) { return haystack && std::strstr(haystack, needle); }

}  // namespace

uint8_t animEventCategory(const char* type, const char* params) {
  if (!type) return GxAnimEvent::kCategoryPlain;
  if (std::strcmp(type, "sound") == 0) {
    // Substring matches, so one of these names anywhere in the comma list is enough:
    // "Foo,RanFS_02" makes the event a special sound.
    const bool special = contains(params, "RanFS") || contains(params, "Effort_PH") || contains(params, "RanWhoosh");
    return special ? GxAnimEvent::kCategorySpecialSound : GxAnimEvent::kCategorySound;
  }
  if (std::strcmp(type, "special_sound") == 0) return GxAnimEvent::kCategorySpecialSound;
  if (std::strcmp(type, "remote_sound") == 0) return GxAnimEvent::kCategoryRemoteSound;
  if (std::strcmp(type, "remote_rumble") == 0) return GxAnimEvent::kCategoryRemoteRumble;
  return GxAnimEvent::kCategoryPlain;
}

void parseGxAnimAttribs(GxAnim* anim, const TiXmlElement* element) {
  if (!anim) {
    TAV_ASSERT_MSG(false, "ERROR: NULL GxAnim passed to parseGxAnimAttribs");
    return;
  }
  if (!element) {
    TAV_ASSERT_MSG(false, "ERROR: NULL TiXmlElement passed to parseGxAnimAttribs");
    return;
  }

  if (const char* repeat = element->Attribute("repeat"))
    anim->setRepeat(std::strcmp(repeat, "inf") == 0 ? GxAnim::kRepeatForever : stringToFloat(repeat));
  if (const char* minFrame = element->Attribute("minFrame")) anim->setMinFrame(stringToFloat(minFrame));
  if (const char* maxFrame = element->Attribute("maxFrame")) anim->setMaxFrame(stringToFloat(maxFrame));
  if (const char* rate = element->Attribute("updateRate")) anim->setUpdateRate(stringToFloat(rate));
  if (const char* paused = element->Attribute("paused")) anim->setPaused(isTrue(paused));
  if (const char* reversed = element->Attribute("reversed")) anim->setReversed(isTrue(reversed));
  if (const char* discrete = element->Attribute("discrete")) anim->setDiscrete(isTrue(discrete));
  if (const char* start = element->Attribute("start")) {
    if (std::strcmp(start, "random") == 0)
      anim->setRandomFrame();
    else
      anim->setFrame(stringToFloat(start));
  }

  parseAnimEvents(anim, element);

  if (const char* mode = element->Attribute("blendMode")) {
    static const char* const kModes[] = {"never", "from", "to", "always", nullptr};
    // The position in the list is the value stored, so "to" gives 2 and the order of the words
    // must stay. The -1 for an unknown word is filtered out before the cast to an unsigned byte.
    const int32_t index = stringListIndex(mode, kModes, -1);
    if (index >= 0) anim->setBlendMode(static_cast<uint8_t>(index));
  }
}

GxAnimEvent* readAnimEvent(const TiXmlElement* element, const char* logPrefix) {
  const char* id = element->Attribute("id");
  // Tested before the event is allocated, so this early return has nothing to free.
  if (!id) {
    // Data, not a programming error: the element is skipped.
    TAV_LOG_AT("ERROR: %sAnimEvent without \"id\" - Skipped (Please add a unique ID for now...)", logPrefix);
    return nullptr;
  }
  const char* type = element->Attribute("type");
  const char* params = element->Attribute("params");
  GxAnimEvent* event = new GxAnimEvent();
  event->setCategory(animEventCategory(type, params));
  event->setId(TavWString(id));
  event->setType(type);
  event->setFrames(TavWString(element->Attribute("frames")));
  event->setParams(TavWString(params));
  return event;
}

void parseAnimEvents(GxAnim* anim, const TiXmlElement* element) {
  if (!anim || !element) return;
  for (const TiXmlElement* child = element->FirstChildElement("AnimEvent"); child;
       child = child->NextSiblingElement("AnimEvent")) {
    if (GxAnimEvent* event = readAnimEvent(child)) {
      // On success the animation holds the event; when it refuses, ownership is still here and the
      // event must be deleted.
      if (!anim->addEvent(event->getId(), event)) delete event;
    }
  }
}
