// Unchanged render targets: a layer's draw into its render target is left out while the target
// still holds what the draw would make. Each case draws a frame, changes one thing (or nothing),
// draws the next frame with the skipping on, and checks both that the layer drew again exactly
// when something it draws from changed, and that the target then holds the picture a full draw
// makes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/graphics/font/FontFixture.h"
#include "tests/graphics/sprite/SpriteFixture.h"
#include "tests/support/CaseNames.h"

namespace {

// A picture whose pixels differ from their neighbours, half translucent, in one of two tints.
imagewriters::Bytes targetPattern(uint32_t width, uint32_t height, uint8_t tint) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(x * 7 + y * 3 + tint);
      p[1] = static_cast<uint8_t>(x * 5 + y * 11);
      p[2] = static_cast<uint8_t>((x ^ y) + tint);
      p[3] = x < width / 2 ? 255 : 128;
    }
  return imagewriters::encodePng(width, height, rgba.data(), true);
}

// A 2D layer that counts its draws.
class CountingLayer : public GxLayer2D {
public:
  void render() override {
    ++renders;
    GxLayer2D::render();
  }
  int renders = 0;
};

// A rectangle of a class of its own, which may draw more than a rectangle: the layer cannot
// tell its state.
class OwnRect : public GxActor2DRect {};

// The scene of a case: a counting rectangle, a sprite on a parent attribute actor, and a second
// sprite, drawn into a 256 by 256 target.
struct Scene {
  GxLayer2D* layer;
  GxRenderedTexture* target;
  GxActor2DRect* rect;
  GxActor2DSprite* sprite;
  GxActor2DSprite* other;
  GxActor2DAttribute* parent;
  GxTexture* texture;    // the picture of the sprite's animation "a"
  GxActor2DRect* extra;  // not in the layer
};

struct TargetCase {
  const char* name;
  std::function<void(Scene&)> change;
  bool redraws;  // the layer draws into its target again
};

