#pragma once
// The graphics tests' window (the GL fixture's) with a GraphicsManager made for each test and
// gone after it, and the small pieces several tests use.
#include <GL/glew.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/core/GxLayer.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/kernel/EventManager.h"
#include "tests/support/GLFixture.h"

class GraphicsFixture : public GLFixture {
protected:
  void SetUp() override {
    GLFixture::SetUp();
    recordMainThreadId();  // textures make their OpenGL names on the main thread only
    graphics = GraphicsManager::getInstance();
    graphics->initGraphics();
  }
  void TearDown() override {
    GraphicsManager::destroyInstance();
    EventManager::destroyInstance();
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
  }

  // A texture of one colour (RGBA bytes) over its picture, uploaded; the padding stays as
  // given (transparent black unless painted).
  static GxTexture* solidTexture(uint32_t width, uint32_t height, const uint8_t rgba[4]) {
    GxTexture* texture = new GxTexture(width, height, false, true);
    paint(texture, 0, 0, width, height, rgba);
    texture->upload();
    return texture;
  }
  // Paints the rectangle of stored pixels (padding included) with one colour.
  static void paint(GxTexture* texture, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height,
                    const uint8_t rgba[4]) {
    uint32_t* pixels = texture->getPixels();
    for (uint32_t y = y0; y < y0 + height; ++y)
      for (uint32_t x = x0; x < x0 + width; ++x)
        std::memcpy(&pixels[static_cast<size_t>(y) * texture->getPaddedWidth() + x], rgba, 4);
  }
  // Draws a whole texture 1:1 at (x, y) with blending off, modulated by white.
  void drawAt(GxTexture* texture, int16_t x, int16_t y) {
    graphics->drawTexturedQuad(texture, 0, 0, -1, -1, x, y, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  }
  // Whether each channel of p lies within tolerance of want.
  static bool near(const Pixel& p, const Pixel& want, int tolerance = 1) {
    auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    return close(p.r, want.r) && close(p.g, want.g) && close(p.b, want.b) && close(p.a, want.a);
  }

  // Both buffers cleared to a colour (and alpha) no layer draws, then one frame of the layers;
  // the frame read back whole (RGBA rows from the bottom).
  std::vector<uint8_t> renderFrameOver(float r, float g, float b, float a) {
    for (int i = 0; i < 2; ++i) {
      glClearColor(r, g, b, a);
      glClear(GL_COLOR_BUFFER_BIT);
      swap();
    }
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    graphics->renderFrame(16, false);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  // How many pixels of two frames differ (in colour, and in alpha when asked).
  static size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool alphaToo) {
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || (alphaToo && a[i + 3] != b[i + 3])) ++count;
    }
    return count;
  }

  GraphicsManager* graphics = nullptr;
};

// A layer that records what the manager does to it, into a log shared by a test's layers.
class RecordingLayer : public GxLayer {
public:
  RecordingLayer(std::vector<std::string>* log, const char* name, int32_t type = kTypePlain)
      : m_log(log), m_name(name), m_type(type) {}
  int32_t getType() const override { return m_type; }
  void update(float dt) override {
    lastDt = dt;
    note("update");
  }
  void render() override { note("render"); }
  void onAdd(GraphicsManager*) override { note("onAdd"); }
  void onAdded(GraphicsManager*) override { note("onAdded"); }
  void onRemove(GraphicsManager*) override { note("onRemove"); }
  void onRemoved(GraphicsManager*) override { note("onRemoved"); }
  void onSuspend(GraphicsManager*) override { note("onSuspend"); }
  void onSuspended(GraphicsManager*) override { note("onSuspended"); }
  void onResume(GraphicsManager*) override { note("onResume"); }
  void onResumed(GraphicsManager*) override { note("onResumed"); }
  void beginRenderTarget(GraphicsManager*) override { note("beginRenderTarget"); }
  void endRenderTarget(GraphicsManager*) override { note("endRenderTarget"); }

  float lastDt = -1.0f;

private:
  void note(const char* what) {
    if (m_log) m_log->push_back(m_name + "." + what);
  }
  std::vector<std::string>* m_log;
  std::string m_name;
  int32_t m_type;
};
