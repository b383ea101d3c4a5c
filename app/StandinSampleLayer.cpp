#include "app/StandinSampleLayer.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

#include "app/StandinSampleImages.h"
#include "engine/core/containers/List.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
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
// Sets the viewport and a projection of width by height logical units over the window, y
// pointing down, saving the state it changes (restoreView puts it back).
void saveView() {
  glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void restoreView(GraphicsManager* graphics) {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  // The texture target went back to disabled with the enable bits: the cache must bind afresh.
  graphics->forgetBoundTexture();
}

// The badge: the first tile and a sliding white square, rendered into its render target.
class BadgeLayer : public GxLayer {
public:
  explicit BadgeLayer(GxTexture* picture) : m_pPicture(picture), m_fSeconds(0.0f) {}
  void update(float dt) override { m_fSeconds += dt; }
  void render() override {
    GraphicsManager* graphics = GraphicsManager::getInstance();
    saveView();
    // The target's rows are stored bottom row first: y up here shows the badge upright.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, StandinSampleLayer::kBadgeSize, 0.0, StandinSampleLayer::kBadgeSize, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    const int16_t size = static_cast<int16_t>(StandinSampleLayer::kBadgeSize);
    const int16_t tile = static_cast<int16_t>(StandinSampleLayer::kTileSize);
    graphics->drawTexturedQuad(m_pPicture, 0, 0, tile, tile, 0, 0, size, size, TavMatrix2D(), 255, 255, 255, 255,
                               GraphicsManager::kBlendModulate);
    // To and fro across the badge's middle row every two seconds.
    const float phase = std::fmod(m_fSeconds, 2.0f);
    const float along = phase < 1.0f ? phase : 2.0f - phase;
    const int16_t x = static_cast<int16_t>(8.0f + along * (size - 40));
    graphics->drawTexturedQuad(m_pPicture, 80, 80, 24, 24, x, 52, -1, -1, TavMatrix2D(), 255, 255, 255, 0,
                               GraphicsManager::kBlendAdd);
    restoreView(graphics);
  }

private:
  GxTexture* m_pPicture;
  float m_fSeconds;
};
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
  m_pBadgeTarget = new GxRenderedTexture(kBadgeSize, kBadgeSize);
  m_pBadge = new BadgeLayer(m_pTexture);
  m_pBadge->setRenderTarget(0, m_pBadgeTarget);
  liveLayers().pushBack(this);
}

void StandinSampleLayer::onAdded(GraphicsManager* graphics) {
  graphics->addLayer(m_pBadge);
  graphics->moveLayerBelow(m_pBadge, this);
}

void StandinSampleLayer::onRemoved(GraphicsManager* graphics) { graphics->removeLayer(m_pBadge); }

StandinSampleLayer::~StandinSampleLayer() {
  liveLayers().remove(this);
  delete m_pBadge;  // leaves the graphics lists
  delete m_pBadgeTarget;
  delete m_pTexture;
}

void StandinSampleLayer::reupload() {
  m_pTexture->reupload();
  m_pBadgeTarget->recreate();
}

void StandinSampleLayer::render() {
  GraphicsManager* graphics = GraphicsManager::getInstance();
  // The whole window shows the logical screen.
  saveView();
  uint32_t width = 0, height = 0;
  platformGetGLSurfaceSize(width, height);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, GraphicsManager::getVirtualWidth(), GraphicsManager::getVirtualHeight(), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);

  const TavMatrix2D stretch(static_cast<float>(GraphicsManager::getVirtualWidth()) / m_pTexture->getWidth(), 0.0f, 0.0f,
                            static_cast<float>(GraphicsManager::getVirtualHeight()) / m_pTexture->getHeight(), 0.0f,
                            0.0f);
  graphics->drawTexturedQuad(m_pTexture, 0, 0, -1, -1, 0, 0, -1, -1, stretch, 255, 255, 255, 255,
                             GraphicsManager::kBlendModulate);
  graphics->drawTexturedQuad(m_pBadgeTarget, 0, 0, -1, -1, kBadgeX, kBadgeY, -1, -1, TavMatrix2D(), 255, 255, 255,
                             255, GraphicsManager::kBlendModulate);
  drawStandinSampleImages(graphics);
  restoreView(graphics);
}

void reuploadStandinSampleLayers() {
  TavList<StandinSampleLayer*>& layers = liveLayers();
  for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) n->value->reupload();
}
