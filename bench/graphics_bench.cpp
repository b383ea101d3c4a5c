// 1000 textured quads a pass through GraphicsManager::drawTexturedQuad, against a bare loop that
// makes the same OpenGL calls per quad (texture unit, colour, enable and bind, multisampling off
// and on, one begin/end block of two triangles). Both sides finish the GL work of each pass, so
// the ratio shows what the manager's bookkeeping costs on top of the driver. The strongest
// baseline draws the same 1000 quads batched: one glDrawArrays of 6000 vertices from client
// arrays filled in the pass. The game draws per quad, as its rules prescribe (each quad with
// its own state), so that row shows what batching would give, not a fault. Needs a display
// (scripts/bench runs it under xvfb-run when there is none).
#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchWindow.h"
#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {
constexpr int kQuads = 1000;
constexpr int kSize = 16;

struct Scene {
  GraphicsManager* graphics = nullptr;
  GxTexture* texture = nullptr;
  bool ready = false;
};

Scene& scene() {
  static Scene s;
  if (s.ready) return s;
  s.graphics = openBenchWindow("graphics_bench");
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  s.texture = new GxTexture(kSize, kSize, false, true);
  s.texture->fill(TavColour(200, 120, 40, 255));
  s.texture->upload();
  s.ready = true;
  return s;
}

int16_t quadX(int i) { return static_cast<int16_t>((i * 37) % (1024 - kSize)); }
int16_t quadY(int i) { return static_cast<int16_t>((i * 53) % (768 - kSize)); }

void tavQuads(benchmark::State& state) {
  Scene& s = scene();
  const TavMatrix2D identity;
  for (auto _ : state) {
    for (int i = 0; i < kQuads; ++i) {
      s.graphics->drawTexturedQuad(s.texture, 0, 0, -1, -1, quadX(i), quadY(i), -1, -1, identity, 255, 255, 255, 255,
                                   GraphicsManager::kBlendModulate);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}

void baseQuads(benchmark::State& state) {
  Scene& s = scene();
  const GLuint name = s.texture->getTextureName();
  const float s1 = kSize * s.texture->getTexelWidth(), t1 = kSize * s.texture->getTexelHeight();
  for (auto _ : state) {
    for (int i = 0; i < kQuads; ++i) {
      const float x0 = quadX(i), y0 = quadY(i), x1 = x0 + kSize, y1 = y0 + kSize;
      const float p0[2] = {x0, y0}, p1[2] = {x1, y0}, p2[2] = {x1, y1}, p3[2] = {x0, y1};
      glActiveTexture(GL_TEXTURE0);
      glColor4ub(255, 255, 255, 255);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, name);
      glDisable(GL_MULTISAMPLE);
      glBegin(GL_TRIANGLES);
      glTexCoord2f(0, 0);
      glVertex2fv(p0);
      glTexCoord2f(s1, 0);
      glVertex2fv(p1);
      glTexCoord2f(s1, t1);
      glVertex2fv(p2);
      glTexCoord2f(0, 0);
      glVertex2fv(p0);
      glTexCoord2f(s1, t1);
      glVertex2fv(p2);
      glTexCoord2f(0, t1);
      glVertex2fv(p3);
      glEnd();
      glEnable(GL_MULTISAMPLE);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
// The same quads, the same texture and colour, batched: the vertex and texture coordinates of
// all of them written into client arrays in the pass, then one draw call.
void batchedQuads(benchmark::State& state) {
  Scene& s = scene();
  const GLuint name = s.texture->getTextureName();
  const float s1 = kSize * s.texture->getTexelWidth(), t1 = kSize * s.texture->getTexelHeight();
  std::vector<float, tavbench::SystemAllocator<float>> vertices(size_t(kQuads) * 12), texels(size_t(kQuads) * 12);
  const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (auto _ : state) {
    for (int i = 0; i < kQuads; ++i) {
      const float x0 = quadX(i), y0 = quadY(i);
      float* v = vertices.data() + size_t(i) * 12;
      float* t = texels.data() + size_t(i) * 12;
      for (int c = 0; c < 6; ++c) {
        v[c * 2] = x0 + corners[c][0] * kSize;
        v[c * 2 + 1] = y0 + corners[c][1] * kSize;
        t[c * 2] = corners[c][0] * s1;
        t[c * 2 + 1] = corners[c][1] * t1;
      }
    }
    glActiveTexture(GL_TEXTURE0);
    glColor4ub(255, 255, 255, 255);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glDisable(GL_MULTISAMPLE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texels.data());
    glDrawArrays(GL_TRIANGLES, 0, kQuads * 6);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_MULTISAMPLE);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
}  // namespace

BENCHMARK(tavQuads)->Name("tav/textured_quads_1000")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(baseQuads)->Name("base/textured_quads_1000")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(tavQuads)->Name("tav/textured_quads_1000 (one batched draw)")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(batchedQuads)->Name("base/textured_quads_1000 (one batched draw)")->Unit(benchmark::kMicrosecond)->UseRealTime();

TAV_BENCH_MAIN()
