// Movie textures and the movie actor: the frame conversion (alpha from the right half of a
// double-width frame, opaque row by row otherwise), the use count and looping of a movie texture
// shared by two users, a missing movie, and the actor playing, drawing and releasing a movie.
#include "engine/graphics/movie/GxMovieTexture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/graphics/movie/GxActor2DMovie.h"
#include "tests/graphics/image/ImageResourceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PollUntil.h"
#include "tools/movies/MovieWriter.h"

namespace {

using moviewriters::Bytes;

// A frame over caller-owned words: width x height pixels in rows of stride words.
MovieFrame frameOver(std::vector<uint32_t>& words, int32_t width, int32_t height, int32_t stride) {
  MovieFrame frame;
  frame.size.set(float(width), float(height));
  frame.bytesPerPixel = 4;
  frame.pixels = reinterpret_cast<const uint8_t*>(words.data());
  frame.stride = stride;
  frame.byteSize = stride * height * 4;
  return frame;
}

TEST(MovieFrameConversionTest, AlphaComesFromTheRightHalfOnlyWhenTwiceAsWide) {
  struct Case {
    int32_t frameWidth;
    bool alpha;
  } cases[] = {{8, true}, {7, false}, {9, true}};
  for (const Case& c : cases) {
    GxTexture texture(4, 2, false, true);
    std::vector<uint32_t> words(16 * 2);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < c.frameWidth; ++x)
        words[size_t(y) * 16 + x] = x < 4 ? 0x00112233u : uint32_t(0x10 * x + y);  // red byte = alpha
    convertMovieFrame(frameOver(words, c.frameWidth, 2, 16), texture);
    const uint32_t* pixels = texture.getPixels();
    const int32_t half = c.frameWidth / 2;
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        const uint32_t want = c.alpha ? 0x00112233u | (uint32_t(0x10 * (half + x) + y) << 24) : 0xFF112233u;
        EXPECT_EQ(pixels[y * texture.getPaddedWidth() + x], want) << c.frameWidth << " " << x << "," << y;
      }
  }
}

TEST(MovieFrameConversionTest, OpaqueCopyKeepsRowsAndStaysInsideASmallerTexture) {
  // A 300 by 300 texture (rows of 512) and a 400 by 320 frame (rows of 512 words, but taller and
  // wider): the copy must neither shear rows nor run past the texture's pixels.
  GxTexture texture(300, 300, false, true);
  std::vector<uint32_t> words(size_t(512) * 320);
  for (size_t y = 0; y < 320; ++y)
    for (size_t x = 0; x < 400; ++x) words[y * 512 + x] = uint32_t(y << 12 | x);
  convertMovieFrame(frameOver(words, 400, 320, 512), texture);
  const uint32_t* pixels = texture.getPixels();
  for (size_t y : {size_t(0), size_t(150), size_t(299)})
    for (size_t x : {size_t(0), size_t(123), size_t(299)})
      EXPECT_EQ(pixels[y * 512 + x], 0xFF000000u | uint32_t(y << 12 | x));
  EXPECT_EQ(pixels[10 * 512 + 300], 0u);  // padding untouched

  // A frame whose stride differs from the texture's padded width.
  GxTexture narrow(20, 4, false, true);
  std::vector<uint32_t> wide(size_t(64) * 4, 0);
  for (size_t y = 0; y < 4; ++y)
    for (size_t x = 0; x < 20; ++x) wide[y * 64 + x] = uint32_t(y * 100 + x);
  convertMovieFrame(frameOver(wide, 20, 4, 64), narrow);
  EXPECT_EQ(narrow.getPixels()[3 * 32 + 19], 0xFF000000u | 319u);
}

class MovieTextureTest : public ImageResourceFixture {
protected:
  Bytes movie(uint32_t width, uint32_t height, uint32_t frames, bool alpha = false) {
    moviewriters::MovieOptions options;
    options.width = width;
    options.height = height;
    options.frames = frames;
    return moviewriters::encodeMovie(options, moviewriters::bandPictures(width, height, alpha));
  }
  template <class Predicate>
  static bool pollUntil(Predicate predicate, double seconds = 60.0) {
    return testsupport::pollUntil(predicate, seconds);
  }
};

