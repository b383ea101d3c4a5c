#pragma once
#include <cstdint>

#include "engine/graphics/texture/GxTexture.h"

// A texture a layer renders into, through a framebuffer object: power-of-two storage without
// kept pixels, drawn into through a viewport of the picture's own size. Each render into it
// starts from transparent black (colour, depth and stencil cleared).
//
// The framebuffer entry points are chosen once per run, when the first render target is made:
// the EXT ones when the driver's extension string names "EXT_framebuffer_object", else the core
// ones. A driver that offers neither leaves the target without a framebuffer; rendering into it
// then goes to the window.
class GxRenderedTexture : public GxTexture {
public:
  TAV_CLASS_NAME(GxRenderedTexture)

  GxRenderedTexture(uint32_t width, uint32_t height);
  ~GxRenderedTexture() override;

  // Binds the framebuffer (saving the one bound before) with the texture as colour attachment
  // 0, clears it to transparent black with depth 1, and sets the viewport to the picture size.
  void beginRender();
  // Binds the saved framebuffer again, sets the viewport to the window's surface and clears
  // depth and stencil.
  void endRender();

  uint32_t getFramebufferName() const { return m_uFramebufferName; }

  // After the OpenGL context was recreated: new texture storage and a new framebuffer. The old
  // names belonged to the old context and are not deleted (in the new one they may name
  // something else). The picture is gone until the next render.
  void recreate();
  // recreate for every render target that exists (the context rebuild of a display mode
  // switch: the layers drawing into them draw again at the next frame).
  static void recreateAll();

private:
  void createStorage();

  uint32_t m_uFramebufferName;
  int32_t m_iSavedFramebuffer;
};
