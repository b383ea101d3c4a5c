// The decoders: PNG and JPEG through SDL_image, JPEG-2000 through OpenJPEG, TGA through the own
// reader, each from small files made by the reference encoders, compared pixel by pixel with the
// source (JPEG: with libjpeg's own decode), padding transparent black.
#include "engine/graphics/image/ImageDecoders.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/image/PictureHeaders.h"
#include "platform/TiffMessages.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/graphics/image/ChildDecode.h"
#include "tests/graphics/image/PictureFiles.h"
#include "tests/graphics/image/TestPictures.h"
#include "tests/support/LogCapture.h"
#include "tools/images/ImageWriters.h"

namespace {

using imagewriters::Bytes;
using testpictures::compare;
using ImageDecodersTest = GraphicsFixture;

TEST_F(ImageDecodersTest, PngWithAndWithoutAlphaGivesTheSourcePixels) {
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "RGBA" : "RGB");
    const uint32_t width = 21, height = 10;
    const std::vector<uint8_t> source = testpictures::pattern(width, height, alpha);
    const Bytes png = imagewriters::encodePng(width, height, source.data(), alpha);
    GxTexture* texture = decodeImageFromMemory(png.data(), png.size());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), width);
    EXPECT_EQ(texture->getHeight(), height);
    EXPECT_EQ(texture->getPaddedWidth(), 32u);
    EXPECT_EQ(texture->getPaddedHeight(), 16u);
    EXPECT_TRUE(texture->isMipmapped());
    const auto result = compare(texture, source.data(), width, height);
    EXPECT_EQ(result.worst, 0) << result.firstMismatch;
    EXPECT_TRUE(result.paddingClear);
    delete texture;
  }
}

TEST_F(ImageDecodersTest, RgbRowsOfEveryWidthAreWidenedWhole) {
  // Rows are widened eight or four pixels at a time, each step reading a little past the pixels
  // it takes: every remainder of both steps, the widths where a step must stop short of the row's
  // end, and widths that need no padding.
  for (uint32_t width : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 23u,
                         25u, 26u, 31u, 32u, 33u, 34u, 64u, 71u}) {
    SCOPED_TRACE(width);
    const uint32_t height = 3;
    const std::vector<uint8_t> source = testpictures::pattern(width, height, false);
    const Bytes png = imagewriters::encodePng(width, height, source.data(), false);
    GxTexture* texture = decodeImageFromMemory(png.data(), png.size());
    ASSERT_NE(texture, nullptr);
    const auto result = compare(texture, source.data(), width, height);
    EXPECT_EQ(result.worst, 0) << result.firstMismatch;
    EXPECT_TRUE(result.paddingClear);
    delete texture;
  }
}

// A Windows bitmap: 24-bit (stored blue, green, red) or 8-bit with a palette, rows bottom first.
Bytes bitmap(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, bool paletted) {
  const uint32_t bytesPerPixel = paletted ? 1 : 3;
  const uint32_t rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
  const uint32_t paletteBytes = paletted ? 256 * 4 : 0;
  const uint32_t offset = 14 + 40 + paletteBytes;
  Bytes out(offset + rowBytes * height, 0);
  auto put32 = [&out](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = uint8_t(v >> (8 * k));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  out[26] = 1;
  out[28] = uint8_t(bytesPerPixel * 8);
  if (paletted) {
    put32(46, 256);
    for (uint32_t i = 0; i < 256; ++i) out[54 + i * 4] = out[54 + i * 4 + 1] = out[54 + i * 4 + 2] = uint8_t(i);
  }
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
      uint8_t* q = &out[offset + y * rowBytes + x * bytesPerPixel];
      if (paletted) {
        q[0] = p[0];
      } else {
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
      }
    }
  return out;
}

