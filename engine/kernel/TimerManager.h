#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Manager.h"
#include "engine/kernel/Clock.h"
#include "engine/kernel/EventManager.h"

class TimerManager;

// An interval timer: registers itself with the TimerManager on construction and is called back
// once when it starts, then for each frame in which at least one interval has elapsed, and with
// an end call for each such frame once the count of intervals exceeds a non-zero limit.
class TimerListener {
public:
  enum Kind : uint8_t { None = 0, Tick = 1, Start = 2, End = 3 };

  // limit: intervals before the end calls (0 none); interval in milliseconds (0 every frame).
  TimerListener(uint32_t limit, uint32_t interval);
  virtual ~TimerListener();

  virtual void onTimerTick() = 0;
  virtual void onTimerStart() = 0;
  virtual void onTimerEnd() = 0;

  // Counts the intervals elapsed by now and tells which callback, if any, is due.
  uint8_t tick(uint32_t now);

  uint32_t getLimit() const { return m_uLimit; }
  uint32_t getCount() const { return m_uCount; }
  uint32_t getInterval() const { return m_uInterval; }
  uint32_t getLastTime() const { return m_uLastTime; }
  bool isStarted() const { return m_bStarted; }

private:
  friend class TimerManager;
  TimerListener(const TimerListener&) = delete;
  TimerListener& operator=(const TimerListener&) = delete;

  uint32_t m_uLimit;
  uint32_t m_uCount;
  uint32_t m_uLastTime;
  uint32_t m_uInterval;
  bool m_bStarted;
};

struct TimerEventStruct {
  uint8_t kind;
  TimerListener* listener;
};

// Universal date and time; day of the week 0 = Sunday.
struct TavSystemTime {
  uint16_t year;
  uint16_t month;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t dayOfWeek;
};

// Polls its timers against the tick count in its update and delivers the callbacks in its
// post-update. Also counts frames and the time since it was created.
class TimerManager : public Manager, public UpdatedSingleton<TimerManager, kHeapCurrent> {
public:
  TAV_CLASS_NAME(TimerManager)

  TimerManager();
  ~TimerManager() override;

  // Queued as for every manager; the listener's interval is measured from now.
  void addListener(void* listener) override;
  // Also drops the callbacks already queued for the listener.
  void removeListener(void* listener) override;

  void update(uint32_t dt) override;
  void postUpdate() override;

  uint32_t getFrameCount() const { return m_uFrameCount; }
  uint32_t getResettableFrameCount() const { return m_uResettableFrameCount; }
  void resetFrameCount() { m_uResettableFrameCount = 0; }
  uint32_t getElapsedTime() const;
  static TavSystemTime getSystemTime();

private:
  TavArray<TimerEventStruct> m_events;
  uint32_t m_uResettableFrameCount;
  uint32_t m_uFrameCount;
  uint32_t m_uStartTime;
};

void initTimerModule();
void shutdownTimerModule();
