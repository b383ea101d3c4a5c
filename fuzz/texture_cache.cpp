// The decoded-texture cache reader on arbitrary bytes: a header is accepted only with padded
// sizes that match its picture and planes that could fit the file; decoding then either fails
// or fills every stored pixel, and coding those pixels again and decoding the result gives them
// back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/image/TextureCache.h"
#include "engine/graphics/texture/GxTexture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  TextureCacheHeader header;
  if (!readTextureCacheHeader(data, size, header)) return 0;
  TAV_FUZZ_CHECK(header.paddedWidth == GxTexture::paddedSize(header.width));
  TAV_FUZZ_CHECK(header.paddedHeight == GxTexture::paddedSize(header.height));
  const size_t count = static_cast<size_t>(header.paddedWidth) * header.paddedHeight;
  // The planes must be able to fit: at most 130 bytes from every two.
  TAV_FUZZ_CHECK(count * 4 <= (size / 2 + 4) * 130);
  std::vector<uint32_t> pixels(count, 0xDEADBEEFu);
  if (!decodeTextureCachePlanes(data, size, header, pixels.data())) return 0;

  // Coded again, the pixels read back the same.
  std::vector<uint8_t> file(8);
  std::memcpy(file.data(), data, 8);
  std::vector<uint8_t> plane(maxCodedPlaneSize(count));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
  for (int k = 0; k < 4; ++k) {
    const size_t length = encodeTextureCachePlane(bytes + k, count, plane.data());
    TAV_FUZZ_CHECK(length <= plane.size());
    file.insert(file.end(), plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(length));
  }
  TextureCacheHeader again;
  TAV_FUZZ_CHECK(readTextureCacheHeader(file.data(), file.size(), again));
  std::vector<uint32_t> decoded(count);
  TAV_FUZZ_CHECK(decodeTextureCachePlanes(file.data(), file.size(), again, decoded.data()));
  TAV_FUZZ_CHECK(decoded == pixels);
  return 0;
}
