#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/text/TavWString.h"

// A Truevision TGA picture read into 32-bit RGBA (bytes red, green, blue, alpha; rows top row
// first; width pixels a row, no padding).
//
// File layout (little-endian): an 18-byte header
//   0 id length, 1 colour-map type (0 none, 1 present), 2 image type,
//   3 colour-map first index (16-bit), 5 colour-map length (16-bit), 7 colour-map entry bits,
//   8 x origin, 10 y origin, 12 width, 14 height (16-bit each; the origins only place the picture
//   on a screen and do not change its size), 16 bits per pixel,
//   17 descriptor: bits 0-3 alpha bits, bit 4 right-to-left, bit 5 top-to-bottom, bits 6-7
//   interleaving (must be 0);
// then the id text, the colour map when present, and the pixels.
//
// Types read: 1 colour-mapped and 9 its run-length form (8-bit indices into a map of 256
// entries of 24 bits starting at index 0), 2 true colour and 10 its run-length form (15, 16,
// 24 or 32 bits a pixel, stored blue, green, red[, alpha]). 15- and 16-bit pixels take their
// alpha from the top bit when the descriptor gives them an alpha bit, else they are opaque, as
// are 24-bit and colour-mapped pixels. Rows stored bottom row first (bit 5 clear) are turned
// over, and rows stored right to left (bit 4) mirrored, so the result is always top-left first.
//
// Every size is checked against the bytes that remain before anything is allocated or copied; a
// run-length packet that reaches past the last pixel is cut at it.
class TgaImage {
public:
  enum Result : int32_t {
    kOk = 1,
    kNoData = 2,       // null input, or the file cannot be read
    kOutOfMemory = 4,
    kBadData = 8,      // too short, or the colour-map type does not match the image type
    kUnsupported = 64  // an image type, colour map, pixel size or interleaving not read here
  };

  TgaImage();
  ~TgaImage();
  TgaImage(const TgaImage&) = delete;
  TgaImage& operator=(const TgaImage&) = delete;

  // The result of parse in words, for the refusal a log line or a tool prints.
  static const char* describeResult(int32_t result);

  // Reads a whole TGA file held in memory; any earlier picture is dropped first.
  int32_t parse(const void* data, size_t size);
  // Reads the file at path (archives first, then native files) and parses it.
  int32_t loadFile(const TavWString& path);

  uint32_t getWidth() const { return m_uWidth; }
  uint32_t getHeight() const { return m_uHeight; }
  int32_t getBitsPerPixel() const { return m_iBitsPerPixel; }
  uint8_t getImageType() const { return m_uImageType; }
  // width x height RGBA pixels, or null.
  const uint8_t* getPixels() const { return m_pPixels; }
  // The colour map as 256 entries of red, green, blue, or null.
  const uint8_t* getPalette() const { return m_pPalette; }
  // Hands the pixels (freed with delete[]) to the caller and forgets them.
  uint8_t* takePixels();

  static constexpr size_t kHeaderSize = 18;
  static constexpr size_t kPaletteSize = 768;

private:
  void clear();

  uint32_t m_uWidth;
  uint32_t m_uHeight;
  int32_t m_iBitsPerPixel;
  uint8_t m_uImageType;
  uint8_t* m_pPixels;   // owned
  uint8_t* m_pPalette;  // owned, 768 bytes
};
