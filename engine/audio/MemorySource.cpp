/*
 * Hands out borrowed bytes in sequence; a request past the end is cut short, finally to 0.
 */
#include "engine/audio/MemorySource.h"

#include <cstring>

size_t AudioMusicStreamer::MemorySource::read(void* destination, size_t count) {
  const size_t left = m_uSize - m_uPosition;
  const size_t n = count < left ? count : left;
  if (n > 0) std::memcpy(destination, m_pBytes + m_uPosition, n);
  m_uPosition += n;
  return n;
}
