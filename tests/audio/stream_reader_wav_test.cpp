// The WAVE decoder: chunk walks, the format checks, data bounded by the buffer, slices.
#include <gtest/gtest.h>

#include <cctype>

#include "engine/audio/StreamReaderWAV.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/CaseNames.h"

using namespace audiotest;

namespace {

// Sixteen bytes of "fmt " contents that the reader accepts. The cases below lengthen or cut them
// to reach one check at a time.
const std::string kMono = fmtContents(1, 1, 11025, 16);

// Copies the bytes instead of casting the pointer, so the string's alignment does not matter. An
// odd last byte is dropped: 5 bytes give 2 samples.
std::vector<int16_t> samplesOf(const std::string& bytes) {
  std::vector<int16_t> v(bytes.size() / 2);
  std::memcpy(v.data(), bytes.data(), v.size() * 2);
  return v;
}

// One row of the table. Channels, rate and samples are compared only when the sound opens; a
// refused row leaves them at 0 and empty. The log text is also checked for a sound that opens,
// unless it is empty.
struct WaveCase {
  const char* name;
  std::string file;
  bool opens;
  int32_t channels;
  int32_t rate;
  std::string samples;  // what the whole sound decodes to (when it opens)
  const char* log;      // a text the refusal logs
};

std::vector<WaveCase> waveCases() {
  const std::string s = ramp(300);
  const std::string stereo = fmtContents(1, 2, 44100, 16);
  // An extensible "fmt " (40 bytes) with the given sub-format's first bytes.
  auto extensible = [](uint8_t firstGuidByte) {
    std::string f = fmtContents(0xFFFE, 2, 22050, 16);
    // The length of what follows this field: 2 + 4 + 16 = 22 bytes. With the 16 bytes before it
    // and its own 2, that makes the 40.
    putLE16(f, 22);
    putLE16(f, 16);
    putLE32(f, 3);
    const uint8_t guid[16] = {firstGuidByte, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f.append(reinterpret_cast<const char*>(guid), 16);
    return f;
  };
  std::string overrun = riff(chunk("fmt ", kMono) + chunk("data", s));
  // The size field is the 4 bytes just before the samples, lowest byte first. The true size is 600
  // = 88 + 256 * 2, so the change claims 767 bytes where 600 exist, and the reader must cut the
  // sound to those.
  overrun[overrun.size() - s.size() - 4] = char(0xFF);  // the "data" size's low byte: 255 + 256 * 2
  std::string hugeChunk = riff(chunk("fmt ", kMono) + "LIST");
  // The size is picked to overflow. The contents of this chunk start at offset 44, and 44 +
  // 0xFFFFFFF0 in 32 bits wraps to 28, back inside the "fmt " chunk. The walk has to end there
  // without a "data" chunk, neither looping nor taking the four letters appended next for one.
  putLE32(hugeChunk, 0xFFFFFFF0u);
  hugeChunk += "data";
  return {
      {"plain", riff(chunk("fmt ", kMono) + chunk("data", s)), true, 1, 11025, s, ""},
      {"chunk before fmt, odd chunk before data",
       riff(chunk("LIST", "INFOabcd") + chunk("fmt ", kMono) + chunk("junk", "xyz") + chunk("data", s)), true, 1,
       11025, s, ""},
      {"fmt longer than 16 bytes", riff(chunk("fmt ", kMono + std::string("\0\0", 2)) + chunk("data", s)), true, 1,
       11025, s, ""},
      {"stereo at 44100", riff(chunk("fmt ", stereo) + chunk("data", s)), true, 2, 44100, s, ""},
      {"stereo, partial last frame dropped", riff(chunk("fmt ", stereo) + chunk("data", s.substr(0, 10))), true, 2,
       44100, s.substr(0, 8), ""},
      {"extensible PCM", riff(chunk("fmt ", extensible(1)) + chunk("data", s)), true, 2, 22050, s, ""},
      {"data larger than the file", overrun, true, 1, 11025, s, "holds only 600"},
      {"extensible float", riff(chunk("fmt ", extensible(3)) + chunk("data", s)), false, 0, 0, "", "format 0xFFFE"},
      {"format tag 3", riff(chunk("fmt ", fmtContents(3, 1, 11025, 16)) + chunk("data", s)), false, 0, 0, "",
       "format 0x0003"},
      {"8-bit", riff(chunk("fmt ", fmtContents(1, 1, 11025, 8)) + chunk("data", s)), false, 0, 0, "", "8-bit"},
      {"3 channels", riff(chunk("fmt ", fmtContents(1, 3, 11025, 16)) + chunk("data", s)), false, 0, 0, "",
       "3 channels"},
      {"0 channels", riff(chunk("fmt ", fmtContents(1, 0, 11025, 16)) + chunk("data", s)), false, 0, 0, "",
       "0 channels"},
      {"rate near 2^31", riff(chunk("fmt ", fmtContents(1, 1, 0x7FFFFFF0u, 16)) + chunk("data", s)), false, 0, 0, "",
       "2147483632 Hz"},
      {"rate 0", riff(chunk("fmt ", fmtContents(1, 1, 0, 16)) + chunk("data", s)), false, 0, 0, "", "0 Hz"},
      {"fmt of 10 bytes", riff(chunk("fmt ", kMono.substr(0, 10)) + chunk("data", s)), false, 0, 0, "",
       "10-byte \"fmt \""},
      {"fmt cut by the end of the file", riff("fmt " + std::string("\x10\0\0\0", 4) + kMono.substr(0, 12)), false, 0,
       0, "", "12-byte \"fmt \""},
      {"no fmt", riff(chunk("data", s)), false, 0, 0, "", "without a \"fmt \""},
      {"no data", riff(chunk("fmt ", kMono) + chunk("LIST", "abcd")), false, 0, 0, "", "without a \"data\""},
      {"chunk size past the end", hugeChunk, false, 0, 0, "", "without a \"data\""},
  };
}

// The parameter is an index into the table, not the row itself, so each test builds the table anew
// and picks its row.
class WaveCaseTest : public ::testing::TestWithParam<size_t> {};

TEST_P(WaveCaseTest, OpensAndDecodesOrRefuses) {
  // The row is copied because the table is a temporary that dies at the end of this statement; a
  // reference into it would dangle.
  const WaveCase c = waveCases()[GetParam()];
  SCOPED_TRACE(c.name);
  LogCapture log;
  Opened o = openSound(bytesOf(c.file));
  // Broken sounds reach the WAVE reader too, since the choice looks only at the first bytes. The
  // refusals below therefore come from that reader's own checks.
  ASSERT_NE(dynamic_cast<wAV*>(o.reader.get()), nullptr);
  EXPECT_EQ(o.opened, c.opens);
  if (!c.opens) {
    EXPECT_TRUE(log.contains(c.log)) << log.debugger();
    EXPECT_TRUE(log.contains("ERROR: Audio: WAVE")) << log.debugger();
    int32_t loops = 0;
    size_t bytes = 4096;
    // After a failed open the reader must still answer a fetch, with null and a count of 0.
    EXPECT_EQ(o.reader->fetch(*o.source, bytes, loops), nullptr);
    EXPECT_EQ(bytes, 0u);
    return;
  }
  // A sound can open and still log something: the oversized "data" chunk is reported and then
  // played as far as it goes.
  if (c.log[0]) {
    EXPECT_TRUE(log.contains(c.log)) << log.debugger();
  }
  EXPECT_EQ(o.reader->getChannels(), c.channels);
  EXPECT_EQ(o.reader->getSampleRate(), c.rate);
  // With 64 bytes per request, the 600-byte sounds come back in ten slices, the last of 24 bytes,
  // so the joins between slices are checked too.
  EXPECT_EQ(decodeAll(*o.reader, *o.source, 64), samplesOf(c.samples));
}

// The range stops before the table's size, so a new row is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Wave, WaveCaseTest, ::testing::Range<size_t>(0, waveCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique, while the rows' names have spaces
                           // and commas.
                           return caseNameFrom(waveCases()[info.param].name);
                         });

