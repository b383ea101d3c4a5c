#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>

#include "engine/audio/StreamReader.h"

// The Ogg Vorbis decoder, on libogg and libvorbis's low-level synthesis interface. The source is
// read 4096 bytes at a time and decoded only as far as the current request needs (plus the rest
// of the packet that crossed it). Samples are converted as trunc(f x 32767) clamped to
// -32768..32767, so +1.0 gives 32767 and -1.0 gives -32767. The output buffer grows to the
// largest request plus one packet and is kept for the decoder's life, across loops.
//
// Corrupt pages and packets in the middle of a stream are skipped; a packet the synthesis
// rejects adds no samples. The first logical stream is decoded; pages of others are ignored.
class oGG : public AudioMusicStreamer::StreamReader {
public:
  static constexpr size_t kReadSize = 4096;

  oGG();
  ~oGG() override;
  void consume(size_t bytes) override;

  // The conversion of one decoded sample.
  static int16_t convertSample(float f) {
    double v = double(f) * 32767.0;
    v = v < 32767.0 ? v : 32767.0;    // NaN lands here too
    v = v > -32768.0 ? v : -32768.0;
    return int16_t(v);
  }

  size_t getCapacity() const { return m_uCapacity; }

protected:
  bool openStream(AudioMusicStreamer::MemorySource& source) override;
  void closeStream() override;
  bool decode(AudioMusicStreamer::MemorySource& source, size_t bytes) override;
  size_t available() const override { return m_uHeld; }
  const int16_t* samples() const override { return m_pOutput; }

private:
  // Reads the next kReadSize bytes of the source into the sync state; the count read.
  size_t readMore(AudioMusicStreamer::MemorySource& source);
  // Reads the three header packets; false (with a log line) when the stream cannot be decoded.
  bool readHeaders(AudioMusicStreamer::MemorySource& source);
  // Moves the decoded samples of the synthesis state into the output buffer; false when the
  // buffer cannot grow.
  bool drain(size_t request);
  bool reserve(size_t bytes);

  ogg_sync_state m_sync;
  ogg_stream_state m_stream;
  ogg_page m_page;            // the page whose packets are being decoded
  ogg_packet m_packet;
  vorbis_info m_info;
  vorbis_comment m_comment;
  vorbis_dsp_state m_dsp;
  vorbis_block m_block;
  bool m_bSyncInit, m_bStreamInit, m_bInfoInit, m_bCommentInit, m_bDspInit, m_bBlockInit;
  bool m_bEndOfStream;        // the last page has been taken, or the source is used up
  bool m_bPageIn;             // m_page is in the stream state and may hold more packets
  int16_t* m_pOutput;         // decoded interleaved samples
  size_t m_uHeld;             // bytes held in the output buffer
  size_t m_uCapacity;         // bytes the output buffer can hold
};
