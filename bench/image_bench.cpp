// Image loading. The decoded-texture cache read (the file name's digest over the image file,
// then the run-length decode of the four planes into padded RGBA; no upload) against libpng
// decoding the same PNG into RGBA, for the case the cache exists for: a second run finds the
// picture decoded already. And the JPEG path (the engine's header checks, then SDL_image's JPEG
// reader IMG_LoadJPG_RW into a surface, copied into a padded texture; no upload) against
// libjpeg's own decode of the same file, and against SDL_image's IMG_Load_RW alone (its format
// guess, then the same IMG_LoadJPG_RW, to a surface): the difference is the engine's header
// checks and its copy into the texture, less SDL_image's guess. The strongest JPEG baseline is
// libjpeg-turbo writing RGBA straight into the rows of a buffer of the padded size (allocated
// each time, its padding cleared), the work the engine's path does without SDL_image's surface
// in between.
// Pictures: painted-looking scenes (gradients, flat shapes, soft noise, transparent borders) of
// 256 by 256, 512 by 512 and 1024 by 768, made here with the reference encoders.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/graphics/image/ImageDecoders.h"
#include "engine/graphics/image/TextureCache.h"
#include "engine/graphics/texture/GxTexture.h"
#include "tools/images/ImageWriters.h"

// libjpeg needs size_t and FILE declared before its header.
#include <jpeglib.h>
#include <png.h>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

namespace {

using imagewriters::Bytes;

struct Picture {
  uint32_t width = 0, height = 0;
  Bytes png, jpeg, cache;
};

// A scene: a sky gradient, a few flat discs, soft noise, a transparent frame.
std::vector<uint8_t> paint(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  std::mt19937 random(7);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      const double t = double(y) / height;
      int r = int(70 + 120 * t), g = int(110 + 80 * t), b = int(200 - 60 * t);
      for (int k = 0; k < 3; ++k) {
        const double cx = width * (0.25 + 0.25 * k), cy = height * (0.4 + 0.1 * k), rad = width * 0.12;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < rad * rad) {
          r = 200 - 60 * k;
          g = 80 + 50 * k;
          b = 60 + 20 * k;
        }
      }
      if (y > height * 3 / 4) {  // textured ground
        const int n = int(random() % 9) - 4;
        r = 90 + n, g = 70 + n, b = 40 + n;
      }
      const bool frame = x < width / 16 || y < height / 16 || x >= width - width / 16 || y >= height - height / 16;
      p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = frame ? 0 : 255;
    }
  return rgba;
}

// The cache file of a picture, as the engine writes it (padded storage, four coded planes).
Bytes cacheFileOf(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  const uint32_t pw = GxTexture::paddedSize(width), ph = GxTexture::paddedSize(height);
  std::vector<uint8_t> padded(size_t(pw) * ph * 4, 0);
  for (uint32_t y = 0; y < height; ++y) std::memcpy(&padded[size_t(y) * pw * 4], &rgba[size_t(y) * width * 4], width * 4);
  Bytes out = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
               uint8_t(pw),    uint8_t(pw >> 8),    uint8_t(ph),     uint8_t(ph >> 8)};
  Bytes plane(maxCodedPlaneSize(size_t(pw) * ph));
  for (int k = 0; k < 4; ++k) {
    const size_t n = encodeTextureCachePlane(padded.data() + k, size_t(pw) * ph, plane.data());
    out.insert(out.end(), plane.begin(), plane.begin() + std::ptrdiff_t(n));
  }
  return out;
}

const Picture& picture(int index) {
  static std::vector<Picture>* pictures = nullptr;
  if (!pictures) {
    pictures = new std::vector<Picture>();
    const uint32_t sizes[3][2] = {{256, 256}, {512, 512}, {1024, 768}};
    for (const auto& s : sizes) {
      Picture p;
      p.width = s[0];
      p.height = s[1];
      const std::vector<uint8_t> rgba = paint(p.width, p.height);
      p.png = imagewriters::encodePng(p.width, p.height, rgba.data(), true);
      p.jpeg = imagewriters::encodeJpeg(p.width, p.height, rgba.data(), 85);
      p.cache = cacheFileOf(p.width, p.height, rgba);
      pictures->push_back(p);
    }
  }
  return (*pictures)[size_t(index)];
}

std::string label(const Picture& p) { return std::to_string(p.width) + "x" + std::to_string(p.height); }

