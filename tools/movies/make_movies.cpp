// Writes the sample movies (raw MPEG-4 part 2 streams, made with xvidcore's encoder) below the
// data folder given as the only argument:
//   Common/Samples/Movies/loop.m4v     128 x 128, 60 pictures at 30 a second (the sample layer)
//   Common/Samples/Movies/alpha.m4v    1056 x 528: colour left, alpha right (the sample layer;
//                                      the movie actor reads halves only beyond 1024 wide)
//   Common/Samples/Movies/rate12.m4v   96 x 64, 24 pictures at 12 a second
//   Common/Samples/Movies/bframes.m4v  96 x 64, 30 pictures with up to 2 B-frames
//   Common/Samples/Movies/resize.m4v   64 x 48 then a second header of 32 x 96 (same area)
#include <cstdio>
#include <string>

#include "tools/movies/MovieWriter.h"

namespace {

bool write(const std::string& path, const moviewriters::Bytes& bytes) {
  if (bytes.empty()) {
    std::fprintf(stderr, "make_movies: the encoder made nothing for %s\n", path.c_str());
    return false;
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "make_movies: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

moviewriters::Bytes movie(uint32_t width, uint32_t height, uint32_t frames, int rate, int bFrames, bool alpha,
                          int quant = 3) {
  moviewriters::MovieOptions options;
  options.width = width;
  options.height = height;
  options.frames = frames;
  options.rateBase = rate;
  options.maxBFrames = bFrames;
  options.quant = quant;
  return moviewriters::encodeMovie(options, moviewriters::bandPictures(width, height, alpha));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_movies DATA_FOLDER\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/Common/Samples/Movies/";
  bool ok = write(dir + "loop.m4v", movie(128, 128, 60, 30, 0, false));
  ok = write(dir + "alpha.m4v", movie(1056, 528, 40, 20, 0, true, 10)) && ok;
  ok = write(dir + "rate12.m4v", movie(96, 64, 24, 12, 0, false)) && ok;
  ok = write(dir + "bframes.m4v", movie(96, 64, 30, 30, 2, false)) && ok;
  moviewriters::Bytes resize = movie(64, 48, 15, 30, 0, false);
  const moviewriters::Bytes tall = movie(32, 96, 15, 30, 0, false);
  resize.insert(resize.end(), tall.begin(), tall.end());
  ok = write(dir + "resize.m4v", resize) && ok;
  return ok ? 0 : 1;
}
