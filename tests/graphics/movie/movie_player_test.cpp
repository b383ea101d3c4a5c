// The movie player and its Xvid decoder: whole streams decoded to the last picture, pacing on the
// manual clock, speed 0 then 1, B-frames drained, a paused player stopping, a missing file, and a
// stream whose second header announces another shape (run under AddressSanitizer), streams that
// end right before an inaccessible page or whose bytes go right after the open, the zeroed padding
// behind a stream cut short, and empty streams.
#include "engine/graphics/movie/GxMoviePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/memory/SimpleHeap.h"
#include "fuzz/GuardPage.h"
#include "platform/Tick.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PollUntil.h"
#include "tools/movies/MovieWriter.h"

namespace {

using moviewriters::Bytes;
using moviewriters::MovieOptions;

Bytes makeMovie(uint32_t width, uint32_t height, uint32_t frames, int rateBase = 30, int bFrames = 0) {
  MovieOptions options;
  options.width = width;
  options.height = height;
  options.frames = frames;
  options.rateBase = rateBase;
  options.maxBFrames = bFrames;
  return moviewriters::encodeMovie(options, moviewriters::bandPictures(width, height, false));
}

// Mean absolute difference of the RGB channels between a decoded frame and picture index.
double distanceTo(const MovieFrame& frame, uint32_t index) {
  const uint32_t width = uint32_t(frame.size.x), height = uint32_t(frame.size.y);
  std::vector<uint8_t> expected(size_t(width) * height * 4);
  moviewriters::bandPictures(width, height, false)(index, expected.data());
  double sum = 0.0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(int(frame.pixels[(size_t(y) * frame.stride + x) * 4 + c]) -
                        int(expected[(size_t(y) * width + x) * 4 + c]));
  return sum / (double(width) * height * 3);
}

struct PlayerDeleter {
  void operator()(CXvidDecoder* decoder) const { delete decoder; }
};
using Player = std::unique_ptr<CXvidDecoder, PlayerDeleter>;

TEST(MoviePlayerTest, DecodesEveryPictureAndKeepsTheLast) {
  const Bytes movie = makeMovie(80, 48, 12);
  ASSERT_FALSE(movie.empty());
  Player player(createMovieFromMemory(movie.data(), movie.size()));
  player->setSpeed(1.0e6f);
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->isFinished(); }));
  MovieInfo info;
  ASSERT_TRUE(player->getMovieInfo(info));
  EXPECT_EQ(info.size.x, 80.0f);
  EXPECT_EQ(info.size.y, 48.0f);
  EXPECT_EQ(info.bytesPerPixel, 4);
  MovieFrame frame;
  ASSERT_TRUE(player->getFrame(frame));
  EXPECT_EQ(frame.frameNumber, 12);
  EXPECT_EQ(frame.stride, 128);
  EXPECT_EQ(frame.byteSize, 128 * 48 * 4);
  EXPECT_LT(distanceTo(frame, 11), 8.0);
  EXPECT_LT(distanceTo(frame, 11), distanceTo(frame, 10));
  MovieFrame again;
  ASSERT_TRUE(player->getFrame(again));
  EXPECT_EQ(again.pixels, frame.pixels);
  EXPECT_EQ(again.frameNumber, 12);
}

TEST(MoviePlayerTest, FileSourceDecodesLikeMemory) {
  const Bytes movie = makeMovie(64, 64, 6);
  const std::string path = std::string(TAV_BINARY_DIR) + "/movie_player_test.m4v";
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fwrite(movie.data(), 1, movie.size(), out);
  fclose(out);
  Player player(createMovieFromFile(path.c_str()));
  player->setSpeed(1.0e6f);
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->isFinished(); }));
  MovieFrame frame;
  ASSERT_TRUE(player->getFrame(frame));
  EXPECT_EQ(frame.frameNumber, 6);
  EXPECT_LT(distanceTo(frame, 5), 8.0);
  remove(path.c_str());
}

TEST(MoviePlayerTest, MissingFileReportsFinishedWithoutFrames) {
  Player player(createMovieFromFile("no/such/movie.m4v"));
  EXPECT_TRUE(player->isFinished());
  MovieInfo info;
  MovieFrame frame;
  EXPECT_FALSE(player->getMovieInfo(info));
  EXPECT_FALSE(player->getFrame(frame));
  EXPECT_EQ(player->getState(), 4);
}

