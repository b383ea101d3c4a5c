#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/audio/MemorySource.h"
#include "engine/audio/StreamReader.h"
#include "platform/Output.h"
#include "tools/tavtool/Command.h"

// Engine log lines go to stderr only: standard output may be carrying the samples.
static void logToStderr(OutputChannel channel, const char* text, size_t length, void* /*user*/) {
  if (channel == OutputChannel::Debugger) std::fwrite(text, 1, length, stderr);
}

// tavtool pcm FILE OUT: decodes a sound file (WAVE or Ogg Vorbis, the decoder chosen by its
// first bytes as the game chooses it) and writes its samples as raw interleaved signed 16-bit
// little-endian PCM to OUT ("-" for standard output). The format goes to stderr as
// "CHANNELS channel(s), RATE Hz, FRAMES frames". A sound the decoders refuse fails with the
// decoder's reason.
static int runPcm(int argc, char** argv) {
  if (argc != 3) return tavtoolUsage(argv[0]);
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "tavtool pcm: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::vector<uint8_t> bytes;
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes.insert(bytes.end(), block, block + got);
  const bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  if (readFailed) {
    std::fprintf(stderr, "tavtool pcm: cannot read %s\n", argv[1]);
    return 1;
  }

  // The decoders' log lines say why a sound is refused.
  platformSetOutputMuted(true);
  platformSetOutputSink(logToStderr, nullptr);
  AudioMusicStreamer::MemorySource source(bytes.data(), bytes.size());
  std::unique_ptr<AudioMusicStreamer::StreamReader> reader(
      AudioMusicStreamer::StreamReader::createFor(bytes.data(), bytes.size()));
  if (!reader->open(source)) {
    std::fprintf(stderr, "tavtool pcm: %s is not a sound the game can play\n", argv[1]);
    return 1;
  }

  const bool toStdout = std::strcmp(argv[2], "-") == 0;
  FILE* out = toStdout ? stdout : std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "tavtool pcm: cannot create %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  const size_t frameBytes = size_t(reader->getChannels()) * 2;
  size_t total = 0;
  bool writeFailed = false;
  int32_t loops = 0;
  for (;;) {
    size_t request = 1024 * frameBytes;
    const int16_t* samples = reader->fetch(source, request, loops);
    if (!samples) break;
    if (std::fwrite(samples, 1, request, out) != request) {
      writeFailed = true;
      break;
    }
    reader->consume(request);
    total += request;
  }
  if (toStdout) writeFailed = std::fflush(out) != 0 || writeFailed;
  else writeFailed = std::fclose(out) != 0 || writeFailed;
  if (writeFailed) {
    std::fprintf(stderr, "tavtool pcm: write to %s failed\n", argv[2]);
    return 1;
  }
  std::fprintf(stderr, "%d channel(s), %d Hz, %zu frames\n", reader->getChannels(), reader->getSampleRate(),
               total / frameBytes);
  return 0;
}

TAVTOOL_COMMAND(pcm, "pcm FILE OUT  decode a WAVE or Ogg Vorbis sound to raw 16-bit PCM (OUT \"-\": stdout)", runPcm);
