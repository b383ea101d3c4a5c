// The 2D layer: its actor list and the actors' layer links, update and draw order, the six
// blend modes on the window and into a render target, its camera; an animated parent moving a
// drawing child across frames.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/AssertCapture.h"

namespace {
using Layer2DTest = GraphicsFixture;

// An actor that notes its updates and renders into a shared log.
class NotingActor : public GxActor2D {
public:
  NotingActor(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
  void update(float) override { m_log->push_back(m_name + ".update"); }
  void render() override { m_log->push_back(m_name + ".render"); }

private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

std::vector<std::string> order(const GxLayer2D& layer) {
  std::vector<std::string> names;
  const GxLayer2D::ActorList& actors = layer.getActors();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    TavWString name = n->value->getName();
    names.push_back(std::string(1, name.length() ? static_cast<char>(name.charAt(0)) : '?'));
  }
  return names;
}

GxActor2DRect* named(GxActor2DRect& actor, const char* name) {
  actor.setName(TavWString(name));
  return &actor;
}

// A filled rectangle over the whole logical screen in one colour.
void fillLayerScreen(GxActor2DRect& rect, const TavColour& colour) {
  rect.setRect(0, 0, 1024, 768);
  rect.setFilled(true);
  rect.setColor(colour);
}

// The render target's pixel at (x, y) of the picture, read from its texture (row 0 first).
GLFixture::Pixel targetPixel(GxRenderedTexture& target, uint32_t x, uint32_t y) {
  const std::vector<uint8_t> pixels =
      GLFixture::readTexture(target.getTextureName(), target.getPaddedWidth(), target.getPaddedHeight());
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * target.getPaddedWidth() + x) * 4];
  return GLFixture::Pixel{p[0], p[1], p[2], p[3]};
}

uint8_t channel(float value) { return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, value)))); }

TEST_F(Layer2DTest, TheActorListAndTheActorsLayerLinks) {
  GxLayer2D layer, other;
  EXPECT_EQ(layer.getType(), GxLayer::kType2D);
  GxActor2DRect a, b, c, d;
  named(a, "a");
  named(b, "b");
  named(c, "c");
  named(d, "d");
  EXPECT_TRUE(layer.addActor(&a));
  EXPECT_TRUE(layer.addActor(&a));  // once only, no assertion
  layer.addActor(&b);
  EXPECT_EQ(order(layer), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a.getLayer(), &layer);

  layer.insertActorBefore(&c, &a);
  EXPECT_EQ(order(layer), (std::vector<std::string>{"c", "a", "b"}));
  layer.insertActorBefore(&c, &d);  // d is not listed: on top
  EXPECT_EQ(order(layer), (std::vector<std::string>{"a", "b", "c"}));
  layer.insertActorAfter(&c, &a);
  EXPECT_EQ(order(layer), (std::vector<std::string>{"a", "c", "b"}));
  layer.insertActorAfter(&c, nullptr);  // at the bottom
  EXPECT_EQ(order(layer), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(layer.placeActorBefore(&d, &b));
  EXPECT_EQ(order(layer), (std::vector<std::string>{"c", "a", "d", "b"}));
  EXPECT_EQ(d.getLayer(), &layer);
  layer.insertActorBefore(nullptr, &a);
  EXPECT_EQ(layer.getActors().count(), 4u);

  // Removing an actor that is not listed changes nothing, not even its link.
  GxActor2DRect stranger;
  stranger.setLayer(&other);
  EXPECT_FALSE(layer.removeActor(&stranger));
  EXPECT_EQ(stranger.getLayer(), &other);
  stranger.setLayer(nullptr);
  EXPECT_TRUE(layer.removeActor(&d));
  EXPECT_EQ(d.getLayer(), nullptr);

  // An actor of another layer: appended here all the same, and the assertion says so.
  other.addActor(&d);
  {
    AssertCapture asserts;
    layer.addActor(&d);
    EXPECT_TRUE(asserts.saw("The GxActor2D already belongs to another GxLayer2D"));
  }
  EXPECT_EQ(d.getLayer(), &layer);
  other.removeActor(&d);  // other's list still held it
  layer.removeActor(&d);

  // An actor removes itself on reset and on destruction; removeFromLayer outside any is nothing.
  a.reset();
  EXPECT_EQ(a.getLayer(), nullptr);
  EXPECT_EQ(order(layer), (std::vector<std::string>{"c", "b"}));
  a.removeFromLayer();
  {
    GxActor2DRect* temporary = new GxActor2DRect();
    layer.addActor(temporary);
    delete temporary;
  }
  EXPECT_EQ(layer.getActors().count(), 2u);

  // reset detaches without deleting.
  layer.reset();
  EXPECT_EQ(layer.getActors().count(), 0u);
  EXPECT_EQ(b.getLayer(), nullptr);
  EXPECT_EQ(c.getLayer(), nullptr);
}

TEST_F(Layer2DTest, DeleteAllActorsDeletesThem) {
  GxLayer2D layer;
  layer.addActor(new GxActor2DRect());
  layer.addActor(new GxActor2DRect());
  layer.deleteAllActors();  // the leak check would see a survivor
  EXPECT_EQ(layer.getActors().count(), 0u);
}

TEST_F(Layer2DTest, UpdateSkipsFrozenActorsAndDrawOrderFollowsTheTarget) {
  std::vector<std::string> log;
  NotingActor a(&log, "a"), b(&log, "b"), c(&log, "c");
  GxLayer2D layer;
  layer.addActor(&a);
  layer.addActor(&b);
  layer.addActor(&c);
  b.setFrozen(true);
  c.setVisible(false);
  graphics->addLayer(&layer);
  graphics->renderFrame(16, false);
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "c.update", "a.render", "b.render"}));

  // Into a render target: last to first.
  GxRenderedTexture target(64, 64);
  layer.setRenderTarget(0, &target);
  c.setVisible(true);
  log.clear();
  graphics->renderFrame(16, false);
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "c.update", "c.render", "b.render", "a.render"}));
  EXPECT_EQ(layer.getWidth(), 64u);
  graphics->removeLayer(&layer);
}

