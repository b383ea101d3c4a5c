#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/audio/StreamReader.h"

// The RIFF WAVE decoder. Layout as read (little-endian):
//   0  "RIFF"   4  file size (not read)   8  "WAVE"
//   12 chunks: 4-byte identifier, 32-bit size, contents padded to an even length.
// "fmt " (at least 16 bytes): format tag (16-bit, offset 0), channels (16-bit, 2), sample rate
// (32-bit, 4), bits per sample (16-bit, 14); an extensible format (tag 0xFFFE, at least 40
// bytes) carries its sub-format GUID at offset 24. "data": the interleaved samples.
//
// Every field is checked against the data: a chunk walk stops at the end of the bytes, the
// "data" chunk is cut to the bytes that exist (and to whole frames), and only PCM (tag 1, or
// extensible with the PCM sub-format) with 16-bit samples, 1 or 2 channels and a playable rate
// opens. The samples are never copied: fetch hands out pointers into the source's bytes, which
// must therefore be 2-byte aligned (heap blocks are).
class wAV : public AudioMusicStreamer::StreamReader {
public:
  wAV();
  void consume(size_t bytes) override;

  size_t getDataSize() const { return m_uDataSize; }

protected:
  bool openStream(AudioMusicStreamer::MemorySource& source) override;
  void closeStream() override {}
  bool decode(AudioMusicStreamer::MemorySource& source, size_t bytes) override;
  size_t available() const override { return m_uSliceLength; }
  const int16_t* samples() const override { return reinterpret_cast<const int16_t*>(m_pSlice); }

private:
  // Finds "fmt " and "data" and checks the format; false (with a log line) when unusable.
  bool parseRiff(const uint8_t* bytes, size_t size);

  const uint8_t* m_pSampleData;  // first byte of the "data" chunk's contents
  int32_t m_iBitsPerSample;
  size_t m_uDataSize;            // bytes of whole frames in the "data" chunk
  const uint8_t* m_pSlice;       // the samples fetch made available
  size_t m_uSliceLength;         // their length in bytes
  size_t m_uReadPosition;        // bytes consumed from the start of the sample data
};
