// Sprites made from movies: a "Cells" element naming a movie gives one movie cell over a movie
// texture (size and looping from the element), two sprite actors share its player, and drawing
// a sprite shows the movie's newest picture.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/graphics/movie/GxMovieTexture.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "tests/graphics/sprite/SpriteFixture.h"
#include "tests/support/LogCapture.h"
#include "tools/movies/MovieWriter.h"

namespace {

// Adds movie files to the sprite fixture. Each test writes its movie and sprite files first and
// loads the package afterwards.
class SpriteMovieTest : public SpriteFixture {
protected:
  // Encodes a short clip of band pictures with the given size and frame count and stores it in the
  // data folder, where a "Cells" element can name it.
  void writeMovie(const std::string& relative, uint32_t width, uint32_t height, uint32_t frames) {
    moviewriters::MovieOptions options;
    options.width = width;
    options.height = height;
    options.frames = frames;
    writeData(relative, moviewriters::encodeMovie(options, moviewriters::bandPictures(width, height, false)));
  }
  // Returns the movie texture of an animation's first cell, or null when the animation is absent,
  // is not a movie, or its texture is of another type. The cast is dynamic because a cell holds a
  // plain texture pointer.
  GxMovieTexture* movieOf(GxSpriteResource* resource, const char* anim) {
    GxSpriteResource::ResAnim* resAnim = resource->findAnim(TavWString(anim));
    if (!resAnim || !resAnim->isMovie()) return nullptr;
    return dynamic_cast<GxMovieTexture*>(resAnim->getCells()[0].texture);
  }
};

TEST_F(SpriteMovieTest, MovieCellsShareOneTextureBetweenTwoSprites) {
  writeMovie("M/clip.m4v", 48, 32, 30);
  // Both animations name the same clip but differ in their attributes. "film" sets its size and
  // turns repeating off, while "plain" leaves out width, height and repeat to show what they fall
  // back to.
  writeSprite("M/m.sprite",
              "<Animation id=\"film\"><Cells movie=\"M/clip.m4v\" width=\"48\" height=\"32\" repeat=\"FALSE\" "
              "tableRows=\"1\" tableCols=\"1\" tableWidth=\"48\" tableHeight=\"32\"/></Animation>"
              "<Animation id=\"plain\"><Cells movie=\"M/clip.m4v\" tableRows=\"1\" tableCols=\"1\" "
              "tableWidth=\"300\" tableHeight=\"300\"/></Animation>");
  load("M");
  GxSpriteResource* resource = sprite("M/m.sprite");
  ASSERT_NE(resource, nullptr);
  GxMovieTexture* film = movieOf(resource, "film");
  ASSERT_NE(film, nullptr);
  EXPECT_EQ(film->getWidth(), 48u);
  EXPECT_FALSE(film->isLooping());
  GxMovieTexture* plain = movieOf(resource, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getWidth(), 300u);  // the default size
  EXPECT_TRUE(plain->isLooping());

  {
    // The inner scope ends the life of both actors before the last two checks, so the use count
    // has to drop to 0 and the player has to go with it.
    GxActor2DSprite first, second;
    first.setSpriteResource(resource);
    second.setSpriteResource(resource);
    // Taking the resource is enough to count as a user: neither actor has called setAnim or drawn
    // yet.
    EXPECT_EQ(film->getUseCount(), 2);
    first.setAnim(TavWString("film"));
    setPixelProjection();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The first picture may not be ready at once, so this polls every 5 ms until updateFrame
    // reports one. The 60 second limit keeps a movie that gives no picture from hanging the test.
    while (!film->updateFrame() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    first.render();
    EXPECT_EQ(film->getPixels()[0] >> 24, 0xFFu);
    // Resetting one actor gives up its use alone. The second actor still holds the film, so the
    // count goes from 2 to 1 and the player must survive.
    first.reset();
    EXPECT_EQ(film->getUseCount(), 1);
    EXPECT_NE(film->getPlayer(), nullptr);
  }
  EXPECT_EQ(film->getUseCount(), 0);
  EXPECT_EQ(film->getPlayer(), nullptr);
}

TEST_F(SpriteMovieTest, AMovieNameLeavingTheDataFolderIsRefused) {
  LogCapture log;
  writeSprite("E/m.sprite",
              "<Animation id=\"film\"><Cells movie=\"../../etc/passwd\" tableRows=\"1\" tableCols=\"1\" "
              "tableWidth=\"8\" tableHeight=\"8\"/></Animation>");
  load("E");
  GxSpriteResource* resource = sprite("E/m.sprite");
  ASSERT_NE(resource, nullptr);
  GxMovieTexture* film = movieOf(resource, "film");
  // The refused name still yields a movie cell with a texture. What is missing is the movie data,
  // so the actor below can be rendered without a special case.
  ASSERT_NE(film, nullptr);
  EXPECT_FALSE(film->hasMovieData());
  GxActor2DSprite actor;
  actor.setSpriteResource(resource);
  actor.render();  // no picture: nothing drawn, no wait
  EXPECT_FALSE(film->updateFrame());
}

}  // namespace