// A ZSoft PCX picture: version 5, run-length coded, 8 bits in three planes (red, green, blue) per
// row; the header gives the picture's corners, both inclusive. A byte of 0xC0 or more is written
// as a run of one.
Bytes pcx(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  Bytes out(128, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version
  out[2] = 1;     // run-length coding
  out[3] = 8;     // bits per pixel and plane
  auto put16 = [&out](size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  put16(8, width - 1);  // xmax; xmin, ymin are 0
  put16(10, height - 1);
  put16(12, 72);
  put16(14, 72);
  out[65] = 3;  // planes
  put16(66, width);  // bytes per plane and row
  put16(68, 1);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t plane = 0; plane < 3; ++plane)
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t value = rgba[(size_t(y) * width + x) * 4 + plane];
        if (value >= 0xC0) out.push_back(0xC1);
        out.push_back(value);
      }
  return out;
}

TEST_F(ImageDecodersTest, BitmapsInOtherLayoutsAreConvertedToRgba) {
  const uint32_t width = 7, height = 5;
  const std::vector<uint8_t> source = testpictures::pattern(width, height, false);
  for (bool paletted : {false, true}) {
    SCOPED_TRACE(paletted ? "8-bit paletted" : "24-bit");
    const Bytes bmp = bitmap(width, height, source, paletted);
    GxTexture* texture = decodeImageFromMemory(bmp.data(), bmp.size());
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> want = source;
    if (paletted) {
      for (size_t i = 0; i < want.size(); i += 4) want[i + 1] = want[i + 2] = want[i];
    }
    const auto result = compare(texture, want.data(), width, height);
    EXPECT_EQ(result.worst, 0) << result.firstMismatch;
    EXPECT_TRUE(result.paddingClear);
    delete texture;
  }
  // A PCX picture: three colour planes a row.
  const Bytes planes = pcx(width, height, source);
  GxTexture* texture = decodeImageFromMemory(planes.data(), planes.size());
  ASSERT_NE(texture, nullptr);
  const auto result = compare(texture, source.data(), width, height);
  EXPECT_EQ(result.worst, 0) << result.firstMismatch;
  delete texture;
}

// A surface SDL's conversion cannot read is refused, never converted: 4 bits a pixel without a
// palette (what SDL_image's BMP reader makes of a bit count of 0x1004: the conversion reads
// address 0), and a palette with pixels past its colours (the conversion reads them from past its
// table of the colours). The same palette with every pixel inside it converts.
TEST_F(ImageDecodersTest, SurfacesSdlCannotConvertAreRefused) {
  // Made as the reader makes it: SDL keeps the depth's low byte (4) and gives a palette only to
  // a depth of 8 or fewer (0x1004 is not).
  SDL_Surface* noPalette = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 0x1004, 0xFF0000, 0xFF00, 0xFF, 0);
  ASSERT_NE(noPalette, nullptr);
  ASSERT_EQ(noPalette->format->palette, nullptr);
  ASSERT_EQ(noPalette->format->BitsPerPixel, 4);
  EXPECT_STREQ(surfaceRefusal(noPalette), "a surface of 8 bits or fewer a pixel without a palette");
  EXPECT_EQ(std::unique_ptr<GxTexture>(surfaceToTexture(noPalette)), nullptr);

  for (uint8_t last : {1, 2, 255}) {
    SCOPED_TRACE(int(last));
    SDL_Surface* paletted = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 8, 0, 0, 0, 0);
    ASSERT_NE(paletted, nullptr);
    ASSERT_NE(paletted->format->palette, nullptr);
    SDL_Color colours[2] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
    SDL_SetColors(paletted, colours, 0, 2);
    paletted->format->palette->ncolors = 2;
    uint8_t* pixels = static_cast<uint8_t*>(paletted->pixels);
    pixels[0] = pixels[1] = 0;
    pixels[paletted->pitch] = 1;
    pixels[paletted->pitch + 1] = last;
    if (last < 2) {
      EXPECT_EQ(surfaceRefusal(paletted), nullptr);
      std::unique_ptr<GxTexture> texture(surfaceToTexture(paletted));
      ASSERT_NE(texture, nullptr);
      const uint8_t want[16] = {10, 20, 30, 255, 10, 20, 30, 255, 200, 100, 50, 255, 200, 100, 50, 255};
      EXPECT_EQ(compare(texture.get(), want, 2, 2).worst, 0);
    } else {
      EXPECT_STREQ(surfaceRefusal(paletted), "a surface with pixels outside its palette");
      EXPECT_EQ(std::unique_ptr<GxTexture>(surfaceToTexture(paletted)), nullptr);
    }
  }
}