struct BlendCase {
  uint8_t mode;
  TavColour source;
  bool alphaTested;  // texels of alpha 0 are discarded
};

// What a mode makes of a source over an opaque destination on the window (colour only).
Layer2DTest::Pixel expectedOnWindow(uint8_t mode, const TavColour& s, const TavColour& d) {
  const float sa = s.a / 255.0f;
  auto each = [&](float sc, float dc) {
    switch (mode) {
      case 0: return sc * sa + dc * (1 - sa);
      case 1: return dc + sc * sa;
      case 3: return sc * dc / 255.0f;
      case 4: return sc + dc;
      case 5: return sc * dc / 255.0f + dc * (1 - sa);
      default: return dc;
    }
  };
  return Layer2DTest::Pixel{channel(each(s.r, d.r)), channel(each(s.g, d.g)), channel(each(s.b, d.b)), 0};
}

TEST_F(Layer2DTest, TheBlendModesOnTheWindow) {
  const TavColour d(100, 150, 50, 255);
  const TavColour half(60, 200, 240, 160), clear(200, 40, 90, 0);
  const BlendCase cases[] = {
      {0, half, true}, {1, half, true}, {3, half, false}, {4, half, false}, {5, half, true},
      // Alpha 0: modes 3 and 4 still draw; mode 5 would darken, but its alpha test drops it.
      {3, clear, false}, {4, clear, false}, {5, clear, true},
  };
  for (const BlendCase& c : cases) {
    GxLayer2D layer;
    GxActor2DRect back, front;
    fillLayerScreen(back, d);
    front.setRect(100, 100, 50, 50);
    front.setFilled(true);
    front.setColor(c.source);
    front.setBlendMode(c.mode);
    layer.addActor(&back);
    layer.addActor(&front);
    graphics->addLayer(&layer);
    graphics->renderFrame(16, false);
    graphics->removeLayer(&layer);
    const Pixel got = readPixel(120, 120);
    Pixel want = c.source.a == 0 && c.alphaTested ? Pixel{d.r, d.g, d.b, 0} : expectedOnWindow(c.mode, c.source, d);
    if (c.source.a == 0 && c.mode == 4) want = expectedOnWindow(4, c.source, d);
    want.a = got.a;
    EXPECT_TRUE(near(got, want, 2)) << "mode " << int(c.mode) << " alpha " << int(c.source.a) << ": got "
                                    << testing::PrintToString(got) << " want " << testing::PrintToString(want);
  }
}

