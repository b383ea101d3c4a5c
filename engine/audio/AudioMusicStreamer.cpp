#include "engine/audio/AudioMusicStreamer.h"

#include <cmath>
#include <cstring>
#include <sched.h>

#include "engine/audio/MemorySource.h"
#include "engine/audio/StreamReader.h"
#include "engine/core/memory/Memory.h"

namespace {

int16_t saturate(int32_t value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int16_t>(value);
}

// The source at the output rate: no interpolation. gain and step carry 8 fraction bits below
// Q15.
void mixExactMono(int32_t* __restrict acc, const int16_t* __restrict x, uint32_t n, int32_t gain, int32_t step) {
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t g = (gain + step * int32_t(i)) >> 8;
    const int32_t v = (int32_t(x[i]) * g) >> 15;
    acc[2 * i] += v;
    acc[2 * i + 1] += v;
  }
}

void mixExactStereo(int32_t* __restrict acc, const int16_t* __restrict x, uint32_t n, int32_t gain, int32_t step) {
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t g = (gain + step * int32_t(i)) >> 8;
    acc[2 * i] += (int32_t(x[2 * i]) * g) >> 15;
    acc[2 * i + 1] += (int32_t(x[2 * i + 1]) * g) >> 15;
  }
}

}  // namespace

float AudioMusicStreamer::clampVolume(float volume) {
  if (!(volume > 0.0f)) return 0.0f;  // NaN too
  return volume > 1.0f ? 1.0f : volume;
}

// ---------------------------------------------------------------------------------------------
// Stream

AudioMusicStreamer::Stream::Stream()
    : m_pSource(nullptr),
      m_fVolume(1.0f),
      m_fTargetVolume(1.0f),
      m_fRampRate(0.0f),
      m_bPaused(true),
      m_bStopping(false),
      m_iLoopCount(0),
      m_pDecoder(nullptr),
      m_dPosition(0.0) {}

void AudioMusicStreamer::Stream::setSource(MemorySource* source, int32_t loopCount) {
  release();
  m_pSource = source;
  m_iLoopCount = loopCount;
  m_dPosition = 0.0;
  if (!source) return;
  m_pDecoder = StreamReader::createFor(source->getBytes(), source->getSize());
  if (m_pDecoder) m_pDecoder->open(*source);  // a failed open is logged by the decoder
}

void AudioMusicStreamer::Stream::setVolume(float target, float rate) {
  m_fTargetVolume = clampVolume(target);
  m_fRampRate = std::isfinite(rate) ? rate : 0.0f;
  if (m_fRampRate <= 0.0f) m_fVolume = m_fTargetVolume;
}

void AudioMusicStreamer::Stream::release() {
  delete m_pDecoder;
  m_pDecoder = nullptr;
  delete m_pSource;
  m_pSource = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Mixer

AudioMusicStreamer::AudioMusicStreamer()
    : m_fOutputRate(kOutputRate),
      m_fMasterVolume(1.0f),
      m_bDeviceOpen(false),
      m_hDevice(nullptr),
      m_iNextBuffer(0),
      m_uAccumulated(0) {
  m_lock.create();
  std::memset(m_headers, 0, sizeof m_headers);
  std::memset(m_buffers, 0, sizeof m_buffers);
}

AudioMusicStreamer::~AudioMusicStreamer() {
  // Notifications stop matching first, so nothing is refilled any more; the queued buffers are
  // then handed back (reported done to a mixer that ignores them) and the device closed. A close
  // refused while a notification is being delivered is tried again.
  HWAVEOUT device = m_hDevice.exchange(nullptr, std::memory_order_acq_rel);
  if (device) {
    waveOutReset(device);
    while (waveOutClose(device) == WAVERR_STILLPLAYING) {
      waveOutBreakLoop(device);
      waveOutReset(device);
      sched_yield();
    }
  }
  // No notification can arrive now: the streams need no lock.
  for (StreamTable::Node* node = m_streams.begin(); node != m_streams.end(); node = m_streams.next(node)) {
    delete node->value;
    node->value = nullptr;
  }
  m_streams.clear();
}

void AudioMusicStreamer::openDevice() {
  m_bDeviceOpen = true;
  std::memset(m_headers, 0, sizeof m_headers);
  for (uint32_t i = 0; i < kBufferCount; ++i) {
    m_headers[i].lpData = reinterpret_cast<char*>(m_buffers[i]);
    m_headers[i].dwBufferLength = kBufferBytes;
  }
  WAVEFORMATEX format;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = static_cast<uint32_t>(m_fOutputRate);
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  HWAVEOUT device = nullptr;
  // A device that cannot be opened leaves the handle null: the streams are kept but never
  // advance (the layer logs why).
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<uintptr_t>(&AudioMusicStreamer::deviceCallback),
                  reinterpret_cast<uintptr_t>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    device = nullptr;
  }
  m_hDevice.store(device, std::memory_order_release);
  if (!device) return;
  // Prime: four buffers, mixed now under the lock the caller holds.
  for (uint32_t i = 0; i < kBufferCount; ++i) deviceCallback(device, WOM_DONE, reinterpret_cast<uintptr_t>(this), 0, 0);
}