TEST_F(MovieTextureTest, TwoUsersShareOnePlayerAndTheLastStopEndsIt) {
  writeData("D/loop.m4v", movie(32, 16, 4));
  GxMovieTexture texture(TavWString("D/loop.m4v"), 32, 16);
  ASSERT_TRUE(texture.hasMovieData());
  EXPECT_EQ(texture.startMovie(), 1);
  CXvidDecoder* player = texture.getPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(texture.startMovie(), 2);
  EXPECT_EQ(texture.getPlayer(), player);
  ASSERT_TRUE(pollUntil([&] { return texture.updateFrame(); }));
  EXPECT_EQ(texture.getPixels()[0] >> 24, 0xFFu);
  // Looping: a finished movie is started again with a new player, from its first picture (a
  // new player may take the old one's address, so the pictures tell).
  int32_t seen = 0;
  ASSERT_TRUE(pollUntil([&] {
    texture.updateFrame();
    const int32_t count = texture.getPlayer()->getFrameCount();
    if (count < seen) return true;
    seen = count;
    return false;
  }));
  EXPECT_GE(seen, 1);
  texture.stopMovie();
  EXPECT_NE(texture.getPlayer(), nullptr);
  texture.stopMovie();
  EXPECT_EQ(texture.getPlayer(), nullptr);
  texture.stopMovie();  // below zero: nothing
  EXPECT_EQ(texture.getUseCount(), 0);
  EXPECT_TRUE(texture.updateFrame());  // the last picture stays
}

TEST_F(MovieTextureTest, NotLoopingKeepsTheLastPicture) {
  writeData("D/once.m4v", movie(32, 16, 3));
  GxMovieTexture texture(TavWString("D/once.m4v"), 32, 16);
  texture.setLooping(false);
  texture.startMovie();
  CXvidDecoder* player = texture.getPlayer();
  ASSERT_TRUE(pollUntil([&] { return texture.updateFrame() && player->isFinished(); }));
  texture.updateFrame();
  EXPECT_EQ(texture.getPlayer(), player);
}

TEST_F(MovieTextureTest, MissingOrEscapingMovieGivesNoFrames) {
  LogCapture log;
  for (const char* name : {"D/none.m4v", "../outside.m4v"}) {
    GxMovieTexture texture(TavWString(name), 32, 16);
    EXPECT_FALSE(texture.hasMovieData());
    texture.startMovie();
    EXPECT_FALSE(texture.updateFrame());
    EXPECT_EQ(texture.getPixels()[0], 0u);
  }
}

