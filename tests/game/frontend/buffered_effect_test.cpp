// Buffered effects: capture and give-back between layers (empty sources, many sources), the ink
// blotch's choice of actors ("bg", rotation) and its picture at the start and the end, and the
// page mesh as data and drawn.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/threads/TavThread.h"
#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/core/math/Colour.h"
#include <cstring>
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "engine/kernel/EventManager.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "game/framework/BufferedEffect.h"
#include "game/frontend/BlotchText.h"
#include "game/frontend/PageEffect.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"

namespace {

class EffectTest : public GLFixture {
protected:
  void SetUp() override {
    GLFixture::SetUp();
    recordMainThreadId();
    graphics = GraphicsManager::getInstance();
    graphics->initGraphics();
  }
  void TearDown() override {
    GraphicsManager::destroyInstance();
    EventManager::destroyInstance();
  }

  // Text actors appended to a layer; the caller deletes them.
  std::vector<GxActor2DText*> addTexts(GxLayer2D& layer, int n) {
    std::vector<GxActor2DText*> out;
    for (int i = 0; i < n; ++i) {
      GxActor2DText* text = new GxActor2DText();
      layer.addActor(text);
      out.push_back(text);
      m_owned.push_back(text);
    }
    return out;
  }
  static std::vector<GxActor2D*> actorsOf(const GxLayer2D& layer) {
    std::vector<GxActor2D*> out;
    for (auto* n = layer.getActors().begin(); n != layer.getActors().end(); n = n->next) out.push_back(n->value);
    return out;
  }
  void deleteOwned() {
    for (GxActor2D* a : m_owned) delete a;
    m_owned.clear();
  }

