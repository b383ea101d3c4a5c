/*
 * Decodes an MPEG-4 stream on a thread of its own and passes pictures to the caller's thread
 * through a ring of three buffers guarded by m_ringLock. Opening a source creates the library
 * decoder, runs the setup step on the caller's thread and then starts the decoding thread, which
 * repeats decodeStep(). That step is a state machine: set up, decode paced pictures, drain the
 * pictures the library holds back, end. Both the picture size and the total decoding work are
 * checked against the bytes of the stream. The thread must have ended before the library handle,
 * the source or the buffers are released, so every teardown begins with stop().
 */
#include "engine/graphics/movie/GxMoviePlayer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "engine/core/memory/Memory.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/files/IOFile.h"
#include "engine/graphics/movie/XvidStreamHeader.h"
#include "platform/Tick.h"

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif
#endif

namespace {
// Goes into the version field of each record handed to the library.
constexpr int32_t kXvidApiVersion = 0x010300;  // API 1.3.0
constexpr size_t kStackSize = 8192;
// Atomic because the decoding thread reads it in paceWait() while another thread may set it.
std::atomic<CXvidDecoder::SleepHook> g_sleepHook{nullptr};

// 16 x 16 blocks of a picture.
int64_t macroblocksOf(int32_t width, int32_t height) {
  // Each side is rounded up to whole blocks: 720 x 481 gives 45 * 31 = 1395. Widening before the
  // addition keeps even the largest int32_t side from overflowing.
  return ((static_cast<int64_t>(width) + 15) / 16) * ((static_cast<int64_t>(height) + 15) / 16);
}

// Whether the process runs under valgrind. There the library decodes with its plain C routines:
// its hand-written SIMD routines branch on coefficient blocks of its own stack that they only
// partly write, which valgrind reports, and the library ships without the symbols a suppression
// could name them by. The C routines read nothing unwritten, so under valgrind every
// uninitialised read inside the library is one of the bytes we hand it (the stream and its
// padding, the output buffers) and is reported.
bool underValgrind() {
#if defined(RUNNING_ON_VALGRIND)
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}
}  // namespace

// ---- GxMoviePlayer ----

GxMoviePlayer::GxMoviePlayer() : m_pThread(nullptr), m_speed(0.0f), m_bStop(false) {}

// Virtual calls no longer reach a derived class here, so a derived class must stop its thread in
// its own destructor, while its decodeStep() and members still exist.
GxMoviePlayer::~GxMoviePlayer() { GxMoviePlayer::stop(); }

uint32_t GxMoviePlayer::threadBody(void* argument) {
  GxMoviePlayer* player = static_cast<GxMoviePlayer*>(argument);
  // The step comes before the flag test, so one step runs even when a stop was requested before
  // the thread got going.
  while (player->decodeStep() && !player->m_bStop.load()) {
  }
  // The last use of the player on this thread: stop() waits for this release before it lets go of
  // the thread object.
  player->m_done.release();
  return 0;
}

void GxMoviePlayer::start() {
  if (m_pThread) return;
  m_pThread = new TavThread();
  if (!m_pThread->create(&GxMoviePlayer::threadBody, kStackSize, TavThread::kPriorityAboveNormal, this)) {
    TAV_LOG_AT("WARNING: GxMoviePlayer could not start its decoding thread");
    // A non-null m_pThread promises stop() that the body will release m_done. Left set after a
    // failed create, it would make stop() wait for ever.
    delete m_pThread;
    m_pThread = nullptr;
    return;
  }
  m_pThread->resume();
}

void GxMoviePlayer::requestStop() {
  // The flag goes first, so that a waiter woken by the release already sees it.
  m_bStop.store(true);
  m_wake.release();
}

void GxMoviePlayer::stop() {
  // Without a thread no stop is requested, so the stop() at the head of a first open leaves the
  // lasting stop flag clear for the thread started afterwards.
  if (!m_pThread) return;
  requestStop();
  m_done.wait();
  // The body has released the semaphore; let the thread itself end before it is forgotten, so
  // that no decoding thread outlives its player (at most a moment after its last step).
  while (!m_pThread->hasFinished()) std::this_thread::yield();
  delete m_pThread;
  m_pThread = nullptr;
}

