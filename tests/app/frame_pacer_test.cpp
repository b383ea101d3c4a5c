// The main loop's pacing to 60 passes a second.
#include <gtest/gtest.h>

#include <chrono>

#include "app/FramePacer.h"

TEST(FramePacer, WaitsOutTheRestOfASixtiethOfASecond) {
  struct Case {
    uint64_t start, now, want;
  } cases[] = {
      {1000, 1000, 16667},  // nothing done yet: the whole frame
      {1000, 6000, 11667},  // a 5 ms pass
      {1000, 17666, 1},     {1000, 17667, 0},
      {1000, 40000, 0},     // a slow frame (or a swap that waited for the display): no wait
      {5000, 4000, 0},      // a clock that went back never waits
  };
  for (const Case& c : cases) EXPECT_EQ(FramePacer::waitTime(c.start, c.now), c.want) << c.start << " " << c.now;
}

TEST(FramePacer, TenPassesTakeAtLeastTenFrames) {
  FramePacer pacer;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) pacer.waitForNextFrame();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(took).count(), 10 * 16667 - 1000);
}