TEST(MoviePlayerTest, BFramesAreDrainedToTheLastPicture) {
  const Bytes movie = makeMovie(64, 32, 13, 30, 2);
  ASSERT_FALSE(movie.empty());
  Player player(createMovieFromMemory(movie.data(), movie.size()));
  player->setSpeed(1.0e6f);
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->isFinished() && player->getState() == 3; }));
  MovieFrame frame;
  ASSERT_TRUE(player->getFrame(frame));
  EXPECT_LT(distanceTo(frame, 12), 8.0);
  EXPECT_LT(distanceTo(frame, 12), distanceTo(frame, 11));
}

TEST(MoviePlayerTest, HeaderOfAnotherShapeGetsBuffersThatFit) {
  // Same area, taller: the second stream's pictures must not run past the first one's buffers.
  Bytes movie = makeMovie(64, 48, 3);
  const Bytes tall = makeMovie(32, 96, 4);
  movie.insert(movie.end(), tall.begin(), tall.end());
  Player player(createMovieFromMemory(movie.data(), movie.size()));
  player->setSpeed(1.0e6f);
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->isFinished(); }));
  MovieFrame frame;
  ASSERT_TRUE(player->getFrame(frame));
  EXPECT_EQ(frame.size.x, 32.0f);
  EXPECT_EQ(frame.size.y, 96.0f);
  EXPECT_EQ(frame.stride, 32);
  EXPECT_LT(distanceTo(frame, 3), 8.0);
}

// Pictures wider than any buffer may hold are decoded without output: after a small stream, a
// header announcing them leaves a small picture standing (the library would otherwise write the
// large ones into the small buffers); alone, such a stream shows nothing.
TEST(MoviePlayerTest, PicturesLargerThanTheBoundAreNotShown) {
  const uint32_t wide = CXvidDecoder::kMaxPictureSide + 16;
  const Bytes large = makeMovie(wide, 16, 2);
  ASSERT_FALSE(large.empty());
  Bytes both = makeMovie(32, 16, 3);
  both.insert(both.end(), large.begin(), large.end());
  const std::string line = "announces " + std::to_string(wide) + " x 16 pictures (at most 4096 a side) - not shown";
  {
    LogCapture log;
    Player player(createMovieFromMemory(both.data(), both.size()));
    player->setSpeed(1.0e6f);
    ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
    MovieFrame frame;
    ASSERT_TRUE(player->getFrame(frame));
    EXPECT_EQ(frame.size.x, 32.0f);
    EXPECT_EQ(frame.size.y, 16.0f);
    EXPECT_LE(frame.frameNumber, 3);
    // The library hands out the small stream's last picture one call late, after the large
    // header, so that picture may go unshown as well; one of the last two stands.
    EXPECT_LT(std::min(distanceTo(frame, 1), distanceTo(frame, 2)), 8.0);
    EXPECT_NE(log.debugger().find(line), std::string::npos) << log.debugger();
  }
  {
    LogCapture log;
    Player player(createMovieFromMemory(large.data(), large.size()));
    player->setSpeed(1.0e6f);
    ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
    MovieInfo info;
    MovieFrame frame;
    EXPECT_FALSE(player->getMovieInfo(info));
    EXPECT_FALSE(player->getFrame(frame));
    EXPECT_NE(log.debugger().find(line), std::string::npos) << log.debugger();
  }
}

std::mutex g_sleepsLock;
std::vector<float> g_sleeps;
// Until a test has set its player's speed, the waits are not recorded and move no clock: a new
// player holds its first picture at speed 0, and its decoding thread, whose every wait the hook
// ends at once, would record a hold wait after another until the test's own thread gets to
// setSpeed (on a busy machine, thousands of them).
std::atomic<bool> g_playing{true};
void recordSleep(float seconds) {
  if (!g_playing.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_sleepsLock);
    g_sleeps.push_back(seconds);
  }
  platformAdvanceManualTicks(uint32_t(std::ceil(seconds * 1000.0f)));
}

class PacedPlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    platformSetManualTicks(5000);
    g_sleeps.clear();
    g_playing.store(true);
    CXvidDecoder::setSleepHook(&recordSleep);
  }
  void TearDown() override {
    CXvidDecoder::setSleepHook(nullptr);
    platformClearManualTicks();
  }
};

