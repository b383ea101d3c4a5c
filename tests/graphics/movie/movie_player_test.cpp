// The movie player and its Xvid decoder: whole streams decoded to the last picture, pacing on the
// manual clock, speed 0 then 1, B-frames drained, a paused player stopping, a missing file, a
// stream whose second header announces another shape (run under AddressSanitizer), headers the
// player refuses (sides out of bounds, more than the stream's bytes can hold, one the library
// reaches unseen), a delete that ends a wait at once and one in the middle of a decoding step
// that waits for at most about one library call, streams that end right before an inaccessible
// page or whose bytes go right after the open, the zeroed padding behind a stream cut short (also
// after a file's second read), and empty streams.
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
#include "tests/graphics/movie/MovieHeaders.h"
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

// Mean absolute difference of the RGB channels between a decoded frame and picture index of the
// maker (bandPictures when none is given).
double distanceTo(const MovieFrame& frame, uint32_t index, const moviewriters::PictureMaker& maker = nullptr) {
  const uint32_t width = uint32_t(frame.size.x), height = uint32_t(frame.size.y);
  std::vector<uint8_t> expected(size_t(width) * height * 4);
  (maker ? maker : moviewriters::bandPictures(width, height, false))(index, expected.data());
  double sum = 0.0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(int(frame.pixels[(size_t(y) * frame.stride + x) * 4 + c]) -
                        int(expected[(size_t(y) * width + x) * 4 + c]));
  return sum / (double(width) * height * 3);
}

