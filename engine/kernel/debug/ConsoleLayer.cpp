/*
 * Lays out debug-console pages and edits the variables behind their rows. addTweakable ties a row
 * to a variable by address and type code; draw turns the rows into positioned text around the
 * cursor, and incrementValue and decrementValue step the variable in its own type before calling
 * onValueChanged. The cursor counts the title and status rows first, so row n of a page sits at
 * cursor n + 2. A layer registers with the ConsoleManager in its constructor and leaves it in its
 * destructor.
 */
#include "engine/kernel/debug/ConsoleLayer.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/kernel/debug/ConsoleManager.h"

namespace {

const char* const kCursorMark = "[<>]  ";

// A float limit in the variable's type, truncated toward zero for integers (and held inside the
// type's range, so the conversion is defined).
template <class T>
T limitAs(float f) {
  if (std::is_floating_point<T>::value) return static_cast<T>(f);
  // Only NaN differs from itself; it becomes 0, as it has no integer value to convert to.
  if (!(f == f)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  // The range is held in double because float cannot represent 2147483647 exactly. For uint8_t, a
  // limit of 300.7 is truncated to 300 and then held at 255.
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  double d = std::trunc(static_cast<double>(f));
  if (d < lo) d = lo;
  if (d > hi) d = hi;
  return static_cast<T>(d);
}

// Sum and difference in the variable's (promoted) type. 32-bit signed values wrap as the
// machine does instead of overflowing, so limits near the ends of the range stay defined.
template <class T>
auto addIn(T a, T b) -> decltype(a + b) {
  if constexpr (std::is_same<T, int32_t>::value) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  }
  // 8- and 16-bit operands are promoted to int, so 250 + 10 in uint8_t gives 260 here and not 4.
  return a + b;
}
template <class T>
auto subIn(T a, T b) -> decltype(a - b) {
  if constexpr (std::is_same<T, int32_t>::value) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  }
  return a - b;
}

// Step up to max or down to min; the comparisons are made in the variable's (promoted) type.
template <class T>
void stepValue(void* pointer, const Tweakable& t, bool up) {
  T& v = *static_cast<T*>(pointer);
  const T minimum = limitAs<T>(t.min);
  const T maximum = limitAs<T>(t.max);
  const T step = limitAs<T>(t.step);
  if (up) {
    // Comparing against maximum - step lands the last step on the limit itself: with a maximum of
    // 255 and a step of 10, 240 goes to 250 and 250 goes to 255. A value already above the maximum
    // is brought back to it.
    v = (v < subIn(maximum, step)) ? static_cast<T>(addIn(v, step)) : maximum;
  } else {
    // The mirror case: with a minimum of 0 and a step of 10, 15 goes to 5 and 5 goes to 0.
    v = (addIn(minimum, step) < v) ? static_cast<T>(subIn(v, step)) : minimum;
  }
}

void stepTweakable(Tweakable* t, bool up) {
  switch (t->type) {
    case kTweakBool: {
      bool& b = *static_cast<bool*>(t->value);
      // Both directions flip a bool; its limits and step are not used.
      b = !b;
      break;
    }
    case kTweakInt8: stepValue<int8_t>(t->value, *t, up); break;
    case kTweakUInt8: stepValue<uint8_t>(t->value, *t, up); break;
    case kTweakInt16: stepValue<int16_t>(t->value, *t, up); break;
    case kTweakUInt16: stepValue<uint16_t>(t->value, *t, up); break;
    case kTweakInt32: stepValue<int32_t>(t->value, *t, up); break;
    case kTweakUInt32: stepValue<uint32_t>(t->value, *t, up); break;
    case kTweakFloat: stepValue<float>(t->value, *t, up); break;
    default: break;  // text and unknown kinds are not changed
  }
}

TavWString marked(bool mark, const TavWString& text) { return mark ? kCursorMark + text : text; }

}  // namespace

TavWString Tweakable::formatValue() const {
  if (!value) return TavWString();
  switch (type) {
    case kTweakBool: return TavWString(*static_cast<const bool*>(value) ? "true" : "false");
    case kTweakInt8: return TavWString::fromInt(*static_cast<const int8_t*>(value));
    case kTweakUInt8: return TavWString::fromInt(*static_cast<const uint8_t*>(value));
    case kTweakInt16: return TavWString::fromInt(*static_cast<const int16_t*>(value));
    case kTweakUInt16: return TavWString::fromInt(*static_cast<const uint16_t*>(value));
    case kTweakInt32: return TavWString::fromInt(*static_cast<const int32_t*>(value));
    case kTweakUInt32: return TavWString::fromUnsigned(*static_cast<const uint32_t*>(value));
    case kTweakFloat: return TavWString::fromFloat(*static_cast<const float*>(value), 2);
    case kTweakString: return *static_cast<const TavWString*>(value);
    default: return TavWString();
  }
}

ConsoleLayerBase::ConsoleLayerBase(const TavWString& title)
    : m_bActive(false), m_title(title), m_uCursor(0), m_iPage(0), m_iScroll(0) {
  ConsoleManager::getInstance()->registerLayer(this);
}

