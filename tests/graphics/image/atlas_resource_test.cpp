// Atlas resources: sub-images registered under the paths of the images they stand for,
// borrowing the atlas image's texture, their rectangles and trimmed sizes, free tag names,
// refused names; and the movie image resource owning its texture.
#include "engine/graphics/image/GxAtlasResource.h"

#include <gtest/gtest.h>

#include "engine/graphics/image/GxAtlasImageResource.h"
#include "engine/graphics/image/GxMovieImageResource.h"
#include "tests/graphics/image/ImageResourceFixture.h"
#include "tests/graphics/image/TestPictures.h"
#include "tests/support/LogCapture.h"

namespace {

using imagewriters::Bytes;
using AtlasResourceTest = ImageResourceFixture;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes atlasImage() { return imagewriters::encodePng(64, 32, testpictures::pattern(64, 32, true).data(), true); }

TEST_F(AtlasResourceTest, ASubImageIsRegisteredBesideTheAtlasFolderAndBorrowsTheAtlasTexture) {
  writeData("UI/Atlas/menu.png", atlasImage());
  writeData("UI/Atlas/menu.atlas",
            text("<Atlas><Image file=\"menu.png\">"
                 "<Sprite name=\"play\" x=\"4\" y=\"6\" width=\"20\" height=\"10\" xOffset=\"2\" yOffset=\"3\"/>"
                 "<Sprite name=\"quit\" x=\"32\" y=\"0\" width=\"16\" height=\"16\" transWidth=\"18\" transHeight=\"\"/>"
                 "</Image></Atlas>"));
  // "menu.atlas" is listed before "menu.png": the atlas image is not loaded when the atlas is.
  resources->loadPackage(TavWString("UI"), false, false);
  GxImageResource* image = resource<GxImageResource>("UI/Atlas/menu.png");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->getTexture(), nullptr);
  GxAtlasImageResource* play = resource<GxAtlasImageResource>("UI/play.png");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->getAtlasImagePath(), TavWString("UI/Atlas/menu.png"));
  EXPECT_EQ(play->getTexture(), image->getTexture());
  EXPECT_EQ(play->getX(), 4);
  EXPECT_EQ(play->getY(), 6);
  EXPECT_EQ(play->getWidth(), 20);
  EXPECT_EQ(play->getHeight(), 10);
  EXPECT_EQ(play->getXOffset(), 2);
  EXPECT_EQ(play->getYOffset(), 3);
  // Without "transWidth" and with the atlas image not yet loaded, the trimmed size is 0.
  EXPECT_EQ(play->getTransWidth(), 0);
  EXPECT_EQ(play->getTransHeight(), 0);
  GxAtlasImageResource* quit = resource<GxAtlasImageResource>("UI/quit.png");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->getTransWidth(), 18);
  EXPECT_EQ(quit->getTransHeight(), 0);  // empty is absent
  // Sub-images count among the image resources and are found by name like them.
  TavList<TavResource*> atlasImages;
  resources->getAtlasImageResources(atlasImages);
  EXPECT_EQ(atlasImages.count(), 2u);
  EXPECT_EQ(play->getLevel(), resources->getResourceLevel());

  // A "file" that climbs out of the atlas's folder is refused with its sub-images.
  LogCapture log;
  writeData("UI/Bad/bad.atlas", text("<a><b file=\"../Atlas/menu.png\"><c name=\"x\"/></b></a>"));
  resources->loadPackage(TavWString("UI/Bad"), false, false);
  EXPECT_TRUE(log.contains("file \"../Atlas/menu.png\" refused"));
  EXPECT_EQ(resource<GxAtlasImageResource>("UI/x.png"), nullptr);
}

TEST_F(AtlasResourceTest, TrimmedSizesFollowTheRectangleWhenTheAtlasImageIsLoadedFirst) {
  writeData("Pics/Atlas/sheet.png", atlasImage());
  resources->loadPackage(TavWString("Pics"), false, false);
  writeData("Pics/Atlas/sheet.atlas",
            text("<Whatever><Picture file=\"sheet.png\"><Cell name=\"cell\" x=\"1\" y=\"2\" width=\"9\" "
                 "height=\"8\"/></Picture></Whatever>"));
  resources->loadPackage(TavWString("Pics"), false, false);
  GxAtlasImageResource* cell = resource<GxAtlasImageResource>("Pics/cell.png");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getTransWidth(), 9);
  EXPECT_EQ(cell->getTransHeight(), 8);
  EXPECT_EQ(cell->getTexture(), resource<GxImageResource>("Pics/Atlas/sheet.png")->getTexture());
}

TEST_F(AtlasResourceTest, ASubImageWithoutItsAtlasImageHasNoTextureAndZeroFields) {
  writeData("Pics/Atlas/sheet.atlas",
            text("<a><b file=\"missing.png\"><c name=\"lonely\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                 "<c name=\"/abs\"/><c/></b><b/></a>"));
  LogCapture log;
  resources->loadPackage(TavWString("Pics"), false, false);
  GxAtlasImageResource* lonely = resource<GxAtlasImageResource>("Pics/lonely.png");
  ASSERT_NE(lonely, nullptr);
  EXPECT_EQ(lonely->getTexture(), nullptr);
  EXPECT_EQ(lonely->getX(), 0);
  EXPECT_EQ(lonely->getWidth(), 0);
  EXPECT_TRUE(log.contains("name \"/abs\" refused"));
  EXPECT_TRUE(log.contains("name \"\" refused"));
  EXPECT_TRUE(log.contains("file \"\" refused"));
  // The atlas image arrives: the sub-image finds it; resetTexture and reloadTexture follow a
  // reload of the image.
  writeData("Pics/Atlas/missing.png", atlasImage());
  resources->loadPackage(TavWString("Pics"), false, false);
  GxTexture* first = resource<GxImageResource>("Pics/Atlas/missing.png")->getTexture();
  EXPECT_EQ(lonely->getTexture(), first);
  EXPECT_EQ(lonely->getX(), 1);
  resources->unloadResource(TavWString("pics/atlas/missing.png"));
  lonely->resetTexture();
  EXPECT_EQ(lonely->getTexture(), nullptr);
  resources->loadPackage(TavWString("Pics"), false, false);
  lonely->reloadTexture();
  EXPECT_EQ(lonely->getTexture(), resource<GxImageResource>("Pics/Atlas/missing.png")->getTexture());
}

// A texture that tells when it is deleted.
class WatchedTexture : public GxTexture {
public:
  explicit WatchedTexture(bool* deleted) : GxTexture(4, 4, false, false), m_deleted(deleted) {}
  ~WatchedTexture() override { *m_deleted = true; }

private:
  bool* m_deleted;
};

TEST_F(AtlasResourceTest, AMovieImageResourceOwnsItsTextureAndReportsTheImageClass) {
  bool deleted = false;
  WatchedTexture* texture = new WatchedTexture(&deleted);
  GxMovieImageResource* movie = new GxMovieImageResource(texture);
  EXPECT_EQ(movie->getTexture(), texture);
  EXPECT_EQ(movie->getClassID(), GxImageResource::staticClassID());
  EXPECT_STREQ(movie->getClassName(), "GxImageResource");
  delete movie;
  EXPECT_TRUE(deleted);
}

}  // namespace
