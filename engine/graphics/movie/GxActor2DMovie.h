#pragma once
#include "engine/core/text/TavWString.h"
#include "engine/graphics/actors/GxActor2D.h"
#include "engine/graphics/movie/GxMoviePlayer.h"
#include "engine/graphics/texture/GxTexture.h"

// A 2D actor that plays a movie file and draws it: by default across the virtual screen width at
// the movie's aspect ratio, or in the rectangle set with setDrawRect. The first render after play
// waits (a bounded time) for the first picture, so a started movie shows from its first frame.
// The texture is converted and uploaded only when the player hands out another picture: a
// finished movie keeps its last picture on screen from the texture it already holds, until the
// caller stops or resets the actor.
class GxActor2DMovie : public GxActor2D {
public:
  TAV_CLASS_NAME(GxActor2DMovie)

  // How long a render waits for the first picture of a new movie before it draws nothing.
  static constexpr uint32_t kFirstPictureWaitMs = 2000;

  GxActor2DMovie();
  ~GxActor2DMovie() override;

  void setMovieFile(const TavWString& name) { m_movieFile = name; }
  TavWString getMovieFile() const { return m_movieFile; }
  void play();
  void pause();
  void stop();
  bool isPlaying();
  void releaseMovie();
  bool isPaused() const { return m_bPaused; }

  // The rectangle the movie is drawn in (before the world matrix).
  void setDrawRect(float x, float y, float width, float height) {
    m_drawPosition.set(x, y);
    m_drawSize.set(width, height);
  }
  const TavVector2D& getDrawPosition() const { return m_drawPosition; }
  const TavVector2D& getDrawSize() const { return m_drawSize; }
  GxTexture* getTexture() const { return m_pTexture; }
  GxMoviePlayer* getPlayer() const { return m_pPlayer; }
  // After the OpenGL context was recreated: the picture each movie actor shows into the new
  // context (its texture's kept pixels, under a new texture name).
  static void reuploadAll();

  void reset() override;
  void update(float dt) override;
  void render() override;

private:
  GxTexture* m_pTexture;
  GxMoviePlayer* m_pPlayer;
  TavWString m_movieFile;
  TavVector2D m_drawPosition;
  TavVector2D m_drawSize;
  bool m_bPaused;
  bool m_bWaitedInVain;  // the current player gave no picture within the first-picture wait
  bool m_bGotPicture;    // the current player gave a picture
  // The picture the texture holds, as the current player handed it out: its buffer and number
  // (a picture read while the next one is being counted comes with the next one's number, so
  // the number alone does not name it). Null while the texture holds none of this player's.
  const uint8_t* m_pShownPixels;
  int32_t m_shownFrameNumber;
};