TEST_F(ImageDecodersTest, JpegGivesLibjpegsOwnDecode) {
  const uint32_t width = 40, height = 24;
  const std::vector<uint8_t> source = testpictures::pattern(width, height, false);
  const Bytes jpeg = imagewriters::encodeJpeg(width, height, source.data(), 80);
  uint32_t w = 0, h = 0;
  Bytes rgb;
  ASSERT_TRUE(imagewriters::decodeJpeg(jpeg, w, h, rgb));
  GxTexture* texture = decodeImageFromMemory(jpeg.data(), jpeg.size());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getWidth(), width);
  const auto result = compare(texture, rgb.data(), width, height, 0, 3);
  EXPECT_EQ(result.worst, 0) << result.firstMismatch;
  EXPECT_TRUE(result.paddingClear);
  delete texture;
}

TEST_F(ImageDecodersTest, JpegTwoThousandFilesAndCodestreamsOfEveryKindGiveTheSourcePixels) {
  struct Case {
    const char* what;
    imagewriters::Jp2Options options;
    bool smooth;  // a gradient (lossy colour conversions) instead of the sharp pattern
    int tolerance;
  };
  auto options = [](bool codestream, bool alpha, bool grey, bool sycc, bool subsampled, uint32_t precision) {
    imagewriters::Jp2Options o;
    o.codestream = codestream;
    o.alpha = alpha;
    o.grey = grey;
    o.sycc = sycc;
    o.subsampled = subsampled;
    o.precision = precision;
    return o;
  };
  const Case cases[] = {
      {"JP2 RGB", options(false, false, false, false, false, 8), false, 0},
      {"JP2 RGBA", options(false, true, false, false, false, 8), false, 0},
      {"codestream RGBA", options(true, true, false, false, false, 8), false, 0},
      {"grey with alpha", options(false, true, true, false, false, 8), false, 0},
      {"12-bit components", options(false, true, false, false, false, 12), false, 1},
      {"4-bit components", options(false, false, false, false, false, 4), true, 9},
      {"sYCC", options(false, false, false, true, false, 8), true, 3},
      {"sYCC, chroma subsampled", options(false, false, false, true, true, 8), true, 6},
      {"codestream, chroma subsampled", options(true, false, false, true, true, 8), true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A smooth picture is large enough that neighbouring pixels differ by a few steps, so a
    // chroma sample shared by four pixels stays close to each.
    const uint32_t width = c.smooth ? 70 : 19, height = c.smooth ? 50 : 11;
    const std::vector<uint8_t> source =
        c.smooth ? testpictures::gradient(width, height) : testpictures::pattern(width, height, true);
    const Bytes file = imagewriters::encodeJp2(width, height, source.data(), c.options);
    ASSERT_FALSE(file.empty());
    GxTexture* texture = decodeImageFromMemory(file.data(), file.size());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), width);
    EXPECT_EQ(texture->getHeight(), height);
    std::vector<uint8_t> want = source;
    if (c.options.grey) {
      for (size_t i = 0; i < want.size(); i += 4) want[i + 1] = want[i + 2] = want[i];
    }
    if (!c.options.alpha) {
      for (size_t i = 0; i < want.size(); i += 4) want[i + 3] = 255;
    }
    const auto result = compare(texture, want.data(), width, height, c.tolerance);
    EXPECT_LE(result.worst, c.tolerance) << result.firstMismatch;
    EXPECT_TRUE(result.paddingClear);
    delete texture;
  }
}

