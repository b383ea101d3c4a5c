/*
 * Chooses a decoder for a sound and runs the pass-by-pass cycle that both decoders share. fetch
 * asks the derived class's decode for bytes, trims the request to what came and hands out the
 * pointer; the caller then reports what it used through consume. When a pass runs dry, fetch
 * itself rewinds the source and reopens the decoder while loops remain, so looping needs no help
 * from the caller.
 */
#include "engine/audio/StreamReader.h"

#include <cstring>

#include "engine/audio/StreamReaderOGG.h"
#include "engine/audio/StreamReaderWAV.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"

using StreamReader = AudioMusicStreamer::StreamReader;

StreamReader* StreamReader::createFor(const uint8_t* bytes, size_t size) {
  const bool wave = bytes && size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0;
  if (wave) return new (kHeapAudio, 4) wAV();
  return new (kHeapAudio, 4) oGG();
}

bool StreamReader::open(MemorySource& source) {
  m_bOpen = openStream(source);
  m_bYielded = false;
  return m_bOpen;
}

const int16_t* StreamReader::fetch(MemorySource& source, size_t& bytes, int32_t& loopCount) {
  if (bytes == 0) return nullptr;  // an empty request is not the end of the data
  if (m_bOpen && decode(source, bytes)) {
    const size_t have = available();
    if (bytes > have) bytes = have;
    if (bytes > 0) {
      m_bYielded = true;
      return samples();
    }
  }
  if (!m_bYielded) {
    // Nothing came from this pass: another would give nothing either.
    if (m_bOpen) logMessage("ERROR: Audio: sound holds no samples - stopped");
    loopCount = 0;
    bytes = 0;
    return nullptr;
  }
  // 2 becomes 1 and reopens, 1 becomes 0 and stops, 0 stays 0; -1 becomes -2 and keeps moving away
  // from 0, so it reopens each time.
  if (loopCount != 0) {
    --loopCount;
    if (loopCount != 0) {
      closeStream();
      source.rewind();
      // If this fails, both flags are false and the next fetch sets loopCount to 0.
      open(source);
    }
  }
  bytes = 0;
  return nullptr;
}

bool StreamReader::acceptFormat(const char* kind, int32_t channels, int32_t bitsPerSample, int64_t sampleRate) {
  if (channels < 1 || channels > 2) {
    logMessage("ERROR: Audio: %s sound with %d channels refused (1 or 2 are played)", kind, channels);
    return false;
  }
  if (bitsPerSample != 16) {
    logMessage("ERROR: Audio: %s sound with %d-bit samples refused (16-bit are played)", kind, bitsPerSample);
    return false;
  }
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    logMessage("ERROR: Audio: %s sound at %lld Hz refused (%d to %d Hz are played)", kind,
               static_cast<long long>(sampleRate), kMinSampleRate, kMaxSampleRate);
    return false;
  }
  return true;
}
