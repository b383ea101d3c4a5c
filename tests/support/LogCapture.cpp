/*
 * Takes over the platform's output sink for the object's lifetime, appends each text to its
 * channel's buffer, then hands back the sink and mute setting it found. Nested captures must
 * therefore end in reverse order. One mutex guards the buffers between writers and readers.
 */
#include "tests/support/LogCapture.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

struct LogCapture::Impl {
  static constexpr size_t kCapacity = 4u << 20;
  std::mutex mutex;
  char* buffers[3];
  size_t lengths[3] = {0, 0, 0};
};

LogCapture::LogCapture(bool mute)
    : m_impl(static_cast<Impl*>(std::malloc(sizeof(Impl)))),
      m_previousSink(platformGetOutputSink(&m_previousUser)),
      m_previousMuted(platformIsOutputMuted()) {
  // malloc gives raw memory, so the mutex and the zero lengths are constructed in place.
  new (m_impl) Impl();
  for (auto& b : m_impl->buffers) b = static_cast<char*>(std::malloc(Impl::kCapacity));
  platformSetOutputSink(&LogCapture::sink, m_impl);
  platformSetOutputMuted(mute);
}

LogCapture::~LogCapture() {
  platformSetOutputSink(m_previousSink, m_previousUser);
  platformSetOutputMuted(m_previousMuted);
  for (auto& b : m_impl->buffers) std::free(b);
  m_impl->~Impl();
  std::free(m_impl);
}

void LogCapture::sink(OutputChannel channel, const char* text, size_t length, void* user) {
  Impl* impl = static_cast<Impl*>(user);
  std::lock_guard<std::mutex> lock(impl->mutex);
  int c = static_cast<int>(channel);
  size_t room = Impl::kCapacity - impl->lengths[c];
  // A full channel drops the excess: with 4194300 bytes held, a 10-byte text keeps its first 4.
  size_t n = length < room ? length : room;
  std::memcpy(impl->buffers[c] + impl->lengths[c], text, n);
  impl->lengths[c] += n;
}

std::string LogCapture::text(OutputChannel channel) const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  int c = static_cast<int>(channel);
  return std::string(m_impl->buffers[c], m_impl->lengths[c]);
}

// Holds no lock itself, because text() locks the non-recursive mutex on each call.
bool LogCapture::contains(const std::string& needle) const {
  return debugger().find(needle) != std::string::npos || stdOut().find(needle) != std::string::npos ||
         messageBoxes().find(needle) != std::string::npos;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  for (auto& l : m_impl->lengths) l = 0;
}