TEST_F(ImageDecodersTest, TgaIsPaddedRgbaUploadedAtItsPaddedSize) {
  const uint32_t width = 5, height = 3;
  const std::vector<uint8_t> source = testpictures::pattern(width, height, false);
  const Bytes tga = imagewriters::encodeTga(width, height, source.data(), 2, 24, false);
  LogCapture log;
  GxTexture* texture = loadTgaTexture(tga.data(), tga.size());
  ASSERT_NE(texture, nullptr);
  // The size line alone, once, on standard output.
  EXPECT_EQ(log.stdOut(), "(5 x 3 x 24)\n");
  EXPECT_FALSE(texture->isMipmapped());
  const auto result = compare(texture, source.data(), width, height);
  EXPECT_EQ(result.worst, 0) << result.firstMismatch;
  EXPECT_TRUE(result.paddingClear);
  GLint w = 0;
  glBindTexture(GL_TEXTURE_2D, texture->getTextureName());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 8);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Drawn 1:1, the picture's pixels reach the screen.
  setPixelProjection();
  glDisable(GL_BLEND);
  drawAt(texture, 10, 10);
  EXPECT_TRUE(near(readPixel(12, 11), Pixel{source[(1 * width + 2) * 4], source[(1 * width + 2) * 4 + 1],
                                            source[(1 * width + 2) * 4 + 2], 255}, 2));
  delete texture;
}

TEST_F(ImageDecodersTest, BytesNoDecoderReadsGiveNull) {
  const std::string text = "neither a picture nor anything else";
  EXPECT_EQ(decodeImageFromMemory(text.data(), text.size()), nullptr);
  EXPECT_EQ(decodeImageFromMemory(nullptr, 10), nullptr);
  // A JPEG-2000 signature over garbage.
  Bytes broken = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A, 1, 2, 3};
  EXPECT_EQ(decodeWithOpenJPEG(broken.data(), broken.size()), nullptr);
  const Bytes png = imagewriters::encodePng(4, 4, testpictures::pattern(4, 4, true).data(), true);
  EXPECT_EQ(decodeImageFromMemory(png.data(), png.size() / 2), nullptr);
  EXPECT_EQ(loadTgaTexture(text.data(), 5), nullptr);
}

// Files cut before their format's header ends, or (a PNG) before its last chunk, reach no decoder:
// the library would decode bytes it never read. Whole files of every kind still decode.
TEST_F(ImageDecodersTest, PicturesCutShortAreRefusedBeforeAnyDecoder) {
  const std::vector<uint8_t> source = testpictures::pattern(8, 6, true);
  const Bytes png = imagewriters::encodePng(8, 6, source.data(), true);
  const Bytes bmp = bitmap(8, 6, source, false);
  const Bytes jpeg = imagewriters::encodeJpeg(8, 6, source.data(), 80);
  imagewriters::Jp2Options codestream;
  codestream.codestream = true;
  const Bytes j2k = imagewriters::encodeJp2(8, 6, source.data(), codestream);
  const Bytes jp2 = imagewriters::encodeJp2(8, 6, source.data(), imagewriters::Jp2Options());
  const auto cut = [](const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); };
  Bytes pngWithoutHeader = png;
  pngWithoutHeader[12] = 'X';  // the first chunk is not IHDR
  Bytes pngChunkTooLong = png;
  pngChunkTooLong[33] = 0x80;  // the length of the chunk after IHDR
  Bytes bmpOffsetPastEnd = bmp;
  bmpOffsetPastEnd[13] = 0x7F;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;  // null: decodes
  };
  const Case cases[] = {
      {"png", png, nullptr},
      {"png signature only", cut(png, 8), "fewer bytes than any picture header"},
      {"png cut in IHDR", cut(png, 20), "a PNG cut inside a chunk"},
      {"png cut before IEND", cut(png, png.size() - 12), "a PNG cut inside a chunk header"},
      {"png cut inside IEND", cut(png, png.size() - 1), "a PNG cut inside a chunk"},
      {"png cut inside its pixels", cut(png, png.size() / 2 + 10), "a PNG cut inside a chunk"},
      {"png without IHDR", pngWithoutHeader, "a PNG without its header chunk"},
      {"png chunk of 2 GB", pngChunkTooLong, "a PNG chunk longer than the format allows"},
      {"bmp", bmp, nullptr},
      {"bmp of 8 bytes", cut(bmp, 8), "fewer bytes than any picture header"},
      {"bmp cut in its info header", cut(bmp, 30), "a BMP cut inside its headers"},
      {"bmp pixels past its end", bmpOffsetPastEnd, "a BMP whose pixels lie past its end"},
      {"jpeg", jpeg, nullptr},
      {"jpeg of 10 bytes", cut(jpeg, 10), "fewer bytes than any picture header"},
      {"jp2", jp2, nullptr},
      {"jp2 of 1 byte", cut(jp2, 1), "fewer bytes than any picture header"},
      {"j2k", j2k, nullptr},
      {"j2k cut in its SIZ segment", cut(j2k, 30), "a JPEG-2000 codestream cut inside its size segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pictureTooShort(c.bytes.data(), c.bytes.size()) == nullptr, c.reason == nullptr);
    LogCapture log;
    GxTexture* texture = decodeImageFromMemory(c.bytes.data(), c.bytes.size(), "Pics/cut.png");
    if (c.reason) {
      EXPECT_EQ(texture, nullptr);
      EXPECT_NE(log.debugger().find(std::string("ERROR: Picture \"Pics/cut.png\" refused: ") + c.reason),
                std::string::npos)
          << log.debugger();
    } else {
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(texture->getWidth(), 8u);
      EXPECT_EQ(texture->getHeight(), 6u);
      EXPECT_EQ(log.debugger().find("refused"), std::string::npos);
    }
    delete texture;
  }
}

