// Textures: padded storage, one-dimensional textures, hit masks, alpha look-ups and uploading
// again into a new OpenGL context.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/LogCapture.h"

namespace {
using TextureTest = GraphicsFixture;

// Keeps the compiler from leaving out the writes to a block that is freed right after.
void keepWrites(void* p) { asm volatile("" : : "g"(p) : "memory"); }

TEST_F(TextureTest, StorageIsPaddedToPowersOfTwoAndTexelsAreOneOverThePaddedSize) {
  struct Case {
    uint32_t width, height, paddedWidth, paddedHeight;
  } cases[] = {{300, 200, 512, 256}, {256, 256, 256, 256}, {0, 1, 1, 1}, {1, 2, 1, 2}, {257, 3, 512, 4}, {1024, 768, 1024, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    GxTexture texture(c.width, c.height, false, true);
    EXPECT_EQ(texture.getWidth(), c.width);
    EXPECT_EQ(texture.getHeight(), c.height);
    EXPECT_EQ(texture.getPaddedWidth(), c.paddedWidth);
    EXPECT_EQ(texture.getPaddedHeight(), c.paddedHeight);
    EXPECT_FLOAT_EQ(texture.getTexelWidth(), 1.0f / static_cast<float>(c.paddedWidth));
    EXPECT_FLOAT_EQ(texture.getTexelHeight(), 1.0f / static_cast<float>(c.paddedHeight));
    ASSERT_NE(texture.getPixels(), nullptr);
    // Kept pixels start transparent black, padding included.
    const size_t last = static_cast<size_t>(c.paddedWidth) * c.paddedHeight - 1;
    EXPECT_EQ(texture.getPixels()[0], 0u);
    EXPECT_EQ(texture.getPixels()[last], 0u);
    EXPECT_NE(texture.getTextureName(), 0u);
  }
  GxTexture bare(16, 16, false, false);
  EXPECT_EQ(bare.getPixels(), nullptr);
}

// The decoders' and the texture cache's texture: the maker writes the picture, the texture has
// cleared only the padding. The heap is first handed a block of the same size full of ones, so a
// padding pixel left as the heap gave it shows. The upload reads every stored pixel (valgrind's
// run of this program reports an uninitialised one) and the texture reads back as written.
TEST_F(TextureTest, APictureWrittenNextHasOnlyItsPaddingClearedAndUploadsWhatWasWritten) {
  struct Case {
    uint32_t width, height;
  } cases[] = {{5, 3}, {300, 200}, {256, 256}, {0, 1}, {1, 2}, {257, 3}, {64, 1}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const size_t count = static_cast<size_t>(GxTexture::paddedSize(c.width)) * GxTexture::paddedSize(c.height);
    {
      std::vector<uint32_t> dirty(count, 0xFFFFFFFFu);
      keepWrites(dirty.data());
    }
    GxTexture texture(c.width, c.height, false, GxTexture::PictureWrittenNext{});
    ASSERT_NE(texture.getPixels(), nullptr);
    const uint32_t pw = texture.getPaddedWidth(), ph = texture.getPaddedHeight();
    ASSERT_EQ(static_cast<size_t>(pw) * ph, count);
    uint32_t* pixels = texture.getPixels();
    for (uint32_t y = 0; y < ph; ++y) {
      for (uint32_t x = 0; x < pw; ++x) {
        if (x < c.width && y < c.height) {
          pixels[y * pw + x] = 0xFF000000u | (y << 8) | x;
        } else {
          ASSERT_EQ(pixels[y * pw + x], 0u) << "padding pixel " << x << "," << y;
        }
      }
    }
    texture.upload();
    std::vector<uint32_t> back(count, 0xDEADBEEFu);
    glBindTexture(texture.getTarget(), texture.getTextureName());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(texture.getTarget(), 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    glBindTexture(texture.getTarget(), 0);
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(back[i], pixels[i]) << i;
  }
}

TEST_F(TextureTest, UploadStoresThePaddedSizeAndAHeightOfOneIsOneDimensional) {
  GxTexture flat(300, 200, false, true);
  flat.upload();
  EXPECT_EQ(flat.getTarget(), static_cast<uint32_t>(GL_TEXTURE_2D));
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, flat.getTextureName());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));  // enabled for the upload only

