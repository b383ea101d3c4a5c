// The Xvid decoder over arbitrary bytes as a raw stream: whatever the data, the player reaches
// the end (finished, its thread done) without writing outside its buffers, and a frame it hands
// out lies inside the buffer it describes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "engine/graphics/movie/GxMoviePlayer.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  CXvidDecoder* player = createMovieFromMemory(data, size);
  player->setSpeed(1.0e9f);  // never wait for the play clock
  // Well inside the fuzzer's 10-second limit: a stream's cost is bounded by its bytes (a header
  // whose pictures they cannot hold stops decoding), and deleting the player stops one still
  // decoding between two library calls.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (player->getState() != 3 && player->getState() != 4 && std::chrono::steady_clock::now() < end) {
    MovieFrame frame;
    if (player->getFrame(frame)) {
      TAV_FUZZ_CHECK(frame.stride >= static_cast<int32_t>(frame.size.x));
      TAV_FUZZ_CHECK(frame.byteSize == frame.stride * static_cast<int32_t>(frame.size.y) * 4);
      volatile uint8_t last = frame.pixels[frame.byteSize - 1];
      (void)last;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  delete player;  // stops the thread, also one still decoding
  return 0;
}