// A release by setSpeed() also ends the wait early, with false as the result, so the caller has to
// work out afresh how long is left.
bool GxMoviePlayer::waitUnlessStopped(uint32_t ms) {
  if (m_bStop.load()) return true;
  m_wake.waitFor(ms);
  return m_bStop.load();
}

// ---- CXvidDecoder ----

void CXvidDecoder::setSleepHook(SleepHook hook) { g_sleepHook.store(hook); }

// State 4 is one decodeStep() does nothing in, and m_bFinished starts true, so a decoder that was
// never opened, or whose open failed, reports itself as finished.
CXvidDecoder::CXvidDecoder()
    : m_bytesPerPixel(4),
      m_colourSpace(kColourSpace),
      m_bUseProcessorFeatures(!underValgrind()),
      m_debugLevel(0),
      m_framesPerSecond(30.0f),
      m_pFile(nullptr),
      m_pReadBuffer(nullptr),
      m_pMemory(nullptr),
      m_memorySize(0),
      m_pRead(nullptr),
      m_frameBuffers{nullptr, nullptr, nullptr},
      m_retiredBuffers{nullptr, nullptr, nullptr},
      m_ringRead(0),
      m_ringCount(0),
      m_bNeedsFirstFill(true),
      m_bytesRemaining(0),
      m_bFinished(true),
      m_width(0),
      m_height(0),
      m_bSizeKnown(false),
      m_stride(0),
      m_headerWidth(0),
      m_headerHeight(0),
      m_fileBytesUnread(0),
      m_bLibraryHasPicture(false),
      m_timeIncrementBits(0),
      m_bOutputStopped(false),
      m_workShare(0),
      m_workSpent(0),
      m_state(4),
      m_frameCount(0),
      m_nextFrameTime(0.0f),
      m_playClock(0.0f),
      m_lastTick(0) {
  m_ringLock.create();
  // stop() tests m_create.handle, so the record has to be zeroed before anything can call it.
  clearRecords();
}

CXvidDecoder::~CXvidDecoder() {
  // Comes first because the decoding thread reads the buffers freed below, and because stop()
  // itself still clears the read buffer and closes the file.
  stop();
  delete m_pFile;
  m_pFile = nullptr;
  if (m_pReadBuffer) memoryFree(m_pReadBuffer);
  m_pReadBuffer = nullptr;
  if (m_pMemory) memoryFree(const_cast<uint8_t*>(m_pMemory));
  m_pMemory = nullptr;
  freeFrameBuffers();
}

// Zeroing the record also forgets the library handle, so a live handle must be destroyed before
// this is called.
void CXvidDecoder::clearRecords() {
  std::memset(&m_create, 0, sizeof(m_create));
  std::memset(&m_frame, 0, sizeof(m_frame));
  m_create.version = kXvidApiVersion;
  m_frame.version = kXvidApiVersion;
  m_frame.general = 0;
  m_frame.output.csp = m_colourSpace;
}

// Pixels handed out by getFrame() are freed here as well, so after a stop the caller must not read
// its last picture any more.
void CXvidDecoder::freeFrameBuffers() {
  TavMutexLock lock(m_ringLock);
  for (int i = 0; i < 3; ++i) {
    if (m_frameBuffers[i]) memoryFree(m_frameBuffers[i]);
    if (m_retiredBuffers[i]) memoryFree(m_retiredBuffers[i]);
    m_frameBuffers[i] = nullptr;
    m_retiredBuffers[i] = nullptr;
  }
}

