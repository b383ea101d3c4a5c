#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/audio/AudioMusicStreamer.h"
#include "engine/audio/MemorySource.h"

// The decoder base: turns the bytes of a MemorySource into interleaved signed 16-bit samples
// on demand, one request at a time, and carries the sound's looping.
//
// Use: open once; then per mixer buffer fetch (at least the requested bytes when the data holds
// them), read the samples, consume the bytes used; what was fetched and not consumed comes again
// at the front of the next request. The request during which the data runs
// out yields nothing; if loops remain, the decoder has then rewound the source and reopened
// itself, and the next request starts from the beginning.
//
// Decoded sounds are checked before they are played: 1 or 2 channels, 16-bit samples, a rate
// from kMinSampleRate to kMaxSampleRate (the mixer sizes its requests by the rate). A sound that
// fails the check fails its open with a log line, and a decoder whose last open failed answers
// every fetch with nothing.
//
// A pass over the data that yields no sample (the open failed, or the data holds nothing to
// play) ends the looping at once: the loop count becomes 0 and the source is not opened again,
// so a damaged looping sound is dropped by its mixer after the one line its open wrote (or one
// line saying it holds no samples), instead of being reopened for every buffer.
class AudioMusicStreamer::StreamReader {
public:
  static constexpr int32_t kMinSampleRate = 1000;
  static constexpr int32_t kMaxSampleRate = 192000;

  // The decoder for these bytes: wAV when they begin with "RIFF" and bytes 8 to 11 are "WAVE",
  // oGG otherwise. Not opened yet. Allocated on the audio heap.
  static StreamReader* createFor(const uint8_t* bytes, size_t size);

  StreamReader() : m_iSampleRate(0), m_iChannels(0), m_bOpen(false), m_bYielded(false) {}
  virtual ~StreamReader() = default;
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Reads the headers and prepares decoding from the start of the data; false (with a log line)
  // for data this decoder cannot play.
  bool open(MemorySource& source);
  // Makes up to `bytes` bytes available. On return `bytes` is the number the pointer covers (at
  // most the request); null with 0 when nothing is available for this request. loopCount: 0 or
  // 1 play once, n plays n times, negative endlessly; decremented at each end of the data.
  const int16_t* fetch(MemorySource& source, size_t& bytes, int32_t& loopCount);
  // Drops that many bytes from the front of what fetch made available.
  virtual void consume(size_t bytes) = 0;

  int32_t getSampleRate() const { return m_iSampleRate; }
  int32_t getChannels() const { return m_iChannels; }
  bool isOpen() const { return m_bOpen; }

protected:
  virtual bool openStream(MemorySource& source) = 0;
  virtual void closeStream() = 0;
  // Tries to make `bytes` bytes available; true when some are.
  virtual bool decode(MemorySource& source, size_t bytes) = 0;
  virtual size_t available() const = 0;
  virtual const int16_t* samples() const = 0;

  // The check every decoder applies to its header; logs why a sound is refused.
  static bool acceptFormat(const char* kind, int32_t channels, int32_t bitsPerSample, int64_t sampleRate);

  int32_t m_iSampleRate;  // samples per second per channel
  int32_t m_iChannels;    // 1 or 2 (left first)

private:
  bool m_bOpen;     // the last open succeeded
  bool m_bYielded;  // samples came since the last open
};