// A movie that can show nothing (missing, or bytes that are no stream) is named once in an ERROR
// line, however often it is asked for a picture and restarted.
TEST_F(MovieTextureTest, AMovieWithoutAPictureIsNamedOnce) {
  writeData("D/noise.m4v", Bytes(3000, 0x5A));
  for (const char* name : {"D/none.m4v", "D/noise.m4v"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    GxMovieTexture texture(TavWString(name), 32, 16);
    texture.startMovie();
    ASSERT_TRUE(pollUntil([&] { return texture.getPlayer()->isFinished(); }));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(texture.updateFrame());
    const std::string line = std::string("ERROR: The movie \"") + name + "\" shows no picture";
    const std::string text = log.debugger();
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
  }
}

TEST_F(MovieTextureTest, ActorPlaysDrawsAndReleases) {
  writeData("D/actor.m4v", movie(64, 32, 5));
  GxActor2DMovie actor;
  actor.setMovieFile(TavWString((data.path() + "/D/actor.m4v").c_str()));
  // An absolute path is refused: movie names come from data.
  {
    LogCapture log;
    actor.play();
    EXPECT_EQ(actor.getPlayer(), nullptr);
  }
  actor.setMovieFile(TavWString("D/actor.m4v"));
  actor.play();
  ASSERT_NE(actor.getPlayer(), nullptr);
  EXPECT_TRUE(actor.isPlaying());
  setPixelProjection();
  glDisable(GL_BLEND);
  actor.setDrawRect(0.0f, 0.0f, 64.0f, 32.0f);
  actor.render();  // waits for the first picture
  ASSERT_NE(actor.getTexture(), nullptr);
  EXPECT_EQ(actor.getTexture()->getWidth(), 64u);
  const uint32_t first = actor.getTexture()->getPixels()[0];
  const Pixel p = readPixel(0, 0);
  EXPECT_TRUE(near(p, Pixel{uint8_t(first), uint8_t(first >> 8), uint8_t(first >> 16), 255}, 4)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
  ASSERT_TRUE(pollUntil([&] { return !actor.isPlaying(); }));
  // Finished: the last picture stays on screen from the texture that holds it, which is neither
  // made nor uploaded again while the picture stays the same.
  actor.update(0.0f);
  actor.render();
  ASSERT_NE(actor.getTexture(), nullptr);
  GxTexture* held = actor.getTexture();
  const uint64_t serial = held->getContentSerial();
  const uint32_t last = held->getPixels()[0];
  for (int frame = 0; frame < 3; ++frame) {
    actor.update(0.0f);
    ASSERT_EQ(actor.getTexture(), held);
    ASSERT_NE(actor.getPlayer(), nullptr);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    actor.render();
    EXPECT_EQ(actor.getTexture()->getContentSerial(), serial);
    const Pixel shown = readPixel(0, 0);
    EXPECT_TRUE(near(shown, Pixel{uint8_t(last), uint8_t(last >> 8), uint8_t(last >> 16), 255}, 4))
        << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
  }
  // Stopped: the next update takes the texture, and nothing is drawn.
  actor.stop();
  EXPECT_FALSE(actor.isPlaying());
  actor.update(0.0f);
  EXPECT_EQ(actor.getTexture(), nullptr);
  glClear(GL_COLOR_BUFFER_BIT);
  actor.render();
  EXPECT_EQ(readPixel(0, 0).a, 0);
}

TEST_F(MovieTextureTest, ActorUploadsOnlyAnotherPicture) {
  // Bands that move with each picture: every new picture changes the first row.
  constexpr int32_t kPictures = 12;
  const Bytes bytes = movie(64, 32, kPictures);
  writeData("D/each.m4v", bytes);
  GxActor2DMovie actor;
  actor.setMovieFile(TavWString("D/each.m4v"));
  actor.play();
  setPixelProjection();
  glDisable(GL_BLEND);
  actor.setDrawRect(0.0f, 0.0f, 64.0f, 32.0f);
  // A render converts and uploads only when the player hands out another picture (a picture
  // read while the next is being counted may be handed out once more, under the next number):
  // well over twice as many renders as pictures, before and after the end, upload at most
  // twice per picture. The last render comes after the movie was seen finished: one that came
  // before may have shown the picture before the last (the last is counted, and the movie
  // finished a picture's time later, while this thread was not running).
  uint64_t serial = 0;
  int32_t uploads = 0, renders = 0;
  for (bool finished = false; !finished || renders < 6 * kPictures;) {
    finished = !actor.isPlaying();
    actor.update(0.0f);
    actor.render();
    ++renders;
    ASSERT_NE(actor.getTexture(), nullptr);
    if (actor.getTexture()->getContentSerial() != serial) {
      serial = actor.getTexture()->getContentSerial();
      ++uploads;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(uploads, 2);
  EXPECT_LE(uploads, 2 * kPictures);
  // The finished movie shows the stream's last picture, as a player run to its end gives it.
  std::unique_ptr<CXvidDecoder> direct(createMovieFromMemory(bytes.data(), bytes.size()));
  direct->setSpeed(1.0e6f);
  ASSERT_TRUE(pollUntil([&] { return direct->getState() == 3; }));
  MovieFrame frame;
  ASSERT_TRUE(direct->getFrame(frame));
  ASSERT_EQ(frame.frameNumber, kPictures);
  GxTexture last(64, 32, false, true);
  convertMovieFrame(frame, last);
  const auto pictureOf = [](GxTexture& texture) {
    std::vector<uint32_t> rows;
    for (uint32_t y = 0; y < texture.getHeight(); ++y) {
      const uint32_t* row = texture.getPixels() + size_t(y) * texture.getPaddedWidth();
      rows.insert(rows.end(), row, row + texture.getWidth());
    }
    return rows;
  };
  EXPECT_TRUE(pictureOf(*actor.getTexture()) == pictureOf(last));
  actor.update(0.0f);
  actor.render();
  EXPECT_TRUE(pictureOf(*actor.getTexture()) == pictureOf(last));
}

TEST_F(MovieTextureTest, ActorWithMissingMovieDoesNotHoldTheFrame) {
  LogCapture log;
  GxActor2DMovie actor;
  actor.setMovieFile(TavWString("D/absent.m4v"));
  actor.play();
  const auto before = std::chrono::steady_clock::now();
  actor.render();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_EQ(actor.getTexture(), nullptr);
  EXPECT_FALSE(actor.isPlaying());
  // The ended player goes at the next update, and the movie is named.
  actor.update(0.016f);
  EXPECT_EQ(actor.getPlayer(), nullptr);
  EXPECT_TRUE(log.contains("ERROR: The movie \"D/absent.m4v\" shows no picture")) << log.debugger();
}

TEST_F(MovieTextureTest, ActorFillsTheVirtualWidthByDefault) {
  writeData("D/wide.m4v", movie(64, 32, 2));
  GxActor2DMovie actor;
  actor.setMovieFile(TavWString("D/wide.m4v"));
  actor.play();
  actor.render();
  EXPECT_EQ(actor.getDrawSize().x, 1024.0f);
  EXPECT_EQ(actor.getDrawSize().y, 512.0f);
  actor.pause();
  EXPECT_EQ(actor.getPlayer()->getSpeed(), 0.0f);
  actor.play();
  EXPECT_EQ(actor.getPlayer()->getSpeed(), 1.0f);
}

}  // namespace