// The library must be initialised before a decoder is created. The picture size stays 0 in the
// create record, since it is learned from the stream's headers.
bool CXvidDecoder::initDecoder() {
  xvid_gbl_init_t init;
  xvid_gbl_info_t info;
  std::memset(&init, 0, sizeof(init));
  std::memset(&m_create, 0, sizeof(m_create));
  std::memset(&info, 0, sizeof(info));
  m_create.version = kXvidApiVersion;
  info.version = kXvidApiVersion;
  xvid_global(nullptr, XVID_GBL_INFO, &info, nullptr);
  // The record was just zeroed, so this takes over the thread count the library reports.
  if (m_create.num_threads == 0) m_create.num_threads = info.num_threads;
  init.version = kXvidApiVersion;
  // Flags of 0 let the library detect the processor; the force flag with no feature beside it
  // leaves only the plain C routines.
  init.cpu_flags = m_bUseProcessorFeatures ? 0u : static_cast<unsigned>(XVID_CPU_FORCE);
  init.debug = m_debugLevel;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  return xvid_decore(nullptr, XVID_DEC_CREATE, &m_create, nullptr) == 0;
}

// The running movie is stopped even if the new path is then refused. Each failure leaves
// m_bFinished true, as stop() set it.
bool CXvidDecoder::openFile(const char* path) {
  stop();
  if (!path) return false;
  if (!m_pReadBuffer) {
    m_pReadBuffer = static_cast<uint8_t*>(memoryAllocate(kReadBufferSize + kStreamPadding, 4, kHeapCurrent));
    if (!m_pReadBuffer) return false;
    std::memset(m_pReadBuffer, 0, kReadBufferSize + kStreamPadding);
  }
  if (!m_pFile) m_pFile = new IOFile();
  if (!m_pFile->open(TavWString(path), kFileModeRead)) return false;
  if (m_pFile->getSize() <= 0) {
    TAV_LOG_AT("WARNING: CXvidDecoder: the movie %s is empty - refused", path);
    m_pFile->close();
    return false;
  }
  if (!initDecoder()) return false;
  m_state.store(0);
  // The setup step runs here, before the thread exists, so isFinished() is already false and the
  // play clock already started when the open returns.
  decodeStep();
  start();
  return true;
}

void CXvidDecoder::openMemory(const void* data, size_t size) {
  stop();
  if (m_pMemory) memoryFree(const_cast<uint8_t*>(m_pMemory));
  m_pMemory = nullptr;
  m_memorySize = 0;
  if (!data) return;
  if (size == 0) {
    TAV_LOG_AT("WARNING: CXvidDecoder: an empty movie stream - refused");
    return;
  }
  // Keeps the padded size below from wrapping round to a small allocation.
  if (size > SIZE_MAX - kStreamPadding) return;
  uint8_t* copy = static_cast<uint8_t*>(memoryAllocate(size + kStreamPadding, 16, kHeapCurrent));
  if (!copy) {
    TAV_LOG_AT("WARNING: CXvidDecoder: no memory for a movie stream of %zu bytes", size);
    return;
  }
  std::memcpy(copy, data, size);
  std::memset(copy + size, 0, kStreamPadding);
  m_pMemory = copy;
  m_memorySize = size;
  if (!initDecoder()) return;
  m_state.store(0);
  decodeStep();
  start();
}

