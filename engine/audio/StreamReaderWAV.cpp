/*
 * Plays PCM WAVE data straight from the source's bytes. Opening walks the chunks from offset 12,
 * first to "fmt ", then on from there to "data", and stores the format and data range only when
 * both are accepted. decode then points a slice at m_uReadPosition, and consume advances the slice
 * and the position together. The source's own read position is not used; a loop restarts because
 * reopening sets m_uReadPosition to 0.
 */
#include "engine/audio/StreamReaderWAV.h"

#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/serial/ByteOrder.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kFmtSize = 16;
constexpr size_t kFmtExtensibleSize = 40;
// KSDATAFORMAT_SUBTYPE_PCM as stored: {00000001-0000-0010-8000-00aa00389b71}.
constexpr uint8_t kSubFormatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// One chunk of the walk.
struct Chunk {
  const uint8_t* id;        // 4 bytes
  const uint8_t* contents;  // the contents that exist in the data
  size_t declared;          // the size the header gives
  size_t present;           // min(declared, bytes that follow the header)
};

// The chunk at offset `at`, or false when its 8-byte header does not fit. Advances `at` past the
// chunk (contents padded to an even length), clamped to the end.
bool nextChunk(const uint8_t* bytes, size_t size, size_t& at, Chunk& chunk) {
  // The first test keeps size - at from wrapping around, as both are unsigned.
  if (at > size || size - at < 8) return false;
  chunk.id = bytes + at;
  chunk.declared = loadLE32(bytes + at + 4);
  chunk.contents = bytes + at + 8;
  const size_t room = size - at - 8;
  chunk.present = chunk.declared < room ? chunk.declared : room;
  const size_t padded = chunk.declared + (chunk.declared & 1);
  // A chunk at 12 declaring 5 bytes is padded to 6, so the next starts at 12 + 8 + 6 = 26. A
  // declared size beyond the data moves at to size, and the next call returns false.
  at = padded < room ? at + 8 + padded : size;
  return true;
}

}  // namespace

wAV::wAV()
    : m_pSampleData(nullptr), m_iBitsPerSample(0), m_uDataSize(0), m_pSlice(nullptr), m_uSliceLength(0),
      m_uReadPosition(0) {}

bool wAV::openStream(AudioMusicStreamer::MemorySource& source) {
  m_uSliceLength = 0;
  m_uReadPosition = 0;
  m_pSlice = nullptr;
  if (parseRiff(source.getBytes(), source.getSize())) return true;
  // parseRiff leaves these alone on failure, so the pointer and size of an earlier open would
  // remain.
  m_pSampleData = nullptr;
  m_uDataSize = 0;
  return false;
}

bool wAV::parseRiff(const uint8_t* bytes, size_t size) {
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    logMessage("ERROR: Audio: WAVE sound without a RIFF WAVE header refused");
    return false;
  }
  size_t at = 12;
  Chunk chunk;
  bool haveFormat = false;
  while (nextChunk(bytes, size, at, chunk)) {
    if (std::memcmp(chunk.id, "fmt ", 4) == 0) {
      haveFormat = true;
      break;
    }
  }
  if (!haveFormat) {
    logMessage("ERROR: Audio: WAVE sound without a \"fmt \" chunk refused");
    return false;
  }
  // present is tested, not declared, because the fields below are read from bytes that must exist.
  if (chunk.present < kFmtSize) {
    logMessage("ERROR: Audio: WAVE sound with a %zu-byte \"fmt \" chunk refused", chunk.present);
    return false;
  }
  const uint8_t* fmt = chunk.contents;
  const uint16_t tag = loadLE16(fmt);
  const bool pcm = tag == kFormatPcm ||
                   (tag == kFormatExtensible && chunk.present >= kFmtExtensibleSize &&
                    std::memcmp(fmt + 24, kSubFormatPcm, sizeof kSubFormatPcm) == 0);
  if (!pcm) {
    logMessage("ERROR: Audio: WAVE sound in format 0x%04X refused (PCM is played)", unsigned(tag));
    return false;
  }
  const int32_t channels = loadLE16(fmt + 2);
  const uint32_t rate = loadLE32(fmt + 4);
  const int32_t bits = loadLE16(fmt + 14);
  // Passing this check caps rate at 192000, so the cast to int32_t below loses nothing.
  if (!acceptFormat("WAVE", channels, bits, rate)) return false;

  bool haveData = false;
  // The walk continues after "fmt ", so a "data" chunk placed before it is not found.
  while (nextChunk(bytes, size, at, chunk)) {
    if (std::memcmp(chunk.id, "data", 4) == 0) {
      haveData = true;
      break;
    }
  }
  if (!haveData) {
    logMessage("ERROR: Audio: WAVE sound without a \"data\" chunk refused");
    return false;
  }
  if (chunk.present < chunk.declared) {
    logMessage("WARNING: Audio: WAVE \"data\" chunk of %zu bytes holds only %zu; the rest is not played",
               chunk.declared, chunk.present);
  }
  const size_t frameBytes = size_t(channels) * 2;
  m_iChannels = channels;
  m_iSampleRate = int32_t(rate);
  m_iBitsPerSample = bits;
  m_pSampleData = chunk.contents;
  // Drops a trailing partial frame: with 1003 bytes of stereo, frames are 4 bytes, 1003 % 4 = 3,
  // and 1000 are kept.
  m_uDataSize = chunk.present - chunk.present % frameBytes;
  return true;
}

bool wAV::decode(AudioMusicStreamer::MemorySource& /*source*/, size_t bytes) {
  // The slice starts where consumption stopped: bytes fetched but not consumed (the mixer's
  // look-ahead frame) come again with the next request.
  const size_t left = m_uDataSize - m_uReadPosition;
  // left cannot wrap, since consume never moves the position past the slice, which ends within the
  // data.
  m_uSliceLength = bytes < left ? bytes : left;
  m_pSlice = m_pSampleData + m_uReadPosition;
  return m_uSliceLength > 0;
}

void wAV::consume(size_t bytes) {
  if (bytes > m_uSliceLength) bytes = m_uSliceLength;
  m_pSlice += bytes;
  m_uSliceLength -= bytes;
  m_uReadPosition += bytes;
}
