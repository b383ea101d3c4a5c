// The rectangle actor drawn through a 2D layer: filled and outlined, placed by its world matrix
// and moved by its origin.
#include <gtest/gtest.h>

#include "engine/graphics/actors/GxActor2DRect.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {
using RectTest = GraphicsFixture;

// Renders rectangles over a black backdrop the size of the 1024 by 768 window and probes pixels on
// both sides of their edges. The backdrop is added to the layer before the shapes probed, so that
// they paint over it and a miss reads as black. Each layer is a local, registered for one frame
// and removed again before it goes out of scope.
void fillScreen(GxActor2DRect& rect, const TavColour& colour) {
  rect.setRect(0, 0, 1024, 768);
  rect.setFilled(true);
  rect.setColor(colour);
}

TEST_F(RectTest, RectanglesFilledAndOutlinedWhereTheLayerCameraPutsThem) {
  GxLayer2D layer;
  GxActor2DRect back, filled, outline, scaled;
  fillScreen(back, TavColour(0, 0, 0, 255));
  filled.setRect(0, 0, 40, 30);
  filled.setFilled(true);
  filled.setPosition(TavVector2D(100, 50));
  filled.setColor(TavColour(255, 0, 0, 255));
  outline.setRect(0, 0, 60, 40);
  // The half pixel puts the outline's lines on pixel centres, so the left edge lands in column 300
  // and the top edge in row 200.
  outline.setPosition(TavVector2D(300.5f, 200.5f));
  outline.setColor(TavColour(0, 255, 0, 255));
  // Origin (10, 10), size (20, 5), position (100, 0), scale 2: x 110 to 150, y 10 to 20, here
  // moved down by 400 through the origin.
  scaled.setRect(10, 410, 20, 5);
  scaled.setFilled(true);
  scaled.setPosition(TavVector2D(100, 0));
  scaled.setScale(TavVector2D(2, 2));
  scaled.setColor(TavColour(0, 0, 255, 255));
  TavVector2D corners[4];
  // Scale stretches the size but not the origin: x runs from 100 + 10 to 110 + 20 * 2, y from 410
  // to 410 + 5 * 2. Corners 0 and 2 are opposite each other.
  scaled.getCorners(corners);
  EXPECT_EQ(corners[0], TavVector2D(110, 410));
  EXPECT_EQ(corners[2], TavVector2D(150, 420));
  for (GxActor2DRect* r : {&back, &filled, &outline, &scaled}) layer.addActor(r);
  graphics->addLayer(&layer);
  graphics->renderFrame(16, false);
  graphics->removeLayer(&layer);

  const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
  EXPECT_EQ(readPixel(100, 50), red);  // top left: y runs down the window
  // The last pixel covered is 100 + 40 - 1 by 50 + 30 - 1; columns from 140 and rows from 80 are
  // already outside.
  EXPECT_EQ(readPixel(139, 79), red);
  EXPECT_EQ(readPixel(140, 50).r, 0);
  EXPECT_EQ(readPixel(100, 80).r, 0);
  EXPECT_EQ(readPixel(330, 200), green);  // the outline's edges, not its inside
  EXPECT_EQ(readPixel(300, 220), green);
  EXPECT_EQ(readPixel(330, 220), black);
  EXPECT_EQ(readPixel(111, 411), blue);
  EXPECT_EQ(readPixel(149, 419), blue);
  EXPECT_EQ(readPixel(151, 415), black);
  // Between the position, 100, and the left edge, 110: it would be blue if the origin were
  // ignored.
  EXPECT_EQ(readPixel(105, 415), black);
}

TEST_F(RectTest, ResetKeepsTheRectangleAndAZeroSizeDrawsNothing) {
  GxLayer2D layer;
  GxActor2DRect back, rect(200, 200, 30, 20, true), empty(400, 400, 0, 0, true);
  fillScreen(back, TavColour(0, 0, 0, 255));
  rect.setPosition(TavVector2D(5, 5));
  rect.setColor(TavColour(255, 0, 0, 255));
  // Joined to the layer first so that reset has a layer to take it out of.
  layer.addActor(&rect);
  rect.reset();
  EXPECT_EQ(rect.getLayer(), nullptr);
  EXPECT_EQ(rect.getOrigin(), TavVector2D(200, 200));
  EXPECT_EQ(rect.getSize(), TavVector2D(30, 20));
  EXPECT_TRUE(rect.isFilled());
  EXPECT_EQ(rect.getPosition(), TavVector2D(0, 0));
  EXPECT_EQ(rect.getColor().g, 255);  // white again
  layer.addActor(&back);
  // Reset detached the rectangle, so it has to be added again, now after the backdrop.
  layer.addActor(&rect);
  layer.addActor(&empty);
  graphics->addLayer(&layer);
  graphics->renderFrame(16, false);
  graphics->removeLayer(&layer);
  // White shows that the red set before the reset is gone, and with the position back at 0 the
  // rectangle spans 200 to 230 by 200 to 220.
  EXPECT_EQ(readPixel(210, 210), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(readPixel(400, 400), (Pixel{0, 0, 0, 255}));
}
}  // namespace
