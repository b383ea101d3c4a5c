#pragma once
// An encoder for the sample and test movies: raw MPEG-4 part 2 streams made with xvidcore's
// encoder (xvid_encore). Tools and tests only; the engine only decodes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace moviewriters {

using Bytes = std::vector<uint8_t>;

struct MovieOptions {
  uint32_t width = 64;
  uint32_t height = 64;
  uint32_t frames = 10;
  int rateBase = 30;      // frames per second = rateBase / rateIncrement
  int rateIncrement = 1;
  int maxBFrames = 0;     // B-frames between reference pictures
  int quant = 3;          // fixed quantiser (1 best .. 31)
};

// Fills rgba (width x height x 4 bytes, rows top first) with picture number index.
using PictureMaker = std::function<void(uint32_t index, uint8_t* rgba)>;

// The whole stream: its header, then every picture (delayed B-frame pictures flushed at the end).
// Empty when the encoder refused the settings.
Bytes encodeMovie(const MovieOptions& options, const PictureMaker& picture);

// A picture maker: a moving diagonal band of colour on a dark ground; for double-width frames
// (alpha movies) the right half holds the alpha as grey (a soft disc).
PictureMaker bandPictures(uint32_t width, uint32_t height, bool alphaRightHalf);

}  // namespace moviewriters
