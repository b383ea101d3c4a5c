/*
 * Limits how often the caller's loop passes by sleeping out what is left of each frame, measured
 * on the steady clock so that a change of the system time cannot distort a wait.
 */
#include "app/FramePacer.h"

#include <chrono>
#include <thread>

namespace {
uint64_t nowMicroseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

FramePacer::FramePacer() : m_uPassStart(nowMicroseconds()) {}

uint64_t FramePacer::waitTime(uint64_t passStart, uint64_t now) {
  if (now < passStart) return 0;
  const uint64_t elapsed = now - passStart;
  // A pass that took 10000 microseconds leaves 6667; testing first keeps the unsigned subtraction
  // from wrapping.
  return elapsed >= kFrameMicroseconds ? 0 : kFrameMicroseconds - elapsed;
}

void FramePacer::waitForNextFrame() {
  const uint64_t wait = waitTime(m_uPassStart, nowMicroseconds());
  if (wait) std::this_thread::sleep_for(std::chrono::microseconds(wait));
  // Read after the sleep, so lateness is not carried into the next frame.
  m_uPassStart = nowMicroseconds();
}
