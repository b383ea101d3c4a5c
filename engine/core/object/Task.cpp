/*
 * Supplies a task's default empty hooks and its running flag, plus conversions between
 * milliseconds and seconds.
 */
#include "engine/core/object/Task.h"

Task::Task()
    : m_uPriority(0),
      m_uSecondValue(0),
      m_bRunning(false),
      m_bSecondFlag(false),
      m_fFirst(0.0f),
      m_fSecond(0.0f) {}

Task::~Task() {}

void Task::update(uint32_t) {}
void Task::onStart() {}
void Task::onStop() {}

void Task::startTask() {
  // The flag changes after the hook, so isRunning is still false inside a first onStart.
  onStart();
  m_bRunning = true;
}

void Task::stopTask() {
  onStop();
  m_bRunning = false;
}

float millisecondsToSeconds(uint32_t milliseconds) {
  return static_cast<float>(static_cast<double>(milliseconds) * 0.001);
}

uint32_t secondsToMilliseconds(float seconds) {
  // Truncation toward zero into 32 bits; a negative time wraps as the integer conversion does.
  double ms = static_cast<double>(seconds) * 1000.0;
  if (!(ms == ms)) return 0;  // NaN
  // The lower bound sits one below the int32 minimum because truncation brings -2147483648.5 back
  // into range.
  if (ms >= 4294967296.0 || ms <= -2147483649.0) return 0;
  // -0.5 s gives -500, which wraps to 4294966796.
  if (ms < 0) return static_cast<uint32_t>(static_cast<int32_t>(ms));
  return static_cast<uint32_t>(ms);
}