  GraphicsManager* graphics = nullptr;
  std::vector<GxActor2D*> m_owned;
};

// A source that gave nothing must not hold up the give-back: every later actor still goes home.
TEST_F(EffectTest, GiveBackSkipsEmptySourcesAndKeepsEachLayersShare) {
  GxLayer2D a, empty, c, dest;
  std::vector<GxActor2DText*> fromA = addTexts(a, 2);
  std::vector<GxActor2DText*> fromC = addTexts(c, 1);
  GxActor2DRect* rect = new GxActor2DRect(0, 0, 4, 4, true);  // not a text: the base leaves it
  m_owned.push_back(rect);
  c.addActor(rect);
  {
    BufferedEffect effect(64, 64, nullptr, nullptr);
    GxLayer2D* off = effect.getOffscreenLayer();
    effect.capture(nullptr, &a, off);
    effect.capture(nullptr, &empty, off);
    effect.capture(nullptr, &c, off);
    ASSERT_EQ(effect.getSources().size(), 3u);
    EXPECT_EQ(effect.getSources()[1].count, 0);
    EXPECT_EQ(actorsOf(*off).size(), 3u);
    EXPECT_EQ(actorsOf(c), (std::vector<GxActor2D*>{rect}));
    effect.release();
    effect.capture(nullptr, off, &dest);
    EXPECT_EQ(actorsOf(a), (std::vector<GxActor2D*>{fromA[0], fromA[1]}));
    EXPECT_EQ(actorsOf(c), (std::vector<GxActor2D*>{rect, fromC[0]}));
    EXPECT_TRUE(actorsOf(empty).empty());
    EXPECT_TRUE(actorsOf(dest).empty());
  }
  deleteOwned();
}

TEST_F(EffectTest, MoreThanEightSourcesAreRecordedAndGivenBack) {
  std::vector<GxLayer2D> layers(12);
  {
    BufferedEffect effect(32, 32, nullptr, nullptr);
    for (GxLayer2D& layer : layers) {
      addTexts(layer, 1);
      effect.capture(nullptr, &layer, effect.getOffscreenLayer());
    }
    EXPECT_EQ(effect.getSources().size(), 12u);
    effect.release();
    effect.capture(nullptr, effect.getOffscreenLayer(), nullptr);
    for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(actorsOf(layers[i]), std::vector<GxActor2D*>{m_owned[i]}) << i;
  }
  deleteOwned();
}

// The blotch takes only what lies above "bg" in drawing order and is not rotated; it gives back
// what it took, in order, at the end of the layer.
TEST_F(EffectTest, BlotchLeavesBackgroundAndRotatedActorsInPlace) {
  LogCapture log;  // no blotch map in this test
  UILayer layer;
  const char* ids[] = {"under", "bg", "title", "tilted", "button"};
  for (const char* id : ids) layer.addActor(new UIActorText(), TavWString(id));
  layer.findActor(TavWString("tilted"))->setRotation(0.1f);
  GxLayer2D* display = layer.getLayer2D();
  const std::vector<GxActor2D*> before = actorsOf(*display);
  ASSERT_EQ(before.size(), 5u);
  {
    BlotchText effect(1024, 768, display, &layer, true);
    // The display sprite joined; "under", "bg" and "tilted" stayed.
    std::vector<GxActor2D*> left = actorsOf(*display);
    EXPECT_EQ(left, (std::vector<GxActor2D*>{before[0], before[1], before[3], static_cast<GxActor2D*>(effect.getDisplaySprite())}));
    EXPECT_EQ(actorsOf(*effect.getOffscreenLayer()), (std::vector<GxActor2D*>{before[2], before[4]}));
    EXPECT_EQ(before[2]->getColor().a, 255);
    while (effect.update(0.25f)) {
    }
    effect.release();
    EXPECT_EQ(actorsOf(*display),
              (std::vector<GxActor2D*>{before[0], before[1], before[3], static_cast<GxActor2D*>(effect.getDisplaySprite()), before[2], before[4]}));
  }
  EXPECT_TRUE(log.contains("blotchmap.png"));
}

// A button draws through its picture and, above it, its caption: both belong to the button, so
// the blotch and the page turn take them together and give them back in the same order (a
// caption left behind would end up under its picture, which goes back to the end of the layer).
TEST_F(EffectTest, ButtonsKeepTheirCaptionAboveTheirPicture) {
  LogCapture log;  // no blotch map and no page paper in this test
  for (bool pageTurn : {false, true}) {
    UILayer layer;
    layer.addActor(new UIActorText(), TavWString("bg"));
    auto* button = new UIActorButton();
    layer.addActor(button, TavWString("journal"));
    button->setText(TavWString("$Journal"));
    layer.addActor(new UIActorText(), TavWString("score"));
    GxLayer2D* display = layer.getLayer2D();
    GxActor2D* picture = button->getGxActor2D();
    GxActor2D* caption = button->getTextActor();
    const std::vector<GxActor2D*> before = actorsOf(*display);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before[1], picture);
    ASSERT_EQ(before[2], caption);
    std::unique_ptr<BufferedEffect> effect;
    if (pageTurn) {
      effect.reset(new PageEffect(1024, 768, display, &layer, true));
    } else {
      effect.reset(new BlotchText(1024, 768, display, &layer, true));
    }
    const std::vector<GxActor2D*> taken = actorsOf(*effect->getOffscreenLayer());
    EXPECT_NE(std::find(taken.begin(), taken.end(), picture), taken.end()) << pageTurn;
    EXPECT_NE(std::find(taken.begin(), taken.end(), caption), taken.end()) << pageTurn;
    while (effect->update(0.25f)) {
    }
    effect->release();
    std::vector<GxActor2D*> after = actorsOf(*display);
    const auto at = [&](GxActor2D* actor) { return std::find(after.begin(), after.end(), actor) - after.begin(); };
    ASSERT_LT(at(caption), static_cast<long>(after.size())) << pageTurn;
    EXPECT_EQ(at(caption), at(picture) + 1) << pageTurn;
    effect.reset();
  }
}

// A vanish ends with the actors handed back transparent; a reveal shows them.
TEST_F(EffectTest, VanishHandsBackTransparentActors) {
  LogCapture log;
  for (bool reveal : {true, false}) {
    UILayer layer;
    layer.addActor(new UIActorText(), TavWString("title"));
    GxActor2D* title = layer.findActor(TavWString("title"))->getGxActor2D();
    BlotchText effect(256, 256, layer.getLayer2D(), &layer, reveal);
    effect.setSpeed(2.0f);
    EXPECT_TRUE(effect.update(0.25f));
    EXPECT_FALSE(effect.update(0.25f));
    effect.release();
    EXPECT_EQ(title->getLayer(), layer.getLayer2D());
    EXPECT_EQ(title->getColor().a, reveal ? 255 : 0) << reveal;
  }
}

