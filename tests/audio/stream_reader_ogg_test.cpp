// The Ogg Vorbis decoder against libvorbisfile: every sample equal to ov_read_float's output
// converted as trunc(f x 32767), clamped (ov_read itself rounds f x 32768, so it is no oracle).
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/StreamReaderOGG.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace audiotest;

namespace {

// A read cursor over bytes it does not own; the vector must outlive the decoder that reads through
// it.
struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  size_t position;
};

// Follows fread's contract, as libvorbisfile expects: it returns the number of whole items, and 0
// at the end of the data. The size check avoids a division by zero.
size_t memoryRead(void* out, size_t size, size_t count, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  const size_t left = f.bytes->size() - f.position;
  const size_t n = std::min(size * count, left);
  std::memcpy(out, f.bytes->data() + f.position, n);
  f.position += n;
  return size ? n / size : 0;
}

struct Oracle {
  int channels = 0;
  long rate = 0;
  std::vector<float> floats;     // interleaved, as ov_read_float gave them
  std::vector<int16_t> samples;  // converted by the rule
};

// Decodes the whole file in one pass. If it cannot be opened, the test is marked failed and an
// empty result is returned, which then fails the callers' size or channel comparisons.
Oracle decodeWithVorbisfile(const std::vector<uint8_t>& bytes) {
  Oracle o;
  MemoryFile file{&bytes, 0};
  // Without a seek callback libvorbisfile treats the data as a plain forward stream, and without a
  // close callback the caller keeps ownership of it.
  ov_callbacks callbacks = {memoryRead, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
    ADD_FAILURE() << "libvorbisfile cannot open the file";
    return o;
  }
  o.channels = ov_info(&vf, -1)->channels;
  o.rate = ov_info(&vf, -1)->rate;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long frames = ov_read_float(&vf, &pcm, 4096, &section);
    // 0 is the end of the stream and a negative value reports a gap or an error; either one ends
    // the decode.
    if (frames <= 0) break;
    for (long j = 0; j < frames; ++j) {
      for (int k = 0; k < o.channels; ++k) {
        // The library returns one array per channel, valid only until the next read, so samples
        // are copied out here in interleaved order.
        const float f = pcm[k][j];
        o.floats.push_back(f);
        // Clamping comes before the cast, because converting an out-of-range double to int16_t is
        // undefined.
        o.samples.push_back(int16_t(std::clamp(std::trunc(double(f) * 32767.0), -32768.0, 32767.0)));
      }
    }
  }
  ov_clear(&vf);
  return o;
}

struct ToneCase {
  const char* file;
  int channels;
  int32_t rate;
};

class OggOracleTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(OggOracleTest, EqualsVorbisfileSampleForSample) {
  const ToneCase c = GetParam();
  const std::vector<uint8_t> bytes = readFixture(c.file);
  ASSERT_FALSE(bytes.empty());
  const Oracle oracle = decodeWithVorbisfile(bytes);
  ASSERT_EQ(oracle.channels, c.channels);
  // At least a quarter of a second of audio, so two nearly empty results cannot pass as equal.
  ASSERT_GT(oracle.samples.size(), size_t(c.rate) / 4);
  const size_t frameBytes = size_t(c.channels) * 2;
  // The mixer's request at this rate (1024 output frames plus one frame of look-ahead), a
  // request smaller than one packet, and one of a single frame.
  const size_t mixerRequest = size_t(1024.0f * (float(c.rate) / 22050.0f)) * frameBytes + frameBytes;
  // The output must not depend on how it is cut up: samples left over from one packet have to be
  // carried into the next request, down to one frame at a time.
  for (size_t request : {mixerRequest, size_t(1026) * frameBytes / 2, frameBytes}) {
    SCOPED_TRACE(request);
    Opened o = openSound(bytes);
    ASSERT_NE(dynamic_cast<oGG*>(o.reader.get()), nullptr);
    ASSERT_TRUE(o.opened);
    EXPECT_EQ(o.reader->getChannels(), c.channels);
    EXPECT_EQ(o.reader->getSampleRate(), c.rate);
    const std::vector<int16_t> got = decodeAll(*o.reader, *o.source, request);
    ASSERT_EQ(got.size(), oracle.samples.size());
    EXPECT_TRUE(got == oracle.samples);
    // The output buffer holds at most the request plus one packet's samples.
    EXPECT_LE(static_cast<oGG&>(*o.reader).getCapacity(), request + 4096 * frameBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, OggOracleTest,
                         ::testing::Values(ToneCase{"tone_mono_11025.ogg", 1, 11025},
                                           ToneCase{"tone_mono_22050.ogg", 1, 22050},
                                           ToneCase{"tone_mono_44100.ogg", 1, 44100},
                                           ToneCase{"tone_stereo_11025.ogg", 2, 11025},
                                           ToneCase{"tone_stereo_22050.ogg", 2, 22050},
                                           ToneCase{"tone_stereo_44100.ogg", 2, 44100},
                                           ToneCase{"full_scale.ogg", 1, 22050}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the extension and punctuation go: "tone_mono_11025.ogg"
                           // becomes "tonemono11025".
                           std::string name;
                           for (const char* p = info.param.file; *p && *p != '.'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST(OggReader, ConversionRule) {
  struct Case {
    float in;
    // The scale is 32767 for both signs, so -1.0 gives -32767 and -32768 is reached only by
    // clamping (-1.0001 gives -32770.3). Truncation is towards zero: -0.5 gives -16383.5 and then
    // -16383, and 0.99999 gives 32766.7 and then 32766.
    int16_t out;
  } cases[] = {{1.0f, 32767},   {-1.0f, -32767}, {0.0f, 0},        {0.5f, 16383},     {-0.5f, -16383},
               {1.5f, 32767},   {-1.5f, -32768}, {-1.0001f, -32768}, {1e30f, 32767}, {-1e30f, -32768},
               {0.99999f, 32766}, {-0.99999f, -32766}};
  for (const Case& c : cases) EXPECT_EQ(oGG::convertSample(c.in), c.out) << c.in;
}

// The full-scale square wave overshoots +-1.0 after coding: those samples clamp, and the
// decoded stream holds both limits.
TEST(OggReader, FullScaleClamps) {
  const std::vector<uint8_t> bytes = readFixture("full_scale.ogg");
  const Oracle oracle = decodeWithVorbisfile(bytes);
  Opened o = openSound(bytes);
  ASSERT_TRUE(o.opened);
  const std::vector<int16_t> got = decodeAll(*o.reader, *o.source, 4100);
  ASSERT_EQ(got.size(), oracle.floats.size());
  size_t above = 0, below = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (oracle.floats[i] >= 1.0f) {
      EXPECT_EQ(got[i], 32767) << i;
      ++above;
    }
    // Not simply f <= -1.0: values just below -1.0 still truncate to -32767, and the lower limit
    // starts at about -1.00003.
    if (oracle.floats[i] * 32767.0 <= -32768.0) {
      EXPECT_EQ(got[i], -32768) << i;
      ++below;
    }
  }
  // Proves that the fixture really overshoots on both sides; otherwise the loop above could pass
  // without checking anything.
  EXPECT_GT(above, 0u);
  EXPECT_GT(below, 0u);
}

TEST(OggReader, BrokenStreamsAreRefused) {
  struct Case {
    const char* file;
    const char* log;
  } cases[] = {{"broken_truncated.ogg", "ends inside the Vorbis headers"},
               {"broken_rate.ogg", "2147483647 Hz"},
               {"broken_3ch.ogg", "3 channels"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LogCapture log;
    Opened o = openSound(readFixture(c.file));
    // The reader type is chosen even for a stream that then fails to open, so the refusal comes
    // from the Ogg reader itself.
    EXPECT_NE(dynamic_cast<oGG*>(o.reader.get()), nullptr);
    EXPECT_FALSE(o.opened);
    EXPECT_TRUE(log.contains(c.log)) << log.debugger();
    // Loops remain and data is requested, yet a reader that failed to open must return nothing.
    int32_t loops = 2;
    size_t bytes = 4096;
    EXPECT_EQ(o.reader->fetch(*o.source, bytes, loops), nullptr);
  }
}

// A page damaged in the middle is skipped; the rest of the stream still decodes.
TEST(OggReader, DamagedPageIsSkipped) {
  const std::vector<int16_t> whole = decodeWithVorbisfile(readFixture("long_stereo_22050.ogg")).samples;
  Opened o = openSound(readFixture("damaged_middle.ogg"));
  ASSERT_TRUE(o.opened);
  const std::vector<int16_t> got = decodeAll(*o.reader, *o.source, 4100);
  // More than a third shows that decoding went on well past the intact fifth compared below; less
  // than the whole shows that the damaged page's samples were left out.
  EXPECT_GT(got.size(), whole.size() / 3);
  EXPECT_LT(got.size(), whole.size());
  // The part before the damage is intact.
  const size_t head = whole.size() / 5;
  // Must hold before std::equal, which would otherwise read past the end of the shorter vector.
  ASSERT_GE(got.size(), head);
  EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + head, got.begin()));
}

}  // namespace