bool AudioMusicStreamer::addStream(const TavWString& name, MemorySource* source, int32_t loopCount, float fadeInRate) {
  TavMutexLock lock(m_lock);
  Stream* stream;
  {
    SetHeap heap(kHeapAudio);
    stream = new (std::nothrow) Stream();
  }
  if (!stream) {
    delete source;
    return false;
  }
  stream->setSource(source, loopCount);
  stream->setVolume(0.0f, 0.0f);
  stream->setVolume(1.0f, fadeInRate);
  if (!m_bDeviceOpen) openDevice();

  StreamTable::Node* existing = m_streams.find(name);
  if (existing != m_streams.end()) {
    Stream* old = existing->value;
    delete stream;
    if (!old->m_bStopping) return false;  // a stream of that name is playing: left untouched
    // Played again while fading out: the fading stream comes back up where it is.
    old->m_bStopping = false;
    old->m_iLoopCount = loopCount;
    old->setVolume(1.0f, fadeInRate);
    return true;
  }
  SetHeap heap(kHeapAudio);
  if (m_streams.insert(stream, name) == m_streams.end()) {
    delete stream;
    return false;
  }
  return true;
}

void AudioMusicStreamer::removeStream(StreamTable::Node* node) {
  delete node->value;
  node->value = nullptr;
  m_streams.erase(node);
}

bool AudioMusicStreamer::stopStream(const TavWString& name, float rate) {
  TavMutexLock lock(m_lock);
  StreamTable::Node* node = m_streams.find(name);
  if (node == m_streams.end()) return false;
  if (rate > 0.0f && std::isfinite(rate)) {
    node->value->m_bStopping = true;
    node->value->setVolume(0.0f, rate);
  } else {
    removeStream(node);
  }
  return true;
}

bool AudioMusicStreamer::setStreamPlaying(const TavWString& name, bool play) {
  TavMutexLock lock(m_lock);
  StreamTable::Node* node = m_streams.find(name);
  if (node == m_streams.end()) return false;
  node->value->setPaused(!play);
  return true;
}

bool AudioMusicStreamer::fadeStream(const TavWString& name, float target, float rate) {
  TavMutexLock lock(m_lock);
  StreamTable::Node* node = m_streams.find(name);
  if (node == m_streams.end()) return false;
  node->value->setVolume(target, rate);
  return true;
}

void AudioMusicStreamer::pauseAll(bool paused) {
  TavMutexLock lock(m_lock);
  for (StreamTable::Node* node = m_streams.begin(); node != m_streams.end(); node = m_streams.next(node)) {
    node->value->setPaused(paused);
  }
}

void AudioMusicStreamer::setMasterVolume(float volume) {
  TavMutexLock lock(m_lock);
  m_fMasterVolume = clampVolume(volume);
}

float AudioMusicStreamer::getMasterVolume() {
  TavMutexLock lock(m_lock);
  return m_fMasterVolume;
}

bool AudioMusicStreamer::hasStream(const TavWString& name) {
  TavMutexLock lock(m_lock);
  return m_streams.find(name) != m_streams.end();
}

uint32_t AudioMusicStreamer::getStreamCount() {
  TavMutexLock lock(m_lock);
  return m_streams.size();
}

bool AudioMusicStreamer::getStreamState(const TavWString& name, float& volume, float& target, bool& paused,
                                        bool& stopping) {
  TavMutexLock lock(m_lock);
  StreamTable::Node* node = m_streams.find(name);
  if (node == m_streams.end()) return false;
  volume = node->value->m_fVolume;
  target = node->value->m_fTargetVolume;
  paused = node->value->m_bPaused;
  stopping = node->value->m_bStopping;
  return true;
}