ConsoleLayerBase::~ConsoleLayerBase() {
  // The rows were allocated by addTweakable and belong to the layer; the variables they point to
  // do not and are left alone.
  for (uint32_t p = 0; p < m_pages.size(); ++p) m_pages[p].deleteAll(true);
  if (ConsoleManager* manager = ConsoleManager::peekInstance()) manager->unregisterLayer(this);
}

// A layer without pages still reports one, although hasValidPage is false for it.
uint32_t ConsoleLayerBase::getPageCount() const { return m_pages.size() > 0 ? m_pages.size() : 1; }

bool ConsoleLayerBase::hasValidPage() const {
  // setPageIndex stores whatever it is given, so the index is checked here before m_pages is read
  // with it.
  return m_iPage >= 0 && static_cast<uint32_t>(m_iPage) < m_pages.size();
}

uint32_t ConsoleLayerBase::getRowCount() const { return hasValidPage() ? m_pages[m_iPage].size() : 0; }

Tweakable* ConsoleLayerBase::getTweakable(uint32_t page, uint32_t row) const {
  if (page >= m_pages.size() || row >= m_pages[page].size()) return nullptr;
  return m_pages[page][row];
}

int32_t ConsoleLayerBase::draw(int32_t x, int32_t y, int32_t h) {
  drawText(x, y, marked(m_uCursor == 0, m_title));
  drawText(x, y + h, marked(m_uCursor == 1, m_status));
  y += 2 * h;
  if (!hasValidPage()) return y;

  if (m_uCursor > 1) {
    // The cursor's row relative to the first visible one, in 64 bits so that it can go negative.
    // With cursor 25 and scroll 0 it is 23, past the last visible 20, so the scroll becomes 3 and
    // rows 3 to 23 show. On the title or status row the scroll stays as it was.
    const int64_t v = static_cast<int64_t>(m_uCursor) - m_iScroll - 2;
    if (v < 0) m_iScroll = static_cast<int32_t>(m_uCursor) - 2;
    if (v > kVisibleRows - 1) m_iScroll = static_cast<int32_t>(m_uCursor) - (kVisibleRows + 1);
  }
  if (m_iScroll < 0) m_iScroll = 0;
  // The marker takes a line of its own, so a scrolled page starts its rows one line lower and the
  // returned y includes it.
  if (m_iScroll != 0) {
    drawText(x, y, "          ^ ^ ^ ^");
    y += h;
  }
  const ConsolePage& page = m_pages[m_iPage];
  const uint32_t first = static_cast<uint32_t>(m_iScroll);
  for (uint32_t row = first; row < page.size() && row < first + kVisibleRows; ++row) {
    const Tweakable* t = page[row];
    // A Tweakable is itself a string, its name, so the row is passed directly as the text.
    drawText(x, y, marked(m_uCursor == row + 2, *t));
    if (t->value) {
      if (t->type == kTweakString) {
        drawText(x + 128, y, t->formatValue());
      } else {
        drawText(x + 160, y, t->formatValue());
      }
    }
    y += h;
  }
  if (first + kVisibleRows < page.size()) {
    drawText(x, y, "          v v v v");
    return y + h;
  }
  return y;
}

int32_t ConsoleLayerBase::handleKey(int32_t key) { return key; }

void ConsoleLayerBase::setActive(bool active) {
  m_bActive = active;
  // Activation and deactivation both return the cursor to the title row and both call onActivated,
  // so an override must ask isActive which one it was. Page and scroll are kept.
  m_uCursor = 0;
  onActivated();
}

void ConsoleLayerBase::onActivated() {}
void ConsoleLayerBase::onValueChanged(Tweakable*) {}

void ConsoleLayerBase::incrementValue(Tweakable* tweakable) {
  if (!tweakable || !tweakable->value) return;
  stepTweakable(tweakable, true);
  // Called even if the value did not move, for instance when it was already at its limit.
  onValueChanged(tweakable);
}

void ConsoleLayerBase::decrementValue(Tweakable* tweakable) {
  if (!tweakable || !tweakable->value) return;
  stepTweakable(tweakable, false);
  onValueChanged(tweakable);
}

uint32_t ConsoleLayerBase::addTweakable(const TavWString& name, uint32_t page, void* value, int32_t type,
                                        float minimum, float maximum, float step) {
  if (page >= m_pages.size()) m_pages.resize(page + 1);
  // Only the variable's address is kept, so the variable must outlive the row.
  return m_pages[page].add(new Tweakable(name, value, type, minimum, maximum, step));
}

void ConsoleLayerBase::clearPage(uint32_t page) {
  // The emptied page stays in m_pages, so the indexes of later pages do not shift; row pointers
  // obtained from getTweakable must not be used afterwards.
  if (page < m_pages.size()) m_pages[page].deleteAll(false);
}

// With these empty bodies draw still updates the scroll and returns the y below its layout.
void ConsoleLayerBase::drawText(int32_t, int32_t, const TavWString&) {}
void ConsoleLayerBase::drawText(int32_t, int32_t, const char*) {}

void drawDebugText(int32_t, int32_t, const char*, ...) {}
