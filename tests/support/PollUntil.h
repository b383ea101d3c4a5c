#pragma once
// Waits for a condition that another thread (a decoder, a player) makes true: checks it every
// 5 ms until it holds or the deadline passes, then once more.
#include <chrono>
#include <thread>

namespace testsupport {

template <class Predicate>
bool pollUntil(Predicate predicate, double seconds = 60.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return predicate();
}

}  // namespace testsupport