void AudioMusicStreamer::deviceCallback(HWAVEOUT device, uint32_t message, uintptr_t instance, uintptr_t, uintptr_t) {
  if (message != WOM_DONE || !instance || !device) return;
  AudioMusicStreamer* mixer = reinterpret_cast<AudioMusicStreamer*>(instance);
  // A mixer being destroyed has cleared its handle: its late notifications are dropped.
  if (mixer->getDevice() != device) return;
  mixer->refillBuffer();
}

void AudioMusicStreamer::refillBuffer() {
  TavMutexLock lock(m_lock);
  HWAVEOUT device = getDevice();
  if (!device) return;
  WAVEHDR& header = m_headers[m_iNextBuffer];
  mix(m_buffers[m_iNextBuffer], kBufferFrames);
  header.dwFlags &= ~uint32_t(WHDR_DONE);
  waveOutPrepareHeader(device, &header, sizeof header);
  waveOutWrite(device, &header, sizeof header);
  m_iNextBuffer = (m_iNextBuffer + 1) % static_cast<int32_t>(kBufferCount);
}

bool AudioMusicStreamer::mix(int16_t* out, uint32_t count) {
  TavMutexLock lock(m_lock);
  if (count > kBufferFrames) {
    // Longer requests are mixed in buffer-sized pieces.
    for (uint32_t done = 0; done < count; done += kBufferFrames) {
      const uint32_t piece = count - done < kBufferFrames ? count - done : kBufferFrames;
      mix(out + size_t(done) * 2, piece);
    }
    return true;
  }
  m_uAccumulated = 0;
  StreamTable::Node* node = m_streams.begin();
  while (node != m_streams.end()) {
    StreamTable::Node* next = m_streams.next(node);
    Stream& stream = *node->value;
    if (stream.m_bStopping && stream.m_fVolume <= 0.0f) {
      removeStream(node);
    } else if (!stream.m_bPaused && !mixStream(stream, count)) {
      removeStream(node);
    }
    node = next;
  }
  const uint32_t samples = m_uAccumulated * 2;
  for (uint32_t i = 0; i < samples; ++i) out[i] = saturate(m_accumulator[i]);
  std::memset(out + samples, 0, (size_t(count) * 2 - samples) * sizeof(int16_t));
  return true;
}

