// Movie decoding: a whole sample-sized stream (256 by 256, 60 pictures) through the player at a
// speed that never waits, against a bare xvid_decore loop over the same stream set up as the
// player sets it up (the decoder threads xvidcore suggests, RGBA output at the player's stride),
// converting every picture into one buffer. Both rows report the pictures they converted into
// RGBA ("converted"): the player converts each picture it decodes, also those it drops because
// the display has not taken the one before.
#include <xvid.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/graphics/movie/GxMoviePlayer.h"
#include "tools/movies/MovieWriter.h"

namespace {

const moviewriters::Bytes& stream() {
  static const moviewriters::Bytes bytes = [] {
    moviewriters::MovieOptions options;
    options.width = 256;
    options.height = 256;
    options.frames = 60;
    return moviewriters::encodeMovie(options, moviewriters::bandPictures(256, 256, false));
  }();
  return bytes;
}

void tavDecode(benchmark::State& state) {
  const moviewriters::Bytes& bytes = stream();
  int32_t converted = 0;
  for (auto _ : state) {
    CXvidDecoder* player = createMovieFromMemory(bytes.data(), bytes.size());
    player->setSpeed(1.0e9f);
    // The measuring thread sleeps while the player's thread decodes (a spinning wait took
    // processor time from the decoder it waits for); 0.1 ms steps against a run of milliseconds.
    while (player->getState() != 3) std::this_thread::sleep_for(std::chrono::microseconds(100));
    MovieFrame frame;
    benchmark::DoNotOptimize(player->getFrame(frame));
    converted = player->getFrameCount();
    delete player;
  }
  state.counters["converted"] = converted;
}

void baseDecode(benchmark::State& state) {
  const moviewriters::Bytes& bytes = stream();
  std::vector<uint8_t> out(256 * 256 * 4);
  xvid_gbl_init_t init;
  std::memset(&init, 0, sizeof init);
  init.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  xvid_gbl_info_t info;
  std::memset(&info, 0, sizeof info);
  info.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INFO, &info, nullptr);
  int converted = 0;
  for (auto _ : state) {
    xvid_dec_create_t create;
    std::memset(&create, 0, sizeof create);
    create.version = XVID_VERSION;
    create.num_threads = info.num_threads;
    xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
    converted = 0;
    const uint8_t* p = bytes.data();
    int left = static_cast<int>(bytes.size());
    for (;;) {
      xvid_dec_frame_t frame;
      std::memset(&frame, 0, sizeof frame);
      frame.version = XVID_VERSION;
      frame.bitstream = left > 0 ? const_cast<uint8_t*>(p) : nullptr;
      frame.length = left > 0 ? left : -1;
      frame.output.csp = XVID_CSP_RGBA;
      frame.output.plane[0] = out.data();
      frame.output.stride[0] = 256 * 4;
      xvid_dec_stats_t stats;
      std::memset(&stats, 0, sizeof stats);
      stats.version = XVID_VERSION;
      const int used = xvid_decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
      if (used < 0) break;
      if (stats.type > 0) ++converted;
      if (left > 0) {
        if (used == 0) left = 0;
        p += used;
        left -= used;
      }
    }
    xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  state.counters["converted"] = converted;
}

}  // namespace

BENCHMARK(tavDecode)->Name("tav/movie_decode")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baseDecode)->Name("base/movie_decode")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond)->UseRealTime();

TAV_BENCH_MAIN()
