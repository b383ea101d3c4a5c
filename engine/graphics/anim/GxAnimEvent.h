#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

// A named event of an animation: it fires when the animation's frame crosses one of its frames.
// The category is one bit, so owners can collect the events of chosen kinds with a mask; the
// type keeps the text the data gave ("event", "sound", ...), and the parameters are free texts
// whose meaning the type defines (for "event": the UI event name, then the sender).
class GxAnimEvent {
public:
  // Category bits.
  static constexpr uint8_t kCategoryPlain = 1;
  static constexpr uint8_t kCategorySound = 2;
  static constexpr uint8_t kCategoryRemoteSound = 4;
  static constexpr uint8_t kCategoryRemoteRumble = 8;
  static constexpr uint8_t kCategorySpecialSound = 16;
  static constexpr uint8_t kCategoryAll = 255;

  GxAnimEvent();
  virtual ~GxAnimEvent() {}

  virtual const TavWString& getId() const { return m_id; }
  virtual void setId(const TavWString& id) { m_id = id; }

  uint8_t getCategory() const { return m_uCategory; }
  void setCategory(uint8_t category) { m_uCategory = category; }

  // UTF-8; null gives the empty text.
  void setType(const char* utf8);
  const TavWString& getType() const { return m_type; }

  // A comma-separated list: frames become numbers (toFloat), parameters stay texts as written
  // (no trimming). An empty text gives no item, a trailing comma adds none, and two commas in a
  // row add an empty item (the frame 0).
  void setFrames(const TavWString& text);
  const TavArray<float>& getFrames() const { return m_frames; }
  void setParams(const TavWString& text);
  const TavArray<TavWString>& getParams() const { return m_params; }

  // Copies category, type, frames and parameters; the id stays.
  GxAnimEvent& operator=(const GxAnimEvent& other);
  GxAnimEvent(const GxAnimEvent&) = delete;

private:
  TavWString m_id;
  uint8_t m_uCategory;
  TavWString m_type;
  TavArray<float> m_frames;
  TavArray<TavWString> m_params;
};

// Calls item(first, end) for each comma-separated item of text, as the event lists split them.
template <class F>
void forEachCommaItem(const TavWString& text, F item) {
  const int32_t length = static_cast<int32_t>(text.length());
  const TavWString comma(",");
  int32_t start = 0;
  int32_t separator = 0;
  while (separator != -1 && start < length) {
    separator = text.find(comma, start);
    item(start, separator == -1 ? length : separator);
    start = separator + 1;
  }
}
