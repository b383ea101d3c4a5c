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
