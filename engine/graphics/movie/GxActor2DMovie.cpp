#include "engine/graphics/movie/GxActor2DMovie.h"

#include "engine/core/containers/List.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/movie/GxMovieTexture.h"
#include "platform/Tick.h"

namespace {
constexpr uint32_t kPollMs = 50;
constexpr uint32_t kWideMovie = 1024;  // wider movies carry their alpha in the right half

// Every movie actor that exists, for reuploadAll.
TavList<GxActor2DMovie*>& liveMovieActors() {
  static TavList<GxActor2DMovie*>* actors = new TavList<GxActor2DMovie*>();  // to the end of the process
  return *actors;
}
}  // namespace

void GxActor2DMovie::reuploadAll() {
  TavList<GxActor2DMovie*>& actors = liveMovieActors();
  for (auto* node = actors.begin(); node != actors.end(); node = actors.next(node))
    if (node->value->m_pTexture) node->value->m_pTexture->reupload();
}

GxActor2DMovie::GxActor2DMovie()
    : m_pTexture(nullptr),
      m_pPlayer(nullptr),
      m_drawPosition(0.0f, 0.0f),
      m_drawSize(0.0f, 0.0f),
      m_bPaused(false),
      m_bWaitedInVain(false),
      m_bGotPicture(false),
      m_pShownPixels(nullptr),
      m_shownFrameNumber(0) {
  liveMovieActors().pushBack(this);
}

GxActor2DMovie::~GxActor2DMovie() {
  liveMovieActors().remove(this);
  releaseMovie();
}

void GxActor2DMovie::play() {
  if (m_movieFile.isEmptyString() || m_bPaused) {
    m_bPaused = false;
    if (m_pPlayer) m_pPlayer->setSpeed(1.0f);
    return;
  }
  if (m_pPlayer) return;
  if (!checkDataName(m_movieFile, "movie")) return;
  TavWStringToChar path(m_movieFile);
  m_pPlayer = createMovieFromFile(path.c_str());
  m_pPlayer->setSpeed(1.0f);
  m_bWaitedInVain = false;
  m_bGotPicture = false;
  m_pShownPixels = nullptr;
}

void GxActor2DMovie::pause() {
  m_bPaused = true;
  if (m_pPlayer) m_pPlayer->setSpeed(0.0f);
}

void GxActor2DMovie::stop() {
  delete m_pPlayer;
  m_pPlayer = nullptr;
  m_pShownPixels = nullptr;
}

bool GxActor2DMovie::isPlaying() { return m_pPlayer && !m_pPlayer->isFinished(); }

void GxActor2DMovie::releaseMovie() {
  delete m_pTexture;
  m_pTexture = nullptr;
  delete m_pPlayer;
  m_pPlayer = nullptr;
  m_pShownPixels = nullptr;
}

void GxActor2DMovie::reset() {
  GxActor2D::reset();
  releaseMovie();
}

void GxActor2DMovie::update(float dt) {
  (void)dt;
  if (m_bPaused) return;
  if (m_pPlayer && !m_pPlayer->isFinished()) return;
  // A finished movie's last picture stays on screen: the texture already holds it, and the
  // next render would only make the same texture again.
  if (m_pPlayer && m_pTexture && m_pShownPixels) return;
  if (m_pTexture) {
    delete m_pTexture;
    m_pTexture = nullptr;
    m_pShownPixels = nullptr;
  } else if (m_pPlayer) {
    // The movie ended before its first picture: broken, refused or missing.
    if (!m_bGotPicture) {
      TAV_LOG_AT("ERROR: The movie \"%s\" shows no picture: it is missing, broken or refused",
                 TavWStringToChar(m_movieFile).c_str());
    }
    delete m_pPlayer;
    m_pPlayer = nullptr;
  }
}

void GxActor2DMovie::render() {
  if (m_bPaused) return;
  MovieInfo info;
  MovieFrame frame;
  bool ready = m_pPlayer && m_pPlayer->getMovieInfo(info) && m_pPlayer->getFrame(frame);
  // Hold the frame until the first picture of a new movie is ready, but never for ever: a player
  // that ended without a picture, or one that gives none in time, is not waited for.
  if (m_pPlayer && !ready && !m_bWaitedInVain) {
    const uint32_t start = platformGetTickCount();
    while (!ready && !m_pPlayer->isFinished()) {
      if (platformGetTickCount() - start >= kFirstPictureWaitMs) break;
      platformSleepMs(kPollMs);
      ready = m_pPlayer->getMovieInfo(info) && m_pPlayer->getFrame(frame);
    }
    if (!ready) m_bWaitedInVain = true;
  }
  if (ready) {
    m_bGotPicture = true;
    if (!m_pTexture) {
      uint32_t width = static_cast<uint32_t>(info.size.x);
      if (width > kWideMovie) width >>= 1;
      m_pTexture = new GxTexture(width, static_cast<uint32_t>(info.size.y), false, true);
      m_pShownPixels = nullptr;
    }
    // Only another picture is converted and uploaded.
    if (frame.pixels != m_pShownPixels || frame.frameNumber != m_shownFrameNumber) {
      convertMovieFrame(frame, *m_pTexture);
      m_pTexture->upload();
      m_pShownPixels = frame.pixels;
      m_shownFrameNumber = frame.frameNumber;
    }
  }
  if (!m_pTexture || m_pTexture->getWidth() == 0 || m_pTexture->getHeight() == 0) return;

  TavMatrix2D world;
  getWorldMatrix(world);
  if (m_drawPosition.x == m_drawSize.x && m_drawPosition.y == m_drawSize.y) {
    const float virtualWidth = GraphicsManager::getVirtualWidth();
    const float aspect = static_cast<float>(m_pTexture->getWidth()) / static_cast<float>(m_pTexture->getHeight());
    m_drawPosition.set(0.0f, 0.0f);
    m_drawSize.set(virtualWidth, static_cast<float>(static_cast<int16_t>(virtualWidth / aspect)));
  }
  const TavColour& colour = getColor();
  GraphicsManager::getInstance()->drawTexturedQuad(
      m_pTexture, 0, 0, static_cast<int16_t>(m_pTexture->getWidth()), static_cast<int16_t>(m_pTexture->getHeight()),
      static_cast<int16_t>(m_drawPosition.x), static_cast<int16_t>(m_drawPosition.y),
      static_cast<int16_t>(m_drawSize.x), static_cast<int16_t>(m_drawSize.y), world, colour.r, colour.g, colour.b,
      colour.a, getColorBlend());
}
