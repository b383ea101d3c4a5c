// The TGA reader: the four image types in both row orders and every pixel size, into top-first
// RGBA, and the refusals (reason codes) of files it does not read or that promise more than they
// hold.
#include "engine/graphics/image/TgaImage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/graphics/image/TestPictures.h"
#include "tools/images/ImageWriters.h"

namespace {

using imagewriters::Bytes;
using imagewriters::encodeTga;

// The pixel a stored 16-bit value gives: five bits a channel spread over eight, alpha from the
// top bit.
void expected16(const uint8_t* in, uint8_t* out) {
  for (int k = 0; k < 3; ++k) {
    const int five = in[k] >> 3;
    out[k] = uint8_t((five << 3) | (five >> 2));
  }
  out[3] = in[3] >= 128 ? 255 : 0;
}

TEST(TgaImageTest, EveryTypeAndPixelSizeInBothRowOrdersGivesTheSourcePixelsTopRowFirst) {
  const uint32_t width = 13, height = 7;
  const std::vector<uint8_t> source = testpictures::pattern(width, height, true);
  struct Case {
    uint8_t type, bits;
  } cases[] = {{1, 8}, {9, 8}, {2, 16}, {2, 24}, {2, 32}, {10, 16}, {10, 24}, {10, 32}};
  for (const Case& c : cases) {
    for (bool topToBottom : {false, true}) {
      SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.bits) + " bits, " +
                   (topToBottom ? "top to bottom" : "bottom to top"));
      const Bytes file = encodeTga(width, height, source.data(), c.type, c.bits, topToBottom);
      TgaImage tga;
      ASSERT_EQ(tga.parse(file.data(), file.size()), TgaImage::kOk);
      EXPECT_EQ(tga.getWidth(), width);
      EXPECT_EQ(tga.getHeight(), height);
      EXPECT_EQ(tga.getBitsPerPixel(), c.bits);
      ASSERT_NE(tga.getPixels(), nullptr);
      for (size_t i = 0; i < size_t(width) * height; ++i) {
        uint8_t want[4];
        const uint8_t* in = &source[i * 4];
        if (c.type == 1 || c.type == 9) {
          want[0] = want[1] = want[2] = in[0];  // the grey map indexed by red
          want[3] = 255;
        } else if (c.bits == 16) {
          expected16(in, want);
        } else {
          std::memcpy(want, in, 4);
          if (c.bits == 24) want[3] = 255;
        }
        ASSERT_EQ(0, std::memcmp(tga.getPixels() + i * 4, want, 4)) << "pixel " << i;
      }
      if (c.type == 1 || c.type == 9) {
        ASSERT_NE(tga.getPalette(), nullptr);
        EXPECT_EQ(tga.getPalette()[200 * 3], 200);
      }
    }
  }
}

TEST(TgaImageTest, TheOriginsDoNotChangeTheSizeAndRightToLeftRowsAreMirrored) {
  const uint8_t source[2 * 4] = {10, 20, 30, 255, 40, 50, 60, 255};
  Bytes file = encodeTga(2, 1, source, 2, 32, true);
  file[8] = 5;   // x origin
  file[10] = 3;  // y origin
  file[17] |= 0x10;
  TgaImage tga;
  ASSERT_EQ(tga.parse(file.data(), file.size()), TgaImage::kOk);
  EXPECT_EQ(tga.getWidth(), 2u);
  EXPECT_EQ(tga.getHeight(), 1u);
  EXPECT_EQ(tga.getPixels()[0], 40);  // the stored first pixel is the right one
  EXPECT_EQ(tga.getPixels()[4], 10);
}

TEST(TgaImageTest, AFinalRunLongerThanThePictureIsCutAtTheLastPixel) {
  Bytes file(18, 0);
  file[2] = 10;
  file[12] = 3;  // 3 by 1
  file[14] = 1;
  file[16] = 24;
  file[17] = 0x20;
  // One repeat packet of 128 pixels for a picture of 3.
  file.insert(file.end(), {0xFF, 1, 2, 3});
  TgaImage tga;
  ASSERT_EQ(tga.parse(file.data(), file.size()), TgaImage::kOk);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tga.getPixels()[i * 4], 3);
    EXPECT_EQ(tga.getPixels()[i * 4 + 2], 1);
  }
}

