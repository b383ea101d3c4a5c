#pragma once
#include <xvid.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/math/Vector2D.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/threads/TavMutex.h"
#include "engine/core/threads/TavSemaphore.h"
#include "engine/core/threads/TavThread.h"

class IOFile;

struct MovieInfo {
  TavVector2D size;
  float framesPerSecond = 0.0f;
  int32_t bytesPerPixel = 0;
};

struct MovieFrame {
  TavVector2D size;
  int32_t frameNumber = 0;
  int32_t bytesPerPixel = 0;
  const uint8_t* pixels = nullptr;
  int32_t byteSize = 0;  // stride x height x bytes per pixel
  int32_t stride = 0;    // pixels
};

// A movie decoded on a thread of its own. The decoding thread runs decodeStep until it returns
// false or a stop is requested; the play clock runs at the speed the users set (0 stands still).
class GxMoviePlayer : public TavObject {
public:
  GxMoviePlayer();
  ~GxMoviePlayer() override;
  GxMoviePlayer(const GxMoviePlayer&) = delete;
  GxMoviePlayer& operator=(const GxMoviePlayer&) = delete;

  // CXvidDecoder keeps this name and class ID.
  TAV_CLASS_NAME(GxMoviePlayer)

  // Starts the decoding thread.
  void start() override;
  // Sets the stop flag (never cleared again) and wakes a paced wait.
  virtual void requestStop();
  virtual bool isFinished() { return true; }
  virtual bool getMovieInfo(MovieInfo& info) { (void)info; return false; }
  virtual bool getFrame(MovieFrame& frame) { (void)frame; return false; }
  // Also ends a paced wait, which then goes on at the new speed.
  virtual void setSpeed(float speed) {
    m_speed.store(speed);
    m_wake.release();
  }
  virtual float getSpeed() { return m_speed.load(); }
  // Requests a stop and waits for the decoding thread to end; nothing without a thread.
  virtual void stop();
  virtual bool decodeStep() { return false; }

  bool isStopRequested() const { return m_bStop.load(); }

protected:
  // Waits up to ms milliseconds or until a stop is requested; true when a stop was requested.
  bool waitUnlessStopped(uint32_t ms);

private:
  static uint32_t threadBody(void* argument);

  TavThread* m_pThread;
  TavSemaphore m_done;
  TavSemaphore m_wake;  // released by requestStop and setSpeed so that a paced wait ends at once
  std::atomic<float> m_speed;
  std::atomic<bool> m_bStop;
};

// The Xvid decoder: a raw MPEG-4 part 2 stream from a file (read in 1 MB chunks) or from memory,
// decoded into 32-bit RGBA pictures in a ring of three frame buffers.
//
// The library's bit reader loads whole 32-bit words and reads up to a few bytes past the length
// it is given. Every stream therefore reaches it with kStreamPadding zero bytes behind its end:
// the file buffer has them behind the last byte read, and a memory stream is decoded from a
// padded copy. An empty stream is refused.
//
// A movie costs what it can show. A stream header (a new picture size) is refused when a side
// is 0 or above kMaxPictureSide, or when the stream from the header on holds fewer bytes than one
// picture of that size needs (kMinBitsPerMacroblock for each 16 x 16 block); decoding then stops
// as at a failed allocation, with the pictures before it kept. The header is read ahead of the
// library (XvidStreamHeader.h), so the library never allocates its pictures for a refused size;
// a header it reaches that the look-ahead did not see is refused from its statistics, and nothing
// more is output. The decoding work is bounded by the stream's bytes as a whole: each picture
// costs its macroblocks, each new size kHeaderWorkPerMacroblock times its macroblocks (the
// library allocates and clears its pictures), and a stream may spend kWorkPerStreamBit for each
// of its bits; pictures that carry less than that ("not coded" ones, which repeat the last
// picture from a few bytes, or sizes going back and forth) stop decoding as a decode error does
// once the stream has spent its share. A stop request is seen between two library calls, also
// while one decoding step goes through a long run of bytes that give no picture.
class CXvidDecoder : public GxMoviePlayer {
public:
  static constexpr size_t kReadBufferSize = 1048576;
  // Zero bytes behind the end of every stream the library reads.
  static constexpr size_t kStreamPadding = 16;
  // The largest picture side a stream header may announce (no texture is larger): the three
  // frame buffers then hold at most 48 MB, and one library call on the largest picture ends
  // within a few tens of milliseconds, so a delete is never kept waiting long.
  static constexpr int32_t kMaxPictureSide = 2048;
  // The fewest bits a coded picture spends on one 16 x 16 macroblock: a predicted picture whose
  // every block is "not coded" (an intra-coded one, which a stream must show first, spends more).
  static constexpr int64_t kMinBitsPerMacroblock = 1;
  // The decoding work a stream may ask for, in macroblocks, for each bit it holds: a predicted
  // picture spends at least one bit a macroblock, and two bidirectional pictures after it may
  // spend none.
  static constexpr int64_t kWorkPerStreamBit = 4;
  static constexpr int64_t kHeaderWorkPerMacroblock = 4;
  static constexpr int32_t kColourSpace = XVID_CSP_RGBA;