// An image resource over a texture built here.
class TextureImage : public GxImageResource {
public:
  explicit TextureImage(GxTexture* texture) { m_pTexture = texture; }
};

// Renders one frame and reads the effect's texture back, drawn 1:1 over black with blending.
std::vector<uint8_t> renderEffect(GraphicsManager* graphics, BufferedEffect& effect) {
  graphics->renderFrame(16, false);
  GLFixture::setPixelProjection();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  graphics->drawTexturedQuad(effect.getTexture(), 0, 0, -1, -1, 0, 0, -1, -1, TavMatrix2D(), 255, 255, 255, 255, 0);
  glDisable(GL_BLEND);
  std::vector<uint8_t> out;
  for (int y = 0; y < 64; y += 8) {
    for (int x = 0; x < 64; x += 8) {
      const GLFixture::Pixel p = GLFixture::readPixel(x, y);
      out.insert(out.end(), {p.r, p.g, p.b});
    }
  }
  return out;
}

// The blotch picture: at progress 0 nothing of the content shows; at 1 exactly the content.
TEST_F(EffectTest, BlotchAtStartIsTransparentAndAtTheEndTheDirectRender) {
  // A tileable map: white, its alpha varying (some texels fully transparent).
  GxTexture* map = new GxTexture(64, 64, false, true);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      const uint8_t rgba[4] = {255, 255, 255, static_cast<uint8_t>((x * 4 + y * 2) & 0xFF)};
      std::memcpy(&map->getPixels()[y * 64 + x], rgba, 4);
    }
  }
  map->upload();
  ResourceManager* resources = ResourceManager::getInstance();
  ASSERT_NE(resources->insertResource(new TextureImage(map), TavWString(BlotchText::kBlotchMap)), nullptr);

  // The content: an orange block.
  GxLayer2D display;
  GxActor2DRect* block = new GxActor2DRect(0, 0, 64, 64, true);
  block->setColor(TavColour(255, 128, 0, 255));
  m_owned.push_back(block);
  display.addActor(block);
  {
    BlotchText effect(64, 64, &display, nullptr, true);
    const std::vector<uint8_t> start = renderEffect(graphics, effect);
    for (size_t i = 0; i < start.size(); ++i) ASSERT_EQ(start[i], 0) << i;  // nothing shows
    effect.setSpeed(1.0f);
    EXPECT_FALSE(effect.update(1.0f));
    const std::vector<uint8_t> end = renderEffect(graphics, effect);
    for (size_t i = 0; i < end.size(); i += 3) {
      ASSERT_EQ(end[i], 255) << i;
      ASSERT_EQ(end[i + 1], 128) << i;
      ASSERT_EQ(end[i + 2], 0) << i;
    }
    effect.release();
  }
  resources->unloadResource(TavWString(BlotchText::kBlotchMap));
  deleteOwned();
}

