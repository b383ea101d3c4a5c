#pragma once
#include <cstdint>

#include "engine/core/object/TavObject.h"

// Base of every engine service that can be updated once a frame. The frame time handed to
// update is an unsigned count of milliseconds.
class Task : public TavObject {
public:
  Task();
  ~Task() override;

  TAV_CLASS_NAME(Task)

  virtual void update(uint32_t dt);
  virtual void onStart();
  virtual void onStop();

  // onStart, then running; onStop, then not running.
  void startTask();
  void stopTask();
  bool isRunning() const { return m_bRunning; }

  // The update priority is kept for reference only: the update order is the order of the
  // EventManager's list, never this value.
  uint16_t getPriority() const { return m_uPriority; }
  uint16_t getSecondValue() const { return m_uSecondValue; }
  bool getSecondFlag() const { return m_bSecondFlag; }

  void setFirstFloat(float value) { m_fFirst = value; }
  void setFloats(float first, float second) {
    m_fFirst = first;
    m_fSecond = second;
  }

protected:
  void setPriority(uint16_t priority) { m_uPriority = priority; }
  float getFirstFloat() const { return m_fFirst; }
  float getSecondFloat() const { return m_fSecond; }

private:
  uint16_t m_uPriority;
  uint16_t m_uSecondValue;
  bool m_bRunning;
  bool m_bSecondFlag;
  float m_fFirst;
  float m_fSecond;
};

// Frame-time conversions: milliseconds x 0.001 in double precision, and seconds x 1000
// truncated toward zero.
float millisecondsToSeconds(uint32_t milliseconds);
uint32_t secondsToMilliseconds(float seconds);
