#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"

// Kinds of variable a console row edits.
enum TweakableType : int32_t {
  kTweakBool = 0,
  kTweakInt8 = 1,
  kTweakUInt8 = 2,
  kTweakInt16 = 3,
  kTweakUInt16 = 4,
  kTweakInt32 = 5,
  kTweakUInt32 = 6,
  kTweakFloat = 7,
  kTweakString = 8
};

// One row of a console page: its name, the variable it edits (null: a name-only row), the kind
// of variable and its limits.
class Tweakable : public TavWString {
public:
  Tweakable(const TavWString& name, void* value, int32_t type, float minimum, float maximum, float step)
      : TavWString(name), value(value), type(type), min(minimum), max(maximum), step(step) {}

  // The value as the page shows it; empty for a row without a value.
  TavWString formatValue() const;

  void* value;
  int32_t type;
  float min;
  float max;
  float step;
};

using ConsolePage = TavArray<Tweakable*>;

// A debug-console page class: named live-editable values on one or more pages, laid out as text
// rows with a cursor (0 the title row, 1 the status row, n + 2 the row of tweakable n) and
// scroll markers. Registers itself with the ConsoleManager for its whole life.
class ConsoleLayerBase : public TavObject {
public:
  static constexpr int32_t kVisibleRows = 21;

  explicit ConsoleLayerBase(const TavWString& title);
  ~ConsoleLayerBase() override;

  virtual uint32_t getPageCount() const;
  virtual uint32_t getRowCount() const;
  // Lays the current page out from (x, y) with lines h apart; returns the y below the last line.
  virtual int32_t draw(int32_t x, int32_t y, int32_t h);
  virtual int32_t handleKey(int32_t key);
  virtual void setActive(bool active);
  virtual void onActivated();
  virtual void onValueChanged(Tweakable* tweakable);
  virtual void incrementValue(Tweakable* tweakable);
  virtual void decrementValue(Tweakable* tweakable);

  const TavWString& getTitle() const { return m_title; }
  void setTitle(const TavWString& title) { m_title = title; }
  TavWString& getStatus() { return m_status; }
  uint32_t getCursor() const { return m_uCursor; }
  void setCursor(uint32_t cursor) { m_uCursor = cursor; }
  int32_t getPageIndex() const { return m_iPage; }
  void setPageIndex(int32_t page) { m_iPage = page; }
  int32_t getScroll() const { return m_iScroll; }
  bool isActive() const { return m_bActive; }
  bool hasValidPage() const;
  Tweakable* getTweakable(uint32_t page, uint32_t row) const;

  // Appends a row to a page, creating the pages up to it; returns the row's index.
  uint32_t addTweakable(const TavWString& name, uint32_t page, void* value, int32_t type, float minimum,
                        float maximum, float step);
  void clearPage(uint32_t page);

protected:
  // The console's text output. It draws nothing on this platform; a page that wants its text
  // elsewhere overrides them.
  virtual void drawText(int32_t x, int32_t y, const TavWString& text);
  virtual void drawText(int32_t x, int32_t y, const char* text);

private:
  TavArray<ConsolePage> m_pages;
  bool m_bActive;
  TavWString m_title;
  TavWString m_status;
  uint32_t m_uCursor;
  int32_t m_iPage;
  int32_t m_iScroll;
};

// Debug text of the console; draws nothing on this platform.
void drawDebugText(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
