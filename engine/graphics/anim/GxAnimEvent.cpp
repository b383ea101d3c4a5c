/*
 * Stores an event's category, type, trigger frames and parameters, splitting the comma-separated
 * lists into arrays.
 */
#include "engine/graphics/anim/GxAnimEvent.h"

GxAnimEvent::GxAnimEvent() : m_uCategory(kCategoryPlain) {}

void GxAnimEvent::setType(const char* utf8) { m_type = TavWString(utf8 ? utf8 : ""); }

// Replaces the earlier list instead of extending it; "1,5,,9" gives the frames 1, 5, 0 and 9.
void GxAnimEvent::setFrames(const TavWString& text) {
  m_frames.resize(0);
  forEachCommaItem(text, [&](int32_t begin, int32_t end) { m_frames.add(text.substring(begin, end).toFloat()); });
}

void GxAnimEvent::setParams(const TavWString& text) {
  m_params.resize(0);
  forEachCommaItem(text, [&](int32_t begin, int32_t end) { m_params.add(text.substring(begin, end)); });
}

GxAnimEvent& GxAnimEvent::operator=(const GxAnimEvent& other) {
  if (this == &other) return *this;
  m_uCategory = other.m_uCategory;
  m_type = other.m_type;
  m_frames = other.m_frames;
  m_params = other.m_params;
  return *this;
}
