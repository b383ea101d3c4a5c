#pragma once
#include <cstdint>

struct PlatformSemaphore;

// A counting semaphore: initial count 0, maximum 32767.
class TavSemaphore {
public:
  static constexpr uint32_t kMaximumCount = 0x7fff;

  TavSemaphore();
  ~TavSemaphore();
  TavSemaphore(const TavSemaphore&) = delete;
  TavSemaphore& operator=(const TavSemaphore&) = delete;

  bool isValid() const { return m_handle != nullptr; }
  // Adds one; false when the count is already at its maximum.
  bool release();
  // Waits without time-out until the count is above zero, then takes one.
  void wait();
  // Waits at most timeoutMs; false when the time ran out.
  bool waitFor(uint32_t timeoutMs);

private:
  PlatformSemaphore* m_handle;
};