// The CRC of a PNG chunk (over its type and data), as the format gives it.
uint32_t pngCrc(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void putLE16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void putBE16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
size_t findBytes(const Bytes& b, const std::string& what, size_t from = 0) {
  for (size_t i = from; i + what.size() <= b.size(); ++i) {
    if (std::memcmp(&b[i], what.data(), what.size()) == 0) return i;
  }
  return std::string::npos;
}

// Small files of every format whose header says 12000 by 12000 pixels (a few hundred bytes; a
// whole picture of that size would be 576 MB of pixels) are refused from the header, with a line
// naming the file, before any decoder makes a pixel buffer; the same files saying 8 by 6 (their
// true size) or 8192 on a side are read as the header says. TGA by its extension.
TEST_F(ImageDecodersTest, APictureWhoseHeaderSaysMoreThan8192OnASideIsRefusedFromItsHeader) {
  const std::vector<uint8_t> source = testpictures::pattern(8, 6, true);
  imagewriters::Jp2Options codestream;
  codestream.codestream = true;
  // Each writer sets the picture's sides in the file's header.
  struct Format {
    const char* name;
    Bytes file;
    std::function<void(Bytes&, uint32_t, uint32_t)> setSize;
  };
  std::vector<Format> formats;
  formats.push_back({"huge.png", imagewriters::encodePng(8, 6, source.data(), true), [](Bytes& b, uint32_t w, uint32_t h) {
                       putBE32(b, 16, w);  // IHDR's width and height, then its CRC again
                       putBE32(b, 20, h);
                       putBE32(b, 29, pngCrc(&b[12], 17));
                     }});
  formats.push_back({"huge.jpg", imagewriters::encodeJpeg(8, 6, source.data(), 80), [](Bytes& b, uint32_t w, uint32_t h) {
                       const size_t sof = findBytes(b, "\xFF\xC0");
                       putBE16(b, sof + 5, h);
                       putBE16(b, sof + 7, w);
                     }});
  formats.push_back({"huge.bmp", bitmap(8, 6, source, false), [](Bytes& b, uint32_t w, uint32_t h) {
                       putBE32(b, 18, 0);  // LE32 width and height
                       putLE16(b, 18, w);
                       putBE32(b, 22, 0);
                       putLE16(b, 22, h);
                     }});
  {
    // A GIF: screen 8 by 6, no colour table, one image of 8 by 6 coded in a few bytes.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 8, 0, 6, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 8, 0, 6, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    formats.push_back({"huge.gif", gif, [](Bytes& b, uint32_t w, uint32_t h) {
                         putLE16(b, 18, w);  // the image descriptor's sides
                         putLE16(b, 20, h);
                       }});
  }
  formats.push_back({"huge.j2k", imagewriters::encodeJp2(8, 6, source.data(), codestream),
                     [](Bytes& b, uint32_t w, uint32_t h) {
                       putBE32(b, 8, w);  // Xsiz and Ysiz, the offsets being 0
                       putBE32(b, 12, h);
                     }});
  formats.push_back({"huge.jp2", imagewriters::encodeJp2(8, 6, source.data(), imagewriters::Jp2Options()),
                     [](Bytes& b, uint32_t w, uint32_t h) {
                       const size_t ihdr = findBytes(b, "ihdr");
                       putBE32(b, ihdr + 4, h);
                       putBE32(b, ihdr + 8, w);
                     }});
  formats.push_back({"huge.pcx", pcx(8, 6, source), [](Bytes& b, uint32_t w, uint32_t h) {
                       putLE16(b, 8, w - 1);  // the right and bottom corners, inclusive
                       putLE16(b, 10, h - 1);
                     }});
  formats.push_back({"huge.ppm", Bytes(), [](Bytes& b, uint32_t w, uint32_t h) {
                       const std::string text = "P6\n# made here\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
                       b.assign(text.begin(), text.end());
                       b.resize(b.size() + 48, 0x55);
                     }});
  formats.push_back({"huge.tga", imagewriters::encodeTga(8, 6, source.data(), 2, 32, false),
                     [](Bytes& b, uint32_t w, uint32_t h) {
                       putLE16(b, 12, w);
                       putLE16(b, 14, h);
                     }});
  for (Format& f : formats) {
    SCOPED_TRACE(f.name);
    const bool tga = std::string(f.name).find(".tga") != std::string::npos;
    const TavWString extension(tga ? "tga" : "png");
    // The header is read where it says the sides.
    Bytes small = f.file;
    f.setSize(small, 8, 6);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(pictureHeaderSize(small.data(), small.size(), tga, width, height));
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(height, 6u);
    Bytes edge = f.file;
    f.setSize(edge, 8192, 8192);
    ASSERT_TRUE(pictureHeaderSize(edge.data(), edge.size(), tga, width, height));
    EXPECT_EQ(width, 8192u);
    EXPECT_EQ(height, 8192u);

    for (const auto& sides : std::vector<std::pair<uint32_t, uint32_t>>{{12000, 12000}, {8193, 6}, {8, 8193}}) {
      Bytes huge = f.file;
      f.setSize(huge, sides.first, sides.second);
      LogCapture log;
      EXPECT_EQ(decodeImageByExtension(huge.data(), huge.size(), extension, f.name), nullptr);
      const std::string line = std::string("ERROR: Picture \"") + f.name + "\" refused: its header says " +
                               std::to_string(sides.first) + " x " + std::to_string(sides.second) +
                               " pixels, more than 8192 on a side";
      EXPECT_NE(log.debugger().find(line), std::string::npos) << log.debugger();
    }
  }
  // OpenJPEG's own header read holds JPEG-2000 to the same limit.
  Bytes j2k = imagewriters::encodeJp2(8, 6, source.data(), codestream);
  putBE32(j2k, 8, 12000);
  LogCapture log;
  EXPECT_EQ(decodeWithOpenJPEG(j2k.data(), j2k.size(), "Pics/huge.j2k"), nullptr);
  EXPECT_NE(log.debugger().find("ERROR: Picture \"Pics/huge.j2k\" refused: its header says 12000 x 6 pixels"),
            std::string::npos)
      << log.debugger();
}

