// Image resources: the load through the decoded-texture cache (written on the first load, read
// on the next), images no decoder reads, cache write failures, hit-mask images, names, and
// textures restored after the window and its OpenGL context are re-created.
#include "engine/graphics/image/GxImageResource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/files/IOFile.h"
#include "engine/graphics/image/TextureCache.h"
#include "tests/graphics/image/ImageResourceFixture.h"
#include "tests/graphics/image/TestPictures.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using imagewriters::Bytes;
using testpictures::compare;
using testpictures::Comparison;
using ImageResourceTest = ImageResourceFixture;

std::string nameOf(const Bytes& bytes) {
  char name[TavMD5::kHexSize];
  textureCacheName(bytes.data(), bytes.size(), name);
  return name;
}

TEST_F(ImageResourceTest, TheFirstLoadWritesTheCacheAndTheNextReadsIt) {
  const uint32_t width = 12, height = 9;
  const std::vector<uint8_t> source = testpictures::pattern(width, height, true);
  const Bytes png = imagewriters::encodePng(width, height, source.data(), true);
  writeData("Pics/a.png", png);
  resources->loadPackage(TavWString("Pics"), false, false);
  GxImageResource* image = resource<GxImageResource>("Pics/a.png");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->getTexture(), nullptr);
  EXPECT_EQ(compare(image->getTexture(), source.data(), width, height).worst, 0);
  EXPECT_EQ(image->getDataSize(), 0u);  // the file's bytes are released
  EXPECT_EQ(graphics->findTexture("A"), image->getTexture());
  EXPECT_EQ(cacheFiles(), std::vector<std::string>{nameOf(png)});

  // The cache file holds the decoded pixels; a cache file of other pixels under the same name
  // is what the next load shows, so the next load reads it instead of decoding.
  const std::string cached = cache.read(nameOf(png));
  GxTexture* fromCache = readTextureCache(cached.data(), cached.size());
  ASSERT_NE(fromCache, nullptr);
  EXPECT_EQ(compare(fromCache, source.data(), width, height).worst, 0);
  std::memset(fromCache->getPixels(), 0x5A, size_t(16) * 16 * 4);
  {
    IOFile file;
    ASSERT_TRUE(file.open(TavWString(cache.file(nameOf(png)).c_str()), kFileModeWrite));
    ASSERT_TRUE(writeTextureCache(fromCache, file));
    file.close();
  }
  delete fromCache;
  resources->unloadResourceLevel(0, false);
  resources->loadPackage(TavWString("Pics"), false, false);
  image = resource<GxImageResource>("Pics/a.png");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->getTexture(), nullptr);
  const std::vector<uint8_t> uploaded = testpictures::uploadedPixels(image->getTexture());
  EXPECT_EQ(uploaded[0], 0x5A);
  EXPECT_EQ(uploaded[3], 0x5A);
  EXPECT_TRUE(image->getTexture()->isMipmapped());
}

TEST_F(ImageResourceTest, TheCacheHoldsOneFilePerDistinctImageAndAnInvalidOneIsWrittenAgain) {
  const std::vector<uint8_t> source = testpictures::pattern(8, 8, false);
  const Bytes png = imagewriters::encodePng(8, 8, source.data(), false);
  const Bytes jpeg = imagewriters::encodeJpeg(8, 8, source.data(), 90);
  const Bytes tga = imagewriters::encodeTga(8, 8, source.data(), 10, 24, false);
  writeData("Pics/one.png", png);
  writeData("Pics/same.png", png);  // the same bytes under another name
  writeData("Pics/two.jpg", jpeg);
  writeData("Pics/three.tga", tga);
  cache.write(nameOf(jpeg), std::string(11, '\x01'));  // too short to be valid
  LogCapture log;
  resources->loadPackage(TavWString("Pics"), false, false);
  for (const char* id : {"Pics/one.png", "Pics/same.png", "Pics/two.jpg", "Pics/three.tga"}) {
    SCOPED_TRACE(id);
    GxImageResource* image = resource<GxImageResource>(id);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->getTexture(), nullptr);
  }
  std::vector<std::string> want = {nameOf(png), nameOf(jpeg), nameOf(tga)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(cacheFiles(), want);
  EXPECT_GT(cache.read(nameOf(jpeg)).size(), 11u);
  EXPECT_TRUE(log.contains("is not valid"));
}