void CXvidDecoder::stop() {
  // The thread may be inside a library call, so it has to end before the handle is destroyed and
  // the buffers go.
  GxMoviePlayer::stop();
  if (m_create.handle) xvid_decore(m_create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
  m_create.handle = nullptr;
  if (m_pFile && m_pFile->isOpen()) m_pFile->close();
  if (m_pReadBuffer) std::memset(m_pReadBuffer, 0, kReadBufferSize + kStreamPadding);
  // With the null read pointer and m_bNeedsFirstFill set again, refill() starts from the head of
  // the next source. The memory copy is kept until the next openMemory() or the destructor.
  m_pRead = nullptr;
  freeFrameBuffers();
  m_bFinished.store(true);
  m_width.store(0);
  m_height.store(0);
  m_bytesRemaining = 0;
  m_fileBytesUnread = 0;
  m_bNeedsFirstFill = true;
  m_bSizeKnown.store(false);
  m_stride.store(0);
  m_headerWidth = 0;
  m_headerHeight = 0;
  clearRecords();
}

// Gives the size the buffers were last made for: a later, smaller picture that fits them does not
// change it. The lock keeps width and height from being read in the middle of a resize.
bool CXvidDecoder::getMovieInfo(MovieInfo& info) {
  if (!m_bSizeKnown.load()) return false;
  TavMutexLock lock(m_ringLock);
  info.size.set(static_cast<float>(m_width.load()), static_cast<float>(m_height.load()));
  info.framesPerSecond = m_framesPerSecond.load();
  info.bytesPerPixel = m_bytesPerPixel;
  return true;
}

bool CXvidDecoder::getFrame(MovieFrame& frame) {
  TavMutexLock lock(m_ringLock);
  // The caller's previous picture is given up now: buffers retired by a resize can go.
  for (int i = 0; i < 3; ++i) {
    if (m_retiredBuffers[i]) memoryFree(m_retiredBuffers[i]);
    m_retiredBuffers[i] = nullptr;
  }
  if (m_ringCount < 1 || !m_frameBuffers[m_ringRead]) return false;
  // Skips to the newest picture but leaves it counted, so targetSlot() never picks the slot the
  // caller is reading. With read 0 and count 3 this ends at read 2 and count 1, and the next
  // target is slot 0. Without a new picture the same one is handed out again.
  while (m_ringCount > 1) {
    --m_ringCount;
    m_ringRead = (m_ringRead + 1) % 3;
  }
  const int32_t width = m_width.load();
  const int32_t height = m_height.load();
  const int32_t stride = m_stride.load();
  frame.size.set(static_cast<float>(width), static_cast<float>(height));
  frame.frameNumber = m_frameCount.load();
  frame.bytesPerPixel = m_bytesPerPixel;
  frame.pixels = m_frameBuffers[m_ringRead];
  // The stride is in pixels: a 640 x 480 picture has a stride of 1024 and 1024 * 480 * 4 = 1966080
  // bytes. The extra rows allocated for block rounding are not included.
  frame.byteSize = stride * height * m_bytesPerPixel;
  frame.stride = stride;
  return true;
}

// Milliseconds of play time, without moving the clock's base: a clock of 1000 with 40 ms elapsed
// at speed 0.5 reads 1020. The unsigned subtraction stays right when the tick counter wraps.
float CXvidDecoder::clockNow() const {
  const uint32_t elapsed = platformGetTickCount() - m_lastTick;
  return m_playClock + static_cast<float>(elapsed) * const_cast<CXvidDecoder*>(this)->getSpeed();
}

// Folds the time since the last tick into m_playClock and restarts the span from now, so that no
// time is counted twice.
void CXvidDecoder::advanceClock() {
  const uint32_t now = platformGetTickCount();
  const uint32_t elapsed = now - m_lastTick;
  m_playClock += static_cast<float>(elapsed) * getSpeed();
  m_lastTick = now;
}

void CXvidDecoder::paceWait() {
  for (;;) {
    // Cut to whole milliseconds before the comparison, so a picture due at 33.3 still waits while
    // the clock reads 33.9 and goes ahead at 34.
    const float clock = static_cast<float>(static_cast<int64_t>(clockNow()));
    if (!(m_nextFrameTime > clock) || isStopRequested()) return;
    // The play clock runs at the speed: its wait takes (difference / speed) real milliseconds.
    // At speed 0 the wait ends with a new speed or a stop.
    const float speed = getSpeed();
    // With a due time of 2000, a clock of 1900 and speed 2 this waits 50 ms. At speed 0 the clock
    // stands still, so the loop just repeats bounded waits.
    const float waitMs = (m_nextFrameTime - clock) / (speed > 0.0f ? speed : 1.0f);
    if (SleepHook hook = g_sleepHook.load()) {
      hook(waitMs * 0.001f);
    } else {
      waitUnlessStopped(static_cast<uint32_t>(waitMs));
    }
  }
}

// States: 0 sets up, 1 decodes one picture, 2 drains one held-back picture, 3 is the end. Only
// state 3 returns false and so ends the thread by itself.
bool CXvidDecoder::decodeStep() {
  switch (m_state.load()) {
    case 0: {
      m_bFinished.store(false);
      m_bOutputStopped = false;
      m_bLibraryHasPicture = false;
      m_timeIncrementBits = 0;
      const int64_t streamBytes = m_pFile && m_pFile->isOpen() ? m_pFile->getSize() : static_cast<int64_t>(m_memorySize);
      // A stream of 1000 bytes may ask for 1000 * 8 * 4 = 32000 macroblocks.
      m_workShare = std::max<int64_t>(streamBytes, 0) * 8 * kWorkPerStreamBit;
      m_workSpent = 0;
      m_bSizeKnown.store(false);
      m_frame.general = 0;
      m_frame.output.csp = m_colourSpace;
      m_state.store(1);
      m_framesPerSecond.store(30.0f);
      m_frameCount.store(0);
      m_nextFrameTime = 0.0f;
      m_playClock = 0.0f;
      m_lastTick = platformGetTickCount();
      TavMutexLock lock(m_ringLock);
      m_ringRead = 0;
      m_ringCount = 0;
      return true;
    }
    case 1:
      refill();
      // The first picture is due at time 0, so it is decoded at once, even at speed 0.
      paceWait();
      // True although nothing was decoded: threadBody() tests the stop flag right after the step.
      if (isStopRequested()) return true;
      if (!decodeFrame()) m_state.store(2);
      advanceClock();
      return true;
    case 2:
      if (!drainFrame()) m_state.store(3);
      advanceClock();
      return true;
    case 3:
      return false;
    default:
      return true;
  }
}

void CXvidDecoder::refill() {
  // An open file takes precedence over a memory copy that may be left from an earlier open.
  if (m_pFile && m_pFile->isOpen() && m_pReadBuffer) {
    if (m_bNeedsFirstFill) {
      const size_t got = m_pFile->read(kReadBufferSize, m_pReadBuffer);
      m_bytesRemaining = static_cast<int64_t>(got);
      m_fileBytesUnread = std::max<int64_t>(m_pFile->getSize() - static_cast<int64_t>(got), 0);
      m_pRead = m_pReadBuffer;
      m_bNeedsFirstFill = false;
      padReadBuffer();
      return;
    }
    // Refills only once more than half the buffer is used up. With the read pointer at 600000, the
    // last 448576 bytes move to the front and up to 600000 new ones follow them.
    if (m_pRead > m_pReadBuffer + kReadBufferSize / 2) {
      // Counts up to the end of the buffer, so new bytes join the valid ones directly as long as
      // earlier reads filled it.
      const size_t keep = static_cast<size_t>((m_pReadBuffer + kReadBufferSize) - m_pRead);
      if (keep > 0) std::memmove(m_pReadBuffer, m_pRead, keep);
      m_pRead = m_pReadBuffer;
      if (!m_pFile->isEOF()) {
        const size_t got = m_pFile->read(kReadBufferSize - keep, m_pReadBuffer + keep);
        m_bytesRemaining += static_cast<int64_t>(got);
        m_fileBytesUnread = std::max<int64_t>(m_fileBytesUnread - static_cast<int64_t>(got), 0);
      }
      // Needed even when nothing was read, because the move leaves old bytes behind the data.
      padReadBuffer();
    }
    return;
  }
  // The copy was padded in openMemory() and is read in place, so it needs no further fill.
  if (m_pMemory && m_bNeedsFirstFill) {
    m_pRead = m_pMemory;
    m_bytesRemaining = static_cast<int64_t>(m_memorySize);
    m_bNeedsFirstFill = false;
  }
}

void CXvidDecoder::padReadBuffer() {
  // The valid bytes run from the read pointer for the bytes remaining, which never pass the
  // buffer's 1 MB; the padding lies behind that.
  const int64_t remaining = m_bytesRemaining > 0 ? m_bytesRemaining : 0;
  std::memset(const_cast<uint8_t*>(m_pRead) + remaining, 0, kStreamPadding);
}

// Gives the slot behind the counted pictures. A full ring gives up its newest, not the one at the
// read index, which the caller may hold: read 1 and count 3 become count 2 and slot 0. The slot
// stays right while the library writes unlocked, since getFrame() raises the read index by as much
// as it lowers the count.
int32_t CXvidDecoder::targetSlot(bool& dropped) {
  TavMutexLock lock(m_ringLock);
  dropped = m_ringCount == 3;
  if (dropped) m_ringCount = 2;
  return (m_ringRead + m_ringCount) % 3;
}

// Makes the picture visible to getFrame(), so it is called only after the library has finished
// writing.
void CXvidDecoder::countPicture() {
  TavMutexLock lock(m_ringLock);
  if (m_ringCount < 3) ++m_ringCount;
}

bool CXvidDecoder::resizeFrameBuffers(int32_t width, int32_t height) {
  // The stride is the next power of two: 720 gives 1024, and 1024 stays. Sides reach here only
  // after acceptPictureSize(), so one buffer takes at most 2048 * 2048 * 4 bytes.
  int32_t stride = 1;
  while (stride < width) stride *= 2;
  // Rows rounded up to whole 16-pixel blocks, so that no output conversion reaches past the end.
  const size_t rows = (static_cast<size_t>(height) + 15) & ~static_cast<size_t>(15);
  const size_t bytes = static_cast<size_t>(stride) * rows * static_cast<size_t>(m_bytesPerPixel);
  TavMutexLock lock(m_ringLock);
  // The picture handed out last may still be read on the main thread until its next getFrame:
  // those buffers are retired and freed there; buffers never handed out since go at once.
  for (int i = 0; i < 3; ++i) {
    if (!m_frameBuffers[i]) continue;
    // getFrame() empties the retired slots, so one still in use means no picture was fetched since
    // the resize that filled it.
    if (!m_retiredBuffers[i]) {
      m_retiredBuffers[i] = m_frameBuffers[i];
    } else {
      memoryFree(m_frameBuffers[i]);
    }
    m_frameBuffers[i] = nullptr;
  }
  m_ringRead = 0;
  m_ringCount = 0;
  m_width.store(width);
  m_height.store(height);
  m_stride.store(stride);
  m_bSizeKnown.store(true);
  for (int i = 0; i < 3; ++i) {
    m_frameBuffers[i] = static_cast<uint8_t*>(memoryAllocate(bytes, 16, kHeapGraphics));
    // The new size is already published and some slots may be null. getFrame() refuses a null
    // slot, and decodeFrame() ends decoding on this result.
    if (!m_frameBuffers[i]) return false;
  }
  return true;
}

int64_t CXvidDecoder::streamBytesAhead() const {
  return std::max<int64_t>(m_bytesRemaining, 0) + m_fileBytesUnread;
}

bool CXvidDecoder::acceptPictureSize(int32_t width, int32_t height, int64_t streamBytes) const {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    TAV_LOG_AT("WARNING: CXvidDecoder: a stream header announces %d x %d pictures (1 to %d a side) - decoding stops",
               width, height, kMaxPictureSide);
    return false;
  }
  // A 1920 x 1080 picture has 120 * 68 = 8160 macroblocks and so needs at least 1020 bytes from
  // its header on.
  if (streamBytes * 8 < macroblocksOf(width, height) * kMinBitsPerMacroblock) {
    TAV_LOG_AT("WARNING: CXvidDecoder: a stream header announces %d x %d pictures, more than the %lld bytes from it on "
               "can hold - decoding stops",
               width, height, static_cast<long long>(streamBytes));
    return false;
  }
  return true;
}