Bytes cutTo(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + std::min(size, bytes.size())); }

// Every picture type of the game decodes from a small well-formed file of its format, whatever
// its extension names, through the one reader of its format; pictures whose header or structure
// would crash or hang that reader (a file named ".png" holding an XPM reaches the XPM reader) are
// refused with a line naming the file and the cause. Each file is decoded in a child process:
// a crash or a hang fails its case.
TEST(PictureFormatsTest, EveryFormatDecodesAndBrokenHeadersAreRefusedBeforeTheirReader) {
  const std::vector<uint8_t> source = testpictures::pattern(picturefiles::kWidth, picturefiles::kHeight, true);
  const uint32_t w = picturefiles::kWidth, h = picturefiles::kHeight;
  const std::string size = "texture 16 x 2";
  Bytes lbmChunkBackwards = picturefiles::ilbm();
  lbmChunkBackwards[19] = 2;  // the bitmap header chunk says 2 bytes: the reader would seek back
  Bytes xpmUndefinedPixel = picturefiles::xpm();
  xpmUndefinedPixel[findBytes(xpmUndefinedPixel, "aaaabbbbaaaabbbb") + 3] = 'z';
  Bytes xpmBadColour = picturefiles::xpm();
  xpmBadColour[findBytes(xpmBadColour, "#ff0000") + 6] = '"';
  // A GIF whose first image starts with an LZW code size of 73 (the fuzzer's find): the reader
  // never ends on it.
  const Bytes gifCodeSize = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00,
      0x00, 0x00, 0xFE, 0x2C, 0x00, 0x00, 0xFF, 0x06, 0x10, 0x00, 0x02, 0x00, 0x47, 0x49, 0x46, 0x38,
      0x39, 0x61, 0x10, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C,
      0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00, 0x02, 0x13, 0x04, 0x08, 0x10, 0x20, 0x40,
      0x80, 0x00, 0x00, 0x02, 0x13, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x04, 0x08, 0x10, 0x20, 0x40,
      0x80, 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x40, 0x80, 0x00, 0x00, 0xFD, 0x01,
      0x00, 0x00, 0x00, 0x00, 0x02, 0x05, 0x00, 0x3B,
  };
  Bytes webp = picturefiles::text("RIFF");
  picturefiles::putLE32(webp, 32);
  picturefiles::putText(webp, "WEBPVP8L........................");
  struct Case {
    const char* name;
    Bytes file;
    std::string outcome;  // the decoded size, or the cause after "refused: "
  };
  const Case cases[] = {
      {"Pics/a.bmp", bitmap(w, h, source, false), size},
      {"Pics/a.cur", picturefiles::icon(2), size},
      {"Pics/a.gif", picturefiles::gif(), size},
      {"Pics/a.ico", picturefiles::icon(1), size},
      {"Pics/a.jpg", imagewriters::encodeJpeg(w, h, source.data(), 80), size},
      {"Pics/a.lbm", picturefiles::ilbm(), size},
      {"Pics/a.pcx", pcx(w, h, source), size},
      {"Pics/a.pgm", picturefiles::pgm(), size},
      {"Pics/a.png", imagewriters::encodePng(w, h, source.data(), true), size},
      {"Pics/a.pnm", picturefiles::ppm(), size},
      {"Pics/a.tif", picturefiles::tiff(), size},
      {"Pics/a.xcf", picturefiles::xcf(), size},
      {"Pics/a.xpm", picturefiles::xpm(), size},
      {"Pics/a.xv", picturefiles::xv(), size},
      {"Pics/a.jp2", imagewriters::encodeJp2(w, h, source.data(), imagewriters::Jp2Options()), size},
      {"Pics/a.tga", imagewriters::encodeTga(w, h, source.data(), 2, 32, false), size},
      // The format is the bytes', not the name's.
      {"Pics/xpm.png", picturefiles::xpm(), size},
      {"Pics/tif.jpg", picturefiles::tiff(), size},
      {"Pics/rows.png", picturefiles::xpmWithoutPixelRows(),
       "XPM header: an XPM whose pixel rows are missing or not of its width"},
      {"Pics/colours.png", picturefiles::xpmOfTwoBillionColours(),
       "XPM header: an XPM of 2000000000 colours (must be 1 to width x height)"},
      {"Pics/huge.xpm", picturefiles::text("/* XPM */\n\"20000 20000 1 1\",\n\"a c #ff0000\",\n\"aaaa\"\n"),
       "XPM header: an XPM of 20000 x 20000 pixels (each side must be 1 to 8192)"},
      {"Pics/undefined.xpm", xpmUndefinedPixel, "XPM header: an XPM pixel of a colour it does not define"},
      {"Pics/colour.xpm", xpmBadColour, "XPM header: an XPM colour \"#...\" of neither 3, 6 nor 12 digits"},
      {"Pics/cut.xcf", cutTo(picturefiles::xcf(), 30), "XCF header: an XCF cut inside its properties"},
      {"Pics/cut.lbm", cutTo(picturefiles::ilbm(), 30), "ILBM header: an ILBM cut inside its bitmap header"},
      {"Pics/back.lbm", lbmChunkBackwards, "ILBM header: an ILBM chunk shorter than its data"},
      {"Pics/cut.tif", cutTo(picturefiles::tiff(), 40), "TIFF header: a TIFF whose first directory is cut"},
      {"Pics/code.gif", gifCodeSize, "GIF header: a GIF image whose LZW code size is not 1 to 8"},
      {"Pics/a.webp.png", webp, "a WEBP picture, which the game does not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildDecode decode = decodeInChild(c.file, c.name);
    if (!decode.ended) {
      ADD_FAILURE() << "the decode did not end within its deadline";
      continue;
    }
    // A crash ends the child by its signal, or (under the sanitizers) by their exit code.
    if (!WIFEXITED(decode.status) || WEXITSTATUS(decode.status) != 0) {
      ADD_FAILURE() << "the decode crashed (status " << decode.status << ")";
      continue;
    }
    if (c.outcome.compare(0, 8, "texture ") == 0) {
      EXPECT_EQ(decode.report, c.outcome);
    } else {
      EXPECT_EQ(decode.report.compare(0, 5, "null\n"), 0) << decode.report;
      EXPECT_NE(decode.report.find(std::string("ERROR: Picture \"") + c.name + "\" refused: " + c.outcome),
                std::string::npos)
          << decode.report;
    }
  }
}

}  // namespace

