// jigsaw_cut PICTURE ROWS COLS MASK.png COORDS.json [SEED]
// Cuts the picture (any PNG) into ROWS by COLS jigsaw pieces and writes the piece mask and the
// coordinates JSON (see JigsawCut.h). The same picture size, grid and seed (1 when not given)
// always give the same output. Exit status 0 on success, 1 with a message on stderr otherwise.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/jigsaw/JigsawCut.h"

namespace {

// The picture's size from its PNG header (the pixels are not needed: the cut depends on the size).
bool readPngSize(const char* path, uint32_t& width, uint32_t& height) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    ok = true;
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  std::fclose(file);
  return ok;
}

bool writePng(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) {
      png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

bool parseNumber(const char* text, uint32_t& out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno || !end || *end || end == text || value > 0xFFFFFFFFul || text[0] == '-') return false;
  out = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: jigsaw_cut PICTURE ROWS COLS MASK.png COORDS.json [SEED]\n");
    return 1;
  }
  uint32_t rows = 0, cols = 0, seed = 1, width = 0, height = 0;
  if (!parseNumber(argv[2], rows) || !parseNumber(argv[3], cols) || (argc == 7 && !parseNumber(argv[6], seed))) {
    std::fprintf(stderr, "jigsaw_cut: ROWS, COLS and SEED must be whole numbers\n");
    return 1;
  }
  if (!readPngSize(argv[1], width, height)) {
    std::fprintf(stderr, "jigsaw_cut: %s is not a readable PNG picture\n", argv[1]);
    return 1;
  }
  jigsaw::Cut result;
  std::string error;
  if (!jigsaw::cut(width, height, rows, cols, seed, result, error)) {
    std::fprintf(stderr, "jigsaw_cut: %s\n", error.c_str());
    return 1;
  }
  if (!writePng(argv[4], result.maskWidth, result.maskHeight, result.mask.data())) {
    std::fprintf(stderr, "jigsaw_cut: cannot write %s\n", argv[4]);
    return 1;
  }
  const std::string json = jigsaw::toJson(result);
  FILE* file = std::fopen(argv[5], "wb");
  if (!file || std::fwrite(json.data(), 1, json.size(), file) != json.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "jigsaw_cut: cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