movieheaders::LayerOptions sizedLayer(uint32_t width, uint32_t height) {
  movieheaders::LayerOptions options;
  options.width = width;
  options.height = height;
  return options;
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

// A stream header the player refuses (a side of 0 or above the bound, or a size whose one
// picture the stream behind the header cannot hold) stops decoding as a failed allocation does,
// with a log line. The library never takes the refused size: the pictures before the header stay,
// and the last one, which a stream with B-pictures holds back to its end, comes out of the drain.
// A stream that begins with such a header shows nothing.
TEST(MoviePlayerTest, AHeaderThePlayerCannotHoldStopsDecoding) {
  const Bytes small = makeMovie(64, 32, 13, 30, 2);
  ASSERT_FALSE(small.empty());
  Bytes roomy = movieheaders::layerHeader(sizedLayer(1024, 1024));
  roomy.resize(roomy.size() + 100, 0);  // well below the 512 bytes one 1024 x 1024 picture needs
  struct Case {
    const char* fault;
    Bytes header;
    std::string line;
  };
  const Case cases[] = {
      {"a width above the bound", movieheaders::layerHeader(sizedLayer(2064, 16)),
       "announces 2064 x 16 pictures (1 to 2048 a side) - decoding stops"},
      {"a height above the bound", movieheaders::layerHeader(sizedLayer(16, 8191)),
       "announces 16 x 8191 pictures (1 to 2048 a side) - decoding stops"},
      {"a side of 0", movieheaders::layerHeader(sizedLayer(0, 64)),
       "announces 0 x 64 pictures (1 to 2048 a side) - decoding stops"},
      {"more than the stream can hold", roomy, "announces 1024 x 1024 pictures, more than the "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    {
      Bytes stream = small;
      stream.insert(stream.end(), c.header.begin(), c.header.end());
      LogCapture log;
      Player player(createMovieFromMemory(stream.data(), stream.size()));
      player->setSpeed(1.0e6f);
      ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
      MovieFrame frame;
      ASSERT_TRUE(player->getFrame(frame));
      EXPECT_EQ(frame.size.x, 64.0f);
      EXPECT_EQ(frame.size.y, 32.0f);
      EXPECT_LT(distanceTo(frame, 12), 8.0);
      EXPECT_LT(distanceTo(frame, 12), distanceTo(frame, 11));
      EXPECT_NE(log.debugger().find(c.line), std::string::npos) << log.debugger();
    }
    {
      LogCapture log;
      Player player(createMovieFromMemory(c.header.data(), c.header.size()));
      player->setSpeed(1.0e6f);
      ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
      EXPECT_TRUE(player->isFinished());
      MovieInfo info;
      MovieFrame frame;
      EXPECT_FALSE(player->getMovieInfo(info));
      EXPECT_FALSE(player->getFrame(frame));
      EXPECT_NE(log.debugger().find(c.line), std::string::npos) << log.debugger();
    }
  }
}

// The stream's bytes from the header on are counted exactly: a 1024 x 1024 picture has 4096
// macroblocks and needs 512 bytes.
TEST(MoviePlayerTest, AHeaderIsAcceptedWithTheBytesOnePictureNeeds) {
  const Bytes header = movieheaders::layerHeader(sizedLayer(1024, 1024));
  ASSERT_LT(header.size(), 511u);
  for (size_t total : {size_t(511), size_t(512)}) {
    SCOPED_TRACE(total);
    Bytes stream = header;
    stream.resize(total, 0);
    LogCapture log;
    Player player(createMovieFromMemory(stream.data(), stream.size()));
    player->setSpeed(1.0e6f);
    ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
    MovieInfo info;
    const bool accepted = total == 512;
    ASSERT_EQ(player->getMovieInfo(info), accepted);
    if (accepted) {
      EXPECT_EQ(info.size.x, 1024.0f);
      EXPECT_EQ(info.size.y, 1024.0f);
    }
    const std::string line = "more than the 511 bytes from it on can hold - decoding stops";
    EXPECT_EQ(log.debugger().find(line) != std::string::npos, !accepted) << log.debugger();
  }
}

// Two flat colours, left and right of the middle: the encoder makes such a picture of 512 x 512
// in under 3 KB.
moviewriters::PictureMaker twoColourPictures(uint32_t width, uint32_t height) {
  return [width, height](uint32_t, uint8_t* rgba) {
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      const bool left = i % width < width / 2;
      rgba[i * 4 + 0] = left ? 200 : 40;
      rgba[i * 4 + 1] = left ? 120 : 90;
      rgba[i * 4 + 2] = left ? 40 : 200;
      rgba[i * 4 + 3] = 255;
    }
  };
}

// The decoding work is bounded by the stream's bytes as a whole: pictures that carry almost
// nothing (not-coded ones, six bytes each, which the library gives as the last picture again at
// full size) or sizes going back and forth (a header, at which the library frees, allocates and
// clears its six pictures with their borders, some 3.7 MB) stop decoding as a decode error does
// once they have spent the stream's share, with a log line, long before the stream's end; the
// picture before them stays. The first picture is small (two flat colours,
// under 3 KB), so that the share is mostly that of the run behind it: a not-coded picture of
// 512 x 512 costs its 1024 macroblocks against a share of 192 for its six bytes, so decoding stops
// after about a quarter of the run (some 460 of 2000 pictures; all 2000 without the bound); a
// header costs four times its macroblocks against a share of 448 for its 14 bytes, so decoding
// stops after about a fifth of the run (some 50 of 240 headers; without the bound the run ends
// without the line).
// Memory: streams of 15 KB and 6 KB, the player's three frame buffers of 1 MB and the library's
// pictures. Time: the run of not-coded pictures some 0.4 s, 0.8 s under ThreadSanitizer (the
// library, which no sanitizer instruments, writes the pictures); the run of sizes some 50 ms
// unsanitised and 1.3 s under AddressSanitizer, but some 0.1 s a header under ThreadSanitizer,
// which tracks every byte the library clears in its fresh memory: 5 s (25 s for all 240 headers,
// the bound removed) of the 60 s the poll waits; a run of thousands would take minutes there.
TEST(MoviePlayerTest, PicturesThatCarryLessThanTheyCostStopDecoding) {
  constexpr uint32_t kSide = 512;
  constexpr int kNotCodedPictures = 2000;
  constexpr int kSizeHeaders = 240;
  MovieOptions options;
  options.width = kSide;
  options.height = kSide;
  options.frames = 1;
  const moviewriters::PictureMaker pictures = twoColourPictures(kSide, kSide);
  const Bytes first = moviewriters::encodeMovie(options, pictures);
  ASSERT_FALSE(first.empty());
  ASSERT_LT(first.size(), 3000u);
  movieheaders::BitWriter notCoded, backAndForth;
  for (int i = 0; i < kNotCodedPictures; ++i) movieheaders::putUncodedPicture(notCoded, 1, 30);
  for (int i = 0; i < kSizeHeaders; ++i) {
    movieheaders::LayerOptions layer = sizedLayer(kSide, i % 2 ? kSide : kSide - 16);
    layer.controlParameters = true;  // low delay, as the first stream: no picture is held back
    movieheaders::putLayer(backAndForth, layer);
  }
  struct Case {
    const char* fault;
    const Bytes* tail;
    int framesAllowed;  // the first picture, then half of the run's
  };
  const Case cases[] = {
      {"not-coded pictures", &notCoded.bytes(), 1 + kNotCodedPictures / 2},
      {"sizes going back and forth", &backAndForth.bytes(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Bytes stream = first;
    stream.insert(stream.end(), c.tail->begin(), c.tail->end());
    LogCapture log;
    Player player(createMovieFromMemory(stream.data(), stream.size()));
    player->setSpeed(1.0e9f);
    ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
    EXPECT_LE(player->getFrameCount(), c.framesAllowed);
    MovieFrame frame;
    ASSERT_TRUE(player->getFrame(frame));
    EXPECT_LT(distanceTo(frame, 0, pictures), 8.0);
    const std::string line = "the stream's pictures ask for more decoding than its " + std::to_string(stream.size()) +
                             " bytes carry - decoding stops";
    EXPECT_NE(log.debugger().find(line), std::string::npos) << log.debugger().substr(0, 2000);
  }
}

// A header the look-ahead does not see is refused from the library's report all the same, and
// the accepted size stays. Here the look-ahead reads the timing of the layer before (5 bits of
// time increment) into a picture header written under a layer of another shape, whose timing
// (1 bit) only the library takes: it reads that picture as coded and stops there, where the
// library passes over the uncoded picture (before its first picture) and reads the header behind.
TEST(MoviePlayerTest, AHeaderTheLibraryReachesUnseenIsRefusedFromItsReport) {
  movieheaders::BitWriter out;
  movieheaders::putLayer(out, sizedLayer(64, 48));
  movieheaders::LayerOptions binary = sizedLayer(64, 48);
  binary.shape = 1;
  binary.timeResolution = 2;
  movieheaders::putLayer(out, binary);
  movieheaders::putUncodedPicture(out, 0, 2);
  out.put(0xFF, 8);  // read by the look-ahead as the picture's "coded" bit; passed over by the library
  movieheaders::putLayer(out, sizedLayer(2064, 16));
  const Bytes stream = out.bytes();
  LogCapture log;
  Player player(createMovieFromMemory(stream.data(), stream.size()));
  player->setSpeed(1.0e6f);
  ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
  MovieInfo info;
  ASSERT_TRUE(player->getMovieInfo(info));
  EXPECT_EQ(info.size.x, 64.0f);
  EXPECT_EQ(info.size.y, 48.0f);
  EXPECT_NE(log.debugger().find("announces 2064 x 16 pictures (1 to 2048 a side) - decoding stops"),
            std::string::npos)
      << log.debugger();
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

// The library's own decode of the stream from a copy with the padding behind it (kStreamPadding
// bytes): the last picture, rows of width x 4 bytes. pictureEnds, when given, receives the stream
// offset behind each picture.
Bytes lastPictureDecodedBehind(const Bytes& stream, const Bytes& padding, uint32_t width, uint32_t height,
                               std::vector<size_t>* pictureEnds = nullptr) {
  Bytes copy(stream);
  copy.insert(copy.end(), padding.begin(), padding.end());
  copy.resize(stream.size() + CXvidDecoder::kStreamPadding, 0);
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
    if (used > 0 && !flushing && stats.type > 0 && pictureEnds) pictureEnds->push_back(offset + size_t(used));
    if (used <= 0 || (offset += size_t(used)) >= stream.size()) flushing = true;
  }
  xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
  return last;
}

Bytes lastPictureDecodedBehind(const Bytes& stream, uint8_t pad, uint32_t width, uint32_t height) {
  return lastPictureDecodedBehind(stream, Bytes(CXvidDecoder::kStreamPadding, pad), width, height);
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

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The shortest of three deletes of a player that waits seconds for its next picture's time (at
// speed 0.01 the 33 ms after the first picture), so that a moment in which the machine ran
// something else does not decide.
double shortestDeleteOfAWaitingPlayer() {
  const Bytes movie = makeMovie(32, 32, 2);
  double shortestMs = 1.0e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Player player(createMovieFromMemory(movie.data(), movie.size()));
    player->setSpeed(0.01f);
    MovieFrame frame;
    EXPECT_TRUE(testsupport::pollUntil([&] { return player->getFrame(frame); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread waits
    EXPECT_FALSE(player->isFinished());
    const auto before = std::chrono::steady_clock::now();
    player.reset();
    shortestMs = std::min(shortestMs, millisecondsSince(before));
  }
  return shortestMs;
}

TEST(MoviePlayerTest, ADeleteEndsTheWaitForTheNextPicture) { EXPECT_LT(shortestDeleteOfAWaitingPlayer(), 100.0); }

// Stream headers whose picture sizes go back and forth: the library frees and allocates its
// pictures for every one of them, so that each decode call costs about the same and none gives
// a picture. Behind a first picture of 144 x 240, `before` headers (144 x 224 and 144 x 240 in
// turn), one of 144 x 256 and `after` more (144 x 240 and 144 x 256 in turn) are one decoding
// step of library calls. The player grows its frame buffers at the header of 256 rows only,
// which shows that the step has got there.
constexpr uint32_t kRunWidth = 144, kFirstHeight = 240, kLaterHeight = 256;
Bytes sizesGoingBackAndForth(int before, int after) {
  Bytes stream = makeMovie(kRunWidth, kFirstHeight, 1);
  movieheaders::BitWriter run;
  auto put = [&run](uint32_t height) {
    movieheaders::LayerOptions layer = sizedLayer(kRunWidth, height);
    layer.controlParameters = true;  // low delay, as the first picture's layer
    movieheaders::putLayer(run, layer);
  };
  for (int i = 0; i < before; ++i) put(i % 2 ? kFirstHeight : kFirstHeight - 16);
  put(kLaterHeight);
  for (int i = 0; i < after; ++i) put(i % 2 ? kLaterHeight : kFirstHeight);
  stream.insert(stream.end(), run.bytes().begin(), run.bytes().end());
  return stream;
}

// pollUntil, looking every 0.1 ms.
template <class Predicate>
bool pollClosely(Predicate predicate) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return predicate();
}

// Deleting a player in the middle of a decoding step of many library calls, none of which gives
// a picture, ends its decoding thread after at most about one call. What may take time is
// measured in the same run, on this machine as loaded as it is: a delete of a player whose thread
// waits (the hand-over between the threads and the memory to free), and one call, as the time
// from the open to the header of 256 rows over the calls before it (an overestimate: the open
// and the first picture come on top, and the header may be seen late). The library's calls cost
// more while the allocator still takes fresh memory, so the call is measured in each attempt and
// the smallest counts; the shortest of three deletes counts. A few calls are allowed beside the
// waiting player's delete; a delete that waited for the step to end would wait for the calls
// behind, 60 times those allowed. Memory: the stream and the player's copy, some 30 KB each;
// three frame buffers of 256 x 256 pixels (256 KB each); the library's six pictures of 144 x 256
// with their borders (some 160 KB each), freed and allocated again at every header.
TEST(MoviePlayerTest, ADeleteWaitsForAtMostOneLibraryCall) {
  constexpr int kMeasuredCalls = 64;
  constexpr int kCallsBehind = 1440;
  constexpr int kCallsAllowed = 24;
  const Bytes stream = sizesGoingBackAndForth(kMeasuredCalls, kCallsBehind);
  const double waitingDeleteMs = shortestDeleteOfAWaitingPlayer();

  double shortestMs = 1.0e9, callMs = 1.0e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto opened = std::chrono::steady_clock::now();
    Player player(createMovieFromMemory(stream.data(), stream.size()));
    player->setSpeed(1.0e6f);
    ASSERT_TRUE(pollClosely([&] {
      MovieInfo info;
      return player->getMovieInfo(info) && info.size.y == float(kLaterHeight);
    }));
    callMs = std::min(callMs, millisecondsSince(opened) / kMeasuredCalls);
    ASSERT_FALSE(player->isFinished());
    const auto before = std::chrono::steady_clock::now();
    player.reset();
    shortestMs = std::min(shortestMs, millisecondsSince(before));
  }
  const double boundMs = waitingDeleteMs + kCallsAllowed * callMs;
  EXPECT_LT(shortestMs, boundMs) << "one call took " << callMs << " ms, the delete of a waiting player "
                                 << waitingDeleteMs << " ms";
}

// Noise pictures, which the encoder cannot make small: some 100 KB each at 256 x 256.
moviewriters::PictureMaker noisePictures(uint32_t width, uint32_t height) {
  return [width, height](uint32_t index, uint8_t* rgba) {
    uint32_t state = 0x9E3779B9u * (index + 1);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      state = state * 1664525u + 1013904223u;
      rgba[i * 4 + 0] = uint8_t(state >> 24);
      rgba[i * 4 + 1] = uint8_t(state >> 16);
      rgba[i * 4 + 2] = uint8_t(state >> 8);
      rgba[i * 4 + 3] = 255;
    }
  };
}

// A file longer than the read buffer is read again once more than half of the buffer is used
// (at the end of the decoding step that passes the half); when that read reaches the file's end,
// the bytes behind it in the buffer are left from the first read: those of the file at the end's
// offset in the buffer. The player zeroes its padding behind the last byte of every read: a movie
// whose last packet, cut short, ends where the last read ends decodes as from a zero-padded copy.
// The cut is chosen so that the bytes left behind would give another last picture.
TEST(MoviePlayerTest, ThePaddingBehindARefillIsZeroed) {
  MovieOptions options;
  options.width = 256;
  options.height = 256;
  options.frames = 9;
  options.quant = 1;
  const Bytes whole = moviewriters::encodeMovie(options, noisePictures(256, 256));
  // One read fills the buffer; the second reaches the end.
  ASSERT_GT(whole.size(), CXvidDecoder::kReadBufferSize + CXvidDecoder::kReadBufferSize / 8);
  ASSERT_LT(whole.size(), CXvidDecoder::kReadBufferSize + CXvidDecoder::kReadBufferSize / 2);
  Bytes movie, zeroPadded;
  for (size_t cut = 1; cut <= 16 && movie.empty(); ++cut) {
    const Bytes candidate(whole.begin(), whole.end() - cut);
    std::vector<size_t> ends;
    const Bytes zeros = lastPictureDecodedBehind(candidate, Bytes(), 256, 256, &ends);
    const auto refill = std::find_if(ends.begin(), ends.end(), [](size_t end) { return end > CXvidDecoder::kReadBufferSize / 2; });
    ASSERT_NE(refill, ends.end());
    const size_t leftFrom = candidate.size() - *refill;
    const Bytes leftBehind(candidate.begin() + leftFrom, candidate.begin() + leftFrom + CXvidDecoder::kStreamPadding);
    if (lastPictureDecodedBehind(candidate, leftBehind, 256, 256) != zeros) {
      movie = candidate;
      zeroPadded = zeros;
    }
  }
  ASSERT_FALSE(movie.empty()) << "no cut whose left-behind bytes give another picture";
  ASSERT_EQ(zeroPadded.size(), 256u * 256u * 4u);

  const std::string path = std::string(TAV_BINARY_DIR) + "/movie_player_refill.m4v";
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fwrite(movie.data(), 1, movie.size(), out);
  fclose(out);
  {
    Player player(createMovieFromFile(path.c_str()));
    player->setSpeed(1.0e6f);
    ASSERT_TRUE(testsupport::pollUntil([&] { return player->getState() == 3; }));
    MovieFrame frame;
    ASSERT_TRUE(player->getFrame(frame));
    EXPECT_EQ(frame.frameNumber, 9);
    ASSERT_EQ(frame.stride, 256);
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
