// Every kind of texture the engine makes, after the OpenGL context is made anew the way a switch
// between full screen and window makes it (a new window and context, then
// restoreGraphicsAfterNewContext): each kind draws the same picture as before. Image textures
// are uploaded again (their pixels read again from the cache file or the source file when the
// load freed them); render targets, glyph pages and movie pictures are made again by their
// owner, which draws into them again. A kind that stays empty shows the player a blank plate.
//
// Particle sheets and sprites draw image textures (the image rows cover them); a texture a
// program keeps of its own is uploaded by the program's reload hook.
#include <gtest/gtest.h>

#include <FTGL/ftgl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/image/GxAtlasImageResource.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/graphics/movie/GxMovieTexture.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "tests/graphics/font/FontFixture.h"
#include "tests/graphics/image/TestPictures.h"
#include "tests/support/PollUntil.h"
#include "tools/movies/MovieWriter.h"

namespace {

using imagewriters::Bytes;

// What a row makes: how to show it (draw it into the window the way its owner does), and what
// to release before the fixture goes.
struct KindShown {
  std::function<void()> show;
  std::function<void()> release = [] {};
};

class ContextRebuildTest;

struct TextureKind {
  const char* name;
  const char* expected;  // what brings the picture back
  KindShown (ContextRebuildTest::*make)();
};

class ContextRebuildTest : public FontFixture, public ::testing::WithParamInterface<TextureKind> {
public:
  // The window's top-left 160 by 120 pixels as RGBA bytes.
  static std::vector<uint8_t> windowPixels() {
    std::vector<uint8_t> pixels(size_t(160) * 120 * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, kHeight - 120, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  // Pixels that are not the clear colour (opaque black).
  static size_t drawnPixels(const std::vector<uint8_t>& pixels) {
    size_t count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) count += pixels[i] || pixels[i + 1] || pixels[i + 2];
    return count;
  }
  void clearWindow() {
    setPixelProjection();
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Draws the texture 1:1 at (10, 10), blending off.
  void drawTexture(GxTexture* texture) {
    clearWindow();
    ASSERT_NE(texture, nullptr);
    graphics->drawTexturedQuad(texture, 0, 0, -1, -1, 10, 10, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  }
  void removeCacheFiles() {
    for (const std::string& name : cacheFiles()) std::remove(cache.file(name).c_str());
  }
  GxTexture* imageTexture(const char* resID) {
    GxImageResource* image = resource<GxImageResource>(resID);
    return image ? image->getTexture() : nullptr;
  }
  KindShown showImage(const char* resID) {
    return {[this, resID] { drawTexture(imageTexture(resID)); }};
  }
  Bytes picture(bool withAlpha) {
    return imagewriters::encodePng(13, 10, testpictures::pattern(13, 10, withAlpha).data(), true);
  }

  // Rows.
  KindShown opaqueImage() {
    writeData("Pics/opaque.png", picture(false));
    resources->loadPackage(TavWString("Pics"), false, false);
    EXPECT_TRUE(imageTexture("Pics/opaque.png")->hasDroppedPixels());
    return showImage("Pics/opaque.png");
  }
  KindShown translucentImage() {
    writeData("Pics/translucent.png", picture(true));
    resources->loadPackage(TavWString("Pics"), false, false);
    EXPECT_NE(imageTexture("Pics/translucent.png")->getMask(), nullptr);
    removeCacheFiles();  // read again from the source file
    return showImage("Pics/translucent.png");
  }
  KindShown hitMaskImage() {
    writeData("Pics/button.png", picture(true));
    graphics->setHitMaskEnabled(true);
    resources->loadPackage(TavWString("Pics"), false, false);
    graphics->setHitMaskEnabled(false);
    EXPECT_TRUE(imageTexture("Pics/button.png")->isMaskBits());
    return showImage("Pics/button.png");
  }
  KindShown cachedImage() {
    writeData("Pics/cached.png", picture(true));
    resources->loadPackage(TavWString("Pics"), false, false);
    EXPECT_EQ(cacheFiles().size(), 1u);
    resources->loadPackage(TavWString("Pics"), true, false);  // loaded again: from the cache file
    std::remove(data.file("Pics/cached.png").c_str());          // and only the cache file is left
    return showImage("Pics/cached.png");
  }
  KindShown tgaImage() {
    const std::vector<uint8_t> rgba = testpictures::pattern(13, 10, true);
    writeData("Pics/plain.tga", imagewriters::encodeTga(13, 10, rgba.data(), 2, 32, true));
    resources->loadPackage(TavWString("Pics"), false, false);
    EXPECT_FALSE(imageTexture("Pics/plain.tga")->isMipmapped());
    return showImage("Pics/plain.tga");
  }
  KindShown atlasSubImage() {
    writeData("UI/Atlas/menu.png",
              imagewriters::encodePng(64, 32, testpictures::pattern(64, 32, true).data(), true));
    const std::string atlas =
        "<Atlas><Image file=\"menu.png\"><Sprite name=\"play\" x=\"4\" y=\"6\" width=\"20\" height=\"10\"/>"
        "</Image></Atlas>";
    writeData("UI/Atlas/menu.atlas", Bytes(atlas.begin(), atlas.end()));
    resources->loadPackage(TavWString("UI"), false, false);
    return {[this] {
      GxAtlasImageResource* play = resource<GxAtlasImageResource>("UI/play.png");
      ASSERT_NE(play, nullptr);
      clearWindow();
      GxTexture* texture = play->getTexture();
      ASSERT_NE(texture, nullptr);
      graphics->drawTexturedQuad(texture, play->getX(), play->getY(), play->getWidth(), play->getHeight(), 10, 10, -1,
                                 -1, TavMatrix2D(), 255, 255, 255, 255, 0);
    }};
  }
  KindShown renderTarget() {
    auto target = std::make_shared<GxRenderedTexture>(64, 32);
    auto layer = std::make_shared<GxLayer2D>();
    auto rect = std::make_shared<GxActor2DRect>();
    rect->setRect(0, 0, 30, 20);
    rect->setFilled(true);
    layer->setRenderTarget(0, target.get());
    layer->addActor(rect.get());
    graphics->addLayer(layer.get());
    KindShown made;
    made.show = [this, target, layer, rect] {
      graphics->renderFrame(16, false);  // the layer draws into the target when it must
      drawTexture(target.get());
    };
    made.release = [this, target, layer, rect] {
      graphics->removeLayer(layer.get());
      layer->clearLayer();
    };
    return made;
  }
  KindShown textureFont() {
    GxFontResource* fonts =
        loadFonts("Set", std::string("<Font id=\"t\" class=\"texture\" size=\"30\" file=\"") + kSans + "\"/>");
    EXPECT_NE(fonts, nullptr);
    GxFont* font = fonts ? fonts->getFont(TavWString("t")) : nullptr;
    return {[this, font] {
      ASSERT_NE(font, nullptr);
      clearWindow();
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, kWidth, 0, kHeight, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glTranslatef(10.0f, float(kHeight - 60), 0.0f);
      glColor4f(1, 1, 1, 1);
      font->getFTFont()->Render(L"Hello");  // the font made anew after the rebuild
      glLoadIdentity();
    }};
  }
  Bytes movie(uint32_t frames) {
    moviewriters::MovieOptions options;
    options.width = 64;
    options.height = 32;
    options.frames = frames;
    return moviewriters::encodeMovie(options, moviewriters::bandPictures(64, 32, false));
  }
  template <class Predicate>
  static bool pollUntil(Predicate predicate, double seconds = 60.0) {
    return testsupport::pollUntil(predicate, seconds);
  }
  KindShown movieTexture() {
    writeData("Movies/once.m4v", movie(3));
    auto texture = std::make_shared<GxMovieTexture>(TavWString("Movies/once.m4v"), 64, 32);
    texture->setLooping(false);
    texture->startMovie();
    EXPECT_TRUE(pollUntil([&] { return texture->updateFrame() && texture->getPlayer()->isFinished(); }));
    KindShown made;
    made.show = [this, texture] {
      texture->updateFrame();  // once a frame, as its actor does: the last picture holds
      drawTexture(texture.get());
    };
    made.release = [texture] { texture->stopMovie(); };
    return made;
  }
  KindShown movieActor() {
    writeData("Movies/actor.m4v", movie(3));
    auto actor = std::make_shared<GxActor2DMovie>();
    actor->setMovieFile(TavWString("Movies/actor.m4v"));
    actor->setDrawRect(10.0f, 10.0f, 64.0f, 32.0f);
    actor->play();
    clearWindow();
    actor->render();  // waits for the first picture
    EXPECT_TRUE(pollUntil([&] { return !actor->isPlaying(); }));
    KindShown made;
    made.show = [this, actor] {
      clearWindow();
      actor->update(0.0f);
      actor->render();  // the last picture stays
    };
    made.release = [actor] { actor->stop(); };
    return made;
  }
};

TEST_P(ContextRebuildTest, EveryKindOfTextureDrawsItsPictureAgainAfterTheContextIsMadeAnew) {
  const TextureKind& kind = GetParam();
  SCOPED_TRACE(std::string(kind.name) + ": " + kind.expected);
  KindShown made = (this->*kind.make)();
  ASSERT_FALSE(HasFatalFailure());
  made.show();
  const std::vector<uint8_t> before = windowPixels();
  EXPECT_GT(drawnPixels(before), 100u) << "nothing was drawn before the rebuild";

  // Twice, as a switch to full screen and back makes two new contexts.
  for (int rebuild = 1; rebuild <= 2; ++rebuild) {
    SCOPED_TRACE("rebuild " + std::to_string(rebuild));
    ASSERT_TRUE(reopenWindow());
    restoreGraphicsAfterNewContext();
    made.show();
    const std::vector<uint8_t> after = windowPixels();
    EXPECT_GT(drawnPixels(after), 100u) << "the texture is empty after the rebuild";
    EXPECT_TRUE(after == before) << "another picture is drawn after the rebuild";
  }
  made.release();
}

const TextureKind kTextureKinds[] = {
    {"OpaqueImage", "its pixels were dropped at the load: read again from its cache file",
     &ContextRebuildTest::opaqueImage},
    {"TranslucentImage", "only its alpha was kept: read again from its source file (no cache file)",
     &ContextRebuildTest::translucentImage},
    {"HitMaskImage", "makeMask freed its pixels: read again from its cache file, the mask kept",
     &ContextRebuildTest::hitMaskImage},
    {"ImageFromTheCacheFile", "loaded from the cache file, its source file gone: read again from the cache file",
     &ContextRebuildTest::cachedImage},
    {"TgaImageWithoutMipmaps", "read again like any image, still without mipmaps", &ContextRebuildTest::tgaImage},
    {"AtlasSubImage", "borrows the atlas image's texture, which is restored", &ContextRebuildTest::atlasSubImage},
    {"RenderTarget", "new storage (GxRenderedTexture::recreateAll); its layer draws into it again",
     &ContextRebuildTest::renderTarget},
    {"TextureFontGlyphs", "the font is made anew; its glyph pages are drawn again as text needs them",
     &ContextRebuildTest::textureFont},
    {"MovieTextureOfASprite", "its last picture uploaded again (GxMovieTexture::reuploadAll)",
     &ContextRebuildTest::movieTexture},
    {"MovieActor", "the picture it shows uploaded again (GxActor2DMovie::reuploadAll)",
     &ContextRebuildTest::movieActor},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ContextRebuildTest, ::testing::ValuesIn(kTextureKinds),
                         [](const ::testing::TestParamInfo<TextureKind>& info) { return info.param.name; });

}  // namespace
