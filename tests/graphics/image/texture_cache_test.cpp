// The decoded-texture cache format: its exact bytes, run choice, names, round trips, and the
// files it refuses.
#include "engine/graphics/image/TextureCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/math/MD5.h"
#include "engine/files/IOFile.h"
#include "engine/files/Keys.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Codes a plane given as plain bytes.
Bytes encodePlane(const Bytes& plane) {
  std::vector<uint8_t> spread(plane.size() * 4, 0xEE);
  for (size_t i = 0; i < plane.size(); ++i) spread[i * 4] = plane[i];
  Bytes out(maxCodedPlaneSize(plane.size()));
  out.resize(encodeTextureCachePlane(spread.data(), plane.size(), out.data()));
  return out;
}

TEST(TextureCachePlaneTest, RunsAreChosenAsTheFormatDescribes) {
  struct Case {
    const char* what;
    Bytes plane;
    Bytes coded;
  };
  Bytes equal130(130, 7), equal131(131, 7), literal129(129, 0);
  for (size_t i = 0; i < literal129.size(); ++i) literal129[i] = uint8_t(i);
  Bytes coded129 = {127};
  coded129.insert(coded129.end(), literal129.begin(), literal129.begin() + 128);
  coded129.insert(coded129.end(), {0, 128});
  const Case cases[] = {
      {"one byte", {0xFF}, {0x00, 0xFF}},
      {"130 equal", equal130, {0x80, 7}},
      {"131 equal", equal131, {0x80, 7, 0x00, 7}},
      {"1 2 2 2 3", {1, 2, 2, 2, 3}, {0x00, 1, 0xFF, 2, 0x00, 3}},
      {"two equal stay literal", {5, 5}, {0x01, 5, 5}},
      {"129 different", literal129, coded129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encodePlane(c.plane), c.coded);
  }
}

TEST(TextureCacheNameTest, IsTheUpperCaseMD5OfTheSaltAndTheBytes) {
  const std::string bytes = "picture bytes";
  const std::string salted = std::string(kTextureCacheSalt) + bytes;
  char expected[TavMD5::kHexSize];
  TavMD5::hexDigest(salted.data(), salted.size(), expected);
  char name[TavMD5::kHexSize];
  textureCacheName(bytes.data(), bytes.size(), name);
  EXPECT_STREQ(name, expected);
  EXPECT_EQ(std::strlen(name), kTextureCacheNameLength);
}

// A valid cache file of a picture (padded sizes from the width and height).
Bytes cacheFile(uint16_t width, uint16_t height, const std::vector<uint32_t>& pixels) {
  const uint16_t pw = uint16_t(GxTexture::paddedSize(width)), ph = uint16_t(GxTexture::paddedSize(height));
  Bytes out = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
               uint8_t(pw),    uint8_t(pw >> 8),    uint8_t(ph),     uint8_t(ph >> 8)};
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
  for (int plane = 0; plane < 4; ++plane) {
    Bytes coded(maxCodedPlaneSize(pixels.size()));
    coded.resize(encodeTextureCachePlane(bytes + plane, pixels.size(), coded.data()));
    out.insert(out.end(), coded.begin(), coded.end());
  }
  return out;
}

// A picture of several thousand pixels, its planes alternating long repeats and literals of
// every length, so that runs of each kind straddle every place the decoder breaks its work.
TEST(TextureCacheReadTest, ALargePictureOfRunsAndLiteralsComesBackWhole) {
  const uint16_t width = 300, height = 70;  // padded 512 by 128
  std::vector<uint32_t> pixels(size_t(GxTexture::paddedSize(width)) * GxTexture::paddedSize(height));
  std::mt19937 random(11);
  size_t i = 0;
  while (i < pixels.size()) {
    const size_t length = 1 + random() % 300;
    const bool repeat = random() % 2;
    const uint32_t value = random();
    for (size_t k = 0; k < length && i < pixels.size(); ++k, ++i) pixels[i] = repeat ? value : uint32_t(random());
  }
  const Bytes file = cacheFile(width, height, pixels);
  TextureCacheHeader header;
  ASSERT_TRUE(readTextureCacheHeader(file.data(), file.size(), header));
  std::vector<uint32_t> decoded(pixels.size());
  ASSERT_TRUE(decodeTextureCachePlanes(file.data(), file.size(), header, decoded.data()));
  EXPECT_EQ(decoded, pixels);
}