bool CXvidDecoder::spendWork(int64_t work) {
  // Added even when it goes over the share, so every later call fails too.
  m_workSpent += work;
  if (m_workSpent <= m_workShare) return true;
  TAV_LOG_AT("WARNING: CXvidDecoder: the stream's pictures ask for more decoding than its %lld bytes carry - "
             "decoding stops",
             static_cast<long long>(m_workShare / (8 * kWorkPerStreamBit)));
  return false;
}

bool CXvidDecoder::nextHeaderAccepted() {
  XvidAnnouncedSize announced;
  const size_t length = m_bytesRemaining > 0 ? static_cast<size_t>(m_bytesRemaining) : 0;
  switch (lookAheadOfDecodeCall(m_pRead, length, !m_bLibraryHasPicture, m_timeIncrementBits, announced)) {
    case XvidCallMeets::kPicture:
      m_bLibraryHasPicture = true;
      return true;
    case XvidCallMeets::kPictureSize: {
      m_timeIncrementBits = announced.timeIncrementBits;  // decoding stops unless the library takes it
      // A repeated header of the size already accepted costs nothing and needs no new check.
      if (announced.width == m_headerWidth && announced.height == m_headerHeight) return true;
      if (!acceptPictureSize(announced.width, announced.height, streamBytesAhead())) return false;
      // The library's work for the new size must fit the stream's share too; it is spent when
      // the library reports the header.
      const int64_t work = kHeaderWorkPerMacroblock * macroblocksOf(announced.width, announced.height);
      // Work that fits is only compared here, since decodeFrame() spends it later and would
      // otherwise charge it twice. spendWork() is called only for work that does not fit, to log
      // the refusal.
      return m_workSpent + work <= m_workShare || spendWork(work);
    }
    case XvidCallMeets::kNothing:
      break;
  }
  return true;
}