const TargetCase kTargetCases[] = {
    {"nothing changes", [](Scene&) {}, false},
    {"an actor moves one pixel", [](Scene& s) { s.rect->setPosition(TavVector2D(21, 20)); }, true},
    {"an actor's parent moves", [](Scene& s) { s.parent->setPosition(TavVector2D(41, 30)); }, true},
    {"an actor turns", [](Scene& s) { s.sprite->setRotation(0.01f); }, true},
    {"a colour changes", [](Scene& s) { s.rect->setColor(TavColour(0, 200, 0, 255)); }, true},
    {"an alpha changes", [](Scene& s) { s.sprite->setAlpha(254); }, true},
    {"an actor hides", [](Scene& s) { s.other->setVisible(false); }, true},
    {"the colour blend changes", [](Scene& s) { s.sprite->setColorBlend(1); }, true},
    {"the blend mode changes", [](Scene& s) { s.sprite->setBlendMode(GxLayer2D::kBlendAdditive); }, true},
    {"a sprite shows another animation", [](Scene& s) { s.sprite->setAnim(TavWString("b")); }, true},
    {"a rectangle grows", [](Scene& s) { s.rect->setRect(0, 0, 61, 60); }, true},
    {"the actors change order", [](Scene& s) { s.layer->insertActorAfter(s.other, nullptr); }, true},
    {"an actor leaves", [](Scene& s) { s.layer->removeActor(s.other); }, true},
    {"an actor joins", [](Scene& s) { s.layer->addActor(s.extra); }, true},
    {"a texture gets new pixels",
     [](Scene& s) {
       const size_t count = size_t(s.texture->getPaddedWidth()) * s.texture->getPaddedHeight();
       uint32_t* pixels = new uint32_t[count];
       for (size_t i = 0; i < count; ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
       s.texture->adoptPixels(pixels);
       s.texture->upload();
     },
     true},
    {"a texture's wrap changes", [](Scene& s) { s.texture->setWrap(true, true); }, true},
    {"something else draws into the target",
     [](Scene& s) {
       s.target->beginRender();
       s.target->endRender();
     },
     true},
    {"an actor keeps the blend state of earlier draws", [](Scene& s) { s.other->setBlendMode(GxLayer2D::kBlendKeep); },
     true},
};

class UnchangedTargetTest : public SpriteFixture, public ::testing::WithParamInterface<TargetCase> {
protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    writeData("T/a.png", targetPattern(64, 64, 0));
    writeData("T/b.png", targetPattern(64, 64, 90));
    writeSprite("T/t.sprite",
                "<Animation id=\"a\"><Cells texture=\"T/a.png\"/></Animation>"
                "<Animation id=\"b\"><Cells texture=\"T/b.png\"/></Animation>");
    load("T");
    resource = sprite("T/t.sprite");
    ASSERT_NE(resource, nullptr);
  }
  void TearDown() override {
    graphics->setSkippingUnchangedTargets(true);
    graphics->setUnchangedTargetCheck(nullptr);
    SpriteFixture::TearDown();
  }

  void frame(bool skip) {
    graphics->setSkippingUnchangedTargets(skip);
    graphics->renderFrame(16, false);
  }

  std::vector<uint8_t> targetPixels(GxRenderedTexture* target) {
    std::vector<uint8_t> out(size_t(target->getPaddedWidth()) * target->getPaddedHeight() * 4);
    glFinish();
    glBindTexture(GL_TEXTURE_2D, target->getTextureName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    graphics->forgetBoundTexture();
    return out;
  }

  GxSpriteResource* resource = nullptr;
};

TEST_P(UnchangedTargetTest, ALayerDrawsIntoItsTargetAgainOnlyWhenWhatItDrawsChanged) {
  const TargetCase& c = GetParam();
  CountingLayer layer;
  GxRenderedTexture target(200, 150);
  layer.setRenderTarget(0, &target);
  GxActor2DRect rect;
  rect.setRect(0, 0, 60, 60);
  rect.setFilled(true);
  rect.setPosition(TavVector2D(20, 20));
  rect.setColor(TavColour(200, 30, 40, 255));
  GxActor2DAttribute parent;
  parent.setPosition(TavVector2D(40, 30));
  GxActor2DSprite sprite, other;
  sprite.setSpriteResource(resource);
  sprite.setAnim(TavWString("a"));
  sprite.setParent(&parent);
  other.setSpriteResource(resource);
  other.setAnim(TavWString("b"));
  other.setPosition(TavVector2D(100, 60));
  layer.addActor(&rect);
  layer.addActor(&sprite);
  layer.addActor(&other);
  graphics->addLayer(&layer);
  GxActor2DRect extra;
  extra.setRect(0, 0, 10, 10);
  extra.setFilled(true);
  Scene scene{&layer, &target, &rect, &sprite, &other, &parent, textureOf("T/a.png"), &extra};
  ASSERT_NE(scene.texture, nullptr);

  frame(true);
  frame(true);
  ASSERT_EQ(layer.renders, 1) << c.name << ": an unchanged second frame draws again";

  c.change(scene);
  frame(true);
  EXPECT_EQ(layer.renders == 2, c.redraws) << c.name;
  const std::vector<uint8_t> kept = targetPixels(&target);
  // The picture a full draw makes of the same scene.
  frame(false);
  const std::vector<uint8_t> full = targetPixels(&target);
  EXPECT_TRUE(kept == full) << c.name << ": the target holds another picture than a full draw makes";

  graphics->removeLayer(&layer);
  layer.clearLayer();
}

INSTANTIATE_TEST_SUITE_P(Changes, UnchangedTargetTest, ::testing::ValuesIn(kTargetCases),
                         caseName<TargetCase>);

// The texts' cases: a text in a texture font, then one change.
struct TextCase {
  const char* name;
  std::function<void(GxActor2DText&, GxFont* other)> change;
  bool redraws;
};

const TextCase kTextCases[] = {
    {"nothing changes", [](GxActor2DText&, GxFont*) {}, false},
    {"the text changes", [](GxActor2DText& t, GxFont*) { t.setText(TavWString(u"Harbour Lamp")); }, true},
    {"one letter changes case", [](GxActor2DText& t, GxFont*) { t.setText(TavWString(u"harbour lights")); }, true},
    {"the font changes", [](GxActor2DText& t, GxFont* other) { t.setFont(other); }, true},
    {"the anchor changes", [](GxActor2DText& t, GxFont*) { t.setTextFlags(GxActor2DText::kAnchorCentre); }, true},
    {"the offset changes", [](GxActor2DText& t, GxFont*) { t.setTextOffset(TavVector2D(3, 0)); }, true},
    {"the letter spacing changes", [](GxActor2DText& t, GxFont*) { t.setCharSpacing(TavVector2D(2, 0)); }, true},
    {"a layout wraps it",
     [](GxActor2DText& t, GxFont*) {
       t.setLayout(1);
       t.setLineLength(90.0f);
     },
     true},
    {"a clip cuts it",
     [](GxActor2DText& t, GxFont*) {
       t.setClipEnabled(true);
       t.setClipRect(0, 700, 60, 100);
     },
     true},
};

class UnchangedTextTargetTest : public FontFixture, public ::testing::WithParamInterface<TextCase> {
protected:
  void TearDown() override {
    graphics->setSkippingUnchangedTargets(true);
    FontFixture::TearDown();
  }
};

TEST_P(UnchangedTextTargetTest, ATextIsDrawnIntoItsTargetAgainOnlyWhenItChanged) {
  const TextCase& c = GetParam();
  const std::string sans = std::string("file=\"") + kSans + "\"";
  GxFontResource* fonts = loadFonts("Set", "<Font id=\"tex\" class=\"texture\" size=\"30\" " + sans + "/>" +
                                               "<Font id=\"poly\" class=\"polygon\" size=\"30\" " + sans + "/>");
  ASSERT_NE(fonts, nullptr);
  GxFont* tex = fonts->getFont(TavWString("tex"));
  GxFont* poly = fonts->getFont(TavWString("poly"));
  ASSERT_TRUE(tex && poly);
  CountingLayer layer;
  GxRenderedTexture target(256, 64);
  layer.setRenderTarget(0, &target);
  GxActor2DText text;
  text.setFont(tex);
  text.setText(TavWString(u"Harbour lights"));
  text.setPosition(TavVector2D(10, 10));
  text.setColor(TavColour(250, 240, 200, 255));
  layer.addActor(&text);
  graphics->addLayer(&layer);
  auto frame = [&](bool skip) {
    graphics->setSkippingUnchangedTargets(skip);
    graphics->renderFrame(16, false);
  };
  auto pixels = [&] {
    std::vector<uint8_t> out(size_t(target.getPaddedWidth()) * target.getPaddedHeight() * 4);
    glFinish();
    glBindTexture(GL_TEXTURE_2D, target.getTextureName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    graphics->forgetBoundTexture();
    return out;
  };

  frame(true);
  frame(true);
  ASSERT_EQ(layer.renders, 1) << c.name;
  c.change(text, poly);
  frame(true);
  EXPECT_EQ(layer.renders == 2, c.redraws) << c.name;
  const std::vector<uint8_t> kept = pixels();
  frame(false);
  EXPECT_TRUE(kept == pixels()) << c.name << ": the target holds another picture than a full draw makes";
  graphics->removeLayer(&layer);
  layer.clearLayer();
}

INSTANTIATE_TEST_SUITE_P(Changes, UnchangedTextTargetTest, ::testing::ValuesIn(kTextCases),
                         caseName<TextCase>);

// A target whose storage was made anew (a new OpenGL context) holds nothing: the layer draws
// again. An actor that cannot tell its state (a bare GxActor2D, or a class derived from a
// rectangle) makes the layer draw every frame.
TEST_F(UnchangedTargetTest, ANewStorageOrAnActorOfUnknownStateDrawsAgain) {
  CountingLayer layer;
  GxRenderedTexture target(64, 64);
  layer.setRenderTarget(0, &target);
  GxActor2DRect rect;
  rect.setRect(0, 0, 30, 30);
  rect.setFilled(true);
  layer.addActor(&rect);
  graphics->addLayer(&layer);
  frame(true);
  frame(true);
  EXPECT_EQ(layer.renders, 1);
  target.recreate();
  frame(true);
  EXPECT_EQ(layer.renders, 2) << "a recreated target is drawn again";

  GxActor2D unknown;
  OwnRect own;
  for (GxActor2D* actor : {static_cast<GxActor2D*>(&unknown), static_cast<GxActor2D*>(&own)}) {
    layer.addActor(actor);
    const int before = layer.renders;
    frame(true);
    frame(true);
    EXPECT_EQ(layer.renders, before + 2) << "an actor that cannot tell its state is drawn every frame";
    layer.removeActor(actor);
    frame(true);
    frame(true);
    EXPECT_EQ(layer.renders, before + 3) << "without it the layer is left out again";
  }
  graphics->removeLayer(&layer);
  layer.clearLayer();
}

// The tests' check draws what would be left out and reports whether the picture stayed.
TEST_F(UnchangedTargetTest, TheCheckDrawsTheLeftOutFrameAndReportsTheSamePicture) {
  static std::vector<bool> reports;
  reports.clear();
  graphics->setUnchangedTargetCheck([](GxLayer*, bool same) { reports.push_back(same); });
  CountingLayer layer;
  GxRenderedTexture target(64, 64);
  layer.setRenderTarget(0, &target);
  GxActor2DRect rect;
  rect.setRect(0, 0, 30, 30);
  rect.setFilled(true);
  rect.setColor(TavColour(10, 20, 30, 255));
  layer.addActor(&rect);
  graphics->addLayer(&layer);
  frame(true);
  EXPECT_TRUE(reports.empty()) << "the first draw is not left out";
  frame(true);
  frame(true);
  EXPECT_EQ(layer.renders, 3) << "the check draws every frame";
  EXPECT_EQ(reports, (std::vector<bool>{true, true}));
  graphics->removeLayer(&layer);
  layer.clearLayer();
}

}  // namespace
