#pragma once
// Encoders for the sample and test pictures, through the reference libraries (libpng, libjpeg,
// OpenJPEG) and a small TGA writer. Tools and tests only; the engine never links them.
// Pixels in and out are RGBA bytes, rows top first, width pixels a row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imagewriters {

using Bytes = std::vector<uint8_t>;

// PNG of colour type RGBA (alpha true) or RGB.
Bytes encodePng(uint32_t width, uint32_t height, const uint8_t* rgba, bool alpha);
// Baseline JPEG of the RGB channels at the quality (1-100).
Bytes encodeJpeg(uint32_t width, uint32_t height, const uint8_t* rgba, int quality);
// The RGB decode of a JPEG by libjpeg (width x height x 3 bytes), the oracle of the tests.
bool decodeJpeg(const Bytes& jpeg, uint32_t& width, uint32_t& height, Bytes& rgb);

// JPEG-2000, losslessly coded.
struct Jp2Options {
  bool codestream = false;  // a raw codestream (J2K) instead of a JP2 file
  bool alpha = false;       // a fourth component flagged as alpha
  bool grey = false;        // one grey component (the red channel), plus alpha when asked
  bool sycc = false;        // YCbCr components (full-range BT.601), colour space sYCC
  bool subsampled = false;  // with sycc: chroma at half width and height
  uint32_t precision = 8;   // bits a component (the 8-bit channels are rescaled)
};
Bytes encodeJp2(uint32_t width, uint32_t height, const uint8_t* rgba, const Jp2Options& options);

// TGA: image type 1 or 9 (colour-mapped: the picture's red channel as index into a grey map),
// 2 or 10 (true colour at 16, 24 or 32 bits), rows stored top to bottom or bottom to top.
Bytes encodeTga(uint32_t width, uint32_t height, const uint8_t* rgba, uint8_t type, uint8_t bitsPerPixel,
                bool topToBottom);

bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace imagewriters
