#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/audio/MemorySource.h"
#include "engine/audio/StreamReader.h"
#include "platform/Output.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// Engine log lines go to stderr only: standard output may be carrying the samples.
static void logToStderr(OutputChannel channel, const char* text, size_t length, void* /*user*/) {
  if (channel == OutputChannel::Debugger) std::fwrite(text, 1, length, stderr);
}

// tavtool pcm FILE OUT: decodes a sound file (WAVE or Ogg Vorbis, the decoder chosen by its
// first bytes as the game chooses it) and writes its samples as raw interleaved signed 16-bit
// little-endian PCM to OUT ("-" for standard output). The format goes to stderr as
// "CHANNELS channel(s), RATE Hz, FRAMES frames". A sound the decoders refuse fails with the
// decoder's reason, and so does a sound that holds no samples. OUT is replaced whole or not at
// all (a kill in the middle leaves the old OUT), and an OUT that is FILE itself is refused (exit
// code 2).
static int runPcm(int argc, char** argv) {
  if (argc != 3) return tavtoolUsage(argv[0]);
  const char* in = argv[1];
  const char* outPath = argv[2];
  const bool toStdout = std::strcmp(outPath, "-") == 0;
  if (!toStdout && tavtoolOutputIsInput("pcm", in, outPath)) return 2;
  std::string bytes;
  if (!tavtoolReadRegularFile("pcm", in, bytes)) return 1;

  // The decoders' log lines say why a sound is refused.
  platformSetOutputMuted(true);
  platformSetOutputSink(logToStderr, nullptr);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  AudioMusicStreamer::MemorySource source(data, bytes.size());
  source.setName(TavWString(in));
  std::unique_ptr<AudioMusicStreamer::StreamReader> reader(AudioMusicStreamer::StreamReader::createFor(data, bytes.size()));
  if (!reader->open(source)) {
    std::fprintf(stderr, "tavtool pcm: %s is not a sound the game can play\n", in);
    return 1;
  }

  std::unique_ptr<AtomicOutput> file;
  if (!toStdout) {
    file.reset(new AtomicOutput("pcm", outPath));
    if (!file->good()) return 1;
  }
  const size_t frameBytes = size_t(reader->getChannels()) * 2;
  size_t total = 0;
  int32_t loops = 0;
  for (;;) {
    size_t request = 1024 * frameBytes;
    const int16_t* samples = reader->fetch(source, request, loops);
    if (!samples) break;
    if (file) {
      if (!file->write(samples, request)) return 1;
    } else if (std::fwrite(samples, 1, request, stdout) != request) {
      std::fprintf(stderr, "tavtool pcm: cannot write the samples to standard output\n");
      return 1;
    }
    reader->consume(request);
    total += request;
  }
  if (total == 0) {
    // The game stops such a sound at once ("sound holds no samples").
    std::fprintf(stderr, "tavtool pcm: %s holds no samples the game can play\n", in);
    return 1;
  }
  if (file ? !file->commit() : std::fflush(stdout) != 0) {
    if (!file) std::fprintf(stderr, "tavtool pcm: cannot write the samples to standard output\n");
    return 1;
  }
  std::fprintf(stderr, "%d channel(s), %d Hz, %zu frames\n", reader->getChannels(), reader->getSampleRate(),
               total / frameBytes);
  if (file) tavtoolReportWritten("pcm", outPath, total);
  return 0;
}

TAVTOOL_COMMAND(pcm, "pcm FILE OUT  decode a WAVE or Ogg Vorbis sound to raw 16-bit PCM (OUT \"-\": stdout)", runPcm);