// Calls the library until it gives a picture, fails, uses up the input or a stop is requested.
// False moves decodeStep() on to draining.
bool CXvidDecoder::decodeFrame() {
  bool result = true;
  xvid_dec_stats_t stats;
  do {
    // A delete does not wait for a run of bytes that gives no picture.
    if (isStopRequested()) break;
    const int64_t bytesAhead = streamBytesAhead();
    if (!nextHeaderAccepted()) {
      result = false;
      break;
    }
    m_frame.bitstream = const_cast<uint8_t*>(m_pRead);
    // The library takes an int length, so a longer memory stream is offered in pieces of at most
    // 0x7fffffff bytes.
    m_frame.length = static_cast<int>(m_bytesRemaining > 0x7fffffff ? 0x7fffffff : m_bytesRemaining);
    bool dropped = false;
    const int32_t slot = targetSlot(dropped);
    // Null until the first accepted header has brought buffers; the library then decodes without
    // output. No lock is needed for the pointer, as only this thread replaces the buffers while it
    // runs.
    uint8_t* target = m_bOutputStopped ? nullptr : m_frameBuffers[slot];
    m_frame.output.plane[0] = target;
    m_frame.output.stride[0] = m_stride.load() * m_bytesPerPixel;
    m_frame.output.csp = target ? m_colourSpace : XVID_CSP_NULL;
    std::memset(&stats, 0, sizeof(stats));
    stats.version = kXvidApiVersion;
    const int consumed = xvid_decore(m_create.handle, XVID_DEC_DECODE, &m_frame, &stats);
    // Picture types are positive; a header report is negative and "nothing" is 0.
    if (stats.type > 0) m_bLibraryHasPicture = true;
    if (stats.type == XVID_TYPE_VOL) {
      const int32_t width = stats.data.vol.width;
      const int32_t height = stats.data.vol.height;
      if (width != m_headerWidth || height != m_headerHeight) {
        if (!acceptPictureSize(width, height, bytesAhead)) {
          // The library already holds pictures of this size: none of them may reach the buffers.
          m_bOutputStopped = true;
          result = false;
        } else if (!spendWork(kHeaderWorkPerMacroblock * macroblocksOf(width, height))) {
          m_bOutputStopped = true;
          result = false;
        } else {
          // Recorded only once the size is accepted and paid for, as this is what later headers
          // are compared with and what each picture is charged by.
          m_headerWidth = width;
          m_headerHeight = height;
          // A picture that grows in either direction needs new buffers; one that fits keeps them.
          if (width > m_width.load() || height > m_height.load()) {
            if (!resizeFrameBuffers(width, height)) {
              TAV_LOG_AT("WARNING: CXvidDecoder could not allocate frame buffers of %d x %d", width, height);
              result = false;
            }
          }
        }
      }
    } else if (stats.type > 0 && !spendWork(macroblocksOf(m_headerWidth, m_headerHeight))) {
      // Not counted: decoding stops as at a decode error, and the drain outputs nothing more.
      m_bOutputStopped = true;
      result = false;
    } else if (stats.type > 0 && target) {
      const int32_t count = m_frameCount.load();
      const int32_t base = stats.data.vop.time_base;
      const int32_t increment = stats.data.vop.time_increment;
      if (count > 1 && base > 0 && increment > 0) {
        // A rate of 0 (no increment) or beyond any display would give no usable frame time:
        // the previous rate stays.
        const float rate = static_cast<float>(static_cast<int64_t>(increment) * count) / static_cast<float>(base);
        if (rate >= 1.0f && rate <= 240.0f) m_framesPerSecond.store(rate);
      }
      m_frameCount.store(count + 1);
      // Worked out from the whole count, not added up, so rounding does not build up: the 30th
      // picture at 30 per second sets the next due time to 1000 ms.
      m_nextFrameTime = static_cast<float>(count + 1) * 1000.0f / m_framesPerSecond.load();
      countPicture();
    } else if (dropped) {
      countPicture();  // no picture came: the newest one, given up for the target, still stands
    }
    if (consumed > 0) {
      m_pRead += consumed;
      m_bytesRemaining -= consumed;
    } else if (consumed < 0) {
      m_bFinished.store(true);
      m_bytesRemaining = 0;
      result = false;
    } else {
      // No progress was made, so another call would meet the same bytes again; decoding ends here
      // and draining takes over.
      m_bytesRemaining = 1;
      result = false;
    }
    if (!result) break;
    // One picture for each step, so that paceWait() runs between any two.
    if (stats.type > 0) break;
  } while (m_bytesRemaining > 1);
  // A call may report more bytes than were left; the count is put back to 0 and decoding ends.
  if (m_bytesRemaining < 0) {
    m_bytesRemaining = 0;
    result = false;
  }
  return result;
}

