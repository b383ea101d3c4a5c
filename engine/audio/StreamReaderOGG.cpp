/*
 * Decodes Ogg Vorbis data into 16-bit samples by pulling pages from the sync state, packets from
 * the stream state and floats from the synthesis state. openStream reads the three headers and
 * leaves the last header page in place; decode goes on from that page, calling drain after each
 * packet, until the request is covered or the data ends. Samples wait in m_pOutput, counted in
 * bytes by m_uHeld, until consume drops them. Each library state has a flag set right after its
 * init, so closeStream can undo a half-finished open.
 */
#include "engine/audio/StreamReaderOGG.h"

#include <cstdint>
#include <cstring>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {

// "ERROR: Audio: Ogg sound refused: WHY", with the file's name when the source knows it.
void logRefusal(const AudioMusicStreamer::MemorySource& source, const char* why) {
  if (source.getName().isEmptyString()) {
    logMessage("ERROR: Audio: Ogg sound refused: %s", why);
  } else {
    logMessage("ERROR: Audio: Ogg sound refused: %s (file \"%s\")", why, TavWStringToChar(source.getName()).c_str());
  }
}

}  // namespace

// The library structures are left unset here; the flags tell which of them hold something to
// clear.
oGG::oGG()
    : m_bSyncInit(false), m_bStreamInit(false), m_bInfoInit(false), m_bCommentInit(false), m_bDspInit(false),
      m_bBlockInit(false), m_bEndOfStream(false), m_bPageIn(false), m_pOutput(nullptr), m_uHeld(0), m_uCapacity(0) {
  std::memset(&m_page, 0, sizeof m_page);
  std::memset(&m_packet, 0, sizeof m_packet);
}

oGG::~oGG() {
  closeStream();
  if (m_pOutput) memoryFree(m_pOutput);
}

void oGG::closeStream() {
  // vorbis_dsp_clear still reads the info it was set up with, so the info is cleared after it.
  // Resetting the flags at the end makes a second call do nothing, as when a failed openStream is
  // followed by the destructor.
  if (m_bBlockInit) vorbis_block_clear(&m_block);
  if (m_bStreamInit) ogg_stream_clear(&m_stream);
  if (m_bDspInit) vorbis_dsp_clear(&m_dsp);
  if (m_bCommentInit) vorbis_comment_clear(&m_comment);
  if (m_bInfoInit) vorbis_info_clear(&m_info);
  if (m_bSyncInit) ogg_sync_clear(&m_sync);
  m_bSyncInit = m_bStreamInit = m_bInfoInit = m_bCommentInit = m_bDspInit = m_bBlockInit = false;
  m_bPageIn = false;
}

size_t oGG::readMore(AudioMusicStreamer::MemorySource& source) {
  char* area = ogg_sync_buffer(&m_sync, long(kReadSize));
  if (!area) return 0;
  const size_t got = source.read(area, kReadSize);
  ogg_sync_wrote(&m_sync, long(got));
  return got;
}

bool oGG::openStream(AudioMusicStreamer::MemorySource& source) {
  closeStream();
  m_uHeld = 0;
  m_bEndOfStream = false;
  if (readHeaders(source)) return true;
  closeStream();
  return false;
}

bool oGG::readHeaders(AudioMusicStreamer::MemorySource& source) {
  ogg_sync_init(&m_sync);
  m_bSyncInit = true;

  // The first page carries the identification header alone.
  readMore(source);
  // One read of 4096 bytes has to hold this whole page; unlike the loop below, nothing more is
  // read for it.
  if (ogg_sync_pageout(&m_sync, &m_page) != 1) {
    logRefusal(source, "no Ogg page at the start");
    return false;
  }
  ogg_stream_init(&m_stream, ogg_page_serialno(&m_page));
  m_bStreamInit = true;
  vorbis_info_init(&m_info);
  m_bInfoInit = true;
  vorbis_comment_init(&m_comment);
  m_bCommentInit = true;
  if (ogg_stream_pagein(&m_stream, &m_page) < 0 || ogg_stream_packetout(&m_stream, &m_packet) != 1 ||
      vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0) {
    logRefusal(source, "no Vorbis identification header");
    return false;
  }

  // The comment and setup headers follow, on as many pages as they need.
  int headers = 1;
  while (headers < 3) {
    // 1 is a page, 0 asks for more data, and a negative result means bytes were skipped to find a
    // page, so the loop just tries again.
    const int pageResult = ogg_sync_pageout(&m_sync, &m_page);
    if (pageResult == 1) {
      // Pages of another logical stream are not ours.
      if (ogg_page_serialno(&m_page) != m_stream.serialno) continue;
      if (ogg_stream_pagein(&m_stream, &m_page) < 0) {
        logRefusal(source, "bad header page");
        return false;
      }
      while (headers < 3) {
        const int packetResult = ogg_stream_packetout(&m_stream, &m_packet);
        if (packetResult == 0) break;
        if (packetResult < 0 || vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0) {
          logRefusal(source, "bad Vorbis header");
          return false;
        }
        ++headers;
      }
    } else if (pageResult == 0 && readMore(source) == 0) {
      logRefusal(source, "the data ends inside the Vorbis headers");
      return false;
    }
  }

  if (!acceptFormat("Ogg", m_info.channels, 16, m_info.rate)) return false;
  m_iChannels = m_info.channels;
  m_iSampleRate = int32_t(m_info.rate);
  // The comments are not kept.
  vorbis_comment_clear(&m_comment);
  // Keeps closeStream from clearing them a second time.
  m_bCommentInit = false;
  if (vorbis_synthesis_init(&m_dsp, &m_info) != 0) {
    logRefusal(source, "the Vorbis setup cannot be used");
    return false;
  }
  m_bDspInit = true;
  vorbis_block_init(&m_dsp, &m_block);
  m_bBlockInit = true;
  // The last header page may hold the first audio packets: decoding starts with it.
  m_bPageIn = true;
  return true;
}