TEST_F(PacedPlayerTest, FirstPicturesAtThirtyThenTheStreamsRate) {
  const Bytes movie = makeMovie(32, 32, 8, 10);
  g_playing.store(false);
  Player player(createMovieFromMemory(movie.data(), movie.size()));
  player->setSpeed(1.0f);
  g_playing.store(true);
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->isFinished(); }));
  std::lock_guard<std::mutex> lock(g_sleepsLock);
  // The first picture at once, the next two at 30 a second.
  ASSERT_GE(g_sleeps.size(), 4u);
  EXPECT_EQ(std::lround(g_sleeps[0] * 1000.0f), 33);
  EXPECT_NEAR(g_sleeps[1] * 1000.0f, 33.0f, 1.0f);
  MovieInfo info;
  ASSERT_TRUE(player->getMovieInfo(info));
  // From then on one wait a picture at the rate the stream's statistics gave (the library may
  // report no time increment, which keeps 30).
  ASSERT_GT(info.framesPerSecond, 0.0f);
  for (size_t i = 2; i < g_sleeps.size(); ++i) EXPECT_NEAR(g_sleeps[i] * 1000.0f, 1000.0f / info.framesPerSecond, 1.5f) << i;
  // Seven waits between eight pictures, and one before the step that meets the end.
  EXPECT_EQ(g_sleeps.size(), 8u);
}

TEST_F(PacedPlayerTest, SpeedZeroHoldsTheFirstPictureUntilPlayed) {
  CXvidDecoder::setSleepHook(nullptr);  // the real wait, on a clock that stands still
  const Bytes movie = makeMovie(32, 32, 5);
  Player player(createMovieFromMemory(movie.data(), movie.size()));
  MovieFrame frame;
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->getFrame(frame); }));
  EXPECT_EQ(frame.frameNumber, 1);
  platformAdvanceManualTicks(10000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(player->getFrameCount(), 1);
  player->setSpeed(1.0f);
  platformAdvanceManualTicks(10000);  // the whole wait is played at once
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->isFinished(); }));
  ASSERT_TRUE(player->getFrame(frame));
  EXPECT_EQ(frame.frameNumber, 5);
}

TEST_F(PacedPlayerTest, PausedPlayerStopsPromptly) {
  CXvidDecoder::setSleepHook(nullptr);
  const Bytes movie = makeMovie(32, 32, 5, 1);
  Player player(createMovieFromMemory(movie.data(), movie.size()));
  MovieFrame frame;
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->getFrame(frame); }));
  const auto before = std::chrono::steady_clock::now();
  player.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

// The library's bit reader reads whole words, up to a few bytes past the length it is given: a
// stream that ends where an inaccessible page begins faults unless the player hands the library
// a padded copy. Cut streams end at every offset within a word.
TEST(MoviePlayerTest, AStreamEndingBeforeAnInaccessiblePageDecodes) {
  const Bytes movie = makeMovie(48, 32, 4);
  ASSERT_GT(movie.size(), 64u);
  for (size_t cut = 0; cut < 5; ++cut) {
    SCOPED_TRACE(cut);
    const size_t size = movie.size() - cut;
    void* block = guardpage::allocate(size);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, movie.data(), size);
    {
      Player player(createMovieFromMemory(block, size));
      player->setSpeed(1.0e6f);
      ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
      MovieFrame frame;
      ASSERT_TRUE(player->getFrame(frame));
      EXPECT_GE(frame.frameNumber, 3);
    }
    ASSERT_TRUE(guardpage::release(block));
  }
}

// A sprite's movie cell restarts its player from bytes it keeps, but no caller has to: the
// player decodes its own copy, and the caller's bytes may go (overwritten first) at once.
TEST(MoviePlayerTest, TheCallersBytesMayGoRightAfterTheOpen) {
  const Bytes movie = makeMovie(64, 32, 6);
  std::vector<uint8_t>* bytes = new std::vector<uint8_t>(movie.begin(), movie.end());
  Player player(createMovieFromMemory(bytes->data(), bytes->size()));
  std::fill(bytes->begin(), bytes->end(), 0xA5);
  delete bytes;
  player->setSpeed(1.0e6f);
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
  MovieFrame frame;
  ASSERT_TRUE(player->getFrame(frame));
  EXPECT_EQ(frame.frameNumber, 6);
  EXPECT_LT(distanceTo(frame, 5), 8.0);
}

// Every engine block while it lives comes from the C runtime filled with 0xFF, so that bytes the
// code does not write read as 0xFF rather than whatever the runtime left there.
void* allocateFilled(size_t size, size_t alignment) {
  void* block = alignment > alignof(std::max_align_t)
                    ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                    : std::malloc(size);
  if (block) std::memset(block, 0xFF, size);
  return block;
}

struct FilledBlocks {
  FilledBlocks() { SimpleHeap::setSystemAllocator(&allocateFilled); }
  ~FilledBlocks() { SimpleHeap::setSystemAllocator(nullptr); }
};

