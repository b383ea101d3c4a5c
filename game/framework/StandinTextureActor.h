#pragma once
#include <cstdint>

#include "engine/graphics/actors/GxActor2D.h"

class GxColourBuffer;

// STAND-IN for the picture-drawing 2D actors (sprite and image actors) until they land: draws a
// part of a texture (source x, y, width, height; -1 sizes run to the edge) as one textured quad
// through the actor's world matrix, in its colour and colour blend. It does not own the texture.
class StandinTextureActor : public GxActor2D {
public:
  TAV_CLASS_NAME(StandinTextureActor)

  explicit StandinTextureActor(GxColourBuffer* texture, int16_t sourceX = 0, int16_t sourceY = 0,
                               int16_t sourceWidth = -1, int16_t sourceHeight = -1)
      : m_pTexture(texture), m_iSourceX(sourceX), m_iSourceY(sourceY), m_iSourceWidth(sourceWidth),
        m_iSourceHeight(sourceHeight) {}

  void render() override;
  GxColourBuffer* getTexture() const { return m_pTexture; }

private:
  GxColourBuffer* m_pTexture;
  int16_t m_iSourceX, m_iSourceY, m_iSourceWidth, m_iSourceHeight;
};