TEST_F(ImageResourceTest, AnImageNoDecoderReadsIsLoggedAndHasNoTexture) {
  writeData("Pics/broken.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  AssertCapture asserts;
  resources->loadPackage(TavWString("Pics"), false, false);
  EXPECT_FALSE(asserts.any());
  GxImageResource* image = resource<GxImageResource>("Pics/broken.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getTexture(), nullptr);
  EXPECT_TRUE(asserts.log().contains("ERROR: No decoder reads the image \"Pics/broken.png\""));
  EXPECT_TRUE(cacheFiles().empty());
  restoreImageTextures();  // nothing to restore, nothing breaks
}

bool failCacheWrites(FileOperation operation, const TavWString&) { return operation == FileOperation::Write; }

TEST_F(ImageResourceTest, AFailedCacheWriteLeavesNoFileAndTheTextureIsUsedAllTheSame) {
  const std::vector<uint8_t> source = testpictures::pattern(6, 6, true);
  writeData("Pics/a.png", imagewriters::encodePng(6, 6, source.data(), true));
  setFileFaultHook(&failCacheWrites);
  LogCapture log;
  resources->loadPackage(TavWString("Pics"), false, false);
  setFileFaultHook(nullptr);
  GxImageResource* image = resource<GxImageResource>("Pics/a.png");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->getTexture(), nullptr);
  EXPECT_EQ(compare(image->getTexture(), source.data(), 6, 6).worst, 0);
  EXPECT_TRUE(cacheFiles().empty());  // neither the final name nor the temporary file
  EXPECT_TRUE(log.contains("Could not write the cache file"));
}

TEST_F(ImageResourceTest, WithoutACacheFolderNothingIsWrittenAnywhere) {
  resources->setCachePath(TavWString());
  const std::vector<uint8_t> source = testpictures::pattern(4, 4, true);
  writeData("Pics/a.png", imagewriters::encodePng(4, 4, source.data(), true));
  resources->loadPackage(TavWString("Pics"), false, false);
  GxImageResource* image = resource<GxImageResource>("Pics/a.png");
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image->getTexture(), nullptr);
  EXPECT_TRUE(cacheFiles().empty());
}

// Draws the texture 1:1 at (100, 100) and reads the pixel (x, y) of the picture.
GLFixture::Pixel drawnPixel(GraphicsManager* graphics, GxTexture* texture, int x, int y) {
  GLFixture::setPixelProjection();
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  graphics->drawTexturedQuad(texture, 0, 0, -1, -1, 100, 100, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  return GLFixture::readPixel(100 + x, 100 + y);
}

TEST_F(ImageResourceTest, AHitMaskImageDrawsAgainAfterTheWindowIsRecreated) {
  const uint32_t width = 10, height = 6;
  std::vector<uint8_t> source = testpictures::pattern(width, height, false);
  source[(2 * width + 3) * 4 + 3] = 0;  // one transparent pixel
  const Bytes png = imagewriters::encodePng(width, height, source.data(), true);
  writeData("Pics/mask.png", png);
  writeData("Plain/other.png", imagewriters::encodePng(4, 4, testpictures::pattern(4, 4, true).data(), true));
  graphics->setHitMaskEnabled(true);
  resources->loadPackage(TavWString("Pics"), false, false);
  graphics->setHitMaskEnabled(false);
  resources->loadPackage(TavWString("Plain"), false, false);
  GxImageResource* image = resource<GxImageResource>("Pics/mask.png");
  ASSERT_NE(image, nullptr);
  GxTexture* texture = image->getTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getPixels(), nullptr);
  ASSERT_NE(texture->getMask(), nullptr);
  EXPECT_TRUE(texture->isMaskBits());
  EXPECT_EQ(texture->getAlphaAt(2 * 16 + 3), 0);
  EXPECT_EQ(texture->getAlphaAt(2 * 16 + 4), 255);
  // The cache file was written from the full pixels.
  const std::string cached = cache.read(nameOf(png));
  GxTexture* full = readTextureCache(cached.data(), cached.size());
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(compare(full, source.data(), width, height).worst, 0);
  delete full;
  const uint8_t* p = &source[(1 * width + 5) * 4];
  const Pixel want{p[0], p[1], p[2], 255};
  EXPECT_TRUE(near(drawnPixel(graphics, texture, 5, 1), want));

  // Twice: from the cache file, then (the cache emptied) from the source file.
  for (bool fromSource : {false, true}) {
    SCOPED_TRACE(fromSource ? "from the source" : "from the cache");
    if (fromSource) std::remove(cache.file(nameOf(png)).c_str());
    ASSERT_TRUE(reopenWindow());
    graphics->forgetGLState();
    restoreImageTextures();
    EXPECT_EQ(image->getTexture(), texture);  // the same object, a new texture name
    EXPECT_TRUE(glIsTexture(texture->getTextureName()));
    EXPECT_TRUE(near(drawnPixel(graphics, texture, 5, 1), want));
    EXPECT_EQ(texture->getPixels(), nullptr);  // still a hit-mask image
    EXPECT_EQ(texture->getAlphaAt(2 * 16 + 3), 0);
    EXPECT_EQ(texture->getAlphaAt(2 * 16 + 4), 255);
  }
  // A plain image gets its pixels back too, and keeps only its alpha again.
  GxTexture* other = resource<GxImageResource>("Plain/other.png")->getTexture();
  EXPECT_TRUE(glIsTexture(other->getTextureName()));
  EXPECT_EQ(compare(other, testpictures::pattern(4, 4, true).data(), 4, 4).worst, 0);
  EXPECT_EQ(other->getPixels(), nullptr);
  EXPECT_TRUE(other->hasDroppedPixels());
}