bool oGG::reserve(size_t bytes) {
  if (bytes <= m_uCapacity) return true;
  int16_t* grown = static_cast<int16_t*>(memoryAllocate(bytes, 16, kHeapAudio));
  if (!grown) {
    logMessage("ERROR: Audio: no memory for %zu bytes of decoded Ogg samples", bytes);
    return false;
  }
  if (m_uHeld > 0) std::memcpy(grown, m_pOutput, m_uHeld);
  if (m_pOutput) memoryFree(m_pOutput);
  m_pOutput = grown;
  m_uCapacity = bytes;
  return true;
}

bool oGG::drain(size_t request) {
  float** pcm = nullptr;
  int count;
  const size_t channels = size_t(m_iChannels);
  const size_t frameBytes = channels * 2;
  while ((count = vorbis_synthesis_pcmout(&m_dsp, &pcm)) > 0) {
    const size_t frames = size_t(count);
    size_t needed = frames * frameBytes + m_uHeld;
    // Growing straight to the request saves a reallocation for each packet on the way there. 576
    // stereo frames with 100 bytes held need 576 x 4 + 100 = 2404 bytes; for a request of 4096 the
    // buffer is made 4096.
    if (needed < request) needed = request;
    if (!reserve(needed)) return false;
    int16_t* out = m_pOutput + m_uHeld / 2;
    if (channels == 1) {
      const float* in = pcm[0];
      for (size_t j = 0; j < frames; ++j) out[j] = convertSample(in[j]);
    } else {
      const float* left = pcm[0];
      const float* right = pcm[1];
      for (size_t j = 0; j < frames; ++j) {
        out[2 * j] = convertSample(left[j]);
        out[2 * j + 1] = convertSample(right[j]);
      }
    }
    m_uHeld += frames * frameBytes;
    // Marks the frames as taken; otherwise vorbis_synthesis_pcmout would return the same ones
    // again and the loop would not end.
    vorbis_synthesis_read(&m_dsp, count);
  }
  return true;
}

bool oGG::decode(AudioMusicStreamer::MemorySource& source, size_t bytes) {
  // What is held from the last packet may already cover the request.
  if (m_uHeld >= bytes) return true;
  for (;;) {
    // The packets of the current page, each decoded and drained; return as soon as the
    // request is met (the next call goes on with the next packet).
    if (m_bPageIn) {
      int packetResult;
      while ((packetResult = ogg_stream_packetout(&m_stream, &m_packet)) != 0) {
        if (packetResult < 0) continue;  // a hole in the data
        // Blocks are overlapped with the one before, so the first audio packet gives no samples
        // and drain finds nothing yet.
        if (vorbis_synthesis(&m_block, &m_packet) == 0) vorbis_synthesis_blockin(&m_dsp, &m_block);
        if (!drain(bytes)) {
          // The buffer could not grow: the pass ends here, but what is already held is still
          // handed out.
          m_bEndOfStream = true;
          m_bPageIn = false;
          return m_uHeld > 0;
        }
        if (m_uHeld >= bytes) return true;
      }
      m_bPageIn = false;
      // m_page points into the sync buffer, which readMore may move, so nothing may be read while
      // m_bPageIn is set.
      if (ogg_page_eos(&m_page)) m_bEndOfStream = true;
    }
    // The last request served in a pass may get fewer bytes than it asked for; fetch trims it.
    if (m_bEndOfStream) return m_uHeld > 0;

    const int pageResult = ogg_sync_pageout(&m_sync, &m_page);
    if (pageResult == 1) {
      if (ogg_page_serialno(&m_page) == m_stream.serialno && ogg_stream_pagein(&m_stream, &m_page) == 0)
        m_bPageIn = true;
    } else if (pageResult == 0 && readMore(source) == 0) {
      m_bEndOfStream = true;
    }
  }
}

void oGG::consume(size_t bytes) {
  if (bytes > m_uHeld) bytes = m_uHeld;
  m_uHeld -= bytes;
  // The two ranges can overlap, hence memmove; the cast makes the offset count bytes, not samples.
  if (m_uHeld > 0) std::memmove(m_pOutput, reinterpret_cast<uint8_t*>(m_pOutput) + bytes, m_uHeld);
}