  GxTexture row(5, 1, false, true);
  EXPECT_TRUE(row.isOneDimensional());
  row.upload();
  glBindTexture(GL_TEXTURE_1D, row.getTextureName());
  glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 8);

  // Mipmapped textures get their smaller levels built.
  GxTexture mipmapped(16, 16, true, true);
  mipmapped.upload();
  glBindTexture(GL_TEXTURE_2D, mipmapped.getTextureName());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 1);
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(TextureTest, FillAndWrap) {
  GxTexture texture(3, 2, false, true);  // 4 by 2 storage
  texture.fill(TavColour(1, 2, 3, 4));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texture.getPixels());
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
  EXPECT_EQ(bytes[(4 * 2 - 1) * 4 + 2], 3);  // padding columns too
  texture.setWrap(true, false);
  GLint s = 0, t = 0;
  glBindTexture(GL_TEXTURE_2D, texture.getTextureName());
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
  EXPECT_EQ(s, GL_REPEAT);
  EXPECT_EQ(t, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(TextureTest, ABitMaskOfTwoPixels) {
  GxTexture texture(2, 1, false, true);
  const uint8_t a[4] = {9, 9, 9, 30}, b[4] = {9, 9, 9, 10};
  paint(&texture, 0, 0, 1, 1, a);
  paint(&texture, 1, 0, 1, 1, b);
  EXPECT_EQ(texture.getAlphaAt(0), 30);  // from the pixels while there is no mask
  const uint32_t name = texture.getTextureName();
  texture.makeMask(true, true, 25);
  ASSERT_NE(texture.getMask(), nullptr);
  EXPECT_TRUE(texture.isMaskBits());
  EXPECT_EQ(texture.getMaskSize(), 1u);
  EXPECT_EQ(texture.getMask()[0], 0x80);
  EXPECT_EQ(texture.getAlphaAt(0), 255);
  EXPECT_EQ(texture.getAlphaAt(1), 0);
  EXPECT_EQ(texture.getPixels(), nullptr);
  texture.reupload();  // nothing to upload any more
  EXPECT_EQ(texture.getTextureName(), name);
}

TEST_F(TextureTest, MasksAndAlphaLookUps) {
  // 9 by 2 stored as 16 by 2: 32 pixels, 4 mask bytes; alphas 0, 10, 20, ... along the rows.
  GxTexture texture(9, 2, false, true);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(texture.getPixels());
  for (int i = 0; i < 32; ++i) bytes[i * 4 + 3] = static_cast<uint8_t>(i * 8);
  GxTexture bytesMask(9, 2, false, true);
  std::memcpy(bytesMask.getPixels(), texture.getPixels(), 32 * 4);
  texture.makeMask(true, true, 100);  // pixels 13 and up
  EXPECT_EQ(texture.getMaskSize(), 4u);
  const uint8_t want[4] = {0x00, 0x07, 0xFF, 0xFF};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(texture.getMask()[i], want[i]) << i;
  EXPECT_EQ(texture.getAlphaAt(12), 0);
  EXPECT_EQ(texture.getAlphaAt(13), 255);
  EXPECT_EQ(texture.getAlphaAt(32), -1);  // beyond the storage

  bytesMask.makeMask(true, false, 0);
  EXPECT_FALSE(bytesMask.isMaskBits());
  EXPECT_EQ(bytesMask.getMaskSize(), 32u);
  EXPECT_EQ(bytesMask.getAlphaAt(5), 40);

  // Without keep, the pixels go and no mask comes.
  GxTexture dropped(4, 4, false, true);
  dropped.makeMask(false, true, 25);
  EXPECT_EQ(dropped.getPixels(), nullptr);
  EXPECT_EQ(dropped.getMask(), nullptr);
  EXPECT_EQ(dropped.getAlphaAt(0), -1);
  GxTexture bare(4, 4, false, false);
  EXPECT_EQ(bare.getAlphaAt(0), -1);
  bare.makeMask(true, true, 25);  // nothing without pixels
  EXPECT_EQ(bare.getMask(), nullptr);
}

TEST_F(TextureTest, ATextureUploadedAgainAfterTheContextIsRecreatedDrawsTheSamePixels) {
  GxTexture* texture = new GxTexture(4, 4, false, true);
  const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  for (uint32_t q = 0; q < 4; ++q) paint(texture, (q % 2) * 2, (q / 2) * 2, 2, 2, colours[q]);
  texture->upload();
  auto drawAndRead = [&]() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    graphics->drawTexturedQuad(texture, 0, 0, -1, -1, 100, 100, 40, 40, TavMatrix2D(), 255, 255, 255, 255, 0);
    std::vector<Pixel> pixels;
    for (int y : {105, 135})
      for (int x : {105, 135}) pixels.push_back(readPixel(x, y));
    return pixels;
  };
  const std::vector<Pixel> before = drawAndRead();
  EXPECT_EQ(before[0], (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(before[3], (Pixel{255, 255, 0, 255}));

  const uint32_t oldName = texture->getTextureName();
  ASSERT_TRUE(reopenWindow());
  graphics->forgetGLState();
  EXPECT_FALSE(glIsTexture(oldName));  // the new context knows nothing of it
  texture->reupload();
  EXPECT_TRUE(glIsTexture(texture->getTextureName()));
  EXPECT_EQ(drawAndRead(), before);
  delete texture;
}

TEST_F(TextureTest, TexturesMadeOffTheMainThreadHaveNoNameUntilUploadedAgain) {
  GxTexture* texture = nullptr;
  std::thread maker([&texture]() { texture = new GxTexture(8, 8, false, true); });
  maker.join();
  EXPECT_EQ(texture->getTextureName(), 0u);
  texture->reupload();
  EXPECT_NE(texture->getTextureName(), 0u);
  delete texture;
}
}  // namespace
