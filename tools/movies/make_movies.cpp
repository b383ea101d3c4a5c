// Writes the sample movies (raw MPEG-4 part 2 streams, made with xvidcore's encoder) below the
// data folder given as the only argument:
//   Common/Samples/Movies/loop.m4v     128 x 128, 60 pictures at 30 a second (the sample layer)
//   Common/Samples/Movies/alpha.m4v    1056 x 528: colour left, alpha right (the sample layer;
//                                      the movie actor reads halves only beyond 1024 wide)
//   Common/Samples/Movies/rate12.m4v   96 x 64, 24 pictures at 12 a second
//   Common/Samples/Movies/bframes.m4v  96 x 64, 30 pictures with up to 2 B-frames
//   Common/Samples/Movies/resize.m4v   64 x 48 then a second header of 32 x 96 (same area)
//   Effects/MainMenu/opening.m4v       512 x 384, 105 pictures: the main menu's opening movie
//   Effects/MainMenu/flip_forward.m4v  512 x 384, 15 pictures: a page flip to the left
//   Effects/MainMenu/flip_backward.m4v 512 x 384, 15 pictures: a page flip to the right
#include <cmath>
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

// The main menu's opening movie: ink spreading from the middle of a parchment page until the
// page is dark (the first quarter), the dark page held, then lightening again in the last
// quarter (the menu then fades its layer out).
moviewriters::PictureMaker openingPictures(uint32_t width, uint32_t height, uint32_t frames) {
  return [=](uint32_t index, uint8_t* rgba) {
    const float t = static_cast<float>(index) / static_cast<float>(frames - 1);
    const float radius = (t < 0.25f ? t / 0.25f : 1.0f) * 0.75f * static_cast<float>(width);
    const float light = t < 0.75f ? 0.0f : (t - 0.75f) / 0.25f;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const float dx = static_cast<float>(x) - width * 0.5f, dy = static_cast<float>(y) - height * 0.5f;
        const float wobble = 12.0f * std::sin(static_cast<float>(x) * 0.07f) * std::cos(static_cast<float>(y) * 0.05f);
        const bool ink = std::sqrt(dx * dx + dy * dy) + wobble < radius;
        const float k = ink ? light : 1.0f;
        uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
        p[0] = static_cast<uint8_t>(20 + k * 212);
        p[1] = static_cast<uint8_t>(16 + k * 188);
        p[2] = static_cast<uint8_t>(28 + k * 132);
        p[3] = 255;
      }
    }
  };
}

// A page flip: a shadow band sweeping across the spread (to the left forward, to the right back).
moviewriters::PictureMaker flipPictures(uint32_t width, uint32_t height, uint32_t frames, bool forward) {
  return [=](uint32_t index, uint8_t* rgba) {
    const float t = static_cast<float>(index) / static_cast<float>(frames - 1);
    const float centre = (forward ? 1.0f - t : t) * static_cast<float>(width);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const float d = std::fabs(static_cast<float>(x) - centre) / (0.15f * static_cast<float>(width));
        const float k = d < 1.0f ? 0.35f + 0.65f * d : 1.0f;
        uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
        p[0] = static_cast<uint8_t>(232 * k);
        p[1] = static_cast<uint8_t>(204 * k);
        p[2] = static_cast<uint8_t>(160 * k);
        p[3] = 255;
      }
    }
  };
}

moviewriters::Bytes menuMovie(uint32_t width, uint32_t height, uint32_t frames,
                              const moviewriters::PictureMaker& pictures) {
  moviewriters::MovieOptions options;
  options.width = width;
  options.height = height;
  options.frames = frames;
  options.rateBase = 30;
  options.quant = 6;
  return moviewriters::encodeMovie(options, pictures);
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
  // The main menu's movies (package "Effects/MainMenu"): 512 x 384, drawn across the screen.
  const std::string menu = std::string(argv[1]) + "/Effects/MainMenu/";
  ok = write(menu + "opening.m4v", menuMovie(512, 384, 105, openingPictures(512, 384, 105))) && ok;
  ok = write(menu + "flip_forward.m4v", menuMovie(512, 384, 15, flipPictures(512, 384, 15, true))) && ok;
  ok = write(menu + "flip_backward.m4v", menuMovie(512, 384, 15, flipPictures(512, 384, 15, false))) && ok;
  return ok ? 0 : 1;
}
