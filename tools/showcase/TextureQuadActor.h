#pragma once
#include <cstdint>

#include "engine/graphics/actors/GxActor2D.h"

class GxColourBuffer;

// The showcase's plain picture actor, for textures it makes itself (the generated background and
// the badge's render target), which no image resource holds: draws a part of a texture (source
// x, y, width, height; -1 sizes run to the edge) as one textured quad through the actor's world
// matrix, in its colour and colour blend. It does not own the texture.
class TextureQuadActor : public GxActor2D {
public:
  TAV_CLASS_NAME(TextureQuadActor)

  explicit TextureQuadActor(GxColourBuffer* texture, int16_t sourceX = 0, int16_t sourceY = 0,
                               int16_t sourceWidth = -1, int16_t sourceHeight = -1)
      : m_pTexture(texture), m_iSourceX(sourceX), m_iSourceY(sourceY), m_iSourceWidth(sourceWidth),
        m_iSourceHeight(sourceHeight) {}

  void render() override;
  GxColourBuffer* getTexture() const { return m_pTexture; }

private:
  GxColourBuffer* m_pTexture;
  int16_t m_iSourceX, m_iSourceY, m_iSourceWidth, m_iSourceHeight;
};