TEST_F(Layer2DTest, ModeTwoKeepsTheStateThePreviousLayerLeft) {
  const TavColour d(100, 150, 50, 255), s(60, 200, 240, 160);
  GxLayer2D first, second;
  GxActor2DRect back, multiply, kept;
  fillLayerScreen(back, d);
  multiply.setRect(0, 0, 10, 10);  // out of the way, but it sets multiply last
  multiply.setFilled(true);
  multiply.setBlendMode(GxLayer2D::kBlendMultiply);
  kept.setRect(100, 100, 50, 50);
  kept.setFilled(true);
  kept.setColor(s);
  kept.setBlendMode(GxLayer2D::kBlendKeep);
  first.addActor(&back);
  first.addActor(&multiply);
  second.addActor(&kept);
  graphics->addLayer(&first);
  graphics->addLayer(&second);
  graphics->renderFrame(16, false);
  graphics->removeLayer(&second);
  graphics->removeLayer(&first);
  Pixel want = expectedOnWindow(GxLayer2D::kBlendMultiply, s, d);
  const Pixel got = readPixel(120, 120);
  want.a = got.a;
  EXPECT_TRUE(near(got, want, 2)) << testing::PrintToString(got);
}

TEST_F(Layer2DTest, TheBlendModesIntoARenderTargetCompositeFrontToBack) {
  const TavColour d(100, 150, 50, 255), s(60, 200, 240, 160);
  const float sa = s.a / 255.0f;
  struct Case {
    uint8_t mode;
    float r, g, b, a;
  };
  // The source is listed below the opaque destination, so it is drawn after it.
  const Case cases[] = {
      {0, float(d.r), float(d.g), float(d.b), 255},  // behind an opaque front: hidden
      {1, d.r + s.r * sa, d.g + s.g * sa, d.b + s.b * sa, 255},
      {3, s.r * d.r / 255.0f, s.g * d.g / 255.0f, s.b * d.b / 255.0f, float(s.a)},
      {4, float(s.r + d.r), float(s.g + d.g), float(s.b + d.b), 255},
      {5, s.r * d.r / 255.0f + d.r * (1 - sa), s.g * d.g / 255.0f + d.g * (1 - sa),
       s.b * d.b / 255.0f + d.b * (1 - sa), 255},
  };
  GxRenderedTexture target(64, 32);
  for (const Case& c : cases) {
    GxLayer2D layer;
    layer.setRenderTarget(0, &target);
    GxActor2DRect source, front;
    source.setRect(0, 0, 64, 32);
    source.setFilled(true);
    source.setColor(s);
    source.setBlendMode(c.mode);
    front.setRect(0, 0, 64, 32);
    front.setFilled(true);
    front.setColor(d);
    layer.addActor(&source);
    layer.addActor(&front);
    graphics->addLayer(&layer);
    graphics->renderFrame(16, false);
    graphics->removeLayer(&layer);
    const Pixel want{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    const Pixel got = targetPixel(target, 20, 10);
    EXPECT_TRUE(near(got, want, 2)) << "mode " << int(c.mode) << ": got " << testing::PrintToString(got) << " want "
                                    << testing::PrintToString(want);
  }

  // A half-transparent front over an opaque back: the front's share by its alpha.
  GxLayer2D layer;
  layer.setRenderTarget(0, &target);
  GxActor2DRect back, front, corner;
  back.setRect(0, 0, 64, 32);
  back.setFilled(true);
  back.setColor(TavColour(255, 0, 0, 255));
  front.setRect(0, 0, 64, 32);
  front.setFilled(true);
  front.setColor(TavColour(0, 255, 0, 128));
  // The camera into the target keeps y = 0 at the picture's first row.
  corner.setRect(0, 0, 4, 4);
  corner.setFilled(true);
  corner.setColor(TavColour(0, 0, 255, 255));
  layer.addActor(&back);
  layer.addActor(&front);
  layer.addActor(&corner);
  graphics->addLayer(&layer);
  graphics->renderFrame(16, false);
  graphics->removeLayer(&layer);
  EXPECT_TRUE(near(targetPixel(target, 30, 20), Pixel{127, 128, 0, 255}, 2)) << testing::PrintToString(targetPixel(target, 30, 20));
  EXPECT_EQ(targetPixel(target, 1, 1), (Pixel{0, 0, 255, 255}));
  EXPECT_FALSE(targetPixel(target, 1, 30) == (Pixel{0, 0, 255, 255}));

  // The target's camera stays until the layer is cleared.
  float l, t, r, b, n, f;
  layer.getCamera().getOrthographic(l, t, r, b, n, f);
  EXPECT_EQ(r, 64.0f);
  EXPECT_EQ(b, 32.0f);
  layer.clearLayer();
  layer.getCamera().getOrthographic(l, t, r, b, n, f);
  EXPECT_EQ(r, 1024.0f);
  EXPECT_EQ(b, 768.0f);
  EXPECT_EQ(n, -1000.0f);
  EXPECT_EQ(f, 1000.0f);
}

// A layer that steps one attribute actor (the way UI actors step theirs) before its own actors.
class ParentStepLayer : public GxLayer2D {
public:
  explicit ParentStepLayer(GxActor2DAttribute* parent) : m_pParent(parent) {}
  void update(float dt) override {
    m_pParent->update(dt);
    GxLayer2D::update(dt);
  }

private:
  GxActor2DAttribute* m_pParent;
};

TEST_F(Layer2DTest, AnAnimatedParentMovesADrawingChildAcrossFrames) {
  GxAnim2DAttribute anim;
  KeyFrameData a, b;
  a.frame = 0;
  b.frame = 30;
  b.translate = TavVector2D(600, 0);
  a.color = TavColour(0, 0, 0, 255);
  b.color = TavColour(0, 0, 0, 55);
  a.colorMask = b.colorMask = TavColour(0, 0, 0, 255);
  anim.addKeyFrame(a);
  anim.addKeyFrame(b);
  anim.setMaxFrame(30);

  GxActor2DAttribute parent;
  parent.setAnim(&anim);
  parent.setColor(TavColour(9, 8, 7, 255));
  GxActor2DRect back, child;
  fillLayerScreen(back, TavColour(0, 0, 0, 255));
  child.setRect(0, 0, 20, 20);
  child.setFilled(true);
  child.setPosition(TavVector2D(100, 300));
  child.setColor(TavColour(255, 255, 255, 255));
  child.setParent(&parent);
  ParentStepLayer layer(&parent);
  layer.addActor(&back);
  layer.addActor(&child);
  graphics->addLayer(&layer);

  // The child's own update is empty: only the parent's animation moves it.
  std::vector<int> xs;
  for (int frame = 0; frame < 4; ++frame) {
    graphics->renderFrame(250, false);  // a quarter second: 7.5 animation frames
    int found = -1;
    for (int x = 0; x < 1024 && found < 0; x += 2)
      if (readPixel(x, 310).r == 255) found = x;
    xs.push_back(found);
  }
  graphics->removeLayer(&layer);
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_NEAR(xs[0], 250, 3);
  EXPECT_NEAR(xs[1], 400, 3);
  EXPECT_NEAR(xs[2], 550, 3);
  EXPECT_NEAR(xs[3], 700, 3);
  EXPECT_EQ(child.getPosition(), TavVector2D(100, 300));
  // The parent's mask let the animation change its alpha only.
  EXPECT_EQ(parent.getColor().r, 9);
  EXPECT_EQ(parent.getColor().g, 8);
  EXPECT_EQ(parent.getColor().b, 7);
  EXPECT_EQ(parent.getColor().a, 55);
}
}  // namespace