bool CXvidDecoder::drainFrame() {
  if (!m_create.handle) {
    m_bFinished.store(true);
    return false;
  }
  xvid_dec_stats_t stats;
  int consumed = 0;
  for (;;) {
    bool dropped = false;
    const int32_t slot = targetSlot(dropped);
    uint8_t* target = m_bOutputStopped ? nullptr : m_frameBuffers[slot];
    // No input and a length of -1 ask the library to flush the pictures it still holds back.
    m_frame.bitstream = nullptr;
    m_frame.length = -1;
    m_frame.output.plane[0] = target;
    m_frame.output.stride[0] = m_stride.load() * m_bytesPerPixel;
    m_frame.output.csp = target ? m_colourSpace : XVID_CSP_NULL;
    std::memset(&stats, 0, sizeof(stats));
    stats.version = kXvidApiVersion;
    consumed = xvid_decore(m_create.handle, XVID_DEC_DECODE, &m_frame, &stats);
    if ((stats.type > 0 && target) || dropped) countPicture();
    // A call that gives neither a picture nor an error is simply repeated.
    if (consumed < 0 || stats.type > 0) break;
  }
  if (consumed < 0) {
    // A negative result means that nothing is left to flush. Pictures already in the ring can
    // still be fetched.
    m_bFinished.store(true);
    xvid_decore(m_create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    // Cleared so that stop() does not destroy the decoder a second time.
    m_create.handle = nullptr;
    return false;
  }
  return true;
}

// The caller owns the decoder and never gets null; a failed open shows as isFinished() being true
// with no picture to fetch. The speed starts at 0, so pictures after the first wait for
// setSpeed().
CXvidDecoder* createMovieFromFile(const char* path) {
  CXvidDecoder* decoder = new CXvidDecoder();
  decoder->openFile(path);
  return decoder;
}

// Refused data likewise gives a decoder that reports itself as finished.
CXvidDecoder* createMovieFromMemory(const void* data, size_t size) {
  CXvidDecoder* decoder = new CXvidDecoder();
  decoder->openMemory(data, size);
  return decoder;
}
