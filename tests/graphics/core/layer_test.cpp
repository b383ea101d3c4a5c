// The layer base: screens, render-target slots, sizes and types.
#include <gtest/gtest.h>

#include "engine/graphics/texture/GxRenderedTexture.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/AssertCapture.h"

namespace {
using LayerTest = GraphicsFixture;

// Without a target the size does not fall to zero: the layer answers 1024 by 768.
TEST_F(LayerTest, ANewLayerHasOneScreenAndNoRenderTarget) {
  GxLayer layer;
  EXPECT_EQ(layer.getType(), 0);
  EXPECT_EQ(layer.getScreenCount(), 1u);
  EXPECT_EQ(layer.getRenderTarget(0), nullptr);
  EXPECT_FALSE(layer.hasRenderTarget());
  EXPECT_EQ(layer.getWidth(), 1024u);
  EXPECT_EQ(layer.getHeight(), 768u);
  EXPECT_EQ(layer.getScreen(0).getCameraIndex(), 0);
}

TEST_F(LayerTest, ScreensAndTargetSlotsGrowTogetherAndLockedScreensKeepTheirCamera) {
  GxLayer layer;
  GxRenderedTexture target(256, 128);
  layer.setScreenCount(3);
  EXPECT_EQ(layer.getScreenCount(), 3u);
  // Slot 2 is usable because the screen count was raised to 3 first, which made the slots 0 to 2.
  layer.setRenderTarget(2, &target);
  EXPECT_EQ(layer.getRenderTarget(2), &target);
  EXPECT_FALSE(layer.hasRenderTarget());  // only slot 0 redirects the layer
  layer.setRenderTarget(0, &target);
  EXPECT_EQ(layer.getWidth(), 256u);
  EXPECT_EQ(layer.getHeight(), 128u);
  layer.getScreen(1).setCameraIndex(4);
  EXPECT_EQ(layer.getScreen(1).getCameraIndex(), 4);
  // The lock makes the setter do nothing: the index stays at the 4 set before, and the 7 is
  // dropped.
  layer.getScreen(1).locked = true;
  layer.getScreen(1).setCameraIndex(7);
  EXPECT_EQ(layer.getScreen(1).getCameraIndex(), 4);
  // The two getters treat a bad index differently. A target slot past the end gives null, while a
  // screen past the end raises an assert, as there is no null reference to return.
  EXPECT_EQ(layer.getRenderTarget(9), nullptr);
  AssertCapture asserts;
  layer.getScreen(5);
  EXPECT_TRUE(asserts.saw("Out of bounds array access"));
}

// The layer is still in the manager's list when both managers go, so its destructor has to manage
// without them. There is no expectation to check: a crash in the delete is the failure.
TEST_F(LayerTest, ALayerOutlivingTheManagerDiesQuietly) {
  GxLayer* layer = new GxLayer();
  graphics->addLayer(layer);
  GraphicsManager::destroyInstance();
  EventManager::destroyInstance();
  delete layer;
}
}  // namespace
