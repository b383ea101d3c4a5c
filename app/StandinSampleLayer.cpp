#include "app/StandinSampleLayer.h"

#include <GL/glew.h>

#include <cstring>

#include "engine/core/containers/List.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/texture/GxTexture.h"
#include "platform/GLSurface.h"

namespace {
TavList<StandinSampleLayer*>& liveLayers() {
  static TavList<StandinSampleLayer*>* layers = new TavList<StandinSampleLayer*>();  // to the end of the process
  return *layers;
}

// A palette of warm and cool tiles, so neighbouring tiles always differ.
constexpr uint8_t kPalette[6][3] = {{214, 92, 48}, {56, 142, 196}, {242, 196, 70},
                                    {92, 170, 96}, {150, 84, 172}, {232, 232, 220}};
}  // namespace

void StandinSampleLayer::tileColour(uint32_t column, uint32_t row, uint8_t rgb[3]) {
  std::memcpy(rgb, kPalette[(column + 2 * row) % 6], 3);
}

StandinSampleLayer::StandinSampleLayer()
    : m_pTexture(new GxTexture(kTileSize * kTilesAcross, kTileSize * kTilesDown, false, true)) {
  if (uint32_t* pixels = m_pTexture->getPixels()) {
    const uint32_t stride = m_pTexture->getPaddedWidth();
    for (uint32_t y = 0; y < m_pTexture->getHeight(); ++y) {
      for (uint32_t x = 0; x < m_pTexture->getWidth(); ++x) {
        uint8_t pixel[4] = {0, 0, 0, 255};
        tileColour(x / kTileSize, y / kTileSize, pixel);
        // A darker rim of 4 pixels round each tile.
        const uint32_t tx = x % kTileSize, ty = y % kTileSize;
        if (tx < 4 || ty < 4 || tx >= kTileSize - 4 || ty >= kTileSize - 4) {
          for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(pixel[c] / 2);
        }
        std::memcpy(&pixels[static_cast<size_t>(y) * stride + x], pixel, sizeof pixel);
      }
    }
  }
  m_pTexture->upload();
  liveLayers().pushBack(this);
}

StandinSampleLayer::~StandinSampleLayer() {
  liveLayers().remove(this);
  delete m_pTexture;
}

void StandinSampleLayer::reupload() { m_pTexture->reupload(); }

void StandinSampleLayer::render() {
  GraphicsManager* graphics = GraphicsManager::getInstance();
  // The state this changes is put back afterwards: the layers after it, and the shell, find
  // OpenGL as they left it.
  glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The whole window shows the logical screen, y pointing down.
  uint32_t width = 0, height = 0;
  platformGetGLSurfaceSize(width, height);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, GraphicsManager::getVirtualWidth(), GraphicsManager::getVirtualHeight(), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  const TavMatrix2D stretch(static_cast<float>(GraphicsManager::getVirtualWidth()) / m_pTexture->getWidth(), 0.0f, 0.0f,
                            static_cast<float>(GraphicsManager::getVirtualHeight()) / m_pTexture->getHeight(), 0.0f,
                            0.0f);
  graphics->drawTexturedQuad(m_pTexture, 0, 0, -1, -1, 0, 0, -1, -1, stretch, 255, 255, 255, 255,
                             GraphicsManager::kBlendModulate);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  // The texture's target went back to disabled with the enable bits: the cache must bind afresh.
  graphics->forgetBoundTexture();
}

void reuploadStandinSampleLayers() {
  TavList<StandinSampleLayer*>& layers = liveLayers();
  for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) n->value->reupload();
}