// A loaded image keeps only what the hit tests read: no pixels, and the alpha (nothing at all
// for an opaque picture, whose alpha is known). After the window and its context are made anew
// it is uploaded again from its cache file, or its source file, and keeps the same answers.
struct KeptCase {
  const char* name;
  bool withAlpha;  // the picture has translucent pixels
};

class ImageKeepingTest : public ImageResourceFixture, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(ImageKeepingTest, TheTextureKeepsOnlyTheAlphaAndIsUploadedAgainFromItsFiles) {
  const KeptCase& c = GetParam();
  const uint32_t width = 13, height = 10;  // stored 16 by 16
  const std::vector<uint8_t> source = testpictures::pattern(width, height, c.withAlpha);
  const Bytes png = imagewriters::encodePng(width, height, source.data(), true);
  writeData("Pics/k.png", png);
  resources->loadPackage(TavWString("Pics"), false, false);
  GxImageResource* image = resource<GxImageResource>("Pics/k.png");
  ASSERT_NE(image, nullptr);
  GxTexture* texture = image->getTexture();
  ASSERT_NE(texture, nullptr);

  auto checkKept = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(texture->getPixels(), nullptr);
    EXPECT_TRUE(texture->hasDroppedPixels());
    EXPECT_EQ(texture->getMask() != nullptr, c.withAlpha) << "an opaque picture keeps no mask";
    EXPECT_EQ(texture->isOpaque(), !c.withAlpha);
    const Comparison drawn = compare(texture, source.data(), width, height);
    EXPECT_EQ(drawn.worst, 0) << drawn.firstMismatch;
    EXPECT_TRUE(drawn.paddingClear);
    int wrongAlpha = 0;
    for (uint32_t y = 0; y < 16; ++y)
      for (uint32_t x = 0; x < 16; ++x) {
        const int want = x < width && y < height ? source[(size_t(y) * width + x) * 4 + 3] : 0;
        if (texture->getAlphaAt(y * 16 + x) != want) ++wrongAlpha;
      }
    EXPECT_EQ(wrongAlpha, 0) << "pixels whose alpha is answered wrongly";
    EXPECT_EQ(texture->getAlphaAt(16 * 16), -1) << "past the storage";
  };
  checkKept("after the load");

  for (bool fromSource : {false, true}) {
    SCOPED_TRACE(fromSource ? "from the source" : "from the cache");
    if (fromSource) std::remove(cache.file(nameOf(png)).c_str());
    ASSERT_TRUE(reopenWindow());
    graphics->forgetGLState();
    restoreImageTextures();
    EXPECT_EQ(image->getTexture(), texture);
    EXPECT_TRUE(glIsTexture(texture->getTextureName()));
    checkKept("after the context was made anew");
  }
}

const KeptCase kKeptCases[] = {{"opaque", false}, {"translucent", true}};

INSTANTIATE_TEST_SUITE_P(Pictures, ImageKeepingTest, ::testing::ValuesIn(kKeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return info.param.name; });

}  // namespace

namespace {

TEST_F(ImageResourceTest, PrebuildingWritesTheCacheFilesTheLoadThenReads) {
  const std::vector<uint8_t> source = testpictures::pattern(9, 7, true);
  const Bytes png = imagewriters::encodePng(9, 7, source.data(), true);
  const Bytes tga = imagewriters::encodeTga(9, 7, source.data(), 2, 32, true);
  writeData("Pics/a.png", png);
  writeData("Pics/Deeper/b.tga", tga);
  writeData("Pics/broken.gif", Bytes{'G', 'I', 'F'});
  writeData("Pics/notes.txt", Bytes{'h', 'i'});
  LogCapture log;
  const TextureCacheBuild first = prebuildTextureCache(TavWString((data.path() + "/Pics").c_str()));
  EXPECT_TRUE(first.folderFound);
  EXPECT_EQ(first.written, 2u);
  EXPECT_EQ(first.failed, 1u);  // the broken GIF
  EXPECT_EQ(first.present, 0u);
  std::vector<std::string> want = {nameOf(png), nameOf(tga)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(cacheFiles(), want);
  EXPECT_TRUE(log.contains("No decoder reads the image"));
  // Nothing is written twice.
  const TextureCacheBuild second = prebuildTextureCache(TavWString((data.path() + "/Pics").c_str()));
  EXPECT_EQ(second.written, 0u);
  EXPECT_EQ(second.present, 2u);
  EXPECT_FALSE(prebuildTextureCache(TavWString((data.path() + "/NoSuchFolder").c_str())).folderFound);
  // The load reads the TGA from the cache: the TGA reader's line is not written.
  log.clear();
  resources->loadPackage(TavWString("Pics"), false, false);
  GxImageResource* image = resource<GxImageResource>("Pics/Deeper/b.tga");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->getTexture(), nullptr);
  EXPECT_EQ(compare(image->getTexture(), source.data(), 9, 7).worst, 0);
  EXPECT_FALSE(log.contains("(9 x 7 x 32)"));
}

}  // namespace
