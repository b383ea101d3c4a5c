/*
 * Runs interval timers in two phases of a frame. update reads the clock once, lets each listener's
 * tick count its elapsed intervals and queues the resulting events; postUpdate then delivers the
 * callbacks and empties the queue. No callback runs while update walks the listeners.
 */
#include "engine/kernel/TimerManager.h"

#include <ctime>

#include "engine/kernel/Clock.h"
#include "engine/kernel/EventManager.h"

TimerListener::TimerListener(uint32_t limit, uint32_t interval)
    : m_uLimit(limit), m_uCount(0), m_uLastTime(0), m_uInterval(interval), m_bStarted(false) {
  TimerManager::getInstance()->addListener(this);
}

TimerListener::~TimerListener() {
  if (TimerManager* manager = TimerManager::peekInstance()) manager->removeListener(this);
}

uint8_t TimerListener::tick(uint32_t now) {
  bool fired = false;
  if (m_uInterval == 0) {
    ++m_uCount;
    fired = true;
  } else {
    // Elapsed time, not absolute times: the comparison holds across the 32-bit wrap.
    // Every whole interval that fits strictly inside the elapsed time is counted at once.
    const uint32_t elapsed = now - m_uLastTime;
    if (elapsed > m_uInterval) {
      // The -1 matches the strict comparison above. With an interval of 100, 250 ms elapsed count
      // 2 intervals and the remaining 50 carry over; exactly 200 count 1, leaving 100 for the next
      // call.
      const uint32_t intervals = (elapsed - 1) / m_uInterval;
      m_uLastTime += intervals * m_uInterval;
      m_uCount += intervals;
      fired = true;
    }
  }
  if (!fired) return None;
  if (!m_bStarted) {
    m_bStarted = true;
    return Start;
  }
  // The first firing has already returned Start, whatever the count. With a limit of 3 and one
  // interval per firing, the calls are Start at 1, Tick at 2 and 3, and End from 4 on.
  return (m_uLimit != 0 && m_uCount > m_uLimit) ? End : Tick;
}

TimerManager::TimerManager()
    : m_uResettableFrameCount(0), m_uFrameCount(0), m_uStartTime(getTimeMilliseconds()) {}

TimerManager::~TimerManager() {}

void TimerManager::addListener(void* listener) {
  Manager::addListener(listener);
  if (listener) static_cast<TimerListener*>(listener)->m_uLastTime = getTimeMilliseconds();
}

void TimerManager::removeListener(void* listener) {
  Manager::removeListener(listener);
  for (uint32_t i = 0; i < m_events.size(); ++i) {
    // The entry is blanked rather than erased, so the indexes stay put when a callback in
    // postUpdate's loop destroys a timer; that loop skips null listeners.
    if (m_events[i].listener == listener) m_events[i].listener = nullptr;
  }
}

void TimerManager::update(uint32_t) {
  ++m_uResettableFrameCount;
  ++m_uFrameCount;
  const uint32_t now = getTimeMilliseconds();
  for (uint32_t i = 0; i < getListenerCount(); ++i) {
    TimerListener* listener = static_cast<TimerListener*>(getListener(i));
    if (!listener) continue;
    const uint8_t kind = listener->tick(now);
    if (kind != TimerListener::None) m_events.add(TimerEventStruct{kind, listener});
  }
}

void TimerManager::postUpdate() {
  for (uint32_t i = 0; i < m_events.size(); ++i) {
    const TimerEventStruct event = m_events[i];
    if (!event.listener) continue;
    switch (event.kind) {
      case TimerListener::Tick: event.listener->onTimerTick(); break;
      case TimerListener::Start: event.listener->onTimerStart(); break;
      case TimerListener::End: event.listener->onTimerEnd(); break;
      default: break;
    }
  }
  m_events.resize(0);
}

// Unsigned subtraction stays right across one wrap of the tick count, so the result is good for
// about 49.7 days.
uint32_t TimerManager::getElapsedTime() const { return getTimeMilliseconds() - m_uStartTime; }

TavSystemTime TimerManager::getSystemTime() {
  const time_t now = time(nullptr);
  struct tm utc = {};
  gmtime_r(&now, &utc);
  TavSystemTime t;
  // struct tm counts years from 1900 and months from 0, hence the two offsets.
  t.year = static_cast<uint16_t>(utc.tm_year + 1900);
  t.month = static_cast<uint16_t>(utc.tm_mon + 1);
  t.day = static_cast<uint16_t>(utc.tm_mday);
  t.hour = static_cast<uint16_t>(utc.tm_hour);
  t.minute = static_cast<uint16_t>(utc.tm_min);
  t.second = static_cast<uint16_t>(utc.tm_sec);
  t.dayOfWeek = static_cast<uint16_t>(utc.tm_wday);
  return t;
}

void initTimerModule() {}

void shutdownTimerModule() { TimerManager::destroyInstance(); }
