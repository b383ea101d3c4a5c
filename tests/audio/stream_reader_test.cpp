// The decoder base: the choice by the first bytes, fetch and its loops, the memory source.
#include <gtest/gtest.h>

#include "engine/audio/StreamReaderOGG.h"
#include "engine/audio/StreamReaderWAV.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace audiotest;

namespace {

// Each read hands over what is left and no more: of 5 bytes, a request for 3 gives 3, the next for
// 8 gives 2, and the one after gives 0. Rewinding puts the position back to 0, so the first byte
// comes again.
TEST(MemorySource, ReadsSequentiallyAndRewinds) {
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  Source source(bytes, sizeof bytes);
  uint8_t out[8] = {};
  EXPECT_EQ(source.read(out, 3), 3u);
  EXPECT_EQ(source.read(out + 3, 8), 2u);
  EXPECT_EQ(source.read(out, 8), 0u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>(bytes, bytes + 5));
  source.rewind();
  EXPECT_EQ(source.getPosition(), 0u);
  EXPECT_EQ(source.read(out, 1), 1u);
  EXPECT_EQ(out[0], 1);
}

TEST(StreamReader, DecoderIsChosenByTheFirstBytes) {
  LogCapture log;
  const std::string wave = riff(chunk("fmt ", fmtContents(1, 1, 22050, 16)) + chunk("data", ramp(4)));
  std::string notWave = wave;
  // Bytes 0 to 3 are "RIFF" and 4 to 7 a size, so the form name starts at offset 8. Inputs too
  // short to hold that name go to the Ogg reader as well, even the empty one.
  notWave.replace(8, 4, "WAVX");
  struct Case {
    std::string bytes;
    bool isWave;
  } cases[] = {{wave, true}, {notWave, false}, {"RIFF", false}, {"", false}, {"OggS", false}};
  for (const Case& c : cases) {
    std::unique_ptr<Reader> reader(Reader::createFor(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
    EXPECT_EQ(dynamic_cast<wAV*>(reader.get()) != nullptr, c.isWave) << c.bytes.size();
    EXPECT_EQ(dynamic_cast<oGG*>(reader.get()) != nullptr, !c.isWave) << c.bytes.size();
  }
}

// "RIFF" with bytes 8 to 11 other than "WAVE" goes to the Ogg reader, which fails to open it.
TEST(StreamReader, RiffWithoutWaveFailsInTheOggReader) {
  LogCapture log;
  Opened o = openSound(readFixture("riff_not_wave.wav"));
  EXPECT_NE(dynamic_cast<oGG*>(o.reader.get()), nullptr);
  EXPECT_FALSE(o.opened);
  EXPECT_TRUE(log.contains("ERROR: Audio: Ogg sound refused")) << log.debugger();
  int32_t loops = -1;
  // The count goes in as the size of the request and comes back as the size of the slice. It
  // starts above 0 so that the 0 written on failure can be seen.
  size_t bytes = 4096;
  EXPECT_EQ(o.reader->fetch(*o.source, bytes, loops), nullptr);
  EXPECT_EQ(bytes, 0u);
}

// Requests of 64 bytes over 200 bytes of data: three full slices, an 8-byte one, then the empty
// request at the end of the data, after which a looping sound starts again.
TEST(StreamReader, LoopCounts) {
  struct Case {
    int32_t loops;
    std::vector<size_t> sizes;  // byte counts of 14 requests (0: nothing)
    // The empty request at the end of a pass lowers the count by one, and the sound restarts if
    // the result is not 0. So 2 goes to 1, plays again and ends at 0, while -1 goes to -2 and -3
    // in two restarts and never reaches 0. A start at 0 stays 0, and 0 and 1 both play once.
    int32_t loopsAfter;
  } cases[] = {
      {0, {64, 64, 64, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {1, {64, 64, 64, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {2, {64, 64, 64, 8, 0, 64, 64, 64, 8, 0, 0, 0, 0, 0}, 0},
      {-1, {64, 64, 64, 8, 0, 64, 64, 64, 8, 0, 64, 64, 64, 8}, -3},
  };
  const std::string data = ramp(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loops);
    Opened o = openSound(bytesOf(riff(chunk("fmt ", fmtContents(1, 2, 22050, 16)) + chunk("data", data))));
    ASSERT_TRUE(o.opened);
    int32_t loops = c.loops;
    std::vector<size_t> sizes;
    std::string played;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      size_t bytes = 64;
      const int16_t* p = o.reader->fetch(*o.source, bytes, loops);
      EXPECT_EQ(p == nullptr, bytes == 0);
      if (p) played.append(reinterpret_cast<const char*>(p), bytes);
      sizes.push_back(bytes);
      // A fetch alone does not move on; the position advances by what is consumed. After an empty
      // fetch this consumes 0.
      o.reader->consume(bytes);
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(loops, c.loopsAfter);
    size_t passes = 0;
    // Each full pass ends in exactly one 8-byte slice (200 - 3 * 64), so counting the eights
    // counts the passes.
    for (size_t s : c.sizes) passes += s == 8;
    std::string expected;
    for (size_t i = 0; i < passes; ++i) expected += data;
    EXPECT_EQ(played.substr(0, expected.size()), expected);
  }
}

// An Ogg sound loops the same way: each pass decodes to the same samples.
TEST(StreamReader, OggLoopsRepeatTheSound) {
  Opened o = openSound(readFixture("tone_mono_11025.ogg"));
  ASSERT_TRUE(o.opened);
  const std::vector<int16_t> once = decodeAll(*o.reader, *o.source, 1026, 0);
  ASSERT_GT(once.size(), 4000u);
  // The first decode has run the sound to its end, so the source goes back to its start and the
  // reader is opened anew before the looping run.
  o.source->rewind();
  ASSERT_TRUE(o.reader->open(*o.source));
  int32_t loops = 3;
  std::vector<std::vector<int16_t>> passes(1);
  // The bound keeps a sound that never ends from hanging the test.
  for (int request = 0; request < 100000; ++request) {
    size_t bytes = 1026;
    const int16_t* p = o.reader->fetch(*o.source, bytes, loops);
    if (!p) {
      // A null with loops left only marks the border between passes. From 3 the count goes to 2
      // and 1, opening a new pass each time, and then to 0, which ends the run with three passes.
      if (loops == 0) break;
      passes.emplace_back();
      continue;
    }
    passes.back().insert(passes.back().end(), p, p + bytes / 2);
    o.reader->consume(bytes);
  }
  ASSERT_EQ(passes.size(), 3u);
  for (const auto& pass : passes) EXPECT_EQ(pass, once);
}

TEST(StreamReader, EmptyRequestIsNotTheEnd) {
  Opened o = openSound(bytesOf(riff(chunk("fmt ", fmtContents(1, 1, 22050, 16)) + chunk("data", ramp(10)))));
  ASSERT_TRUE(o.opened);
  int32_t loops = 2;
  // A request for 0 bytes also gets null, but it must not use up a loop: the count stays 2 and the
  // next request still gets the 20 bytes of data.
  size_t bytes = 0;
  EXPECT_EQ(o.reader->fetch(*o.source, bytes, loops), nullptr);
  EXPECT_EQ(loops, 2);
  bytes = 100;
  EXPECT_NE(o.reader->fetch(*o.source, bytes, loops), nullptr);
  EXPECT_EQ(bytes, 20u);
}

}  // namespace
