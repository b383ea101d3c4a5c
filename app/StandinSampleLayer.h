#pragma once
#include <cstdint>

#include "engine/graphics/core/GxLayer.h"

class GxTexture;

class GxRenderedTexture;

// STAND-IN for the game's screens until they land: one layer over the whole window that shows a
// texture it generates (a 256 by 192 picture of 64-pixel tiles, stored at 256 by 256) stretched
// over the logical 1024 by 768 screen as one textured quad, so the running program shows what the
// graphics engine draws. Each graphics subsystem extends it with what it builds. The stand-in
// root state adds it when it becomes current.
//
// Over the second tile of the top row it shows a badge: a layer of its own, listed just below
// it, renders the first tile's picture and a white square sliding to and fro (an additive
// colour blend) into a 128 by 128 render target, which this layer then draws at the logical
// (320, 64).
class StandinSampleLayer : public GxLayer {
public:
  TAV_CLASS_NAME(StandinSampleLayer)

  static constexpr uint32_t kTileSize = 64;
  static constexpr uint32_t kTilesAcross = 4;
  static constexpr uint32_t kTilesDown = 3;
  static constexpr uint32_t kBadgeSize = 128;
  static constexpr int16_t kBadgeX = 320;
  static constexpr int16_t kBadgeY = 64;

  StandinSampleLayer();
  ~StandinSampleLayer() override;

  void render() override;
  // The badge's layer comes and goes with this one.
  void onAdded(GraphicsManager* graphics) override;
  void onRemoved(GraphicsManager* graphics) override;
  GxLayer* getBadgeLayer() const { return m_pBadge; }
  GxTexture* getTexture() const { return m_pTexture; }
  // After the OpenGL context was recreated: the texture into the new one.
  void reupload();

  // The colour of the tile at (column, row) of the picture.
  static void tileColour(uint32_t column, uint32_t row, uint8_t rgb[3]);

private:
  GxTexture* m_pTexture;
  GxRenderedTexture* m_pBadgeTarget;
  GxLayer* m_pBadge;
};

// Every sample layer's texture into the new OpenGL context (the shell, after a mode change).
void reuploadStandinSampleLayers();
