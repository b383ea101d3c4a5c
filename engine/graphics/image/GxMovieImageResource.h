#pragma once
#include "engine/graphics/image/GxImageResource.h"

// A movie texture wrapped as an image resource, so that sprites can show a playing movie like
// any picture. It reports the class of GxImageResource and owns the texture it is given:
// unloading or destroying the resource deletes it.
class GxMovieImageResource : public GxImageResource {
public:
  explicit GxMovieImageResource(GxTexture* movieTexture) { m_pTexture = movieTexture; }
  ~GxMovieImageResource() override {}
};
