// 1024 particle quads a pass through a particle sheet and the batching quad renderer (corners
// placed about the hotspot, colours set, appended to the batch, one client-array draw), against
// a bare loop doing the same work: the corners, colours and texture coordinates of the same 1024
// quads written into client arrays in the pass, then one glDrawArrays. Both sides finish the GL
// work of each pass, so the ratio shows what the sheet and the batch cost on top of that. Needs a
// display (scripts/bench runs it under xvfb-run when there is none).
#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchWindow.h"
#include "engine/core/threads/TavThread.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/particles/GxParticleSheet.h"
#include "engine/graphics/particles/GxQuadRenderer.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {
constexpr int kQuads = 1024;
constexpr float kCell = 16.0f;

struct Scene {
  GraphicsManager* graphics = nullptr;
  GxTexture* texture = nullptr;
  GxParticleSheet* sheet = nullptr;
  bool ready = false;
};

Scene& scene() {
  static Scene s;
  if (s.ready) return s;
  s.graphics = openBenchWindow("particles_bench");
  s.texture = new GxTexture(64, 16, false, true);
  s.texture->fill(TavColour(200, 120, 40, 255));
  s.texture->upload();
  s.sheet = new GxParticleSheet(s.texture, 4, 10.0f, 0.0f, 0.0f, kCell, kCell);
  s.sheet->setHotSpot(kCell / 2.0f, kCell / 2.0f);
  s.ready = true;
  return s;
}

float particleX(int i) { return static_cast<float>((i * 37) % 1000) + 12.0f; }
float particleY(int i) { return static_cast<float>((i * 53) % 740) + 12.0f; }
uint32_t particleColour(int i) { return 0xff000000u | static_cast<uint32_t>(i * 2654435761u >> 8); }

void tavParticles(benchmark::State& state) {
  Scene& s = scene();
  GxQuadRenderer* renderer = GxQuadRenderer::acquire(GxQuadRenderer::kInterfaceVersion);
  for (auto _ : state) {
    renderer->setBatching(GxQuadRenderer::kModeBatch);
    for (int i = 0; i < kQuads; ++i) {
      s.sheet->setColor(particleColour(i));
      s.sheet->renderEx(particleX(i), particleY(i), 0.0f, 1.0f);
    }
    renderer->setBatching(GxQuadRenderer::kModeImmediate);
    glFinish();
  }
  renderer->release();
  state.SetItemsProcessed(state.iterations() * kQuads);
}

void baseParticles(benchmark::State& state) {
  Scene& s = scene();
  // Client arrays of the batch's size, allocated once as the renderer's are; each pass writes the
  // same quads' corners, colours and texture coordinates into them.
  std::vector<float, tavbench::SystemAllocator<float>> positions(size_t(kQuads) * 4 * 3),
      texCoords(size_t(kQuads) * 4 * 2);
  std::vector<uint8_t, tavbench::SystemAllocator<uint8_t>> colours(size_t(kQuads) * 4 * 4);
  const GxQuad& quad = s.sheet->getQuad();
  const GLuint name = s.texture->getTextureName();
  s.graphics->forgetBoundTexture();
  for (auto _ : state) {
    float* p = positions.data();
    float* t = texCoords.data();
    uint8_t* c = colours.data();
    for (int i = 0; i < kQuads; ++i) {
      const float x = particleX(i) - kCell / 2.0f, y = particleY(i) - kCell / 2.0f;
      const float corners[4][2] = {{x, y}, {x + kCell, y}, {x + kCell, y + kCell}, {x, y + kCell}};
      const uint32_t colour = particleColour(i);
      for (int k = 0; k < 4; ++k) {
        *p++ = corners[k][0];
        *p++ = corners[k][1];
        *p++ = 0.5f;
        *c++ = static_cast<uint8_t>(colour >> 16);
        *c++ = static_cast<uint8_t>(colour >> 8);
        *c++ = static_cast<uint8_t>(colour);
        *c++ = static_cast<uint8_t>(colour >> 24);
        *t++ = quad.v[k].u;
        *t++ = quad.v[k].v;
      }
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glDisable(GL_MULTISAMPLE);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_QUADS, 0, kQuads * 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_MULTISAMPLE);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
}  // namespace

BENCHMARK(tavParticles)->Name("tav/particle_quads_1024")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(baseParticles)->Name("base/particle_quads_1024")->Unit(benchmark::kMicrosecond)->UseRealTime();

TAV_BENCH_MAIN()
