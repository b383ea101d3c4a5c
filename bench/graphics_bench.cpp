// 1000 textured quads a pass through GraphicsManager::drawTexturedQuad, against a bare loop that
// makes the same OpenGL calls per quad (texture unit, colour, enable and bind, multisampling off
// and on, one begin/end block of two triangles). Both sides finish the GL work of each pass, so
// the ratio shows what the manager's bookkeeping costs on top of the driver. The strongest
// baseline draws the same 1000 quads batched: one glDrawArrays of 6000 vertices from client
// arrays filled in the pass. The game draws per quad, as its rules prescribe (each quad with
// its own state), so that row shows what batching would give, not a fault. Needs a display
// (scripts/bench runs it under xvfb-run when there is none).
//
// And a sprite table of 600 by 600 cells over a 1200 by 1200 picture: the sprite resource's load
// and post-load (its XML read, the cells counted, the cell array sized once and filled) against a
// std::vector reserved once for the same 360000 cells and taking them one by one, the bare work
// of writing them.
#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchWindow.h"
#include "engine/core/threads/TavThread.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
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
// The sprite table: a 1200 by 1200 TGA in a data folder of its own, loaded as the game loads
// its pictures, and the sprite file's text.
constexpr int kTableSide = 600;
constexpr int kPictureSide = 1200;

const std::string& spriteTableText() {
  static std::string text;
  if (!text.empty()) return text;
  scene();  // the window, whose OpenGL context the picture is uploaded to
  char folder[] = "/tmp/tav_sprite_bench_XXXXXX";
  if (!mkdtemp(folder)) std::exit(1);
  const std::string data = std::string(folder) + "/";
  std::vector<unsigned char> tga(18 + size_t(kPictureSide) * kPictureSide * 4, 0x80);
  std::memset(tga.data(), 0, 18);
  tga[2] = 2;  // true colour, uncompressed
  tga[12] = kPictureSide & 0xFF;
  tga[13] = kPictureSide >> 8;
  tga[14] = kPictureSide & 0xFF;
  tga[15] = kPictureSide >> 8;
  tga[16] = 32;
  tga[17] = 0x28;  // eight alpha bits, top row first
  const std::string package = data + "S";
  if (mkdir(package.c_str(), 0700) != 0) std::exit(1);
  FILE* file = std::fopen((package + "/pic.tga").c_str(), "wb");
  if (!file || std::fwrite(tga.data(), 1, tga.size(), file) != tga.size()) std::exit(1);
  std::fclose(file);
  initResourceModule();
  initPlatformModule();
  registerGraphicsResourceTypes();
  XmlResource::setRootElementName(TavWString("TAV"));
  ResourceManager* resources = ResourceManager::getInstance();
  resources->setDataPath(TavWString(data.c_str()));
  resources->loadPackage(TavWString("S"), false, false);
  resources->finishLoading();
  // The picture is a texture now: its file and folders go.
  std::remove((package + "/pic.tga").c_str());
  rmdir(package.c_str());
  rmdir(folder);
  text = "<TAV><GxSpriteResource><Animation id=\"t\"><Cells texture=\"S/pic.tga\" tableRows=\"" +
         std::to_string(kTableSide) + "\" tableCols=\"" + std::to_string(kTableSide) +
         "\"/></Animation></GxSpriteResource></TAV>";
  return text;
}

void tavSpriteTable(benchmark::State& state) {
  const std::string& text = spriteTableText();
  for (auto _ : state) {
    GxSpriteResource sprite;
    void* bytes = allocateResourceBuffer(text.size());
    std::memcpy(bytes, text.data(), text.size());
    sprite.load(bytes, text.size());
    sprite.postLoad();
    const GxSpriteResource::ResAnim* anim = sprite.findAnim(TavWString("t"));
    if (!anim || anim->getCells().size() != uint32_t(kTableSide) * kTableSide) {
      state.SkipWithError("the sprite table did not load");
      break;
    }
    benchmark::DoNotOptimize(anim);
  }
  state.SetItemsProcessed(state.iterations() * kTableSide * kTableSide);
}

void baseSpriteTable(benchmark::State& state) {
  struct Cell {
    const void* texture;
    uint16_t x, y, width, height, frames;
    float refpixel[2], translate[2], scale[2], rotation;
  };
  const int cellSide = kPictureSide / kTableSide;
  for (auto _ : state) {
    std::vector<Cell, tavbench::SystemAllocator<Cell>> cells;
    cells.reserve(size_t(kTableSide) * kTableSide);
    for (int r = 0; r < kTableSide; ++r) {
      for (int c = 0; c < kTableSide; ++c) {
        cells.push_back(Cell{&cells, uint16_t(c * cellSide), uint16_t(r * cellSide), uint16_t(cellSide),
                             uint16_t(cellSide), 1, {0, 0}, {0, 0}, {1, 1}, 0});
      }
    }
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetItemsProcessed(state.iterations() * kTableSide * kTableSide);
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
BENCHMARK(tavSpriteTable)->Name("tav/sprite_table_600x600_load")->Unit(benchmark::kMillisecond)->Iterations(tavbench::kSlowRowIterations);
BENCHMARK(baseSpriteTable)->Name("base/sprite_table_600x600_load")->Unit(benchmark::kMillisecond)->Iterations(tavbench::kSlowRowIterations);
BENCHMARK(tavQuads)->Name("tav/textured_quads_1000 (one batched draw)")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(batchedQuads)->Name("base/textured_quads_1000 (one batched draw)")->Unit(benchmark::kMicrosecond)->UseRealTime();

TAV_BENCH_MAIN()