TEST(TgaImageTest, FilesItDoesNotReadOrThatPromiseMoreThanTheyHoldAreRefused) {
  const std::vector<uint8_t> source = testpictures::pattern(8, 8, true);
  const Bytes good = encodeTga(8, 8, source.data(), 2, 32, false);
  const Bytes goodRle = encodeTga(8, 8, source.data(), 10, 32, false);
  const Bytes goodMapped = encodeTga(8, 8, source.data(), 1, 8, false);
  struct Case {
    const char* what;
    Bytes file;
    int32_t code;
  };
  std::vector<Case> cases;
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 17), TgaImage::kBadData});
  {
    Bytes f = good;
    f[2] = 3;  // grey
    cases.push_back({"grey", f, TgaImage::kUnsupported});
  }
  {
    Bytes f = goodMapped;
    f[7] = 16;  // 16-bit map entries
    cases.push_back({"16-bit colour map", f, TgaImage::kUnsupported});
  }
  {
    Bytes f = good;
    f[1] = 1;  // a colour map on a true-colour picture
    f.insert(f.begin() + 18, 768, 0);
    f[5] = 0;
    f[6] = 1;
    f[7] = 24;
    cases.push_back({"map type on true colour", f, TgaImage::kBadData});
  }
  cases.push_back({"pixels cut short", Bytes(good.begin(), good.end() - 1), TgaImage::kBadData});
  cases.push_back({"runs cut short", Bytes(goodRle.begin(), goodRle.end() - 1), TgaImage::kBadData});
  cases.push_back({"palette cut short", Bytes(goodMapped.begin(), goodMapped.begin() + 400), TgaImage::kBadData});
  {
    Bytes f = good;
    f[12] = f[13] = f[14] = f[15] = 0xFF;  // 65535 by 65535 in a tiny file: nothing allocated
    cases.push_back({"huge sizes", f, TgaImage::kBadData});
  }
  {
    Bytes f = goodRle;
    f[12] = f[13] = f[14] = f[15] = 0xFF;
    cases.push_back({"huge run-length sizes", f, TgaImage::kBadData});
  }
  {
    Bytes f = good;
    f[12] = f[13] = 0;
    cases.push_back({"zero width", f, TgaImage::kBadData});
  }
  {
    Bytes f = good;
    f[16] = 12;
    cases.push_back({"12 bits a pixel", f, TgaImage::kUnsupported});
  }
  {
    Bytes f = good;
    f[17] |= 0x40;
    cases.push_back({"interleaved", f, TgaImage::kUnsupported});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TgaImage tga;
    EXPECT_EQ(tga.parse(c.file.data(), c.file.size()), c.code);
    EXPECT_EQ(tga.getPixels(), nullptr);
  }
  TgaImage tga;
  EXPECT_EQ(tga.parse(nullptr, 100), TgaImage::kNoData);
  EXPECT_EQ(tga.loadFile(TavWString("/nonexistent/picture.tga")), TgaImage::kNoData);
}

TEST(TgaImageTest, DescriptorWithTopToBottomAndEightAlphaBitsIsRead) {
  const uint8_t source[4] = {1, 2, 3, 4};
  Bytes file = encodeTga(1, 1, source, 2, 32, true);
  ASSERT_EQ(file[17], 0x28);
  TgaImage tga;
  ASSERT_EQ(tga.parse(file.data(), file.size()), TgaImage::kOk);
  uint8_t* pixels = tga.takePixels();
  EXPECT_EQ(tga.getPixels(), nullptr);
  EXPECT_EQ(0, std::memcmp(pixels, source, 4));
  delete[] pixels;
}

}  // namespace
