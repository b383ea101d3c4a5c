#pragma once
#include <cstdint>

#include "engine/graphics/core/GxLayer.h"

class GxTexture;

// STAND-IN for the game's screens until they land: one layer over the whole window that shows a
// texture it generates (a 256 by 192 picture of 64-pixel tiles, stored at 256 by 256) stretched
// over the logical 1024 by 768 screen as one textured quad, so the running program shows what the
// graphics engine draws. Each graphics subsystem extends it with what it builds. The stand-in
// root state adds it when it becomes current.
class StandinSampleLayer : public GxLayer {
public:
  TAV_CLASS_NAME(StandinSampleLayer)

  static constexpr uint32_t kTileSize = 64;
  static constexpr uint32_t kTilesAcross = 4;
  static constexpr uint32_t kTilesDown = 3;

  StandinSampleLayer();
  ~StandinSampleLayer() override;

  void render() override;
  GxTexture* getTexture() const { return m_pTexture; }
  // After the OpenGL context was recreated: the texture into the new one.
  void reupload();

  // The colour of the tile at (column, row) of the picture.
  static void tileColour(uint32_t column, uint32_t row, uint8_t rgb[3]);

private:
  GxTexture* m_pTexture;
};

// Every sample layer's texture into the new OpenGL context (the shell, after a mode change).
void reuploadStandinSampleLayers();
