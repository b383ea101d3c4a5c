#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/audio/AudioMusicStreamer.h"
#include "engine/core/text/TavWString.h"

// Sequential access to the bytes of one sound file held in memory (a loaded data resource).
// The bytes are borrowed, never freed or written here; they must stay alive as long as the
// source and every decoder reading it.
class AudioMusicStreamer::MemorySource {
public:
  MemorySource(const uint8_t* bytes, size_t size) : m_pBytes(bytes), m_uSize(bytes ? size : 0), m_uPosition(0) {}

  // Copies min(count, size - position) bytes from the position and advances it.
  size_t read(void* destination, size_t count);
  void rewind() { m_uPosition = 0; }

  const uint8_t* getBytes() const { return m_pBytes; }
  size_t getSize() const { return m_uSize; }
  size_t getPosition() const { return m_uPosition; }

  // The file the bytes came from (its ResID), for the decoders' log lines; empty when unknown.
  void setName(const TavWString& name) { m_name = name; }
  const TavWString& getName() const { return m_name; }

private:
  const uint8_t* m_pBytes;
  size_t m_uSize;
  size_t m_uPosition;
  TavWString m_name;
};