namespace {

// A TIFF of 16 x 64 grey pixels in one strip; cut short, or with the strip tags counting more
// strips than they list.
Bytes tiffCutInsideItsStrip() { return cutTo(picturefiles::tiff(16, 64), 300); }
Bytes tiffOfMiscountedStrips() {
  Bytes b = picturefiles::tiff(16, 1024);
  const auto put32 = [&b](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
  };
  put32(10 + 7 * 12 + 8, 1);   // a strip a row
  put32(10 + 8 * 12 + 8, 16);  // of 16 bytes
  return b;
}

// libtiff's messages never reach stderr (its default handlers write each there, none naming
// the file): a TIFF libtiff reports an error on is refused in one ERROR line naming the file and
// giving libtiff's first message; one it only warns about loads, with one WARNING line.
TEST(TiffMessagesTest, ADamagedTiffGivesOneErrorLineNamingTheFileAndNothingOnStderr) {
  EXPECT_TRUE(TiffMessages().routed());  // libtiff is in the process, through SDL_image
  const ChildDecode damaged = decodeInChild(tiffCutInsideItsStrip(), "Pics/damaged.tif");
  ASSERT_EQ(childFault(damaged), "");
  EXPECT_EQ(damaged.standardError, "");
  EXPECT_EQ(damaged.report.compare(0, 5, "null\n"), 0) << damaged.report;
  EXPECT_EQ(damaged.report.find('\n', 5), damaged.report.size() - 1) << damaged.report;
  const std::string line = damaged.report.substr(std::min(damaged.report.size(), damaged.report.find("ERROR: ")));
  EXPECT_EQ(line.rfind("ERROR: Picture \"Pics/damaged.tif\" refused: libtiff: TIFFFillStrip: Read error", 0), 0u)
      << line;
  EXPECT_NE(line.find("(and 1 more messages)"), std::string::npos) << line;

  const ChildDecode warned = decodeInChild(tiffOfMiscountedStrips(), "Pics/warned.tif");
  ASSERT_EQ(childFault(warned), "");
  EXPECT_EQ(warned.standardError, "");
  EXPECT_EQ(warned.report, "texture 16 x 1024");
  LogCapture log;
  const Bytes file = tiffOfMiscountedStrips();
  std::unique_ptr<GxTexture> texture(decodeImageFromMemory(file.data(), file.size(), "Pics/warned.tif"));
  EXPECT_NE(texture, nullptr);
  const std::string text = log.debugger();
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  EXPECT_NE(text.find("WARNING: Picture \"Pics/warned.tif\": libtiff: TIFFFetchStripThing: Incorrect count for "
                      "\"StripOffsets\"; tag ignored (and 1 more messages)"),
            std::string::npos)
      << text;
}

}  // namespace