// The cache read a second run makes: the name from the image file's bytes, then the planes.
void cacheRead(benchmark::State& state, const Bytes& image) {
  const Picture& p = picture(int(state.range(0)));
  std::vector<uint32_t> pixels(size_t(GxTexture::paddedSize(p.width)) * GxTexture::paddedSize(p.height));
  for (auto _ : state) {
    char name[TavMD5::kHexSize];
    textureCacheName(image.data(), image.size(), name);
    TextureCacheHeader header;
    bool ok = readTextureCacheHeader(p.cache.data(), p.cache.size(), header) &&
              decodeTextureCachePlanes(p.cache.data(), p.cache.size(), header, pixels.data());
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetLabel(label(p));
}

void tavCacheVsPng(benchmark::State& state) { cacheRead(state, picture(int(state.range(0))).png); }

void basePng(benchmark::State& state) {
  const Picture& p = picture(int(state.range(0)));
  tavbench::SysVector<uint8_t> pixels(size_t(p.width) * p.height * 4);
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_memory(&image, p.png.data(), p.png.size());
    image.format = PNG_FORMAT_RGBA;
    ok = ok && png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    png_image_free(&image);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetLabel(label(p));
}

void tavJpeg(benchmark::State& state) {
  const Picture& p = picture(int(state.range(0)));
  for (auto _ : state) {
    GxTexture* texture = decodeImageFromMemory(p.jpeg.data(), p.jpeg.size());
    benchmark::DoNotOptimize(texture);
    delete texture;
  }
  state.SetLabel(label(p));
}

// Decodes the picture's JPEG with libjpeg into the colour space, one line at a time, each into
// the memory rowAt(line) gives.
template <typename RowAt>
void libjpegDecode(const Picture& p, J_COLOR_SPACE space, RowAt rowAt) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, p.jpeg.data(), static_cast<unsigned long>(p.jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = space;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rowAt(info.output_scanline);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

void baseJpeg(benchmark::State& state) {
  const Picture& p = picture(int(state.range(0)));
  tavbench::SysVector<uint8_t> rgb(size_t(p.width) * p.height * 3);
  for (auto _ : state) {
    libjpegDecode(p, JCS_RGB, [&](JDIMENSION line) { return rgb.data() + size_t(line) * p.width * 3; });
    benchmark::ClobberMemory();
  }
  state.SetLabel(label(p));
}

uint32_t padded(uint32_t side) {
  uint32_t p = 1;
  while (p < side) p <<= 1;
  return p;
}

void baseJpegTurboRgba(benchmark::State& state) {
  const Picture& p = picture(int(state.range(0)));
  const size_t paddedWidth = padded(uint32_t(p.width)), paddedHeight = padded(uint32_t(p.height));
  const size_t stride = paddedWidth * 4, rowBytes = size_t(p.width) * 4;
  for (auto _ : state) {
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(stride * paddedHeight));
    libjpegDecode(p, JCS_EXT_RGBA, [&](JDIMENSION line) {
      uint8_t* out = pixels + size_t(line) * stride;
      if (stride > rowBytes) std::memset(out + rowBytes, 0, stride - rowBytes);
      return out;
    });
    if (paddedHeight > size_t(p.height)) std::memset(pixels + size_t(p.height) * stride, 0, (paddedHeight - p.height) * stride);
    benchmark::DoNotOptimize(pixels);
    std::free(pixels);
  }
  state.SetLabel(label(p));
}

void baseSdlImage(benchmark::State& state) {
  const Picture& p = picture(int(state.range(0)));
  for (auto _ : state) {
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(p.jpeg.data(), static_cast<int>(p.jpeg.size())), 1);
    if (!surface) state.SkipWithError("IMG_Load_RW failed");
    benchmark::DoNotOptimize(surface);
    SDL_FreeSurface(surface);
  }
  state.SetLabel(label(p));
}

}  // namespace

BENCHMARK(tavCacheVsPng)->Name("tav/cache_read_vs_png")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(basePng)->Name("base/cache_read_vs_png")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(tavJpeg)->Name("tav/jpeg_decode (libjpeg)")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseJpeg)->Name("base/jpeg_decode (libjpeg)")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
// The engine's path calls IMG_LoadJPG_RW itself; the baseline lets IMG_Load_RW guess the format.
BENCHMARK(tavJpeg)->Name("tav/jpeg_decode (IMG_Load_RW; engine: IMG_LoadJPG_RW)")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseSdlImage)->Name("base/jpeg_decode (IMG_Load_RW; engine: IMG_LoadJPG_RW)")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(tavJpeg)->Name("tav/jpeg_decode (libjpeg-turbo RGBA, padded rows)")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseJpegTurboRgba)->Name("base/jpeg_decode (libjpeg-turbo RGBA, padded rows)")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
