/*
 * Plays a movie held in memory into a texture. The constructor reads the file and enters the
 * texture in a process-wide list, which reuploadAll walks. A use count decides how long the player
 * lives: startMovie creates it for the first user and stopMovie deletes it with the last. In
 * between, updateFrame asks the player for a frame, and convertMovieFrame writes a new one into
 * the kept pixels before upload.
 */
#include "engine/graphics/movie/GxMovieTexture.h"

#include <algorithm>

#include "engine/core/containers/List.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"

void convertMovieFrame(const MovieFrame& frame, GxTexture& texture) {
  uint32_t* out = texture.getPixels();
  if (!out || !frame.pixels || frame.stride <= 0) return;
  const size_t outStride = texture.getPaddedWidth();
  // The stride counts 32-bit pixels, not bytes, because it steps a uint32_t pointer.
  const size_t inStride = static_cast<size_t>(frame.stride);
  const size_t frameWidth = static_cast<size_t>(std::max(0.0f, frame.size.x));
  const size_t frameHeight = static_cast<size_t>(std::max(0.0f, frame.size.y));
  const size_t rows = std::min<size_t>(texture.getHeight(), frameHeight);
  const uint32_t* in = reinterpret_cast<const uint32_t*>(frame.pixels);
  // With a 256-wide texture and a 512-wide frame, half is 256: pixel 10 takes its colour from
  // column 10 and its alpha from the low byte of column 266.
  if (frame.size.x >= 2.0f * static_cast<float>(texture.getWidth())) {
    const size_t half = static_cast<size_t>(frame.size.x * 0.5f);
    const size_t columns = std::min<size_t>(texture.getWidth(), half);
    for (size_t y = 0; y < rows; ++y) {
      const uint32_t* row = in + y * inStride;
      uint32_t* target = out + y * outStride;
      for (size_t x = 0; x < columns; ++x) target[x] = (row[x] & 0x00FFFFFFu) | (row[half + x] << 24);
    }
    return;
  }
  const size_t columns = std::min<size_t>(texture.getWidth(), std::min(frameWidth, inStride));
  for (size_t y = 0; y < rows; ++y) {
    const uint32_t* row = in + y * inStride;
    uint32_t* target = out + y * outStride;
    for (size_t x = 0; x < columns; ++x) target[x] = row[x] | 0xFF000000u;
  }
}

namespace {
// Every movie texture that exists, for reuploadAll.
TavList<GxMovieTexture*>& liveMovieTextures() {
  // Never deleted, so a texture destroyed during static destruction can still remove itself.
  static TavList<GxMovieTexture*>* textures = new TavList<GxMovieTexture*>();  // to the end of the process
  return *textures;
}
}  // namespace

void GxMovieTexture::reuploadAll() {
  TavList<GxMovieTexture*>& textures = liveMovieTextures();
  for (auto* node = textures.begin(); node != textures.end(); node = textures.next(node)) node->value->reupload();
}

GxMovieTexture::GxMovieTexture(const TavWString& movieName, uint32_t width, uint32_t height)
    : GxTexture(width, height, false, true),
      m_movieName(movieName),
      m_pMovieData(nullptr),
      m_movieDataSize(0),
      m_pPlayer(nullptr),
      m_lastFrameNumber(0),
      m_useCount(0),
      m_bHasFrame(false),
      m_bLooping(true),
      m_bNamedAsUnusable(false) {
  loadMovieData(movieName);
  liveMovieTextures().pushBack(this);
}

// Uses still open are drained first. The player goes before the movie bytes it was created from,
// so it cannot outlive them.
GxMovieTexture::~GxMovieTexture() {
  liveMovieTextures().remove(this);
  while (m_useCount > 0) stopMovie();
  delete m_pPlayer;
  m_pPlayer = nullptr;
  if (m_pMovieData) memoryFree(m_pMovieData);
  m_pMovieData = nullptr;
}

void GxMovieTexture::loadMovieData(const TavWString& movieName) {
  if (!checkDataName(movieName, "movie")) return;
  m_pMovieData = readWholeFile(movieName, m_movieDataSize);
  if (!m_pMovieData) m_movieDataSize = 0;
}

int32_t GxMovieTexture::startMovie() {
  if (m_useCount == 0) {
    recreatePlayer();
    // No picture counts as shown yet: a frame numbered 0 differs from -1 and gets uploaded.
    m_lastFrameNumber = -1;
  }
  return ++m_useCount;
}

void GxMovieTexture::stopMovie() {
  // A surplus stop is ignored, so the count cannot go negative and upset the next start.
  if (m_useCount <= 0) return;
  if (--m_useCount == 0) {
    delete m_pPlayer;
    m_pPlayer = nullptr;
  }
}

// Restarts by replacing the player; the use count and the last frame number stay as they are.
void GxMovieTexture::recreatePlayer() {
  delete m_pPlayer;
  m_pPlayer = createMovieFromMemory(m_pMovieData, m_movieDataSize);
  m_pPlayer->setSpeed(1.0f);
}

bool GxMovieTexture::updateFrame() {
  if (!m_pPlayer) return m_bHasFrame;
  MovieInfo info;
  MovieFrame frame;
  if (!m_pPlayer->getMovieInfo(info) || !m_pPlayer->getFrame(frame)) {
    // A movie that ends before its first picture (broken, refused or missing) is named once.
    if (m_pPlayer->isFinished() && !m_bHasFrame && !m_bNamedAsUnusable) {
      TAV_LOG_AT("ERROR: The movie \"%s\" shows no picture: it is missing, broken or refused",
                 TavWStringToChar(m_movieName).c_str());
      m_bNamedAsUnusable = true;
    }
    return m_bHasFrame;
  }
  if (frame.frameNumber != m_lastFrameNumber) {
    convertMovieFrame(frame, *this);
    upload();
    m_lastFrameNumber = frame.frameNumber;
  }
  // Must follow the copy above, since it deletes the player that supplied the frame.
  if (m_pPlayer->isFinished() && m_bLooping) recreatePlayer();
  m_bHasFrame = true;
  return true;
}
