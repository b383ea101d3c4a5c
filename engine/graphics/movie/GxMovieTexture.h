#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "engine/graphics/movie/GxMoviePlayer.h"
#include "engine/graphics/texture/GxTexture.h"

// Copies a decoded frame into a texture's kept pixels. A frame at least twice as wide as the
// texture carries its alpha in the right half: the red of the pixel half the frame width to the
// right becomes the alpha. Otherwise the pixels are copied opaque. Rows are copied one by one,
// clipped to both the frame and the texture. Nothing when the texture keeps no pixels.
void convertMovieFrame(const MovieFrame& frame, GxTexture& texture);

// A texture whose pixels come from a movie held in memory. Users start and stop it (the first
// start creates the player, the last stop deletes it) and the actor that shows it calls
// updateFrame once a frame.
class GxMovieTexture : public GxTexture {
public:
  TAV_CLASS_NAME(GxMovieTexture)

  // Reads the whole movie file (a name from data, checked to stay below the data roots).
  GxMovieTexture(const TavWString& movieName, uint32_t width, uint32_t height);
  ~GxMovieTexture() override;

  void setLooping(bool looping) { m_bLooping = looping; }
  bool isLooping() const { return m_bLooping; }
  // Returns the new use count.
  int32_t startMovie();
  void stopMovie();
  void recreatePlayer();
  // Copies and uploads a new picture; restarts a finished movie when looping. True once a
  // picture has been shown.
  bool updateFrame();
  // After the OpenGL context was recreated: every movie texture's last picture into the new
  // context (its kept pixels, under a new texture name).
  static void reuploadAll();

  int32_t getUseCount() const { return m_useCount; }
  bool hasMovieData() const { return m_pMovieData != nullptr; }
  CXvidDecoder* getPlayer() const { return m_pPlayer; }

private:
  void loadMovieData(const TavWString& movieName);

  TavWString m_movieName;
  void* m_pMovieData;
  size_t m_movieDataSize;
  CXvidDecoder* m_pPlayer;
  int32_t m_lastFrameNumber;
  int32_t m_useCount;
  bool m_bHasFrame;
  bool m_bLooping;
  bool m_bNamedAsUnusable;  // the movie ended without a picture and was named in the log
};
