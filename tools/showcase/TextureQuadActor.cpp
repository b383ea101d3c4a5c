/*
 * Each render call reads the actor's current world matrix and colour afresh, and a null texture
 * makes the call draw nothing.
 */
#include "tools/showcase/TextureQuadActor.h"

#include "engine/graphics/core/GraphicsManager.h"

void TextureQuadActor::render() {
  if (!m_pTexture) return;
  TavMatrix2D world;
  getWorldMatrix(world);
  const TavColour& colour = getColor();
  GraphicsManager::getInstance()->drawTexturedQuad(m_pTexture, m_iSourceX, m_iSourceY, m_iSourceWidth,
                                                   m_iSourceHeight, 0, 0, -1, -1, world, colour.r, colour.g,
                                                   colour.b, colour.a, getColorBlend());
}
