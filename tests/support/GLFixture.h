#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

// A real SDL 1.2 window with an OpenGL context (Mesa's software renderer under Xvfb).
// The window opens once per test program and stays open; each test starts from a clean state.
class GLFixture : public ::testing::Test {
public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  };

  // Reads one pixel of the back buffer; x and y count from the window's top-left corner.
  static Pixel readPixel(int x, int y);
  // The RGBA pixels of a two-dimensional texture's first level, width x height (its stored
  // size), rows in texture order. Drawing into the texture is finished first: Mesa's software
  // renderer rasterises on threads of its own.
  static std::vector<uint8_t> readTexture(uint32_t name, uint32_t width, uint32_t height);
  // Presents the back buffer.
  static void swap();
  // Sets a pixel-exact orthographic projection: (0,0) top-left, (kWidth,kHeight) bottom-right.
  static void setPixelProjection();
  // Closes the window and opens it again with the same attributes: a new OpenGL context, in
  // which the old one's textures and other objects no longer exist.
  static bool reopenWindow();

protected:
  void SetUp() override;
  static bool openWindow();
};

void PrintTo(const GLFixture::Pixel& p, std::ostream* os);