  // Test seam: while set, the paced wait calls it with the wait in seconds in place of sleeping
  // (a test advances its manual clock there). Null restores the real wait.
  using SleepHook = void (*)(float seconds);
  static void setSleepHook(SleepHook hook);

  CXvidDecoder();
  ~CXvidDecoder() override;

  bool openFile(const char* path);
  // Decodes a padded copy of the bytes, which need not outlive the call. Empty data is refused
  // with a log line.
  void openMemory(const void* data, size_t size);

  bool isFinished() override { return m_bFinished.load(); }
  bool getMovieInfo(MovieInfo& info) override;
  bool getFrame(MovieFrame& frame) override;
  void stop() override;
  bool decodeStep() override;

  int32_t getState() const { return m_state.load(); }
  int32_t getFrameCount() const { return m_frameCount.load(); }

private:
  bool initDecoder();
  void refill();
  bool decodeFrame();
  bool drainFrame();
  void advanceClock();
  float clockNow() const;
  void clearRecords();
  void freeFrameBuffers();
  // Zeroes the padding behind the last valid byte of the file buffer.
  void padReadBuffer();
  // Makes the three buffers fit width x height; false when an allocation failed.
  bool resizeFrameBuffers(int32_t width, int32_t height);
  // Bytes of the stream from the read pointer to its end (the file's unread part included).
  int64_t streamBytesAhead() const;
  // Whether a stream header's size may be decoded with streamBytes from the header on; a
  // refusal is logged.
  bool acceptPictureSize(int32_t width, int32_t height, int64_t streamBytes) const;
  // The look-ahead: false when the next library call would take a size that is refused.
  bool nextHeaderAccepted();
  // Spends work (macroblocks) from the stream's share; false, with a log line, when that is more
  // than the share holds.
  bool spendWork(int64_t work);
  // The slot the next picture goes to; dropped tells that a full ring gave up its newest picture.
  int32_t targetSlot(bool& dropped);
  void countPicture();
  void paceWait();

  xvid_dec_create_t m_create;
  xvid_dec_frame_t m_frame;
  int32_t m_bytesPerPixel;
  int32_t m_colourSpace;
  bool m_bUseProcessorFeatures;
  int32_t m_debugLevel;
  std::atomic<float> m_framesPerSecond;
  IOFile* m_pFile;
  uint8_t* m_pReadBuffer;
  const uint8_t* m_pMemory;  // the padded copy of a memory stream, owned
  size_t m_memorySize;
  const uint8_t* m_pRead;
  TavSystemMutex m_ringLock;
  uint8_t* m_frameBuffers[3];
  uint8_t* m_retiredBuffers[3];  // replaced by a resize, freed at the next getFrame
  int32_t m_ringRead;   // under the ring lock
  int32_t m_ringCount;  // under the ring lock
  bool m_bNeedsFirstFill;
  int64_t m_bytesRemaining;
  std::atomic<bool> m_bFinished;
  std::atomic<int32_t> m_width;
  std::atomic<int32_t> m_height;
  std::atomic<bool> m_bSizeKnown;
  std::atomic<int32_t> m_stride;
  int32_t m_headerWidth;    // the picture size the library holds from the last accepted header
  int32_t m_headerHeight;
  int64_t m_fileBytesUnread;  // bytes of a file source not yet in the read buffer
  bool m_bLibraryHasPicture;  // the library has decoded a picture (maybe held back)
  int32_t m_timeIncrementBits;  // of picture headers under the library's layer, as last read ahead
  bool m_bOutputStopped;  // the library took a refused size or work: nothing more is output
  int64_t m_workShare;  // macroblocks of decoding the whole stream may ask for
  int64_t m_workSpent;
  std::atomic<int32_t> m_state;
  std::atomic<int32_t> m_frameCount;
  float m_nextFrameTime;
  float m_playClock;
  uint32_t m_lastTick;
};

// A decoder opened on a file (mounted archives first, then native files) or on a copy of memory
// that stays the caller's. The decoder is returned whatever the open gave.
CXvidDecoder* createMovieFromFile(const char* path);
CXvidDecoder* createMovieFromMemory(const void* data, size_t size);