// The samples are handed out in place: the pointer lies inside the file's bytes.
TEST(WaveReader, SlicesPointIntoTheFile) {
  Opened o = openSound(bytesOf(riff(chunk("fmt ", kMono) + chunk("data", ramp(100)))));
  ASSERT_TRUE(o.opened);
  int32_t loops = 0;
  size_t bytes = 40;
  const int16_t* p = o.reader->fetch(*o.source, bytes, loops);
  ASSERT_NE(p, nullptr);
  // The samples begin at 44: 12 bytes of RIFF header, 8 + 16 for "fmt " and 8 for the header of
  // "data".
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(p), o.bytes.data() + 44);
  EXPECT_EQ(bytes, 40u);
}

// The fixture made by sox: 16-bit mono at 11025 Hz; a 1026-byte request near the end returns only
// the bytes that remain, and the request after it returns nothing.
TEST(WaveReader, RequestNearTheEndReturnsTheRest) {
  Opened o = openSound(readFixture("mono_11025.wav"));
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(o.reader->getChannels(), 1);
  EXPECT_EQ(o.reader->getSampleRate(), 11025);
  const size_t dataSize = static_cast<wAV&>(*o.reader).getDataSize();
  ASSERT_EQ(dataSize, 2205u * 2);
  int32_t loops = 0;
  size_t taken = 0;
  // Leaves between 1 and 1026 bytes for the last request. Here 4410 bytes give four full slices,
  // 4104 bytes, and 306 remain.
  while (dataSize - taken > 1026) {
    size_t bytes = 1026;
    ASSERT_NE(o.reader->fetch(*o.source, bytes, loops), nullptr);
    ASSERT_EQ(bytes, 1026u);
    o.reader->consume(bytes);
    taken += bytes;
  }
  size_t bytes = 1026;
  const int16_t* p = o.reader->fetch(*o.source, bytes, loops);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bytes, dataSize - taken);
  // The last slice ends exactly where the file ends, so nothing past the buffer is handed out.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(p) + bytes, o.bytes.data() + o.bytes.size());
  o.reader->consume(bytes);
  // The fetch before overwrote the count with 306, so the request size has to be set again.
  bytes = 1026;
  EXPECT_EQ(o.reader->fetch(*o.source, bytes, loops), nullptr);
  EXPECT_EQ(bytes, 0u);
}

// The broken variants the sound maker writes.
TEST(WaveReader, BrokenFixturesAreRefused) {
  for (const char* name : {"broken_8bit.wav", "broken_float.wav", "broken_3ch.wav", "broken_rate.wav",
                           "broken_fmt_short.wav", "broken_tag.wav"}) {
    SCOPED_TRACE(name);
    // A new capture for each file, so that a message from an earlier one cannot satisfy the check.
    LogCapture log;
    std::vector<uint8_t> bytes = readFixture(name);
    // Stops at an empty fixture, which would go to the Ogg reader and fail below for a misleading
    // reason.
    ASSERT_FALSE(bytes.empty());
    Opened o = openSound(bytes);
    EXPECT_NE(dynamic_cast<wAV*>(o.reader.get()), nullptr);
    EXPECT_FALSE(o.opened);
    EXPECT_TRUE(log.contains("ERROR: Audio: WAVE sound")) << log.debugger();
  }
  // A "data" size far beyond the file plays the 400 bytes that are there.
  Opened o = openSound(readFixture("data_overrun.wav"));
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(decodeAll(*o.reader, *o.source, 4096).size(), 200u);
}

}  // namespace
