#pragma once
#include <cstdint>

// Keeps the main loop at no more than 60 passes a second. The shell asks the driver for vertical
// sync; where it is given, the buffer swap itself waits for the display and the pacer finds no
// time left to wait out. Where it is not (a software renderer, a virtual X server), the pacer
// sleeps the rest of each 1/60 s, so a still screen does not keep the processor busy.
class FramePacer {
public:
  static constexpr uint64_t kFrameMicroseconds = 16667;

  FramePacer();
  // Sleeps until one frame time has passed since the previous call returned (not at all when
  // it has already).
  void waitForNextFrame();

  // The microseconds to sleep when the previous pass ended at passStart and it is now now.
  static uint64_t waitTime(uint64_t passStart, uint64_t now);

private:
  uint64_t m_uPassStart;
};