bool AudioMusicStreamer::mixStream(Stream& stream, uint32_t count) {
  StreamReader* decoder = stream.m_pDecoder;
  if (!decoder || !stream.m_pSource) return false;
  const int32_t channels = decoder->getChannels();
  const bool usable = decoder->isOpen() && (channels == 1 || channels == 2) && decoder->getSampleRate() > 0;
  const size_t frameBytes = usable ? size_t(channels) * 2 : 4;
  const float ratio = usable ? static_cast<float>(decoder->getSampleRate()) / m_fOutputRate : 1.0f;
  const bool exact = ratio == 1.0f;
  const double start = exact ? 0.0 : stream.m_dPosition;

  // The source frames this buffer steps over, plus one of look-ahead for the interpolation.
  const size_t stepped = static_cast<size_t>(start + double(count) * double(ratio));
  size_t bytes = (stepped + 1) * frameBytes;
  const int16_t* x = decoder->fetch(*stream.m_pSource, bytes, stream.m_iLoopCount);
  if (!x || bytes < frameBytes) {
    if (x) decoder->consume(bytes);
    // End of the data: the stream goes once its loops have run out; at a loop boundary it
    // contributes nothing to this buffer.
    stream.m_dPosition = 0.0;
    return stream.m_iLoopCount != 0;
  }
  const size_t available = bytes / frameBytes;

  // Frames to mix: all of them, or those whose source position lies inside what came back.
  uint32_t n = count;
  bool shortRead = false;
  if (available < stepped + 1) {
    shortRead = true;
    const double fit = std::ceil((double(available) - start) / double(ratio));
    n = fit <= 0.0 ? 0 : (fit >= double(count) ? count : static_cast<uint32_t>(fit));
  }

  // Gain in Q15 (32768 = unity) and its per-frame step, both carried with 8 more fraction bits
  // so that a slow ramp keeps its slope; the ramp advances by the frames mixed. A ramp that
  // would pass its target within this buffer is steered to end exactly on it.
  const float startVolume = stream.m_fVolume;
  constexpr float kGainOne = 32768.0f * 256.0f;
  int32_t gain = static_cast<int32_t>(startVolume * kGainOne);
  int32_t step = 0;
  if (n > 0 && stream.m_fVolume != stream.m_fTargetVolume) {
    float d = stream.m_fRampRate / m_fOutputRate;
    const bool rising = stream.m_fVolume < stream.m_fTargetVolume;
    if (!rising) d = -d;
    step = static_cast<int32_t>(d * kGainOne);
    stream.m_fVolume += float(n) * d;
    if ((rising && stream.m_fVolume >= stream.m_fTargetVolume) ||
        (!rising && stream.m_fVolume <= stream.m_fTargetVolume)) {
      stream.m_fVolume = stream.m_fTargetVolume;
      const int32_t targetGain = static_cast<int32_t>(stream.m_fTargetVolume * kGainOne);
      step = (targetGain - gain) / static_cast<int32_t>(n);
      gain = targetGain - step * static_cast<int32_t>(n);
    }
  }
  const float master = m_fMasterVolume;
  gain = static_cast<int32_t>(float(gain) * master);
  step = static_cast<int32_t>(float(step) * master);

  int32_t* acc = m_accumulator;
  const bool first = m_uAccumulated == 0;
  if (first) std::memset(acc, 0, sizeof(int32_t) * 2 * count);
  if (exact) {
    if (channels == 1) {
      mixExactMono(acc, x, n, gain, step);
    } else {
      mixExactStereo(acc, x, n, gain, step);
    }
  } else {
    // Linear interpolation at start + i x ratio. Past the data, the last frame stands for its
    // successor: the frames that would need it are mixed by the careful loop at the end.
    const size_t last = available - 1;
    // The position runs in 32.32 fixed point.
    constexpr double kOne = 4294967296.0;
    constexpr float kFraction = float(1.0 / kOne);
    const uint64_t fixedStart = static_cast<uint64_t>(start * kOne);
    const uint64_t fixedStep = static_cast<uint64_t>(double(ratio) * kOne);
    uint32_t inside = n;
    while (inside > 0 && static_cast<size_t>((fixedStart + fixedStep * (inside - 1)) >> 32) + 1 > last) --inside;
    if (channels == 1) {
      uint64_t position = fixedStart;
      for (uint32_t i = 0; i < inside; ++i, gain += step, position += fixedStep) {
        const size_t k = static_cast<size_t>(position >> 32);
        const float f = float(static_cast<uint32_t>(position)) * kFraction;
        const int32_t s = static_cast<int32_t>(float(x[k]) + float(x[k + 1] - x[k]) * f);
        const int32_t v = (s * (gain >> 8)) >> 15;
        acc[2 * i] += v;
        acc[2 * i + 1] += v;
      }
    } else {
      uint64_t position = fixedStart;
      for (uint32_t i = 0; i < inside; ++i, gain += step, position += fixedStep) {
        const size_t k = static_cast<size_t>(position >> 32);
        const float f = float(static_cast<uint32_t>(position)) * kFraction;
        const int16_t* a0 = x + 2 * k;
        const int32_t l = static_cast<int32_t>(float(a0[0]) + float(a0[2] - a0[0]) * f);
        const int32_t r = static_cast<int32_t>(float(a0[1]) + float(a0[3] - a0[1]) * f);
        acc[2 * i] += (l * (gain >> 8)) >> 15;
        acc[2 * i + 1] += (r * (gain >> 8)) >> 15;
      }
    }
    for (uint32_t i = inside; i < n; ++i, gain += step) {
      const uint64_t position = fixedStart + fixedStep * i;
      size_t k = static_cast<size_t>(position >> 32);
      if (k > last) k = last;
      const size_t k1 = k < last ? k + 1 : last;
      const float f = float(static_cast<uint32_t>(position)) * kFraction;
      for (int32_t c = 0; c < 2; ++c) {
        const int32_t ch = channels == 2 ? c : 0;
        const int32_t a0 = x[size_t(channels) * k + size_t(ch)], a1 = x[size_t(channels) * k1 + size_t(ch)];
        const int32_t v = static_cast<int32_t>(float(a0) + float(a1 - a0) * f);
        acc[2 * i + uint32_t(c)] += (v * (gain >> 8)) >> 15;
      }
    }
  }
  if (first) {
    m_uAccumulated = count;  // the frames past n stay the zeros written above
  }

  // Advance by the frames stepped over; the fraction is carried to the next buffer. Data that
  // ran short is used up.
  if (shortRead) {
    decoder->consume(bytes);
    stream.m_dPosition = 0.0;
  } else {
    const double end = start + double(n) * double(ratio);
    size_t whole = static_cast<size_t>(end);
    if (whole > available) whole = available;
    decoder->consume(whole * frameBytes);
    stream.m_dPosition = exact ? 0.0 : end - double(static_cast<size_t>(end));
  }
  return true;
}
