#pragma once
#include <cstdint>

#include "engine/graphics/particles/GxQuadRenderer.h"

class GxTexture;

// One cell of a texture cut into a grid of equal cells, drawn as a rotated, scaled quad about a
// hotspot: the sprite of every particle of an effect. Cells are numbered left to right, then on
// along the next row. Frames may also play (mode bits: 1 reverse, 2 ping-pong, 4 loop). Every
// sheet holds a reference on the shared quad renderer and hands its quads to it.
//
// Texture coordinates: the cell arithmetic runs in the texture's own pixels; the coordinates are
// those pixels times the texture's texel size, so a texture stored at a padded power-of-two size
// still shows exactly its cells.
class GxParticleSheet {
public:
  enum PlayMode : int32_t { kModeReverse = 1, kModePingPong = 2, kModeLoop = 4 };
  static constexpr uint32_t kOpaqueWhite = 0xffffffffu;
  static constexpr int32_t kDefaultBlend = GxQuadRenderer::kBlendAlpha;

  // The sheet on the texture (may be null) with that many frames at that rate, whose cell 0 is
  // the rectangle (x, y, width, height) in pixels. A frame count below 1 is taken as 1 and a
  // rate of 0 or less as 1 (the effect actor refuses such set-ups before they get here).
  GxParticleSheet(GxTexture* texture, int32_t frameCount, float framesPerSecond, float x, float y, float width,
                  float height);
  GxParticleSheet(const GxParticleSheet& other);
  GxParticleSheet& operator=(const GxParticleSheet&) = delete;
  ~GxParticleSheet();

  // Shows cell n (taken modulo the frame count, made non-negative).
  void setFrame(int32_t n);
  int32_t getFrame() const { return m_iCurrentFrame; }
  int32_t getFrameCount() const { return m_iFrameCount; }
  // A count below 1 is taken as 1; the current frame wraps into the new count.
  void setFrameCount(int32_t count) {
    m_iFrameCount = count < 1 ? 1 : count;
    setFrame(m_iCurrentFrame);
  }
  void setHotSpot(float x, float y) {
    m_fHotX = x;
    m_fHotY = y;
  }
  float getHotSpotX() const { return m_fHotX; }
  float getHotSpotY() const { return m_fHotY; }
  void setBlend(int32_t flags) { m_quad.blend = flags; }
  int32_t getBlend() const { return m_quad.blend; }
  // Vertex index 0 .. 3, or -1 for all four.
  void setColor(uint32_t colour, int32_t vertex = -1);
  uint32_t getColor(int32_t vertex = 0) const;
  void setZ(float z, int32_t vertex = -1);
  void setTexture(GxTexture* texture);
  GxTexture* getTexture() const { return m_quad.texture; }
  void setTextureRect(float x, float y, float width, float height, bool resize);
  void setFlip(bool x, bool y, bool hotspot);
  float getWidth() const { return m_fWidth; }
  float getHeight() const { return m_fHeight; }
  const GxQuad& getQuad() const { return m_quad; }

  // Draws the cell at (x, y) about the hotspot, turned by rotation radians and scaled by hs
  // across and vs down (vs 0: hs both ways, and nothing at all for hs below 0.00001).
  void renderEx(float x, float y, float rotation, float hs, float vs = 0.0f);
  void render(float x, float y) { renderEx(x, y, 0.0f, 1.0f, 1.0f); }
  void renderStretch(float x1, float y1, float x2, float y2);
  void render4V(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
  // Bounds (min x, min y, max x, max y) of the quad renderEx would draw.
  void getBoundingBoxEx(float x, float y, float rotation, float hs, float vs, float out[4]) const;

  // Playback: play starts from frame 0 (the last frame, stepping back, in reverse modes);
  // setMode stores the mode and rewinds the same way.
  void play();
  void setMode(int32_t mode);
  void update(float dt);
  bool isPlaying() const { return m_bPlaying; }

private:
  // The corners renderEx would place, in drawing order.
  bool placeCorners(float x, float y, float rotation, float hs, float vs, float out[4][2]) const;
  void rewind();
  void applyTexCoords(float left, float top, float right, float bottom);
  void rescaleTexture();

  GxQuad m_quad;
  float m_fX, m_fY, m_fWidth, m_fHeight;  // texture rectangle of cell 0, pixels
  float m_fTexWidth, m_fTexHeight;        // the texture's size (1 and 1 without one)
  float m_fHotX, m_fHotY;
  bool m_bFlipX, m_bFlipY, m_bFlipHotSpot;
  int32_t m_iTextureWidth;
  bool m_bPlaying;
  float m_fSecondsPerFrame;
  float m_fTimer;  // -1 before the first update of a playback
  int32_t m_iMode;
  int32_t m_iStep;
  int32_t m_iFrameCount;
  int32_t m_iCurrentFrame;
  GxQuadRenderer* m_pRenderer;
};