// The page grid as data: flat at the start, turned over at the end, the curl's border fixed.
TEST_F(EffectTest, PageMeshIsFlatAtStartAndTurnedAtTheEnd) {
  LogCapture log;  // no page pictures here: a 1024 by 768 spread
  PageEffect::PageMesh mesh(false, false);
  EXPECT_EQ(mesh.getTriangleCount(), 6144);
  const float hw = mesh.getHalfWidth(), hh = mesh.getHalfHeight();
  mesh.setTime(0.0f);
  mesh.update(0.0f);
  EXPECT_FLOAT_EQ(mesh.getTheta(), 0.0f);
  for (int32_t i : {0, 24, 48}) {
    for (int32_t j : {1, 32, 64}) {
      const TavVector2D v = mesh.getVertex(i, j);
      // Flat: x from the spine (0) to the outer edge, y from the top down.
      EXPECT_NEAR(v.x, static_cast<float>(j - 1) / 63.0f * hw, 0.5f) << i << "," << j;
      EXPECT_NEAR(v.y, (1.0f - 2.0f * i / 48.0f) * hh, 0.5f) << i << "," << j;
    }
  }
  mesh.setTime(1.0f);
  mesh.update(0.0f);
  EXPECT_NEAR(mesh.getTheta(), 3.14159265f, 1e-5f);
  for (int32_t j : {8, 32, 64}) {
    // Mirrored over the spine.
    EXPECT_NEAR(mesh.getVertex(12, j).x, -static_cast<float>(j - 1) / 63.0f * hw, 1.0f) << j;
  }
  // The opposite page at its darkest: 0.875 - 1 is clamped to 0, so the shade of s = 0.
  uint8_t edge[4], dark[4];
  mesh.getVertexColour(10, 0, edge);
  PageEffect::PageMesh::shadeColour(0.0f, dark);
  EXPECT_EQ(std::vector<int>(edge, edge + 4), std::vector<int>(dark, dark + 4));
  EXPECT_EQ(std::vector<int>(dark, dark + 4), (std::vector<int>{3, 17, 31, 255}));

  // Before t' = 0.2 (t about 0.281) the page curls without turning.
  mesh.setTime(0.28f);
  mesh.update(0.0f);
  EXPECT_FLOAT_EQ(mesh.getTheta(), 0.0f);
  mesh.setTime(0.29f);
  mesh.update(0.0f);
  EXPECT_GT(mesh.getTheta(), 0.0f);
}

TEST_F(EffectTest, ShadeNeverExceedsAByteAndMirroredMeshTurnsTheOtherWay) {
  uint8_t c[4];
  for (float s : {-1.0f, -0.9f, 0.5f, 0.875f, 0.9f, 1.0f}) {
    PageEffect::PageMesh::shadeColour(s, c);
    EXPECT_LE(c[0], c[1]);
    EXPECT_LE(c[1], c[2]);
  }
  PageEffect::PageMesh::shadeColour(1.0f, c);
  EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{255, 255, 255, 255}));
  LogCapture log;
  PageEffect::PageMesh left(true, false);
  left.setTime(0.0f);
  left.update(0.0f);
  EXPECT_LT(left.getVertex(5, 64).x, -500.0f);
  left.setTime(1.0f);
  left.update(0.0f);
  EXPECT_GT(left.getVertex(5, 64).x, 500.0f);
}

TEST_F(EffectTest, CornerCurlMovesOnlyTheCornerAndDrawsOnlyWhileLifted) {
  LogCapture log;
  PageMeshCurl curl(true);
  EXPECT_EQ(curl.getTriangleCount(), 380);
  std::vector<TavVector2D> start;
  for (int32_t i = 0; i <= 48; ++i) start.push_back(curl.getVertex(i, 44));
  std::vector<TavVector2D> row10;
  for (int32_t j = 0; j <= 64; ++j) row10.push_back(curl.getVertex(10, j));
  const TavVector2D corner = curl.getVertex(0, 64);
  bool lifted = false;
  for (int frame = 0; frame < 2000; ++frame) {
    curl.update(1.0f / 30.0f);
    lifted = lifted || curl.getTime() > 0.0f;
    for (int32_t i = 0; i <= 48; ++i) {
      ASSERT_EQ(curl.getVertex(i, 44).x, start[i].x);
      ASSERT_EQ(curl.getVertex(i, 44).y, start[i].y);
    }
    for (int32_t j = 0; j <= 64; ++j) ASSERT_EQ(curl.getVertex(10, j).y, row10[j].y);
    EXPECT_LE(curl.getTime(), 0.16f);
  }
  EXPECT_TRUE(lifted);
  // While lifted the corner has moved.
  while (!(curl.getTime() > 0.04f)) curl.update(1.0f / 30.0f);
  const TavVector2D moved = curl.getVertex(0, 64);
  EXPECT_GT(std::fabs(moved.x - corner.x) + std::fabs(moved.y - corner.y), 0.5f);
}

}  // namespace
