#pragma once
// Small pictures for the image tests, and comparisons of decoded textures with them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "engine/graphics/texture/GxTexture.h"

namespace testpictures {

// A picture whose every pixel differs from its neighbours: channels from the position, and
// alpha in steps (with fully transparent and fully opaque pixels) when withAlpha.
inline std::vector<uint8_t> pattern(uint32_t width, uint32_t height, bool withAlpha) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(x * 37 + y * 11);
      p[1] = uint8_t(y * 53 + 7);
      p[2] = uint8_t((x ^ y) * 29);
      p[3] = withAlpha ? uint8_t((x + y * width) % 4 * 85) : 255;
    }
  return rgba;
}

// A smooth picture (a gradient), for lossy and subsampled paths.
inline std::vector<uint8_t> gradient(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(40 + x * 160 / width);
      p[1] = uint8_t(60 + y * 150 / height);
      p[2] = uint8_t(200 - x * 90 / width);
      p[3] = 255;
    }
  return rgba;
}

// The storage of an uploaded texture (its first level), read back from OpenGL as RGBA bytes.
inline std::vector<uint8_t> uploadedPixels(const GxTexture* texture) {
  std::vector<uint8_t> out(size_t(texture->getPaddedWidth()) * texture->getPaddedHeight() * 4);
  const GLenum target = texture->isOneDimensional() ? GL_TEXTURE_1D : GL_TEXTURE_2D;
  glFinish();
  glBindTexture(target, texture->getTextureName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindTexture(target, 0);
  return out;
}

// The largest channel difference between the texture's picture (its kept pixels, or what was
// uploaded when it keeps none) and the expected pixels, and whether the padding is transparent
// black; a message names the first mismatch beyond tolerance.
struct Comparison {
  int worst = 0;
  bool paddingClear = true;
  std::string firstMismatch;
};
inline Comparison compare(GxTexture* texture, const uint8_t* expected, uint32_t width, uint32_t height,
                          int tolerance = 0, int channels = 4) {
  Comparison c;
  std::vector<uint8_t> uploaded;
  if (!texture->getPixels()) uploaded = uploadedPixels(texture);
  const uint8_t* bytes =
      texture->getPixels() ? reinterpret_cast<const uint8_t*>(texture->getPixels()) : uploaded.data();
  const uint32_t stride = texture->getPaddedWidth();
  for (uint32_t y = 0; y < texture->getPaddedHeight(); ++y)
    for (uint32_t x = 0; x < stride; ++x) {
      const uint8_t* got = bytes + (size_t(y) * stride + x) * 4;
      if (x >= width || y >= height) {
        if (got[0] || got[1] || got[2] || got[3]) c.paddingClear = false;
        continue;
      }
      const uint8_t* want = expected + (size_t(y) * width + x) * channels;
      for (int k = 0; k < 4; ++k) {
        const int w = k < channels ? want[k] : 255;
        const int d = got[k] > w ? got[k] - w : w - got[k];
        if (d > c.worst) c.worst = d;
        if (d > tolerance && c.firstMismatch.empty()) {
          c.firstMismatch = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                            std::to_string(k) + ": " + std::to_string(got[k]) + " instead of " + std::to_string(w);
        }
      }
    }
  return c;
}

}  // namespace testpictures
