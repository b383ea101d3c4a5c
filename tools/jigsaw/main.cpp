// jigsaw_cut PICTURE ROWS COLS MASK.png COORDS.json [SEED]
// Cuts the picture (any PNG) into ROWS by COLS jigsaw pieces and writes the piece mask and the
// coordinates JSON (see JigsawCut.h). The same picture size, grid and seed (1 when not given)
// always give the same output. Exit status 0 on success, 1 with a message on stderr otherwise.
// The picture must be a regular file (a FIFO or a device is refused, never read); each output is
// written by the tools' rule (engine/files/ToolOutput.h): beside its name and renamed over it, a
// link to a regular file written through, any other node at the name refused before anything is
// written and again just before the rename, and left as it is.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/OutputTarget.h"
#include "engine/files/ToolOutput.h"
#include "tools/jigsaw/JigsawCut.h"

namespace {

// The picture opened for reading when it is a regular file (a link to one counts); otherwise one
// line, "jigsaw_cut: cannot read PATH: reason", and null. It is looked at before it is opened and
// opened without blocking, then looked at again: a FIFO never stops the tool.
FILE* openPicture(const char* path) {
  struct stat st;
  const char* cause = ::stat(path, &st) != 0 ? std::strerror(errno) : describeNodeMode(st.st_mode);
  int fd = -1;
  if (!cause) {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      cause = std::strerror(errno);
    } else if (::fstat(fd, &st) != 0) {
      cause = std::strerror(errno);
    } else {
      cause = describeNodeMode(st.st_mode);
    }
  }
  FILE* file = cause ? nullptr : ::fdopen(fd, "rb");
  if (!file && !cause) cause = std::strerror(errno);
  if (cause) {
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "jigsaw_cut: cannot read %s: %s\n", path, cause);
  }
  return file;
}

// The picture's size from its PNG header (the pixels are not needed: the cut depends on the size).
bool readPngSize(FILE* file, uint32_t& width, uint32_t& height) {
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
  return ok;
}

void appendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void flushNothing(png_structp) {}

// The PNG file of an RGBA picture, in memory; false when libpng fails.
bool encodePng(uint32_t width, uint32_t height, const uint8_t* rgba, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_set_write_fn(png, &out, &appendPngBytes, &flushNothing);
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
  return ok;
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
  installToolTestHooksFromEnvironment("jigsaw_cut");
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: jigsaw_cut PICTURE ROWS COLS MASK.png COORDS.json [SEED]\n");
    return 1;
  }
  uint32_t rows = 0, cols = 0, seed = 1, width = 0, height = 0;
  if (!parseNumber(argv[2], rows) || !parseNumber(argv[3], cols) || (argc == 7 && !parseNumber(argv[6], seed))) {
    std::fprintf(stderr, "jigsaw_cut: ROWS, COLS and SEED must be whole numbers\n");
    return 1;
  }
  FILE* picture = openPicture(argv[1]);
  if (!picture) return 1;
  const bool sized = readPngSize(picture, width, height);
  std::fclose(picture);
  if (!sized) {
    std::fprintf(stderr, "jigsaw_cut: %s is not a readable PNG picture\n", argv[1]);
    return 1;
  }
  jigsaw::Cut result;
  std::string error;
  if (!jigsaw::cut(width, height, rows, cols, seed, result, error)) {
    std::fprintf(stderr, "jigsaw_cut: %s\n", error.c_str());
    return 1;
  }
  std::string mask;
  if (!encodePng(result.maskWidth, result.maskHeight, result.mask.data(), mask)) {
    std::fprintf(stderr, "jigsaw_cut: cannot write %s: the PNG could not be made\n", argv[4]);
    return 1;
  }
  const std::string json = jigsaw::toJson(result);
  // Both names are looked at before either file is written: a refused one leaves both as they are.
  ToolOutput maskFile("jigsaw_cut", argv[4]);
  if (!maskFile.good()) return 1;
  ToolOutput jsonFile("jigsaw_cut", argv[5]);
  if (!jsonFile.good()) return 1;
  if (!maskFile.write(mask.data(), mask.size()) || !maskFile.commit()) return 1;
  if (!jsonFile.write(json.data(), json.size()) || !jsonFile.commit()) return 1;
  return 0;
}