TEST(TextureCacheReadTest, ShortAndCorruptFilesAreRefused) {
  std::vector<uint32_t> pixels(8 * 4);
  std::mt19937 random(5);
  for (uint32_t& p : pixels) p = random();
  const Bytes good = cacheFile(5, 3, pixels);  // padded 8 by 4
  TextureCacheHeader header;
  ASSERT_TRUE(readTextureCacheHeader(good.data(), good.size(), header));
  std::vector<uint32_t> decoded(32);
  ASSERT_TRUE(decodeTextureCachePlanes(good.data(), good.size(), header, decoded.data()));
  EXPECT_EQ(decoded, pixels);

  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases;
  cases.push_back({"11 bytes", Bytes(good.begin(), good.begin() + 11)});
  cases.push_back({"cut in the last plane", Bytes(good.begin(), good.end() - 1)});
  {
    Bytes f = good;
    f[4] = 16;  // padded width 16 for a width of 5
    cases.push_back({"wrong padded width", f});
  }
  {
    Bytes f = good;
    f[6] = 3;  // not a power of two
    cases.push_back({"wrong padded height", f});
  }
  {
    // A repeat run of 130 in a plane of 32 bytes.
    Bytes f(good.begin(), good.begin() + 8);
    for (int plane = 0; plane < 4; ++plane) f.insert(f.end(), {0x80, 1});
    cases.push_back({"run past its plane", f});
  }
  {
    // A literal run of 40 in a plane of 32 bytes.
    Bytes f(good.begin(), good.begin() + 8);
    f.push_back(39);
    f.insert(f.end(), 40, 9);
    for (int plane = 0; plane < 3; ++plane) f.insert(f.end(), {0x80, 1});
    cases.push_back({"literal past its plane", f});
  }
  {
    // 65535 by 65535 (padded 65536 does not fit the field) and 32768 by 32768 in 40 bytes: both
    // refused from the header, before anything the size of the picture is allocated.
    Bytes f = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    f.resize(40, 0x80);
    cases.push_back({"65535 square", f});
    Bytes g = {0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80};
    g.resize(40, 0x80);
    cases.push_back({"32768 square in 40 bytes", g});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureCacheHeader h;
    const bool headerOk = readTextureCacheHeader(c.file.data(), c.file.size(), h);
    if (headerOk) {
      // A refused file writes no pixel.
      std::vector<uint32_t> out(size_t(h.paddedWidth) * h.paddedHeight, 0x5A5A5A5Au);
      EXPECT_FALSE(decodeTextureCachePlanes(c.file.data(), c.file.size(), h, out.data()));
      EXPECT_EQ(out, std::vector<uint32_t>(out.size(), 0x5A5A5A5Au));
    }
  }
  // Bytes after the fourth plane do not matter.
  Bytes longer = good;
  longer.push_back(0x42);
  EXPECT_TRUE(readTextureCacheHeader(longer.data(), longer.size(), header));
  EXPECT_TRUE(decodeTextureCachePlanes(longer.data(), longer.size(), header, decoded.data()));
}

// A cache file of a picture wider or higher than any decoder makes is refused from its header,
// however many bytes back it: 8200 by 1 (padded 16384 by 1) in runs that would fill its planes.
TEST(TextureCacheReadTest, APictureLargerThanTheDecodersAllowIsRefusedFromTheHeader) {
  struct Case {
    uint16_t width, height;
    bool valid;
  } cases[] = {{8192, 1, true}, {8193, 1, false}, {8200, 1, false}, {1, 8200, false}, {1, 8192, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const uint16_t pw = static_cast<uint16_t>(GxTexture::paddedSize(c.width));
    const uint16_t ph = static_cast<uint16_t>(GxTexture::paddedSize(c.height));
    Bytes f = {uint8_t(c.width), uint8_t(c.width >> 8), uint8_t(c.height), uint8_t(c.height >> 8),
               uint8_t(pw),      uint8_t(pw >> 8),      uint8_t(ph),       uint8_t(ph >> 8)};
    // Each plane in repeat runs of 130.
    const size_t runs = (size_t(pw) * ph + 129) / 130;
    for (int plane = 0; plane < 4; ++plane) {
      for (size_t r = 0; r < runs; ++r) f.insert(f.end(), {0x80, 7});
    }
    TextureCacheHeader h;
    EXPECT_EQ(readTextureCacheHeader(f.data(), f.size(), h), c.valid);
  }
}

using TextureCacheFileTest = GraphicsFixture;

TEST_F(TextureCacheFileTest, OneWhitePixelIsSixteenBytesAndEveryPictureRoundTrips) {
  TempDir dir;
  {
    const uint8_t white[4] = {255, 255, 255, 255};
    GxTexture* texture = solidTexture(1, 1, white);
    IOFile file;
    ASSERT_TRUE(file.open(TavWString(dir.file("white").c_str()), kFileModeWrite));
    EXPECT_TRUE(writeTextureCache(texture, file));
    file.close();
    delete texture;
    const std::string bytes = dir.read("white");
    const Bytes want = {1, 0, 1, 0, 1, 0, 1, 0, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), want);
  }
  struct Size {
    uint32_t width, height;
  } sizes[] = {{1, 1}, {3, 5}, {64, 64}, {100, 37}, {1, 9}};
  std::mt19937 random(11);
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    GxTexture texture(s.width, s.height, false, true);
    uint32_t* pixels = texture.getPixels();
    // Runs and noise: flat areas, repeated alpha and random colour.
    for (uint32_t i = 0; i < texture.getPaddedWidth() * texture.getPaddedHeight(); ++i) {
      pixels[i] = (i / 7) % 3 == 0 ? 0xFF336699u : random();
    }
    IOFile file;
    ASSERT_TRUE(file.open(TavWString(dir.file("round").c_str()), kFileModeWrite));
    ASSERT_TRUE(writeTextureCache(&texture, file));
    file.close();
    const std::string bytes = dir.read("round");
    GxTexture* read = readTextureCache(bytes.data(), bytes.size());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getWidth(), s.width);
    EXPECT_EQ(read->getHeight(), s.height);
    EXPECT_TRUE(read->isMipmapped());
    EXPECT_EQ(0, std::memcmp(read->getPixels(), pixels, size_t(texture.getPaddedWidth()) * texture.getPaddedHeight() * 4));
    delete read;
  }
  // Without pixels or without an open file nothing is written and the result says so.
  GxTexture bare(4, 4, false, false);
  IOFile file;
  ASSERT_TRUE(file.open(TavWString(dir.file("bare").c_str()), kFileModeWrite));
  EXPECT_FALSE(writeTextureCache(&bare, file));
  IOFile closed;
  GxTexture kept(4, 4, false, true);
  EXPECT_FALSE(writeTextureCache(&kept, closed));
  const uint8_t eleven[11] = {1, 0, 1, 0, 1, 0, 1, 0, 0x00, 0xFF, 0x00};
  EXPECT_EQ(readTextureCache(eleven, sizeof eleven), nullptr);
}

}  // namespace
