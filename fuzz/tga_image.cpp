// The TGA reader on arbitrary bytes: whatever it accepts has sizes the data could hold, a pixel
// buffer of exactly width x height RGBA pixels (every byte is read, so a short buffer shows under
// the sanitizers), and a palette exactly when the file is colour-mapped.
#include <cstddef>
#include <cstdint>

#include "engine/graphics/image/TgaImage.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  TgaImage tga;
  const int32_t result = tga.parse(data, size);
  if (result != TgaImage::kOk) {
    TAV_FUZZ_CHECK(result == TgaImage::kBadData || result == TgaImage::kUnsupported ||
                   result == TgaImage::kOutOfMemory || result == TgaImage::kNoData);
    TAV_FUZZ_CHECK(tga.getPixels() == nullptr);
    return 0;
  }
  TAV_FUZZ_CHECK(tga.getWidth() > 0 && tga.getHeight() > 0);
  TAV_FUZZ_CHECK(tga.getPixels() != nullptr);
  const uint8_t type = tga.getImageType();
  TAV_FUZZ_CHECK(type == 1 || type == 2 || type == 9 || type == 10);
  TAV_FUZZ_CHECK((tga.getPalette() != nullptr) == (type == 1 || type == 9));
  // Run-length data yields at most 128 pixels for every two bytes; plain data one per pixel size.
  const size_t pixels = static_cast<size_t>(tga.getWidth()) * tga.getHeight();
  TAV_FUZZ_CHECK(pixels <= size * 64);
  // Every byte is read: a buffer shorter than the picture shows under the sanitizers.
  volatile uint32_t sum = 0;
  for (size_t i = 0; i < pixels * 4; ++i) sum = sum + tga.getPixels()[i];
  if (type == 1 || type == 9) {
    // Colour-mapped pixels are opaque.
    for (size_t i = 0; i < pixels; ++i) TAV_FUZZ_CHECK(tga.getPixels()[i * 4 + 3] == 255);
  }
  return 0;
}
