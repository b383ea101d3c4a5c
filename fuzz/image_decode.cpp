// The picture decoding the game runs on every image file (decodeImageFromMemory: the format told
// from the bytes, its header checks, then the one reader of that format) on arbitrary bytes. A
// reader that crashes or never ends shows as a crash or a timeout of the fuzzer; whatever is
// decoded is a texture of 1 to kMaxPictureSide pixels a side whose every stored pixel can be read.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/graphics/image/ImageDecoders.h"
#include "engine/graphics/image/PictureHeaders.h"
#include "engine/graphics/texture/GxTexture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  const PictureFormat format = identifyPicture(data, size);
  const bool refused = !pictureHeaderRefusal(format, data, size).empty();
  std::unique_ptr<GxTexture> texture(decodeImageFromMemory(data, size, "fuzz"));
  if (!texture) return 0;
  // Only a picture of a format the game reads, and one its checks pass, decodes.
  TAV_FUZZ_CHECK(format != PictureFormat::kUnknown && format != PictureFormat::kWebp);
  TAV_FUZZ_CHECK(!refused);
  TAV_FUZZ_CHECK(texture->getWidth() >= 1 && texture->getWidth() <= kMaxPictureSide);
  TAV_FUZZ_CHECK(texture->getHeight() >= 1 && texture->getHeight() <= kMaxPictureSide);
  const uint32_t* pixels = texture->getPixels();
  TAV_FUZZ_CHECK(pixels != nullptr);
  // Every stored pixel is read: a buffer shorter than the texture shows under the sanitizers. And
  // every byte of it is handed to the system, where valgrind checks that each was set: it reports
  // a value the reader never wrote only where one decides a branch, an address or a system call,
  // so a sum of the pixels would carry an unset one through without a word.
  volatile uint32_t sum = 0;
  const size_t count = static_cast<size_t>(texture->getPaddedWidth()) * texture->getPaddedHeight();
  for (size_t i = 0; i < count; ++i) sum = sum + pixels[i];
  static const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere >= 0)
    TAV_FUZZ_CHECK(write(nowhere, pixels, count * sizeof *pixels) == static_cast<ssize_t>(count * sizeof *pixels));
  return 0;
}