// The library's own decode of the stream from a copy with kStreamPadding bytes of pad behind it:
// the last picture, rows of width x 4 bytes.
Bytes lastPictureDecodedBehind(const Bytes& stream, uint8_t pad, uint32_t width, uint32_t height) {
  Bytes copy(stream);
  copy.resize(stream.size() + CXvidDecoder::kStreamPadding, pad);
  xvid_gbl_init_t init;
  std::memset(&init, 0, sizeof init);
  init.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  xvid_dec_create_t create;
  std::memset(&create, 0, sizeof create);
  create.version = XVID_VERSION;
  if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) != 0) return Bytes();
  Bytes picture(size_t(width) * height * 4), last;
  size_t offset = 0;
  for (bool flushing = false;;) {
    xvid_dec_frame_t frame;
    std::memset(&frame, 0, sizeof frame);
    frame.version = XVID_VERSION;
    frame.bitstream = flushing ? nullptr : copy.data() + offset;
    frame.length = flushing ? -1 : int(stream.size() - offset);
    frame.output.csp = XVID_CSP_RGBA;
    frame.output.plane[0] = picture.data();
    frame.output.stride[0] = int(width * 4);
    xvid_dec_stats_t stats;
    std::memset(&stats, 0, sizeof stats);
    stats.version = XVID_VERSION;
    const int used = xvid_decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
    if (stats.type > 0) last = picture;
    if (flushing && (used < 0 || stats.type <= 0)) break;
    if (used <= 0 || (offset += size_t(used)) >= stream.size()) flushing = true;
  }
  xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
  return last;
}

// The library reads on past the length it is given into the padding (its bit reader loads whole
// words ahead), and a picture whose packet is cut short at the stream's end is decoded from the
// padding's bits. The player zeroes its padding, whatever the block held before: with every
// block filled with 0xFF its last picture is that of a zero-padded copy, from memory as from a
// file.
TEST(MoviePlayerTest, ThePaddingBehindTheStreamIsZeroed) {
  Bytes movie = makeMovie(64, 64, 4);
  ASSERT_GT(movie.size(), 64u);
  movie.resize(movie.size() - 5);  // the last picture's packet ends at the stream's end, cut short
  const Bytes zeroPadded = lastPictureDecodedBehind(movie, 0x00, 64, 64);
  ASSERT_EQ(zeroPadded.size(), 64u * 64u * 4u);
  // The padding decides the picture: 0xFF behind the stream gives another one.
  ASSERT_TRUE(lastPictureDecodedBehind(movie, 0xFF, 64, 64) != zeroPadded);

  const std::string path = std::string(TAV_BINARY_DIR) + "/movie_player_padding.m4v";
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fwrite(movie.data(), 1, movie.size(), out);
  fclose(out);
  struct Case {
    const char* name;
    std::function<CXvidDecoder*()> open;
  };
  const Case cases[] = {
      {"memory", [&] { return createMovieFromMemory(movie.data(), movie.size()); }},
      {"file", [&] { return createMovieFromFile(path.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player player;
    {
      FilledBlocks filled;
      player.reset(c.open());
    }
    player->setSpeed(1.0e6f);
    ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
    MovieFrame frame;
    ASSERT_TRUE(player->getFrame(frame));
    EXPECT_EQ(frame.frameNumber, 4);
    ASSERT_EQ(frame.stride, 64);
    EXPECT_TRUE(Bytes(frame.pixels, frame.pixels + zeroPadded.size()) == zeroPadded);
  }
  remove(path.c_str());
}

TEST(MoviePlayerTest, AnEmptyStreamIsRefusedWithALogLine) {
  const std::string path = std::string(TAV_BINARY_DIR) + "/movie_player_empty.m4v";
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fclose(out);
  const uint8_t byte = 0;
  struct Case {
    const char* name;
    std::function<CXvidDecoder*()> open;
    const char* line;
  };
  const Case cases[] = {
      {"memory", [&] { return createMovieFromMemory(&byte, 0); }, "an empty movie stream - refused"},
      {"file", [&] { return createMovieFromFile(path.c_str()); }, "movie_player_empty.m4v is empty - refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Player player(c.open());
    EXPECT_EQ(player->getState(), 4);
    EXPECT_TRUE(player->isFinished());
    MovieInfo info;
    MovieFrame frame;
    EXPECT_FALSE(player->getMovieInfo(info));
    EXPECT_FALSE(player->getFrame(frame));
    EXPECT_NE(log.debugger().find(c.line), std::string::npos) << log.debugger();
  }
  remove(path.c_str());
}

}  // namespace
