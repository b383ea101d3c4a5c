// tavtool pcm: sounds decoded by the game's decoders, written as raw 16-bit PCM.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// Returns the whole file, unchanged by text conversion. The extra parentheses around the first
// iterator keep the line from being parsed as a function declaration.
std::string pcmBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kAudioFixtures = std::string(TAV_SOURCE_DIR) + "/tests/audio/fixtures/";

TEST(TavtoolPcm, WaveDecodesToItsDataChunk) {
  TempDir dir;
  const std::string wave = pcmBytes(kAudioFixtures + "mono_11025.wav");
  // Finds the tag of the data chunk; the expected samples are cut from the fixture itself instead
  // of being stored apart.
  const size_t data = wave.find("data");
  ASSERT_NE(data, std::string::npos);
  ToolResult r = runTavtool({"pcm", kAudioFixtures + "mono_11025.wav", dir.file("out.raw")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Adding 8 skips the four-byte tag and the four-byte length after it. The cut runs to the end of
  // the file, so the fixture must have no chunk behind its samples.
  EXPECT_EQ(pcmBytes(dir.file("out.raw")), wave.substr(data + 8));
  EXPECT_NE(r.err.find("1 channel(s), 11025 Hz, 2205 frames"), std::string::npos) << r.err;
  // To standard output: the samples alone, no log text.
  ToolResult toStdout = runTavtool({"pcm", kAudioFixtures + "mono_11025.wav", "-"});
  EXPECT_EQ(toStdout.exitCode, 0);
  EXPECT_EQ(toStdout.out, wave.substr(data + 8));
}

TEST(TavtoolPcm, OggDecodesToWholeFrames) {
  TempDir dir;
  ToolResult r = runTavtool({"pcm", kAudioFixtures + "tone_stereo_44100.ogg", dir.file("out.raw")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // 0.4 s at 44100 Hz, stereo.
  EXPECT_NE(r.err.find("2 channel(s), 44100 Hz, 17640 frames"), std::string::npos) << r.err;
  // A stereo frame of 16-bit samples takes 2 * 2 = 4 bytes, so the file holds 70560 bytes.
  EXPECT_EQ(pcmBytes(dir.file("out.raw")).size(), 17640u * 4);
}

TEST(TavtoolPcm, RefusedSoundsFailWithTheReason) {
  TempDir dir;
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {{"broken_8bit.wav", "8-bit samples refused"},
               {"riff_not_wave.wav", "Ogg sound refused"},
               {"broken_rate.ogg", "2147483647 Hz"}};
  // The reason must reach the error output while standard output stays empty, so a refused sound
  // never mixes text into a stream of samples.
  for (const Case& c : cases) {
    ToolResult r = runTavtool({"pcm", kAudioFixtures + c.file, dir.file("out.raw")});
    EXPECT_EQ(r.exitCode, 1) << c.file;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // An input that cannot be opened is a failed run, exit code 1; a call without the output
  // argument is a usage error, exit code 2.
  EXPECT_EQ(runTavtool({"pcm", kAudioFixtures + "no_such.ogg", dir.file("out.raw")}).exitCode, 1);
  EXPECT_EQ(runTavtool({"pcm", kAudioFixtures + "mono_11025.wav"}).exitCode, 2);
}

}  // namespace
